// Foreign.ForeignPtr.Unsafe.Compat.Repl
//
// The names of Foreign.ForeignPtr.Unsafe.Compat, under a second module name.
#pragma once

#include "Foreign/ForeignPtr/Unsafe/Compat.hpp"

namespace foundry::foreign_foreignptr_unsafe_compat_repl {

using foreign_foreignptr_unsafe_compat::unsafeForeignPtrToPtr;

}  // namespace foundry::foreign_foreignptr_unsafe_compat_repl
