#include <platform/core/lazy_foldr.hpp>

#include <platform/system/thread.hpp>

namespace foundry::platform::detail {

[[gnu::tls_model("initial-exec")]] constinit thread_local int lazyFoldrNesting = 0;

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
