// platform/numeric/float_digits.hpp
//
// `floatToDigits`: the shortest decimal digits of a binary floating-point value, the digit string
// that reads back to exactly that value, with its decimal exponent (the value is
// 0.d1 d2 ... dn x 10^exponent).
//
//   namespace platform = foundry::platform;
//   platform::floatToDigits(0.1);        // {digits 1, count 1, exponent 0}
//   platform::floatToDigits(123.456);    // {digits 123456, count 6, exponent 3}
//   platform::floatToDigits(5e-324);     // {digits 5, count 1, exponent -323}
#pragma once

#include <platform/core/base.hpp>

namespace foundry::platform {

// The digits d1 ... dn as one integer (d1 is not 0 and, for n > 1, neither is dn), their count n
// (at most 17) and the exponent.
struct FloatDigits {
  Word64 digits = 0;
  int count = 0;
  Int exponent = 0;
  friend bool operator==(const FloatDigits&, const FloatDigits&) = default;
};

// The shortest digits of |x| (from std::to_chars, shortest round trip). A zero, an infinity or a
// NaN has no digits: the result is {0, 0, 0}.
[[nodiscard]] FloatDigits floatToDigits(double x);
[[nodiscard]] FloatDigits floatToDigits(float x);

}  // namespace foundry::platform
