// Control.Monad.Cont
//
// The continuation interface for a program that uses the platform's `ContT`
// (transformers/cont.hpp): the names of Control.Monad.Cont.Class. It defines nothing of its own;
// the transformer, its run functions and the lifting operations are the platform's.
//
//   namespace ct = foundry::control_monad_cont;
//   namespace platform = foundry::platform;
//   using K = platform::ContTK<int, platform::IdentityK>;
//   auto m = ct::callCC<K, int>([](auto k) { return k.template to<int>(4); });
//   platform::runIdentity(platform::evalContT(m));   // 4
#pragma once

#include <platform/control/transformers/cont.hpp>

#include "Control/Monad/Cont/Class.hpp"

namespace foundry::control_monad_cont {

using control_monad_cont_class::callCC;
using control_monad_cont_class::IsMonadCont;
using control_monad_cont_class::label;
using control_monad_cont_class::label_;
using control_monad_cont_class::LabelJump;
using control_monad_cont_class::liftCallCC;
using control_monad_cont_class::MonadCont;

}  // namespace foundry::control_monad_cont
