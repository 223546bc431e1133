// Control.Concurrent.Compat.Repl
//
// The names of Control.Concurrent.Compat, under a second module name.
#pragma once

#include "Control/Concurrent/Compat.hpp"

namespace foundry {
namespace control_concurrent_compat_repl {}  // namespace control_concurrent_compat_repl
}  // namespace foundry
