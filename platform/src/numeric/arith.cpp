/*
 * Turns arithmetic error codes into messages and throws the exception that carries them. The
 * precedence argument is ignored, since the text is never put in parentheses, and a code outside
 * the listed cases would append nothing.
 */
#include <platform/numeric/arith.hpp>

namespace foundry::platform {

void ArithException::showsPrec(int, String& out) const {
  switch (error_) {
    case ArithError::Overflow:
      out += U"arithmetic overflow";
      break;
    case ArithError::Underflow:
      out += U"arithmetic underflow";
      break;
    case ArithError::LossOfPrecision:
      out += U"loss of precision";
      break;
    case ArithError::DivideByZero:
      out += U"divide by zero";
      break;
    case ArithError::Denormal:
      out += U"denormal";
      break;
    case ArithError::RatioZeroDenominator:
      out += U"Ratio has zero denominator";
      break;
  }
}

void throwArith(ArithError e) { throw ArithException(e); }

}  // namespace foundry::platform
