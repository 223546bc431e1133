// Data.List.Compat
//
// `atMaybe` (`!?`): the element at an index, if there is one; `unsnoc`: a list split into all
// its elements but the last, and the last. A container is split at once; a range read on demand
// (a view) and a held list (`platform::LazyList`) are looked at only as far as their first
// element, the rest when the split is used, so a failing or endless one still gives `Just`.
//
//   namespace lc = foundry::data_list_compat;
//   lc::atMaybe(std::vector<int>{10, 20, 30}, 1);    // Just 20
//   lc::atMaybe(std::vector<int>{10, 20, 30}, -1);   // Nothing, the list not looked at
//   lc::unsnoc(std::vector<int>{1, 2, 3});           // Just ({1, 2}, 3)
//   lc::unsnoc(std::vector<int>{});                  // Nothing
//   lc::unsnoc(std::views::iota(1, 4))->force();     // ({1, 2}, 3), read when forced
//   lc::unsnoc(std::views::iota(1));                 // Just at once; a force raises "unsnoc: endless list"
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazylist.hpp>

namespace foundry::data_list_compat {

namespace detail {
template <class R>
struct IsLazyList : std::false_type {};
template <class A>
struct IsLazyList<platform::LazyList<A>> : std::true_type {};
// A range whose elements are all at hand: a container (a forward range that is not a view), other
// than a held list, which may be endless.
template <class R>
concept Container = std::ranges::forward_range<R> && !std::ranges::view<std::remove_cvref_t<R>> &&
                    !IsLazyList<std::remove_cvref_t<R>>::value;
// Raises ErrorCall "unsnoc: endless list".
[[noreturn]] void unsnocEndless();
}  // namespace detail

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

// Of a container: `Nothing` for an empty one, else `Just` (all elements but the last, the last).
template <std::ranges::input_range R>
  requires detail::Container<R>
auto unsnoc(R&& xs) -> platform::Maybe<
    std::pair<std::vector<std::ranges::range_value_t<R>>, std::ranges::range_value_t<R>>> {
  std::vector<std::ranges::range_value_t<R>> init;
  for (auto&& x : xs) init.push_back(x);
  if (init.empty()) return platform::Nothing;
  auto last = std::move(init.back());
  init.pop_back();
  return std::pair(std::move(init), std::move(last));
}

// Of a range read on demand (a view, or an input range that is not a container): `Nothing` when
// it has no first element (the one look taken now), else `Just` the split, deferred: the rest is
// read when it is first forced, and what reading it raises (an element that fails) that force and
// every later one raise. A range whose end is unreachable (`std::views::iota(0)`) raises ErrorCall
// "unsnoc: endless list" when forced; any other endless range is read for ever. The range is taken
// through `std::views::all`: an lvalue is read in place and must outlive the split's force.
template <std::ranges::input_range R>
  requires(!detail::Container<R> && !detail::IsLazyList<std::remove_cvref_t<R>>::value)
auto unsnoc(R&& xs) -> platform::Maybe<platform::Lazy<
    std::pair<std::vector<std::ranges::range_value_t<R>>, std::ranges::range_value_t<R>>>> {
  using V = std::views::all_t<R>;
  using A = std::ranges::range_value_t<R>;
  using Split = std::pair<std::vector<A>, A>;
  // The view in a node of its own (its iterators may point into it), at its first element.
  struct Walk {
    explicit Walk(V v) : view(std::move(v)), it(std::ranges::begin(view)) {}
    V view;
    std::ranges::iterator_t<V> it;
  };
  auto walk = std::make_shared<Walk>(std::views::all(std::forward<R>(xs)));
  if (walk->it == std::ranges::end(walk->view)) return platform::Nothing;
  return platform::Lazy<Split>([walk]() -> Split {
    if constexpr (std::is_same_v<std::ranges::sentinel_t<V>, std::unreachable_sentinel_t>) {
      detail::unsnocEndless();
    } else {
      const auto end = std::ranges::end(walk->view);
      std::vector<A> init;
      A last = *walk->it;
      for (++walk->it; walk->it != end; ++walk->it) {
        init.push_back(std::move(last));
        last = *walk->it;
      }
      return Split(std::move(init), std::move(last));
    }
  });
}

// Of a held list: `Nothing` for an empty one, else `Just` (the list but its last element, the last
// element deferred); the first element is made now. A finite list is split at once. Of an endless
// one the first part is an endless list whose element i is given once the list's element i + 1
// is made (a producer failing at position k fails it from position k - 1 on), and the last element
// raises ErrorCall "unsnoc: endless list" when forced.
template <class A>
auto unsnoc(const platform::LazyList<A>& xs)
    -> platform::Maybe<std::pair<platform::LazyList<A>, platform::Lazy<A>>> {
  using Split = std::pair<platform::LazyList<A>, platform::Lazy<A>>;
  if (xs.empty()) return platform::Nothing;
  if (!xs.endless()) {
    std::vector<A> init = xs.vector();
    A last = std::move(init.back());
    init.pop_back();
    return Split(std::move(init), platform::Lazy<A>::ready(std::move(last)));
  }
  (void)xs[0];
  platform::Lazy<A> last([]() -> A { detail::unsnocEndless(); });
  if (xs.repeated() != nullptr) return Split(xs, std::move(last));
  auto init = platform::LazyList<A>::generate([xs](std::size_t i) -> A {
    (void)xs[i + 1];
    return xs[i];
  });
  return Split(std::move(init), std::move(last));
}

}  // namespace foundry::data_list_compat
