// platform/core/callsite.hpp
//
// Call-site stacks passed down calls: a `CallSiteStack` is a `CallStack` (core/exception.hpp)
// that calls extend with constant entries as they pass it on. Extending does not allocate: the
// entries are pointers to constant records, kept in the value until the stack is looked at
// (`entries()`). A frozen stack receives no entries: a push leaves it unchanged.
//
//   namespace platform = foundry::platform;
//   constexpr platform::CallSite here{U"throwM", {"faultflow", "Control.Monad.Catch",
//                                                  "Control/Monad/Catch", 490, 21, 490, 27}};
//   platform::CallSiteStack cs;                      // empty
//   cs.push(here).entries();                         // {("throwM", 490:21-490:27)}
//   cs.push(here).freeze().push(here).entries();     // the same one entry
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>

namespace foundry::platform {

// One entry: the name of the operation called and the site it was called at.
struct CallSite {
  std::u32string_view name;
  SrcLoc loc;
};

class CallSiteStack {
 public:
  // The empty stack.
  CallSiteStack() = default;
  // The stack of the given entries, newest first.
  explicit CallSiteStack(CallStack entries);

  // The stack with e in front; this stack itself when it is frozen. e must outlive the result
  // (entries are constants).
  [[nodiscard]] CallSiteStack push(const CallSite& e) const {
    if (frozen_) return *this;
    CallSiteStack r = *this;
    if (r.n_ == kInline) r.spill();
    r.pushed_[r.n_++] = &e;
    return r;
  }
  // The same entries, frozen.
  [[nodiscard]] CallSiteStack freeze() const {
    CallSiteStack r = *this;
    r.frozen_ = true;
    return r;
  }
  [[nodiscard]] bool isFrozen() const noexcept { return frozen_; }
  // The entries, newest first.
  [[nodiscard]] CallStack entries() const;

  friend bool operator==(const CallSiteStack& a, const CallSiteStack& b) {
    return a.frozen_ == b.frozen_ && a.entries() == b.entries();
  }

 private:
  static constexpr std::uint8_t kInline = 6;
  void spill();
  std::shared_ptr<const CallStack> base_;  // the older entries, newest first
  std::array<const CallSite*, kInline> pushed_{};  // newer entries, oldest first
  std::uint8_t n_ = 0;
  bool frozen_ = false;
};

}  // namespace foundry::platform
