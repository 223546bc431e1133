// Control.Monad.IO.Class.Compat
//
// The platform names that stand for Control.Monad.IO.Class; no code of its own.
#pragma once

#include <platform/control/io.hpp>
#include <platform/control/trans.hpp>

namespace foundry::control_monad_io_class_compat {

using platform::liftIO;
using platform::MonadIO;

}  // namespace foundry::control_monad_io_class_compat
