// Foreign.Marshal.Array.Compat.Repl
//
// The names of Foreign.Marshal.Array.Compat, under a second module name.
#pragma once

#include "Foreign/Marshal/Array/Compat.hpp"

namespace foundry {
namespace foreign_marshal_array_compat_repl {}  // namespace foreign_marshal_array_compat_repl
}  // namespace foundry
