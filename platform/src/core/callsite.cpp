/*
 * Keeps a call stack as recent pushes over a shared immutable base, and flattens the two into one
 * list, newest push first.
 */
#include <platform/core/callsite.hpp>

namespace foundry::platform {

CallSiteStack::CallSiteStack(CallStack entries)
    : base_(std::make_shared<const CallStack>(std::move(entries))) {}

CallStack CallSiteStack::entries() const {
  CallStack out;
  out.reserve(n_ + (base_ ? base_->size() : 0));
  for (int i = n_ - 1; i >= 0; --i) out.emplace_back(String(pushed_[i]->name), pushed_[i]->loc);
  if (base_) out.insert(out.end(), base_->begin(), base_->end());
  return out;
}

void CallSiteStack::spill() {
  // entries() reads n_ and the old base_, so it has to run before n_ is reset.
  base_ = std::make_shared<const CallStack>(entries());
  n_ = 0;
}

}  // namespace foundry::platform
