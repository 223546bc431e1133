// Control.Monad.State.Lazy
//
// The state interface for a program that uses the platform's lazy state transformer: the names of
// Control.Monad.State.Class, with `platform::StateT` (transformers/state.hpp) at hand. It defines
// nothing of its own; the transformer, its run functions and the lifting operations are the
// platform's.
//
//   namespace st = foundry::control_monad_state_lazy;
//   namespace platform = foundry::platform;
//   using K = platform::StateTK<int, platform::IdentityK>;
//   platform::runIdentity(platform::execStateT(st::modify<K>([](int s) { return s + 1; }), 1));   // 2
#pragma once

#include <platform/control/transformers/state.hpp>

#include "Control/Monad/State/Class.hpp"

namespace foundry::control_monad_state_lazy {

using control_monad_state_class::get;
using control_monad_state_class::gets;
using control_monad_state_class::IsMonadState;
using control_monad_state_class::modify;
using control_monad_state_class::modifyPrime;
using control_monad_state_class::MonadState;
using control_monad_state_class::put;
using control_monad_state_class::state;

}  // namespace foundry::control_monad_state_lazy
