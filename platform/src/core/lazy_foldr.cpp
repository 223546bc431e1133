/*
 * Defines a zero-initialized char for each thread, using initial-exec thread-local access.
 */
#include <platform/core/lazy_foldr.hpp>

namespace foundry::platform::detail {

[[gnu::tls_model("initial-exec")]] constinit thread_local char lazyFoldrThread = 0;

}  // namespace foundry::platform::detail
