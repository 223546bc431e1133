// CoerceCompat
//
// Compositions with a wrapping or unwrapping conversion: `coerceAfter(w, g)` (`#.`) is the
// function x -> w(g(x)), `coerceAfter2(w, g)` (`#..`) the function (x, y) -> w(g(x, y)). The
// conversions they are meant for are those of single-field wrappers (`platform::Dual`,
// `platform::Any`, `platform::Identity`, `withindex::Traversed`, ...), which compile to nothing,
// so the composition costs what g costs.
//
//   #include <platform/core/wrappers.hpp>
//   namespace platform = foundry::platform;
//   namespace coercecompat = foundry::coercecompat;
//   auto any = coercecompat::coerceAfter([](bool b) { return platform::Any{b}; },
//                                        [](int x) { return x > 2; });
//   any(3).getAny;                          // true
#pragma once

#include <utility>

namespace foundry::coercecompat {

template <class W, class G>
[[nodiscard]] constexpr auto coerceAfter(W w, G g) {
  return [w = std::move(w), g = std::move(g)](auto&& x) { return w(g(std::forward<decltype(x)>(x))); };
}
template <class W, class G>
[[nodiscard]] constexpr auto coerceAfter2(W w, G g) {
  return [w = std::move(w), g = std::move(g)](auto&& x, auto&& y) {
    return w(g(std::forward<decltype(x)>(x), std::forward<decltype(y)>(y)));
  };
}

}  // namespace foundry::coercecompat
