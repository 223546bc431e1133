// The law checks of the accumulation, selection and continuation transformers over a state
// transformer, compiled in their own unit (monad_laws_wrappers_cont.cpp).
#pragma once

#include <platform/control/identity.hpp>
#include <platform/control/transformers/state.hpp>

namespace foundry::laws {

using StateInner = platform::StrictStateTK<platform::Int, platform::IdentityK>;

void checkAccumOverState();
void checkSelectOverState();
void checkContOverState();

}  // namespace foundry::laws
