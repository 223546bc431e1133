/*
 * Raises the platform's error for a value demanded before it was produced, named by the caller's
 * text, or depending on itself.
 */
#include "Control/Comonad.hpp"
#include "Control/Comonad/detail/chained.hpp"

#include <platform/core/exception.hpp>

namespace foundry::control_comonad::detail {

void demandedEarly(const char32_t* what) {
  platform::error(platform::String(what) + U": the value was demanded before it was produced");
}

void chainedLoop() { platform::error(U"Control.Comonad: a value depends on itself"); }

}  // namespace foundry::control_comonad::detail
