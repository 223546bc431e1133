// Foreign.ForeignPtr.Safe.Compat.Repl
//
// The names of Foreign.ForeignPtr.Safe.Compat, under a second module name.
#pragma once

#include "Foreign/ForeignPtr/Safe/Compat.hpp"

namespace foundry::foreign_foreignptr_safe_compat_repl {

using foreign_foreignptr_safe_compat::castForeignPtr;
using foreign_foreignptr_safe_compat::ForeignPtr;
using foreign_foreignptr_safe_compat::mallocForeignPtrBytes;
using foreign_foreignptr_safe_compat::newForeignPtr;
using foreign_foreignptr_safe_compat::newForeignPtr_;
using foreign_foreignptr_safe_compat::plusForeignPtr;

}  // namespace foundry::foreign_foreignptr_safe_compat_repl
