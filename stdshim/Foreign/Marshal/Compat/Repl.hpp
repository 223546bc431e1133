// Foreign.Marshal.Compat.Repl
//
// The names of Foreign.Marshal.Compat, under a second module name.
#pragma once

#include "Foreign/Marshal/Compat.hpp"

namespace foundry {
namespace foreign_marshal_compat_repl {}  // namespace foreign_marshal_compat_repl
}  // namespace foundry
