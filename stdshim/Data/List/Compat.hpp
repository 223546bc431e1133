// Data.List.Compat
//
// `atMaybe` (`!?`): the element at an index, if there is one; `unsnoc`: a list split into all
// its elements but the last, and the last.
//
//   namespace lc = foundry::data_list_compat;
//   lc::atMaybe(std::vector<int>{10, 20, 30}, 1);    // Just 20
//   lc::atMaybe(std::vector<int>{10, 20, 30}, -1);   // Nothing, the list not looked at
//   lc::unsnoc(std::vector<int>{1, 2, 3});           // Just ({1, 2}, 3)
//   lc::unsnoc(std::vector<int>{});                  // Nothing
#pragma once

#include <iterator>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

namespace foundry::data_list_compat {

// The element at index n (from 0) of the range xs, walked from the front: `Nothing` when n is
// negative (xs is not looked at) or xs has no element n. Works on endless ranges; the element is
// copied as it is, a deferred value unevaluated.
template <std::ranges::input_range R>
auto atMaybe(R&& xs, platform::Int n) -> platform::Maybe<std::ranges::range_value_t<R>> {
  if (n < 0) return platform::Nothing;
  auto it = std::ranges::begin(xs);
  auto end = std::ranges::end(xs);
  for (; it != end; ++it) {
    if (n == 0) return *it;
    --n;
  }
  return platform::Nothing;
}

// `Nothing` for an empty range, else `Just` (all elements but the last, the last).
template <std::ranges::input_range R>
auto unsnoc(R&& xs) -> platform::Maybe<
    std::pair<std::vector<std::ranges::range_value_t<R>>, std::ranges::range_value_t<R>>> {
  std::vector<std::ranges::range_value_t<R>> init;
  for (auto&& x : xs) init.push_back(x);
  if (init.empty()) return platform::Nothing;
  auto last = std::move(init.back());
  init.pop_back();
  return std::pair(std::move(init), std::move(last));
}

}  // namespace foundry::data_list_compat
