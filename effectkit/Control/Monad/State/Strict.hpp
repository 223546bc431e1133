// Control.Monad.State.Strict
//
// The state interface for a program that uses the platform's strict state transformer
// (`platform::StrictStateT`, transformers/state.hpp): it offers exactly the names of
// Control.Monad.State.Lazy, the interface being the same for both forms.
//
//   namespace st = foundry::control_monad_state_strict;
//   namespace platform = foundry::platform;
//   using K = platform::StrictStateTK<int, platform::IdentityK>;
//   platform::runIdentity(platform::execStateT(st::modify<K>([](int s) { return s + 1; }), 1));   // 2
#pragma once

#include "Control/Monad/State/Lazy.hpp"

namespace foundry {
namespace control_monad_state_strict = control_monad_state_lazy;
}  // namespace foundry
