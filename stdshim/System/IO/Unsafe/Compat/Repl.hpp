// System.IO.Unsafe.Compat.Repl
//
// The names of System.IO.Unsafe.Compat, under a second module name.
#pragma once

#include "System/IO/Unsafe/Compat.hpp"

namespace foundry {
namespace system_io_unsafe_compat_repl {}  // namespace system_io_unsafe_compat_repl
}  // namespace foundry
