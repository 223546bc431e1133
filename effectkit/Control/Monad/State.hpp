// Control.Monad.State
//
// The state interface together with the lazy state transformer `StateT`, its run functions and
// the lifting operations; no definitions of its own.
//
//   namespace st = control_monad_state;
//   using K = st::StateTK<int, platform::IdentityK>;
//   platform::runIdentity(st::execStateT(st::modify<K>([](int s) { return s + 1; }), 1));   // 2
#pragma once

#include "Control/Monad/State/Lazy.hpp"

// The names of Control.Monad.State.Lazy, exactly.
namespace control_monad_state = control_monad_state_lazy;
