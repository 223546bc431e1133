// Control.Monad.Except
//
// The error interface together with `ExceptT`, its run and mapping functions and the lifting
// operations; no definitions of its own.
//
//   namespace ex = control_monad_except;
//   using K = ex::ExceptTK<int, platform::IdentityK>;
//   platform::runIdentity(ex::runExceptT(ex::tryError(ex::throwError<K, char>(3))));   // Right (Left 3)
#pragma once

#include <platform/control/trans.hpp>
#include <platform/control/transformers/except.hpp>

#include "Control/Monad/Error/Class.hpp"

namespace control_monad_except {

using control_monad_error_class::catchError;
using control_monad_error_class::handleError;
using control_monad_error_class::IsMonadError;
using control_monad_error_class::liftEither;
using control_monad_error_class::mapError;
using control_monad_error_class::modifyError;
using control_monad_error_class::MonadError;
using control_monad_error_class::throwError;
using control_monad_error_class::tryError;
using control_monad_error_class::withError;
using platform::ExceptT;
using platform::ExceptTK;
using platform::ExceptTT;
using platform::lift;
using platform::liftIO;
using platform::mapExceptT;
using platform::MonadIO;
using platform::MonadTrans;
using platform::runExceptT;
using platform::withExceptT;

}  // namespace control_monad_except
