// Control.Monad.Except
//
// The error interface for a program that uses the platform's `ExceptT`
// (transformers/except.hpp): the names of Control.Monad.Error.Class. It defines nothing of its
// own; the transformer, its run and mapping functions and the lifting operations are the
// platform's.
//
//   namespace ex = foundry::control_monad_except;
//   namespace platform = foundry::platform;
//   using K = platform::ExceptTK<int, platform::IdentityK>;
//   auto m = ex::tryError(ex::throwError<K, char>(3));
//   platform::runIdentity(platform::runExceptT(m));   // Right (Left 3)
#pragma once

#include <platform/control/transformers/except.hpp>

#include "Control/Monad/Error/Class.hpp"

namespace foundry::control_monad_except {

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

}  // namespace foundry::control_monad_except
