// A memo cell (core/detail/memo_failure.hpp: a deferred value, a vector's or a list's element
// computed on demand) keeps its computation's failure, but an asynchronous exception must pass on
// at once: which exceptions those are is this layer's to say.
#include <cxxabi.h>

#include <platform/core/detail/memo_failure.hpp>
#include <platform/system/thread.hpp>

namespace foundry::platform::detail {

bool failurePassesOn() noexcept {
  // A forced unwind (a thread's exit or cancellation) is no C++ exception: it has no type here.
  if (abi::__cxa_current_exception_type() == nullptr) return true;
  try {
    throw;
  } catch (const SomeAsyncException&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace foundry::platform::detail
