// The array reader: counts that differ from the range size, negative range sizes and hostile
// bounds.
#include "class_arrays_fixture.hpp"

namespace foundry::class_arrays_read_test {

namespace {

using namespace arrays;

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

TEST(Arrays, NegativeRangeSizeFailsWhenTheArrayIsBuilt) {
  // (0, maxBound) holds 2^63 indices: its range size is negative. The elements are read first,
  // and the failure is the decoder's (hostile bytes never raise out of decodeOrFail).
  Int top = std::numeric_limits<Int>::max();
  auto unboxed = dec<UArray<Int, Int>>(ints({0, top, 1, 5}));
  EXPECT_FALSE(unboxed.ok);
  EXPECT_EQ(cls::utf8(unboxed.message), "Negative range size");
  EXPECT_EQ(unboxed.offset, 32);
  auto boxed = dec<Array<Int, Int>>(ints({0, top, 0}));
  EXPECT_FALSE(boxed.ok);
  EXPECT_EQ(cls::utf8(boxed.message), "Negative range size");
  EXPECT_EQ(boxed.offset, 24);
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

}  // namespace foundry::class_arrays_read_test
