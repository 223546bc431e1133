// Foreign.ForeignPtr.Compat.Repl
//
// The names of Foreign.ForeignPtr.Compat, under a second module name.
#pragma once

#include "Foreign/ForeignPtr/Compat.hpp"

namespace foundry::foreign_foreignptr_compat_repl {

using foreign_foreignptr_compat::castForeignPtr;
using foreign_foreignptr_compat::ForeignPtr;
using foreign_foreignptr_compat::mallocForeignPtrBytes;
using foreign_foreignptr_compat::newForeignPtr;
using foreign_foreignptr_compat::newForeignPtr_;
using foreign_foreignptr_compat::plusForeignPtr;

}  // namespace foundry::foreign_foreignptr_compat_repl
