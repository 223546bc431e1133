/*
 * Pins down how index ranges between two bounds are listed, measured, indexed and walked, for
 * integers, characters, booleans, unit, pairs, tuples and a user-defined type. A bounds pair is
 * inclusive at both ends, and a lower bound above the upper one means an empty range. The tests
 * tie the operations together: an index's position must equal its place in the listed range, and a
 * lazy walk must give the same elements in the same order. Ranges at the limits of a type check
 * that counting wraps and that walks still end.
 */
#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include <platform/data/ix.hpp>

#include "expect_throw.hpp"

namespace foundry {
namespace ix_test {

using namespace platform;

// An index type that gives only `range`, `inRange` and `unsafeIndex`.
struct Slot {
  Int n;
  // The defaulted comparison also supplies ==, which the vector comparison of walked and listed
  // slots relies on.
  friend auto operator<=>(const Slot&, const Slot&) = default;
};

}  // namespace ix_test

// A specialization has to be declared in a namespace enclosing the template's own, so ix_test is
// closed before it and reopened after.
template <>
struct platform::Ix<ix_test::Slot> {
  using Slot = ix_test::Slot;
  static std::vector<Slot> range(const std::pair<Slot, Slot>& b) {
    std::vector<Slot> out;
    for (Int i = b.first.n; i <= b.second.n; ++i) out.push_back({i});
    return out;
  }
  static bool inRange(const std::pair<Slot, Slot>& b, const Slot& i) {
    return b.first.n <= i.n && i.n <= b.second.n;
  }
  // An offset with no bounds check: 5 within 3 to 6 gives 2, but 9 would give 6, so membership has
  // to be tested first.
  static Int unsafeIndex(const std::pair<Slot, Slot>& b, const Slot& i) { return i.n - b.first.n; }
};

namespace ix_test {

TEST(IxInt, RangeIndexAndSize) {
  std::pair<Int, Int> b{-2, 2};
  EXPECT_EQ(range(b), (std::vector<Int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(index(b, Int{-2}), 0);
  EXPECT_EQ(index(b, Int{2}), 4);
  EXPECT_TRUE(inRange(b, Int{0}));
  EXPECT_FALSE(inRange(b, Int{3}));
  EXPECT_EQ(rangeSize(b), 5);
  EXPECT_EQ(rangeSize(std::pair<Int, Int>{1, 0}), 0);
  EXPECT_TRUE(range(std::pair<Int, Int>{1, 0}).empty());
}

TEST(IxInt, IndexOutOfRangeNamesTypeIndexAndBounds) {
  EXPECT_THROW_TEXT(index(std::pair<Int, Int>{0, 4}, Int{7}), ErrorCall,
                    U"Ix{Int}.index: Index (7) out of range ((0,4))");
  EXPECT_THROW_TEXT(index(std::pair<Int, Int>{0, 4}, Int{-1}), ErrorCall,
                    U"Ix{Int}.index: Index (-1) out of range ((0,4))");
  EXPECT_THROW_TEXT(index(std::pair<Word8, Word8>{1, 2}, Word8{3}), ErrorCall,
                    U"Ix{Word8}.index: Index (3) out of range ((1,2))");
  EXPECT_THROW_TEXT(index(std::pair<Char, Char>{U'a', U'c'}, Char{U'z'}), ErrorCall,
                    U"Ix{Char}.index: Index ('z') out of range (('a','c'))");
}

TEST(IxInt, WholeWordRangesWrapWithoutOverflow) {
  constexpr Int lo = std::numeric_limits<Int>::min();
  constexpr Int hi = std::numeric_limits<Int>::max();
  // 2^63 indices do not fit an Int: the count wraps to a negative number.
  EXPECT_LT(rangeSize(std::pair<Int, Int>{0, hi}), 0);
  // The count 2^64 wraps to exactly 0, so a size of 0 does not prove such a range empty.
  EXPECT_EQ(rangeSize(std::pair<Int, Int>{lo, hi}), 0);
  // The last offset is 2^64 - 1, which reads as -1 in an Int.
  EXPECT_EQ(index(std::pair<Int, Int>{lo, hi}, hi), -1);
  // The upper bound is the type's largest value, so a loop that ends only once its counter exceeds
  // the bound would never finish.
  EXPECT_EQ(range(std::pair<Int8, Int8>{126, 127}), (std::vector<Int8>{126, 127}));
  EXPECT_EQ(rangeSize(std::pair<Word64, Word64>{0, 9}), 10);
}

TEST(IxSmallTypes, CharBoolUnit) {
  EXPECT_EQ(rangeSize(std::pair<Char, Char>{U'a', U'z'}), 26);
  EXPECT_EQ(index(std::pair<Char, Char>{U'a', U'z'}, Char{U'c'}), 2);
  EXPECT_EQ(range(std::pair<bool, bool>{false, true}), (std::vector<bool>{false, true}));
  EXPECT_EQ(index(std::pair<bool, bool>{false, true}, true), 1);
  EXPECT_EQ(rangeSize(std::pair<bool, bool>{true, false}), 0);
  EXPECT_EQ(range(std::pair<Unit, Unit>{unit, unit}).size(), 1u);
  EXPECT_EQ(rangeSize(std::pair<Unit, Unit>{unit, unit}), 1);
}

TEST(IxProduct, PairsAreRowMajor) {
  using P = std::pair<Int, Int>;
  std::pair<P, P> b{{0, 0}, {1, 2}};
  EXPECT_EQ(range(b), (std::vector<P>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
  EXPECT_EQ(rangeSize(b), 6);
  // The second component varies fastest and has three values, so {1, 0} sits at 1 * 3 + 0 = 3.
  EXPECT_EQ(index(b, P{1, 0}), 3);
  EXPECT_EQ(index(b, P{1, 2}), 5);
  // Membership is tested per component: {0, 3} sorts between the bounds as a pair, yet 3 exceeds
  // the column limit 2.
  EXPECT_FALSE(inRange(b, P{0, 3}));
  EXPECT_THROW_TEXT(index(b, P{2, 0}), ErrorCall, U"Error in array index");
  EXPECT_EQ(rangeSize(std::pair<P, P>{{0, 0}, {1, -1}}), 0);
  EXPECT_TRUE(range(std::pair<P, P>{{0, 0}, {1, -1}}).empty());
}

TEST(IxProduct, TuplesAreRowMajor) {
  using T = std::tuple<Int, Char, bool>;
  std::pair<T, T> b{{0, U'a', false}, {1, U'b', true}};
  std::vector<T> r = range(b);
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[1], (T{0, U'a', true}));
  EXPECT_EQ(r[2], (T{0, U'b', false}));
  EXPECT_EQ(r[4], (T{1, U'a', false}));
  // Strides are 4, 2 and 1, so {1, 'a', false} is at 4; every listed tuple must index back to its
  // own place.
  for (std::size_t k = 0; k < r.size(); ++k) EXPECT_EQ(index(b, r[k]), static_cast<Int>(k));
}

TEST(IxUserType, DefaultsComeFromUnsafeIndex) {
  std::pair<Slot, Slot> b{{3}, {6}};
  EXPECT_EQ(rangeSize(b), 4);
  EXPECT_EQ(unsafeRangeSize(b), 4);
  EXPECT_EQ(index(b, Slot{5}), 2);
  EXPECT_THROW_TEXT(index(b, Slot{9}), ErrorCall, U"Error in array index");
  EXPECT_EQ(rangeSize(std::pair<Slot, Slot>{{3}, {2}}), 0);
}

namespace {

// Collects at most `most` indices, so a walk over a huge range, or one that fails to end, still
// returns. The cap is tested before storing: the loop reaches one index beyond those kept.
template <class T>
std::vector<T> walked(const std::pair<T, T>& b, std::size_t most = 100) {
  std::vector<T> out;
  for (T i : indexRange(b)) {
    if (out.size() == most) break;
    out.push_back(i);
  }
  return out;
}

}  // namespace

TEST(IndexRange, WalksWhatRangeLists) {
  using P = std::pair<Int8, bool>;
  using T = std::tuple<bool, Unit, Char>;
  EXPECT_EQ(walked(std::pair<Int, Int>{-2, 2}), (std::vector<Int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(walked(std::pair<Word8, Word8>{254, 255}), (std::vector<Word8>{254, 255}));
  EXPECT_EQ(walked(std::pair<bool, bool>{false, true}), (std::vector<bool>{false, true}));
  EXPECT_EQ(walked(std::pair<bool, bool>{true, true}), (std::vector<bool>{true}));
  EXPECT_EQ(walked(std::pair<Unit, Unit>{unit, unit}).size(), 1u);
  std::pair<P, P> pb{{-1, false}, {1, true}};
  EXPECT_EQ(walked(pb), range(pb));
  std::pair<T, T> tb{{false, unit, U'x'}, {true, unit, U'y'}};
  EXPECT_EQ(walked(tb), range(tb));
  std::pair<Slot, Slot> sb{{3}, {5}};
  EXPECT_EQ(walked(sb), range(sb));
}

TEST(IndexRange, EmptyBoundsWalkNothing) {
  EXPECT_TRUE(walked(std::pair<Int, Int>{1, 0}).empty());
  EXPECT_TRUE(walked(std::pair<bool, bool>{true, false}).empty());
  using P = std::pair<Int, Int>;
  // Six rows of no columns: the walk must see that the inner range is empty and not yield {0, 3}.
  EXPECT_TRUE(walked(std::pair<P, P>{{0, 3}, {5, 2}}).empty());
  EXPECT_TRUE(walked(std::pair<Slot, Slot>{{3}, {2}}).empty());
}

// The whole Int range holds 2^64 indices: a walk makes only those it reaches.
TEST(IndexRange, WholeWordRangesWalkOneAtATime) {
  constexpr Int lo = std::numeric_limits<Int>::min();
  constexpr Int hi = std::numeric_limits<Int>::max();
  EXPECT_EQ(walked(std::pair<Int, Int>{lo, hi}, 3), (std::vector<Int>{lo, lo + 1, lo + 2}));
  EXPECT_EQ(walked(std::pair<Int, Int>{hi - 1, hi}), (std::vector<Int>{hi - 1, hi}));
  using P = std::pair<Int, Int>;
  // The inner range alone spans every Int, so the walk has to start without computing a usable
  // total size.
  EXPECT_EQ(walked(std::pair<P, P>{{0, lo}, {1, hi}}, 2), (std::vector<P>{{0, lo}, {0, lo + 1}}));
}

}  // namespace ix_test
}  // namespace foundry
