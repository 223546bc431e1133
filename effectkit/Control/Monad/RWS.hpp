// Control.Monad.RWS
//
// The combined interface and its reader, writer and state interfaces together with the lazy
// `RWST`, its run functions and the lifting operations; no definitions of its own.
//
//   namespace rw = control_monad_rws;
//   using K = rw::RWSTK<int, platform::String, int, platform::IdentityK>;
//   platform::runIdentity(rw::runRWST(platform::then(rw::tell<K>(U"x"), rw::get<K>()), 0, 5));   // (5, 5, U"x")
#pragma once

#include "Control/Monad/RWS/Lazy.hpp"

// The names of Control.Monad.RWS.Lazy, exactly.
namespace control_monad_rws = control_monad_rws_lazy;
