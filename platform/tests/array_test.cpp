/*
 * Checks boxed arrays: building them from offset and value pairs, reading unset slots, replacing
 * and accumulating, and converting between immutable and mutable arrays. Elements are addressed by
 * zero-based offset rather than by index, so bounds 1 to 3 use offsets 0 to 2. A specialised index
 * type supplies a negative range size, and a self-holding element type supplies the long chain for
 * the release test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include <platform/data/array.hpp>

#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry {
namespace array_test {

using namespace platform;

using B = std::pair<Int, Int>;
using Pairs = std::vector<std::pair<Int, String>>;

[[noreturn]] void customUnset() { error(U"custom unset"); }

// An index type whose range size is negative.
struct Skewed {
  Int n;
  friend auto operator<=>(const Skewed&, const Skewed&) = default;
};

// A list whose links are one-element arrays.
struct Link {
  Array<Int, Link> next;
};

}  // namespace array_test

template <>
struct platform::Ix<array_test::Skewed> {
  using Skewed = array_test::Skewed;
  static std::vector<Skewed> range(const std::pair<Skewed, Skewed>&) { return {}; }
  static bool inRange(const std::pair<Skewed, Skewed>&, const Skewed&) { return false; }
  static Int unsafeIndex(const std::pair<Skewed, Skewed>&, const Skewed& i) { return i.n; }
  // Negative whatever the bounds are, so each way of creating an array from them must fail.
  static Int rangeSize(const std::pair<Skewed, Skewed>&) { return -3; }
};

namespace array_test {

TEST(BoxedArray, UnsafeArrayLeavesUnnamedSlotsUnsetAndKeepsTheLaterPair) {
  // Offset 0 is named twice and the later value wins; offset 1 is never named and stays unset.
  auto a = Array<Int, String>::unsafeArray(B{1, 3}, Pairs{{0, U"x"}, {2, U"y"}, {0, U"z"}});
  EXPECT_EQ(a.numElements(), 3);
  EXPECT_EQ(a.bounds(), (B{1, 3}));
  EXPECT_EQ(a.unsafeAt(0), U"z");
  EXPECT_EQ(a.unsafeAt(2), U"y");
  EXPECT_FALSE(a.isSet(1));
  EXPECT_THROW_TEXT(a.unsafeAt(1), ErrorCall, U"undefined array element");
}

TEST(BoxedArray, NegativeRangeSizeFails) {
  std::pair<Skewed, Skewed> b{{0}, {1}};
  EXPECT_THROW_TEXT((Array<Skewed, Int>::unsafeArray(b, std::vector<std::pair<Int, Int>>{})),
                    ErrorCall, U"Negative range size");
  EXPECT_THROW_TEXT((STArray<RealWorld, Skewed, Int>::newArray(b, 0)), ErrorCall,
                    U"Negative range size");
  EXPECT_THROW_TEXT((STArray<RealWorld, Skewed, Int>::newUnset(b)), ErrorCall,
                    U"Negative range size");
}

TEST(BoxedArray, ReplaceAndAccumulateCopy) {
  // Slot 1 folds its pairs in order from the initial 0: 0 + 5 + 7 = 12.
  auto a = Array<Int, Int>::unsafeAccumArray(
      std::plus<Int>(), 0, B{0, 2}, std::vector<std::pair<Int, Int>>{{1, 5}, {1, 7}, {0, 1}});
  EXPECT_EQ(a.unsafeAt(0), 1);
  EXPECT_EQ(a.unsafeAt(1), 12);
  EXPECT_EQ(a.unsafeAt(2), 0);
  auto r = a.unsafeReplace(std::vector<std::pair<Int, Int>>{{2, 9}, {2, 8}});
  // Accumulating starts from the slot's present value: 12 - 1 - 2 = 9, while a itself keeps 12.
  auto s = a.unsafeAccum(std::minus<Int>(), std::vector<std::pair<Int, Int>>{{1, 1}, {1, 2}});
  EXPECT_EQ(r.unsafeAt(2), 8);
  EXPECT_EQ(s.unsafeAt(1), 9);
  EXPECT_EQ(a.unsafeAt(1), 12);
  EXPECT_EQ(a.unsafeAt(2), 0);
}

TEST(BoxedArray, FreezeAndThawCopyTheSlotsUnsafeFormsShareThem) {
  // The handler given here travels with the slots: reading the unset slot of the frozen copy
  // raises its text.
  auto m = STArray<RealWorld, Int, String>::newUnset(B{0, 1}, &customUnset);
  m.unsafeWrite(0, U"a");
  Array<Int, String> copy = m.freeze();
  Array<Int, String> shared = m.unsafeFreeze();
  m.unsafeWrite(0, U"b");
  EXPECT_EQ(copy.unsafeAt(0), U"a");
  EXPECT_EQ(shared.unsafeAt(0), U"b");
  EXPECT_THROW_TEXT(copy.unsafeAt(1), ErrorCall, U"custom unset");

  IOArray<Int, String> t = copy.thaw<RealWorld>();
  t.unsafeWrite(1, U"c");
  EXPECT_FALSE(copy.isSet(1));
  IOArray<Int, String> u = copy.unsafeThaw<RealWorld>();
  u.unsafeWrite(1, U"d");
  EXPECT_EQ(copy.unsafeAt(1), U"d");
  // Two unsafe thaws of one array share its slots and compare equal; t has slots of its own.
  EXPECT_TRUE(u == copy.unsafeThaw<RealWorld>());
  EXPECT_FALSE(u == t);
}

// Arrays that hold arrays form chains; dropping the head of a long one must not nest one release
// per link.
TEST(BoxedArray, ALongChainOfArraysIsReleasedWithoutNesting) {
  platform::testing::onSmallStack([] {
    using Chain = Array<Int, Link>;
    // Bounds 0 to -1 are an empty range, which ends the chain.
    auto none = [] { return Chain::unsafeArray(B{0, -1}, std::vector<std::pair<Int, Link>>{}); };
    Chain head = none();
    for (int k = 0; k < 1'000'000; ++k) {
      std::vector<std::pair<Int, Link>> one;
      // Moving the head in leaves the new link as the sole owner of the rest of the chain.
      one.emplace_back(0, Link{std::move(head)});
      head = Chain::unsafeArray(B{0, 0}, std::move(one));
    }
    // Drops the whole chain here, while still on the small stack.
    head = none();
  });
}

}  // namespace array_test
}  // namespace foundry
