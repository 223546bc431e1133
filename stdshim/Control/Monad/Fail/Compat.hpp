// Control.Monad.Fail.Compat
//
// The platform names that stand for Control.Monad.Fail; no code of its own.
#pragma once

#include <platform/core/monad.hpp>

namespace foundry::control_monad_fail_compat {

using platform::fail;
using platform::MonadFail;

}  // namespace foundry::control_monad_fail_compat
