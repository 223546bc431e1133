// System.Exit.Compat
//
// The platform names that stand for System.Exit; no code of its own.
#pragma once

#include <platform/system/exit.hpp>

namespace foundry::system_exit_compat {

using platform::ExitCode;
using platform::ExitFailure;
using platform::ExitSuccess;

}  // namespace foundry::system_exit_compat
