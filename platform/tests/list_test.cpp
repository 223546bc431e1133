// On-demand lists: elements computed when first looked at, failures at the element that raised.
#include <gtest/gtest.h>

#include <optional>
#include <ranges>
#include <stdexcept>
#include <vector>

#include <platform/core/list.hpp>

namespace list_test {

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

}  // namespace list_test
