// The lazy right fold (core/lazy_foldr.hpp) keeps a step's failure in the deferred value it was
// making, but an asynchronous exception must pass on at once: which exceptions those are is
// this layer's to say.
#include <platform/core/lazy_foldr.hpp>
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
