// Utils
//
// The numeric helpers of the decimal numbers: `magnitude`, the power of ten 10^e in any numeric
// type from a process-wide table `expts10` of the first `maxExpt` powers; `roundTo`, rounding of
// a list of decimal digits, half to even, with the carry out of the leading digit; and `i2d`, a
// digit's character.
//
//   namespace platform = foundry::platform;
//   namespace utils = foundry::utils;
//   utils::magnitude<platform::Integer>(3);        // 1000
//   utils::magnitude<platform::Int8>(3);           // -24 (1000 wrapped to 8 bits)
//   utils::roundTo(2, {1, 2, 5});                  // {0, {1, 2}}: an exact half goes to even
//   utils::roundTo(2, {9, 9, 7});                  // {1, {1, 0, 0}}
//   utils::i2d(7);                                 // U'7'
#pragma once

#include <array>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/numeric/classes.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/numeric/power.hpp>
#include <platform/numeric/ratio.hpp>

namespace foundry::utils {

// The number of entries of `expts10`, and the exponent limit of the rounding operations and the
// bounded conversions.
inline constexpr platform::Int maxExpt = 324;

// The largest power of ten `magnitude` builds at an arbitrary-precision type (10^100000000 has
// 100000001 digits, 42 MB).
inline constexpr platform::Int maxArbitraryExpt = 100000000;

// 10^0 ... 10^323, built once, on first use, by any thread (others wait for it), and kept for the
// life of the process.
[[nodiscard]] const std::array<platform::Integer, 324>& expts10();

namespace detail {
template <class T>
inline constexpr bool arbitraryPrecision =
    std::is_same_v<T, platform::Integer> || std::is_same_v<T, platform::Natural> ||
    std::is_same_v<T, platform::Rational>;
[[noreturn]] void magnitudeNegative();
[[noreturn]] void magnitudeTooLarge();
// The last step of `roundTo`: (0, digits), or (1, 1 followed by the digits) for a carry of 1;
// any other carry, which the digit step never gives, raises ErrorCall "roundTo: bad Value".
[[nodiscard]] std::pair<platform::Int, std::vector<platform::Int>> roundToCarry(
    platform::Int carry, std::vector<platform::Int> digits);
}  // namespace detail

// 10^e in T: entry e of `expts10` converted with T's `fromInteger` for e < 324, else 10^323 times
// 10^(e - 323) by repeated squaring in T (a fixed-width T wraps as its multiplication does).
// Failure: a negative e raises ErrorCall "magnitude: negative exponent"; at an arbitrary-precision
// T (`Integer`, `Natural`, `Rational`) an e above `maxArbitraryExpt` raises ErrorCall
// "magnitude: exponent above 100000000", before anything is allocated.
template <platform::IsNum T>
[[nodiscard]] T magnitude(platform::Int e) {
  if (e < 0) detail::magnitudeNegative();
  if constexpr (detail::arbitraryPrecision<T>) {
    if (e > maxArbitraryExpt) detail::magnitudeTooLarge();
  }
  const auto& table = expts10();
  if (e < maxExpt) {
    if constexpr (std::is_same_v<T, platform::Integer>)
      return table[static_cast<std::size_t>(e)];
    else
      return platform::Num<T>::fromInteger(table[static_cast<std::size_t>(e)]);
  }
  T high = platform::Num<T>::fromInteger(table[maxExpt - 1]);
  T rest = platform::intPower(platform::Num<T>::fromInteger(platform::Integer(10)),
                              static_cast<platform::Word64>(e - (maxExpt - 1)));
  return platform::Num<T>::times(high, rest);
}

// Rounds a list of decimal digits (most significant first) to d digits, half to even: (0, the d
// digits) or, with a carry out of the first digit, (1, 1 followed by d zeros). A shorter list is
// padded with zeros; a negative d keeps every digit.
[[nodiscard]] std::pair<platform::Int, std::vector<platform::Int>> roundTo(
    platform::Int d, const std::vector<platform::Int>& digits);

// The digit step of `roundTo`: keeps n digits, the carry from what is dropped added in; `even`
// tells whether the digit before the list is even (an exact half then rounds down).
[[nodiscard]] std::pair<platform::Int, std::vector<platform::Int>> roundTo_f(
    platform::Int n, bool even, const std::vector<platform::Int>& digits);

// The character of a decimal digit, '0' + d; the range is not checked.
[[nodiscard]] constexpr platform::Char i2d(platform::Int d) {
  return static_cast<platform::Char>(U'0' + d);
}

}  // namespace foundry::utils
