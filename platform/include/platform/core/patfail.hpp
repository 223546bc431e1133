// platform/core/patfail.hpp
//
// `PatternMatchFail`: the failure of a case analysis that met a constructor it does not handle.
// Its display is the location text it was raised with ("src/M:370:22-44|case").
//
//   namespace platform = foundry::platform;
//   throw platform::PatternMatchFail(U"src/Data/Equivalence/STT:370:22-44|case");
#pragma once

#include <utility>

#include <platform/core/exception.hpp>

namespace foundry::platform {

class PatternMatchFail : public Exception {
 public:
  explicit PatternMatchFail(String text) : text_(std::move(text)) {}
  [[nodiscard]] const String& text() const noexcept { return text_; }
  void showsPrec(int, String& out) const override { out += text_; }

 private:
  String text_;
};

}  // namespace foundry::platform
