// Control.Monad.IO.Class.Compat.Repl
//
// The names of Control.Monad.IO.Class.Compat, under a second module name.
#pragma once

#include "Control/Monad/IO/Class/Compat.hpp"

namespace foundry::control_monad_io_class_compat_repl {

using control_monad_io_class_compat::liftIO;
using control_monad_io_class_compat::MonadIO;

}  // namespace foundry::control_monad_io_class_compat_repl
