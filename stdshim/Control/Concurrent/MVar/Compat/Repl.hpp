// Control.Concurrent.MVar.Compat.Repl
//
// The names of Control.Concurrent.MVar.Compat, under a second module name.
#pragma once

#include "Control/Concurrent/MVar/Compat.hpp"

namespace foundry {
namespace control_concurrent_mvar_compat_repl {}  // namespace control_concurrent_mvar_compat_repl
}  // namespace foundry
