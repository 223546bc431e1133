// platform/system/exit.hpp
//
// `ExitCode`: how a program ended, `ExitSuccess` or `ExitFailure` with a code.
//
//   namespace platform = foundry::platform;
//   platform::ExitCode c = platform::ExitFailure(3);
//   c.isSuccess();             // false
//   c.code();                  // 3
//   platform::show(c);         // U"ExitFailure 3"
#pragma once

#include <compare>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

class ExitCode {
 public:
  [[nodiscard]] constexpr bool isSuccess() const noexcept { return !failure_; }
  // The code of `ExitFailure`; 0 for `ExitSuccess`.
  [[nodiscard]] constexpr Int code() const noexcept { return code_; }
  friend constexpr bool operator==(const ExitCode&, const ExitCode&) = default;
  // `ExitSuccess` first, then failures by code.
  friend constexpr auto operator<=>(const ExitCode&, const ExitCode&) = default;

 private:
  constexpr ExitCode(bool failure, Int code) : failure_(failure), code_(code) {}
  friend constexpr ExitCode exitFailureCode(Int);
  friend constexpr ExitCode exitSuccessCode();
  bool failure_;
  Int code_;
};
constexpr ExitCode exitSuccessCode() { return ExitCode(false, 0); }
constexpr ExitCode exitFailureCode(Int n) { return ExitCode(true, n); }

inline constexpr ExitCode ExitSuccess = exitSuccessCode();
// The failure with code n.
constexpr ExitCode ExitFailure(Int n) { return exitFailureCode(n); }

template <>
struct Show<ExitCode> {
  static void showsPrec(int d, const ExitCode& c, String& out) {
    if (c.isSuccess()) {
      out += U"ExitSuccess";
      return;
    }
    showParen(d > 10, out, [&] {
      out += U"ExitFailure ";
      platform::showsPrec(11, c.code(), out);
    });
  }
};

}  // namespace foundry::platform
