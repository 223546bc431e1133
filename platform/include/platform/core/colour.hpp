// platform/core/colour.hpp
//
// Colours. `Colour<A>` is a colour as its linear red, green and blue components over the sRGB
// primaries (light intensities, before the sRGB transfer function); `RGB<A>` is any three
// components in the order red, green, blue. `sRGB` and `sRGB24` make a colour from sRGB
// components (from 0 to 1, or bytes), `toSRGB` and `toSRGBBounded` take it back to them.
//
//   namespace platform = foundry::platform;
//   platform::Colour<float> orange = platform::sRGB24<float>(255, 128, 0);
//   platform::toSRGBBounded<platform::Word8>(orange);   // RGB{255, 128, 0}
//   platform::toSRGB(orange).channelGreen;              // 0.50196 (128 / 255)
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>

#include <platform/core/base.hpp>

namespace foundry::platform {

// Three components, red first.
template <class A>
struct RGB {
  A channelRed;
  A channelGreen;
  A channelBlue;
  friend bool operator==(const RGB&, const RGB&) = default;
};

// A colour by its linear components over the sRGB primaries.
template <std::floating_point A>
class Colour {
 public:
  constexpr Colour(A red, A green, A blue) : red_(red), green_(green), blue_(blue) {}
  [[nodiscard]] constexpr A linearRed() const noexcept { return red_; }
  [[nodiscard]] constexpr A linearGreen() const noexcept { return green_; }
  [[nodiscard]] constexpr A linearBlue() const noexcept { return blue_; }
  friend bool operator==(const Colour&, const Colour&) = default;

 private:
  A red_, green_, blue_;
};

namespace detail {
// The sRGB transfer function and its inverse, for one component.
template <std::floating_point A>
A srgbEncode(A linear) {
  return linear <= A(0.0031308) ? A(12.92) * linear
                                : A(1.055) * std::pow(linear, A(1) / A(2.4)) - A(0.055);
}
template <std::floating_point A>
A srgbDecode(A encoded) {
  return encoded <= A(0.04045) ? encoded / A(12.92)
                               : std::pow((encoded + A(0.055)) / A(1.055), A(2.4));
}
}  // namespace detail

// The colour of the sRGB components r, g and b (0 to 1 within the gamut).
template <std::floating_point A>
[[nodiscard]] Colour<A> sRGB(A r, A g, A b) {
  return Colour<A>(detail::srgbDecode(r), detail::srgbDecode(g), detail::srgbDecode(b));
}

// The colour of the 8-bit sRGB components r, g and b (0 to 255).
template <std::floating_point A>
[[nodiscard]] Colour<A> sRGB24(Word8 r, Word8 g, Word8 b) {
  return sRGB<A>(A(r) / A(255), A(g) / A(255), A(b) / A(255));
}

// The sRGB components of c, 0 to 1 within the gamut (outside it below 0 or above 1).
template <std::floating_point A>
[[nodiscard]] RGB<A> toSRGB(const Colour<A>& c) {
  return {detail::srgbEncode(c.linearRed()), detail::srgbEncode(c.linearGreen()),
          detail::srgbEncode(c.linearBlue())};
}

// The sRGB components of c scaled to the range of W (0 to its largest value) and rounded to the
// nearest; a component outside the gamut is bounded to that range.
template <std::unsigned_integral W, std::floating_point A>
[[nodiscard]] RGB<W> toSRGBBounded(const Colour<A>& c) {
  const RGB<A> s = toSRGB(c);
  const A top = static_cast<A>(std::numeric_limits<W>::max());
  auto scale = [top](A x) {
    if (!(x > A(0))) return W(0);  // below the gamut, or not a number
    return static_cast<W>(std::lround(std::min(x, A(1)) * top));
  };
  return {scale(s.channelRed), scale(s.channelGreen), scale(s.channelBlue)};
}

}  // namespace foundry::platform
