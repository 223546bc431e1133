// Control.Monad.State.Strict
//
// The state interface together with the strict state transformer `StrictStateT`, its run functions and
// the lifting operations; no definitions of its own.
//
//   namespace st = control_monad_state_strict;
//   using K = st::StrictStateTK<int, platform::IdentityK>;
//   platform::runIdentity(st::execStateT(st::modify<K>([](int s) { return s + 1; }), 1));   // 2
#pragma once

#include <platform/control/trans.hpp>
#include <platform/control/transformers/state.hpp>

#include "Control/Monad/State/Class.hpp"

namespace control_monad_state_strict {

using control_monad_state_class::get;
using control_monad_state_class::gets;
using control_monad_state_class::IsMonadState;
using control_monad_state_class::modify;
using control_monad_state_class::modifyPrime;
using control_monad_state_class::MonadState;
using control_monad_state_class::put;
using control_monad_state_class::state;
using platform::evalStateT;
using platform::execStateT;
using platform::lift;
using platform::liftIO;
using platform::mapStateT;
using platform::MonadIO;
using platform::MonadTrans;
using platform::runStateT;
using platform::StrictStateT;
using platform::StrictStateTK;
using platform::StrictStateTT;
using platform::withStateT;

}  // namespace control_monad_state_strict
