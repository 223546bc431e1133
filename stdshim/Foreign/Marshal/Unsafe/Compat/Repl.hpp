// Foreign.Marshal.Unsafe.Compat.Repl
//
// The names of Foreign.Marshal.Unsafe.Compat, under a second module name.
#pragma once

#include "Foreign/Marshal/Unsafe/Compat.hpp"

namespace foundry {
namespace foreign_marshal_unsafe_compat_repl {}  // namespace foreign_marshal_unsafe_compat_repl
}  // namespace foundry
