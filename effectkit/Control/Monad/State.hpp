// Control.Monad.State
//
// The state interface for a program that uses the platform's lazy state transformer: exactly the
// names of Control.Monad.State.Lazy.
//
//   namespace st = foundry::control_monad_state;
//   namespace platform = foundry::platform;
//   using K = platform::StateTK<int, platform::IdentityK>;
//   platform::runIdentity(platform::execStateT(st::modify<K>([](int s) { return s + 1; }), 1));   // 2
#pragma once

#include "Control/Monad/State/Lazy.hpp"

namespace foundry {
namespace control_monad_state = control_monad_state_lazy;
}  // namespace foundry
