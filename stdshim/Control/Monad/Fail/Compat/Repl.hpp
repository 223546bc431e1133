// Control.Monad.Fail.Compat.Repl
//
// The names of Control.Monad.Fail.Compat, under a second module name.
#pragma once

#include "Control/Monad/Fail/Compat.hpp"

namespace foundry::control_monad_fail_compat_repl {

using control_monad_fail_compat::fail;
using control_monad_fail_compat::MonadFail;

}  // namespace foundry::control_monad_fail_compat_repl
