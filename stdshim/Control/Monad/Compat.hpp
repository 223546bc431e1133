// Control.Monad.Compat
//
// The platform names that stand for Control.Monad; no code of its own.
#pragma once

#include <platform/core/monad.hpp>

namespace foundry::control_monad_compat {

using platform::alt;
using platform::Alternative;
using platform::ap;
using platform::Applicative;
using platform::bind;
using platform::empty;
using platform::fail;
using platform::fmap;
using platform::Functor;
using platform::join;
using platform::liftA2;
using platform::many;
using platform::Monad;
using platform::MonadFail;
using platform::MonadPlus;
using platform::mplus;
using platform::mzero;
using platform::pure;
using platform::replace;
using platform::some;
using platform::then;
using platform::thenLeft;

}  // namespace foundry::control_monad_compat
