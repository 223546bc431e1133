/*
 * Raises the error for a lazy value that depends on itself.
 */
#include <platform/core/lazy.hpp>

#include <platform/core/exception.hpp>

namespace foundry::platform::detail {

void lazyLoop() { error(U"Lazy: a value depends on itself"); }

}  // namespace foundry::platform::detail
