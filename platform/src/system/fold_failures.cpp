// A memo cell (core/detail/memo_failure.hpp: a deferred value, the lazy right fold's rests) keeps
// its computation's failure, but an asynchronous exception must pass on at once: which
// exceptions those are is this layer's to say.
#include <platform/core/detail/memo_failure.hpp>
#include <platform/system/thread.hpp>

namespace foundry::platform::detail {

bool failurePassesOn() noexcept {
  try {
    throw;
  } catch (const SomeAsyncException&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace foundry::platform::detail
