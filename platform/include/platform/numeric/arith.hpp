// platform/numeric/arith.hpp
//
// `ArithException`: the platform's arithmetic failures, raised by the numbers and the numeric
// interfaces.
//
//   namespace platform = foundry::platform;
//   platform::throwArith(platform::ArithError::DivideByZero);   // throws; show gives U"divide by zero"
#pragma once

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>

namespace foundry::platform {

enum class ArithError {
  Overflow,              // "arithmetic overflow"
  Underflow,             // "arithmetic underflow"
  LossOfPrecision,       // "loss of precision"
  DivideByZero,          // "divide by zero"
  Denormal,              // "denormal"
  RatioZeroDenominator,  // "Ratio has zero denominator"
};

class ArithException : public Exception {
 public:
  explicit ArithException(ArithError e) : error_(e) {}
  [[nodiscard]] ArithError error() const noexcept { return error_; }
  void showsPrec(int d, String& out) const override;
  friend bool operator==(const ArithException& a, const ArithException& b) noexcept {
    return a.error_ == b.error_;
  }

 private:
  ArithError error_;
};

[[noreturn]] void throwArith(ArithError e);

}  // namespace foundry::platform
