// Foreign.ForeignPtr.Safe.Compat
//
// The platform names that stand for Foreign.ForeignPtr.Safe; no code of its own.
#pragma once

#include <platform/bytes/foreignptr.hpp>

namespace foundry::foreign_foreignptr_safe_compat {

using platform::castForeignPtr;
using platform::ForeignPtr;
using platform::mallocForeignPtrBytes;
using platform::newForeignPtr;
using platform::newForeignPtr_;
using platform::plusForeignPtr;

}  // namespace foundry::foreign_foreignptr_safe_compat
