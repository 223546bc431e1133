/*
 * Pins down equality and ordering of unboxed arrays, which behave like comparisons of their lists
 * of index and element pairs. One table runs each pair of arrays through the operators and the
 * named comparison functions, so these must agree with one another. Separate tests cover ties,
 * two-dimensional indices and NaN, where the relations stop being consistent.
 */
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "Data/Array/Base.hpp"
#include "array_fixture.hpp"

namespace foundry::compare_test {

using namespace data_array_base;
using namespace fixture;
using platform::Ordering;

namespace {

UArray<Int, Int> ints(B b, std::vector<Int> xs) { return listArray<UArray<Int, Int>>(b, xs); }

}  // namespace

TEST(UArrayEquality, BoundsThenElements) {
  struct Case {
    UArray<Int, Int> a, b;
    bool eq;
    Ordering cmp;
  };
  // Empty arrays are equal whatever their bounds, and an empty array precedes a non-empty one.
  // Otherwise the first differing pair decides: bounds (0,2) against (1,3) differ at once by
  // index, 0 before 1. If one list is a prefix of the other, as with (0,2) against (0,4), the
  // shorter is less.
  std::vector<Case> cases{
      {ints({1, 0}, {}), ints({5, 2}, {}), true, Ordering::EQ},
      {ints({1, 0}, {}), ints({0, 0}, {1}), false, Ordering::LT},
      {ints({0, 0}, {1}), ints({1, 0}, {}), false, Ordering::GT},
      {ints({0, 2}, {1, 2, 3}), ints({0, 2}, {1, 2, 4}), false, Ordering::LT},
      {ints({0, 2}, {1, 2, 3}), ints({1, 3}, {1, 2, 3}), false, Ordering::LT},
      {ints({0, 2}, {1, 2, 3}), ints({0, 4}, {1, 2, 3, 0, 0}), false, Ordering::LT},
      {ints({0, 2}, {1, 2, 3}), ints({0, 2}, {1, 2, 3}), true, Ordering::EQ},
      {ints({0, 2}, {5, 0, 0}), ints({0, 2}, {1, 9, 9}), false, Ordering::GT},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(k);
    const Case& c = cases[k];
    EXPECT_EQ(c.a == c.b, c.eq);
    EXPECT_EQ(c.a != c.b, !c.eq);
    EXPECT_EQ(eqUArray(c.a, c.b), c.eq);
    EXPECT_EQ(cmpUArray(c.a, c.b), c.cmp);
    EXPECT_EQ(cmpIntUArray(c.a, c.b), c.cmp);
    EXPECT_EQ(compare(c.a, c.b), c.cmp);
    EXPECT_EQ(c.a < c.b, c.cmp == Ordering::LT);
    EXPECT_EQ(c.a <= c.b, c.cmp != Ordering::GT);
    EXPECT_EQ(c.a > c.b, c.cmp == Ordering::GT);
    EXPECT_EQ(c.a >= c.b, c.cmp != Ordering::LT);
  }
}

TEST(UArrayOrdering, TiesGiveMaxTheSecondAndMinTheFirst) {
  auto x = ints({1, 0}, {});
  auto y = ints({5, 2}, {});
  // x and y compare equal but have different bounds, so the bounds reveal which argument came
  // back.
  EXPECT_EQ(bounds(data_array_base::max(x, y)), (B{5, 2}));
  EXPECT_EQ(bounds(data_array_base::min(x, y)), (B{1, 0}));
  auto big = ints({0, 0}, {9});
  // Comparing addresses shows that max and min return a reference to an argument, not a copy; the
  // result must not outlive it.
  EXPECT_EQ(&data_array_base::max(big, x), &big);
  EXPECT_EQ(&data_array_base::min(big, x), &x);
}

TEST(UArrayOrdering, TwoDimensionalIndicesTakePart) {
  using P = std::pair<Int, Int>;
  auto a = listArray<UArray<P, Int>>({{0, 0}, {1, 1}}, std::vector<Int>(4, 1));
  auto b = listArray<UArray<P, Int>>({{0, 0}, {0, 3}}, std::vector<Int>(4, 1));
  EXPECT_FALSE(a == b);
  // Decided by the third pair: index (1,0) against (0,2).
  EXPECT_EQ(cmpUArray(a, b), Ordering::GT);
  EXPECT_TRUE(a > b);
}

TEST(UArrayEquality, NaNIsUnequalToItself) {
  // Since a < a holds here, arrays containing NaN do not meet the strict weak ordering that
  // std::sort and std::map require.
  auto a = listArray<UArray<Int, platform::Double>>(
      B{0, 0}, std::vector<platform::Double>{std::numeric_limits<platform::Double>::quiet_NaN()});
  EXPECT_FALSE(a == a);
  EXPECT_TRUE(a != a);
  // A NaN compares GT in both directions, so each relation follows its own rule.
  EXPECT_TRUE(a > a);
  EXPECT_TRUE(a < a);
  EXPECT_FALSE(a <= a);
}

}  // namespace foundry::compare_test
