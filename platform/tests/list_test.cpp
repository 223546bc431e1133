// On-demand lists: elements computed when first looked at, failures at the element that raised.
#include <gtest/gtest.h>

#include <optional>
#include <ranges>
#include <stdexcept>
#include <vector>

#include <platform/core/conslist.hpp>
#include <platform/core/list.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>

namespace foundry::list_test {

TEST(Unfold, ComputesAnElementWhenFirstLookedAt) {
  int steps = 0;
  auto v = platform::unfold<int>([&steps, i = 0]() mutable -> std::optional<int> {
    ++steps;
    if (i == 3) return std::nullopt;
    return i++;
  });
  static_assert(std::ranges::input_range<decltype(v)> && std::ranges::view<decltype(v)>);
  auto it = v.begin();
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(*it, 0);
  EXPECT_EQ(*it, 0);
  EXPECT_EQ(steps, 1);
  ++it;
  EXPECT_EQ(steps, 1);  // advancing past a looked-at element computes nothing
  ++it;                 // advancing past one never looked at computes it, to move past it
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(*it, 2);
  ++it;
  EXPECT_TRUE(it == v.end());
  EXPECT_EQ(steps, 4);
}

TEST(Unfold, StopsWhereTheConsumerStops) {
  int steps = 0;
  auto naturals = platform::unfold<int>([&steps, i = 0]() mutable {
    ++steps;
    return std::optional<int>(i++);
  });
  auto firstTwo = platform::collect<std::vector<int>>(std::move(naturals) | std::views::take(2));
  EXPECT_EQ(firstTwo, (std::vector<int>{0, 1}));
  EXPECT_EQ(steps, 2);
}

TEST(Unfold, AFailureReachesTheElementThatRaisedIt) {
  auto v = platform::unfold<int>([i = 0]() mutable -> std::optional<int> {
    if (i == 1) throw std::runtime_error("second");
    return i++;
  });
  auto it = v.begin();
  EXPECT_EQ(*it, 0);
  ++it;
  EXPECT_THROW((void)*it, std::runtime_error);
}

TEST(ConsList, ConsSharesTheRestAndConvertsOnce) {
  platform::ConsList<int> xs = platform::ConsList<int>().cons(3).cons(2).cons(1);
  platform::ConsList<int> ys = xs.cons(0);
  EXPECT_EQ(xs.toVector(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ys.toVector(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(xs.toVectorReversed(), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(ys.size(), 4u);
  EXPECT_EQ(ys.head(), 0);
  EXPECT_TRUE(platform::ConsList<int>().empty());
  // A long list is destroyed without nesting.
  platform::ConsList<int> longer;
  for (int i = 0; i < 1000000; ++i) longer = longer.cons(i);
  EXPECT_EQ(longer.size(), 1000000u);
}

// The right-nested combination: the list monoids' one concatenation, any other monoid's
// append from the last part, ending in mempty.
TEST(ConsList, RightNestedCombinations) {
  EXPECT_EQ(platform::mconcatRight<std::vector<int>>(std::vector<std::vector<int>>{{1}, {}, {2, 3}}),
            (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(platform::mconcatRight<platform::String>(std::vector<platform::String>{U"a", U"bc"}), U"abc");
  EXPECT_EQ(platform::mconcat(std::vector<platform::String>{U"a", U"b", U"c"}), U"abc");
  EXPECT_TRUE(platform::mconcatRight<std::vector<int>>(std::vector<std::vector<int>>{}).empty());
}

}  // namespace foundry::list_test
