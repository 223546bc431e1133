// The wire form of arrays: the platform's boxed arrays and gridstore's unboxed arrays.
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Data/Binary/Arrays.hpp"
#include "class_fixture.hpp"
#include "expect_throw.hpp"

namespace {

using cls::dec;
using cls::enc;
using data_array_base::listArray;
using data_array_base::UArray;
using fixture::bytes;
using platform::Array;
using platform::ByteString;
using platform::Char;
using platform::ErrorCall;
using platform::Int;
using platform::String;
using platform::Word16;
using B = std::pair<Int, Int>;
using P = std::pair<Int, Int>;

const String negRangeText =
    U"Negative range size\nCallStack (from HasCallStack):\n"
    U"  error, called at Data/Array/Base:99:40 in gridstore:Data.Array.Base";
const String bottomText =
    U"MArray: undefined array element\nCallStack (from HasCallStack):\n"
    U"  error, called at Data/Array/Base:823:16 in gridstore:Data.Array.Base";

ByteString ints(std::initializer_list<Int> xs) {
  ByteString out;
  for (Int x : xs) out = out + enc(x);
  return out;
}

template <class A, class I, class E>
A build(std::pair<I, I> b, std::vector<E> xs) {
  return listArray<A>(b, xs);
}

// The bounds and, offset by offset, the elements of two boxed arrays agree.
template <class I, class E>
bool same(const Array<I, E>& a, const Array<I, E>& b) {
  if (a.bounds() != b.bounds() || a.numElements() != b.numElements()) return false;
  for (Int k = 0; k < a.numElements(); ++k)
    if (!(a.unsafeAt(k) == b.unsafeAt(k))) return false;
  return true;
}

// x decodes back from its bytes over one chunk and over 1- and 7-byte chunks, consuming exactly
// its bytes; both kinds of array of the same elements have the same bytes.
template <class I, class E>
void roundTripBoth(std::pair<I, I> b, const std::vector<E>& xs) {
  auto boxed = build<Array<I, E>>(b, xs);
  ByteString bytes = enc(boxed);
  if constexpr (data_array_base::Unboxed<E>) {
    auto unboxed = build<UArray<I, E>>(b, xs);
    EXPECT_EQ(enc(unboxed), bytes);
    cls::roundTrip(unboxed);
  }
  for (std::size_t n : {0, 1, 7}) {
    SCOPED_TRACE(n);
    auto o = dec<Array<I, E>>(bytes + fixture::bytes({0xAB}), n);
    ASSERT_TRUE(o.ok) << cls::utf8(o.message);
    EXPECT_TRUE(same(*o.value, boxed));
    EXPECT_EQ(o.offset, static_cast<platform::Int64>(bytes.length()));
  }
}

TEST(Arrays, ByteLayout) {
  // The bounds, the count, then the elements in index order.
  ByteString three = ints({0, 2, 3, 10, 20, 30});
  EXPECT_EQ(three.length(), 48u);
  EXPECT_EQ(enc(build<UArray<Int, Int>>(B{0, 2}, std::vector<Int>{10, 20, 30})), three);
  EXPECT_EQ(enc(build<Array<Int, Int>>(B{0, 2}, std::vector<Int>{10, 20, 30})), three);
  // Pairs of indices: the bounds as two pairs, then the elements in row order.
  EXPECT_EQ(enc(build<UArray<P, Word16>>(std::pair<P, P>{P{0, 0}, P{1, 2}},
                                         std::vector<Word16>{1, 2, 3, 4, 5, 0x0102})),
            ints({0, 0, 1, 2, 6}) + bytes({0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 2}));
  // An empty array: its bounds and a count of 0.
  auto empty = build<UArray<Int, Int>>(B{1, 0}, std::vector<Int>{});
  EXPECT_EQ(enc(empty), ints({1, 0, 0}));
  auto back = dec<UArray<Int, Int>>(ints({1, 0, 0}));
  ASSERT_TRUE(back.ok);
  EXPECT_EQ(data_array_base::bounds(*back.value), (B{1, 0}));
  EXPECT_EQ(data_array_base::numElements(*back.value), 0);
  // Unboxed `bool` elements are one byte each on the wire, whatever their packing.
  EXPECT_EQ(enc(build<UArray<Int, bool>>(B{5, 7}, std::vector<bool>{true, false, true})),
            ints({5, 7, 3}) + bytes({1, 0, 1}));
  // A list of arrays: the count of arrays, then each array.
  std::vector<UArray<Int, Int>> two{build<UArray<Int, Int>>(B{0, 0}, std::vector<Int>{7}), empty};
  EXPECT_EQ(enc(two), ints({2, 0, 0, 1, 7, 1, 0, 0}));
}

TEST(Arrays, RoundTrips) {
  roundTripBoth<Int, Int>(B{-3, 3}, {1, -2, 3, std::numeric_limits<Int>::min(), 5, 6, 7});
  std::vector<bool> bits;
  for (int k = 0; k < 130; ++k) bits.push_back(k % 3 == 0);
  roundTripBoth<Int, bool>(B{0, 129}, bits);
  roundTripBoth<Char, double>({U'a', U'e'}, {0.5, -0.0, 1e300, 5e-324, 3.25});
  roundTripBoth<P, Word16>({P{1, 1}, P{2, 3}}, {1, 2, 3, 0xFFFF, 5, 6});
  roundTripBoth<Int, Char>(B{0, 3}, {U'x', U'\u00E9', U'\U0001F600', U'\0'});
  roundTripBoth<Int, String>(B{10, 12}, {U"one", U"", U"\u00E9t\u00E9"});
  roundTripBoth<bool, std::optional<Int>>({false, true}, {std::nullopt, 9});
  roundTripBoth<Int, Int>(B{1, 0}, {});
  // Arrays inside other values.
  cls::roundTrip(std::vector<UArray<Int, Int>>{
      build<UArray<Int, Int>>(B{0, 1}, std::vector<Int>{4, 5}),
      build<UArray<Int, Int>>(B{3, 2}, std::vector<Int>{})});
}

TEST(Arrays, FewerElementsThanTheRange) {
  // Bounds (0, 2), a count of 1 and one element.
  ByteString in = ints({0, 2, 1, 42});
  auto u = dec<UArray<Int, Int>>(in);
  ASSERT_TRUE(u.ok) << cls::utf8(u.message);
  EXPECT_EQ(data_array_base::numElements(*u.value), 3);
  EXPECT_EQ(data_array_base::unsafeAt(*u.value, 0), 42);
  EXPECT_EQ(data_array_base::unsafeAt(*u.value, 1), 0);
  EXPECT_EQ(data_array_base::unsafeAt(*u.value, 2), 0);
  auto a = dec<Array<Int, Int>>(in);
  ASSERT_TRUE(a.ok) << cls::utf8(a.message);
  EXPECT_EQ(a.value->numElements(), 3);
  EXPECT_EQ(a.value->unsafeAt(0), 42);
  EXPECT_THROW_TEXT(a.value->unsafeAt(1), ErrorCall, bottomText);
  EXPECT_THROW_TEXT(a.value->unsafeAt(2), ErrorCall, bottomText);
  // Writing it again gives the range size as the count; unset slots raise when reached.
  EXPECT_EQ(enc(*u.value), ints({0, 2, 3, 42, 0, 0}));
  EXPECT_THROW_TEXT(enc(*a.value), ErrorCall, bottomText);
}

TEST(Arrays, MoreElementsThanTheRange) {
  // Bounds (0, 1), a count of 3 and three elements: all read, the first two kept.
  ByteString in = ints({0, 1, 3, 7, 8, 9});
  for (std::size_t n : {0, 1, 7}) {
    SCOPED_TRACE(n);
    auto u = dec<UArray<Int, Int>>(in, n);
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.offset, 48);
    EXPECT_TRUE((*u.value == build<UArray<Int, Int>>(B{0, 1}, std::vector<Int>{7, 8})));
    auto a = dec<Array<Int, Int>>(in, n);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.offset, 48);
    EXPECT_TRUE((same(*a.value, build<Array<Int, Int>>(B{0, 1}, std::vector<Int>{7, 8}))));
  }
}

TEST(Arrays, NegativeRangeSizeIsRaisedWhenTheArrayIsBuilt) {
  // (0, maxBound) holds 2^63 indices: its range size is negative. The elements are read first.
  Int top = std::numeric_limits<Int>::max();
  EXPECT_THROW_TEXT((dec<UArray<Int, Int>>(ints({0, top, 1, 5}))), ErrorCall, negRangeText);
  EXPECT_THROW_TEXT((dec<Array<Int, Int>>(ints({0, top, 0}))), ErrorCall, negRangeText);
  // Input that ends in an element still fails as a decoder does.
  auto cut = dec<UArray<Int, Int>>(ints({0, top, 2, 5}));
  EXPECT_FALSE(cut.ok);
  EXPECT_EQ(cls::utf8(cut.message), "not enough bytes");
}

struct BadInput {
  const char* name;
  ByteString bytes;
  const char* message;
  platform::Int64 offset;
};

TEST(Arrays, HostileInputFailsCleanly) {
  Int big = Int{1} << 40;
  Int top = std::numeric_limits<Int>::max();
  const BadInput cases[] = {
      // Bounds far beyond the elements: no array is made.
      {"huge range, no elements", ints({0, big, 0}), "array range size too large", 24},
      {"huge range, one element", ints({0, big, 1, 5}), "array range size too large", 24},
      // A count the input does not hold ends in the element reader.
      {"count beyond the input", ints({0, big, big, 1}), "not enough bytes", 32},
      {"count near the top", ints({0, top - 1, top - 1}), "not enough bytes", 24},
      {"negative count", ints({0, 2, -1}), "negative element count", 24},
      {"input ends in a bound", bytes({0, 0, 0}), "not enough bytes", 0},
      {"input ends in the count", ints({0, 2}) + bytes({0}), "not enough bytes", 16},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t n : {0, 1, 7}) {
      auto u = dec<UArray<Int, Int>>(c.bytes, n);
      EXPECT_FALSE(u.ok);
      EXPECT_EQ(cls::utf8(u.message), c.message);
      EXPECT_EQ(u.offset, c.offset);
      auto a = dec<Array<Int, String>>(c.bytes, n);
      EXPECT_FALSE(a.ok);
      EXPECT_EQ(cls::utf8(a.message), c.message);
    }
  }
  // Pairs of indices whose range multiplies to 2^40.
  auto rows = dec<UArray<P, Int>>(ints({0, 0, 1 << 20, 1 << 20, 0}));
  EXPECT_FALSE(rows.ok);
  EXPECT_EQ(cls::utf8(rows.message), "array range size too large");
  EXPECT_EQ(rows.offset, 40);
  // A range a little beyond the elements is kept, as the reader gives it.
  auto bits = dec<UArray<Int, bool>>(ints({0, (1 << 20) - 1, 0}));
  ASSERT_TRUE(bits.ok);
  EXPECT_EQ(data_array_base::numElements(*bits.value), 1 << 20);
  EXPECT_FALSE(data_array_base::unsafeAt(*bits.value, (1 << 20) - 1));
}

}  // namespace
