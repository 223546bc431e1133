// Control.Monad.Compat.Repl
//
// The names of Control.Monad.Compat, under a second module name.
#pragma once

#include "Control/Monad/Compat.hpp"

namespace foundry::control_monad_compat_repl {

using control_monad_compat::alt;
using control_monad_compat::Alternative;
using control_monad_compat::ap;
using control_monad_compat::Applicative;
using control_monad_compat::bind;
using control_monad_compat::empty;
using control_monad_compat::fail;
using control_monad_compat::fmap;
using control_monad_compat::Functor;
using control_monad_compat::join;
using control_monad_compat::liftA2;
using control_monad_compat::many;
using control_monad_compat::Monad;
using control_monad_compat::MonadFail;
using control_monad_compat::MonadPlus;
using control_monad_compat::mplus;
using control_monad_compat::mzero;
using control_monad_compat::pure;
using control_monad_compat::replace;
using control_monad_compat::some;
using control_monad_compat::then;
using control_monad_compat::thenLeft;

}  // namespace foundry::control_monad_compat_repl
