// The wire forms of tuples: components back to back.
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace foundry::class_tuples_test {

namespace {

using namespace cls::names;

TEST(Tuples, ComponentsBackToBack) {
  EXPECT_EQ(hex(enc(std::pair<Int, Int>{1, 2})), "00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 02");
  // No padding separates components of different widths: the bool is one byte and 'A' is the
  // single byte 41.
  EXPECT_EQ(hex(enc(std::pair<bool, Char>{true, U'A'})), "01 41");
  EXPECT_EQ(hex(enc(std::vector<std::pair<bool, Char>>{{true, U'A'}})),
            "00 00 00 00 00 00 00 01 01 41");
  ByteString t = enc(std::tuple<Int, Int, Int>{1, 2, 3});
  // Nesting leaves no trace in the bytes: all three shapes write the same 24, so the reader's type
  // alone decides the grouping.
  EXPECT_EQ(t, enc(std::pair<Int, std::pair<Int, Int>>{1, {2, 3}}));
  EXPECT_EQ(t, enc(std::pair<std::pair<Int, Int>, Int>{{1, 2}, 3}));
  // Unit writes nothing, so a pair of them is empty as well.
  EXPECT_TRUE(enc(std::pair<Unit, Unit>{}).empty());
  cls::roundTrip(std::tuple<Int8, String, bool, Word16, Char, Int, Word32, Word8, Int16, String>{
      -3, U"ab", true, 9, U'z', 1 << 20, 7, 8, -9, U"\u00E9"});
  cls::roundTrip(std::vector<std::tuple<Int, String, bool>>{{1, U"x", true}, {2, U"", false}});
  // Twenty of the 24 bytes hold two whole Ints and half of the third, so the read fails on the
  // last component.
  auto o = dec<std::tuple<Int, Int, Int>>(t.take(20));
  EXPECT_EQ(cls::utf8(o.message), "not enough bytes");
}

}  // namespace

}  // namespace foundry::class_tuples_test
