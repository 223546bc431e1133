/*
 * Supplies the non-template parts of the task library: how its two exceptions print, the test that
 * tells a cancellation from other failures, and the shared exception values that cancelling and
 * empty-list waits throw.
 */
#include "Control/Concurrent/Async/Internal.hpp"

namespace foundry::control_concurrent_async_internal {

void AsyncCancelled::showsPrec(int, platform::String& out) const { out += U"AsyncCancelled"; }

void ExceptionInLinkedThread::showsPrec(int d, platform::String& out) const {
  // With d = 11 the text is parenthesised, with d = 10 it is not.
  platform::showParen(d >= 11, out, [&] {
    out += U"ExceptionInLinkedThread ";
    platform::Show<platform::ThreadId>::showsPrec(11, task_.asyncThreadId(), out);
    out += U' ';
    // The failure by its own display, the root value's type not shown.
    if (const auto* e = failure_.fromException<platform::Exception>()) e->showsPrec(11, out);
    else out += failure_.show();
  });
}

// The default filters of `link` and `link2` negate this, so a cancelled task notifies nobody.
bool isCancel(const platform::SomeException& e) { return e.fromException<AsyncCancelled>() != nullptr; }

namespace detail {

const platform::SomeException& cancelled() {
  // Initialised on the first call, once even when threads race, so the returned reference stays
  // valid for later callers.
  static const platform::SomeException value = platform::SomeException::of(AsyncCancelled());
  return value;
}
const platform::SomeException& waitAnyEmpty() {
  static const platform::SomeException value =
      platform::SomeException::of(platform::ErrorCall(U"waitAnySTM: invalid argument: input list must be non-empty"));
  return value;
}
const platform::SomeException& waitAnyCatchEmpty() {
  static const platform::SomeException value = platform::SomeException::of(
      platform::ErrorCall(U"waitAnyCatchSTM: invalid argument: input list must be non-empty"));
  return value;
}

}  // namespace detail

}  // namespace foundry::control_concurrent_async_internal
