// Control.Monad.RWS
//
// The combined interface and its reader, writer and state interfaces for a program that uses the
// platform's lazy `RWST`: exactly the names of Control.Monad.RWS.Lazy.
//
//   namespace rw = foundry::control_monad_rws;
//   namespace platform = foundry::platform;
//   using K = platform::RWSTK<int, platform::String, int, platform::IdentityK>;
//   auto m = platform::then(rw::tell<K>(U"x"), rw::get<K>());
//   platform::runIdentity(platform::runRWST(m, 0, 5));   // (5, 5, U"x")
#pragma once

#include "Control/Monad/RWS/Lazy.hpp"

namespace foundry {
namespace control_monad_rws = control_monad_rws_lazy;
}  // namespace foundry
