// Foreign.Marshal.Safe.Compat.Repl
//
// The names of Foreign.Marshal.Safe.Compat, under a second module name.
#pragma once

#include "Foreign/Marshal/Safe/Compat.hpp"

namespace foundry {
namespace foreign_marshal_safe_compat_repl {}  // namespace foreign_marshal_safe_compat_repl
}  // namespace foundry
