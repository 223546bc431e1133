// Control.Monad.Cont
//
// The continuation interface together with `ContT`, its run functions and the lifting
// operations; no definitions of its own.
//
//   namespace ct = control_monad_cont;
//   using K = ct::ContTK<int, platform::IdentityK>;
//   platform::runIdentity(ct::evalContT(ct::callCC<K, int>([](auto k) { return k.template to<int>(4); })));   // 4
#pragma once

#include <platform/control/trans.hpp>
#include <platform/control/transformers/cont.hpp>

#include "Control/Monad/Cont/Class.hpp"

namespace control_monad_cont {

using control_monad_cont_class::callCC;
using control_monad_cont_class::IsMonadCont;
using control_monad_cont_class::label;
using control_monad_cont_class::label_;
using control_monad_cont_class::LabelJump;
using control_monad_cont_class::liftCallCC;
using control_monad_cont_class::MonadCont;
using platform::ContEscape;
using platform::ContT;
using platform::ContTK;
using platform::ContTT;
using platform::evalContT;
using platform::lift;
using platform::liftIO;
using platform::MonadIO;
using platform::MonadTrans;
using platform::runContT;

}  // namespace control_monad_cont
