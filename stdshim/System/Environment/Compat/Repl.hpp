// System.Environment.Compat.Repl
//
// The names of System.Environment.Compat, under a second module name.
#pragma once

#include "System/Environment/Compat.hpp"

namespace foundry {
namespace system_environment_compat_repl {}  // namespace system_environment_compat_repl
}  // namespace foundry
