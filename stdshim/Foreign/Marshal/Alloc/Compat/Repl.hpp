// Foreign.Marshal.Alloc.Compat.Repl
//
// The names of Foreign.Marshal.Alloc.Compat, under a second module name.
#pragma once

#include "Foreign/Marshal/Alloc/Compat.hpp"

namespace foundry {
namespace foreign_marshal_alloc_compat_repl {}  // namespace foreign_marshal_alloc_compat_repl
}  // namespace foundry
