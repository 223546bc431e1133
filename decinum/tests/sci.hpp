// Shared helpers of the decimal tests: values written (coefficient, exponent), their display in
// failure messages, and a representation check.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <platform/numeric/integer.hpp>

#include "Data/Scientific/detail/core.hpp"

namespace foundry {
namespace data_scientific {
inline void PrintTo(const Scientific& s, std::ostream* os) {
  *os << "(" << s.coefficient().toString() << ", " << s.base10Exponent() << ")";
}
}  // namespace data_scientific

namespace sci {

using data_scientific::Scientific;

// The value (c, e); c as decimal text for coefficients beyond 64 bits.
// The text every fraction without a finite decimal expansion raises, word for word.
inline constexpr char32_t repeatingText[] =
    U"fromRational has been applied to a repeating decimal which can't be represented as a "
    U"Scientific! It's better to avoid performing fractional operations on Scientifics and convert "
    U"them to other fractional types like Double as early as possible.";

inline Scientific S(platform::Int c, platform::Int e) { return Scientific(platform::Integer(c), e); }
inline Scientific Sd(const char* c, platform::Int e) {
  return Scientific(platform::Integer::fromString(c), e);
}
// 10^k as an Integer.
inline platform::Integer ten(platform::Word64 k) { return platform::pow(platform::Integer(10), k); }

// Coefficient and exponent exactly as stored.
inline ::testing::AssertionResult sameRep(const Scientific& a, const Scientific& b) {
  if (a.coefficient() == b.coefficient() && a.base10Exponent() == b.base10Exponent())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.coefficient().toString() << ", " << a.base10Exponent() << ") vs ("
         << b.coefficient().toString() << ", " << b.base10Exponent() << ")";
}

}  // namespace sci
}  // namespace foundry
