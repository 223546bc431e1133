/*
 * Raises the error that reports a stimes multiplier below one.
 */
#include <platform/core/exception.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::platform::detail {

void stimesNotPositive() { error(U"stimes: positive multiplier expected"); }

}  // namespace foundry::platform::detail
