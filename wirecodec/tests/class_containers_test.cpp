// The wire forms of the containers: empty ones, and maps and sets read from out-of-order input.
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::class_containers_test {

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

TEST(Containers, EmptyIsACountOfZero) {
  ByteString zero = cls::nul(8);
  EXPECT_EQ(enc(std::map<Int, Int>{}), zero);
  EXPECT_EQ(enc(std::set<Int>{}), zero);
  EXPECT_EQ(enc(platform::IntMap<Int>{}), zero);
  EXPECT_EQ(enc(platform::IntSet{}), zero);
  EXPECT_EQ(enc(platform::Seq<Int>{}), zero);
  EXPECT_EQ((dec<std::map<Int, String>>(zero).offset), 8);
  EXPECT_TRUE(dec<platform::Seq<Int>>(zero).value->empty());
}

TEST(Containers, BrokenOrderIsReadWithoutFailure) {
  auto s = dec<std::set<Int>>(ints({3, 3, 1, 3}));
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(*s.value, (std::set<Int>{1, 3}));
  auto m = dec<std::map<Int, Int>>(ints({2, 5, 1, 5, 2}));
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.value->at(5), 1);  // the first entry of a repeated key is kept
  auto short_ = dec<std::map<Int, Int>>(ints({2, 1, 10}));
  EXPECT_EQ(cls::utf8(short_.message), "not enough bytes");
}

}  // namespace

}  // namespace foundry::class_containers_test
