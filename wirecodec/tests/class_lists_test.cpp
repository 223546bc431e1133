// The wire forms of lists, Maybe and Either.
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace class_lists_test {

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

}  // namespace class_lists_test
