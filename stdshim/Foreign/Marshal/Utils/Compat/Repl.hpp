// Foreign.Marshal.Utils.Compat.Repl
//
// The names of Foreign.Marshal.Utils.Compat, under a second module name.
#pragma once

#include "Foreign/Marshal/Utils/Compat.hpp"

namespace foundry {
namespace foreign_marshal_utils_compat_repl {}  // namespace foreign_marshal_utils_compat_repl
}  // namespace foundry
