// The wire forms of the containers: ordered maps and sets, integer maps and sets, sequences, in
// ascending order on the wire.
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::class_ordered_test {

namespace {

using cls::dec;
using cls::enc;
using cls::ints;
using fixture::bytes;
using fixture::hex;
using platform::ByteString;
using platform::Int;
using platform::String;
using Tree = platform::Tree<Int>;

TEST(Containers, AscendingOrderOnTheWire) {
  // The first Int is the element count and the elements follow in ascending order, so the set
  // built from 3, 1, 2 writes 3, then 1, 2, 3.
  EXPECT_EQ(enc(std::set<Int>{3, 1, 2}), ints({3, 1, 2, 3}));
  EXPECT_EQ(enc(std::map<Int, Int>{{2, 20}, {1, 10}}), ints({2, 1, 10, 2, 20}));
  // Order is that of signed values: -1 comes before 5, although its bit pattern is the larger one.
  EXPECT_EQ(enc(platform::IntSet::fromList({5, -1})), ints({2, -1, 5}));
  EXPECT_EQ(enc(platform::IntSet::fromList({64, 65, 0})), ints({3, 0, 64, 65}));
  // Each key is followed at once by its value, and a bool takes one byte where an Int takes eight,
  // hence the mix of helpers.
  EXPECT_EQ(enc(platform::IntMap<bool>::fromList({{5, true}, {-3, false}})),
            ints({2, -3}) + bytes({0}) + ints({5}) + bytes({1}));
  std::map<Int, String> m{{1, U"one"}, {-7, U""}, {300, U"\u00E9"}};
  std::vector<std::pair<Int, String>> asList(m.begin(), m.end());
  // A map has the bytes of the list of its pairs in key order, so the list's bytes must also
  // decode as the map.
  EXPECT_EQ(enc(m), enc(asList));
  EXPECT_EQ(*dec<decltype(m)>(enc(asList)).value, m);
  cls::roundTrip(m);
  cls::roundTrip(std::set<String>{U"b", U"a"});
  cls::roundTrip(platform::IntMap<String>::fromList({{-1, U"n"}, {9, U"p"}}));
  cls::roundTrip(platform::IntSet::fromList({-5, 0, 7}));
  cls::roundTrip(platform::Seq<std::optional<Int>>().snoc(1).snoc(std::nullopt));
  // Two empty sets inside a list: the outer count 2, then a count of 0 for each.
  EXPECT_EQ(enc(std::vector<std::set<Int>>(2)), ints({2, 0, 0}));
}

}  // namespace

}  // namespace foundry::class_ordered_test
