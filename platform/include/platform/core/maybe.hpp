// platform/core/maybe.hpp
//
// Taking the value out of an optional value.
//
//   namespace platform = foundry::platform;
//   platform::fromJust(std::optional<int>(3));   // 3
//   platform::fromJust(std::optional<int>());    // throws ErrorCall "Maybe.fromJust: Nothing"
#pragma once

#include <optional>
#include <utility>

#include <platform/core/base.hpp>

namespace foundry::platform {

namespace detail {
[[noreturn]] void fromJustNothing();
}  // namespace detail

// The value m holds. ErrorCall "Maybe.fromJust: Nothing" when it holds none.
template <class A>
[[nodiscard]] const A& fromJust(const std::optional<A>& m) {
  if (!m) detail::fromJustNothing();
  return *m;
}
template <class A>
[[nodiscard]] A fromJust(std::optional<A>&& m) {
  if (!m) detail::fromJustNothing();
  return std::move(*m);
}

}  // namespace foundry::platform
