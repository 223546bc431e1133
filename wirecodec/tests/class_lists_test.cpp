// The wire forms of lists, Maybe and Either.
#include <any>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace foundry::class_lists_test {

namespace {

using namespace cls::names;

TEST(Lists, NestedAndShortCounts) {
  EXPECT_EQ(hex(enc(std::vector<std::vector<Int>>{{}, {5}})),
            "00 00 00 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 "
            "00 00 00 05");
  cls::roundTrip(std::vector<String>{U"a", U"", U"\u00E9\u00E9", String(300, U'x')});
  auto o = dec<std::vector<Int>>(
      bytes({0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2}));
  EXPECT_EQ(cls::utf8(o.message), "not enough bytes");
  EXPECT_EQ(o.offset, 24);
}

TEST(Lists, NegativeAndHugeCountsFailAtOnce) {
  ByteString minus1 = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  for (std::size_t n : {0, 1}) {
    auto o = dec<std::vector<Unit>>(minus1, n);
    EXPECT_EQ(cls::utf8(o.message), "negative element count");
    EXPECT_EQ(o.offset, 8);
    EXPECT_EQ(cls::utf8(dec<std::vector<String>>(minus1, n).message), "negative element count");
  }
  // 2^62 elements whose form is empty: no input bounds the count.
  auto huge = dec<std::vector<Unit>>(bytes({0x40, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(cls::utf8(huge.message), "element count too large");
  // A huge count of elements with bytes allocates only as bytes arrive.
  auto big = dec<std::vector<Int>>(bytes({0x40, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
  EXPECT_EQ(cls::utf8(big.message), "not enough bytes");
}

// A list read stopped inside its elements (in 3-byte chunks, so that elements cross chunks) is
// resumed with the rest of a, then of b (which agrees with a on the bytes read), then of a
// again: each run gives its own list, whatever the runs before it took.
template <class T>
void resumesIndependently(const T& a, const T& b, std::size_t stop) {
  ByteString ea = enc(a), eb = enc(b);
  ASSERT_EQ(hex(ea.take(static_cast<Int>(stop))), hex(eb.take(static_cast<Int>(stop))));
  auto start = data_binary_get::detail::boxedDecoder(
      data_binary_get_internal::runToDone(data_binary_class::get<T>()));
  auto half = fixture::feed(start, cls::cut(ea.take(static_cast<Int>(stop)), 3), false);
  ASSERT_TRUE(half.isPartial());
  for (const auto& [rest, want] : {std::pair{ea, a}, std::pair{eb, b}, std::pair{ea, a}}) {
    auto d = fixture::feed(half, cls::cut(rest.drop(static_cast<Int>(stop)), 5), true);
    ASSERT_TRUE(d.isDone());
    EXPECT_TRUE(std::any_cast<const T&>(d.done().value) == want);
    EXPECT_EQ(d.done().offset, static_cast<platform::Int64>(rest.size()));
  }
}

TEST(Lists, ResumedStatesKeepTheirOwnElements) {
  std::vector<Word64> words(100);
  for (std::size_t i = 0; i < words.size(); ++i) words[i] = i * 0x0101010101ULL;
  std::vector<Word64> otherWords = words;
  otherWords[70] = 7;
  resumesIndependently(words, otherWords, 8 + 8 * 40 + 3);
  std::vector<String> strings;
  for (int i = 0; i < 60; ++i) strings.push_back(String(static_cast<std::size_t>(i % 7), U'\u00E9'));
  std::vector<String> otherStrings = strings;
  otherStrings[50] = U"other";
  resumesIndependently(strings, otherStrings, 100);
  std::map<Int, String> m, otherM;
  for (Int i = 0; i < 60; ++i) m[i * 3] = String(static_cast<std::size_t>(i % 5), U'x');
  otherM = m;
  otherM[150] = U"changed";
  resumesIndependently(m, otherM, 200);
  std::map<Int, Int> ints, otherInts;
  for (Int i = 0; i < 60; ++i) ints[i] = -i;
  otherInts = ints;
  otherInts[59] = 1;
  resumesIndependently(ints, otherInts, 8 + 16 * 20 + 11);
}

TEST(Lists, ShortLastElementFailsWhereItsOwnReaderFails) {
  // Two pairs of words, the second cut 12 bytes in: its first word is read, its second fails.
  using P = std::pair<Word64, Word64>;
  ByteString whole = enc(std::vector<P>{{1, 2}, {3, 4}});
  ByteString cut = whole.take(8 + 16 + 12);
  for (std::size_t n : {0, 1, 5}) {
    SCOPED_TRACE(n);
    auto o = dec<std::vector<P>>(cut, n);
    EXPECT_EQ(cls::utf8(o.message), "not enough bytes");
    EXPECT_EQ(o.offset, 8 + 16 + 8);
    EXPECT_EQ(hex(o.rest), "00 00 00 00");
    auto m = dec<std::map<Word64, Word64>>(cut, n);
    EXPECT_EQ(cls::utf8(m.message), "not enough bytes");
    EXPECT_EQ(m.offset, 8 + 16 + 8);
  }
}

TEST(MaybeEither, TagsAndLenientReading) {
  EXPECT_EQ(hex(enc(std::optional<Int>())), "00");
  EXPECT_EQ(hex(enc(std::optional<Int>(5))), "01 00 00 00 00 00 00 00 05");
  EXPECT_EQ(hex(enc(std::optional<std::optional<Int>>(std::optional<Int>()))), "01 00");
  using E = platform::Either<Int8, bool>;
  EXPECT_EQ(hex(enc(E::left(3))), "00 03");
  EXPECT_EQ(hex(enc(E::right(true))), "01 01");
  EXPECT_EQ(*dec<std::optional<Int8>>(bytes({0xFF, 7})).value, std::optional<Int8>(7));
  EXPECT_TRUE(dec<E>(bytes({7, 1})).value->isRight());
  EXPECT_EQ(cls::utf8(dec<std::optional<Int>>(ByteString()).message), "not enough bytes");
  EXPECT_EQ(cls::utf8(dec<E>(bytes({1, 9})).message), "Could not map value 9 to Bool");
  EXPECT_EQ(hex(enc(std::vector<std::optional<Int>>{std::nullopt, 1})),
            "00 00 00 00 00 00 00 02 00 01 00 00 00 00 00 00 00 01");
  cls::roundTrip(std::vector<std::optional<String>>{std::nullopt, U"a", U""});
  cls::roundTrip(std::vector<platform::Either<String, Int>>{platform::Left(String(U"l")),
                                                            platform::Right(Int{4})});
}

}  // namespace

}  // namespace foundry::class_lists_test
