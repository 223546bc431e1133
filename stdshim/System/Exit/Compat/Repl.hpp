// System.Exit.Compat.Repl
//
// The names of System.Exit.Compat, under a second module name.
#pragma once

#include "System/Exit/Compat.hpp"

namespace foundry::system_exit_compat_repl {

using system_exit_compat::ExitCode;
using system_exit_compat::ExitFailure;
using system_exit_compat::ExitSuccess;

}  // namespace foundry::system_exit_compat_repl
