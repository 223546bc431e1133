/*
 * Raises the error that reports a fromJust applied to Nothing.
 */
#include <platform/core/maybe.hpp>

#include <platform/core/exception.hpp>

namespace foundry::platform::detail {

void fromJustNothing() { error(U"Maybe.fromJust: Nothing"); }

}  // namespace foundry::platform::detail
