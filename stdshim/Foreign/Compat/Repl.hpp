// Foreign.Compat.Repl
//
// The names of Foreign.Compat, under a second module name.
#pragma once

#include "Foreign/Compat.hpp"

namespace foundry::foreign_compat_repl {

using foreign_compat::alignment;
using foreign_compat::alignPtr;
using foreign_compat::castForeignPtr;
using foreign_compat::castFunPtr;
using foreign_compat::castFunPtrToPtr;
using foreign_compat::castPtr;
using foreign_compat::castPtrToFunPtr;
using foreign_compat::deRefStablePtr;
using foreign_compat::ForeignPtr;
using foreign_compat::freeStablePtr;
using foreign_compat::FunPtr;
using foreign_compat::mallocForeignPtrBytes;
using foreign_compat::minusPtr;
using foreign_compat::newForeignPtr;
using foreign_compat::newForeignPtr_;
using foreign_compat::newStablePtr;
using foreign_compat::nullFunPtr;
using foreign_compat::nullPtr;
using foreign_compat::peek;
using foreign_compat::peekByteOff;
using foreign_compat::peekElemOff;
using foreign_compat::plusForeignPtr;
using foreign_compat::plusPtr;
using foreign_compat::Ptr;
using foreign_compat::sizeOf;
using foreign_compat::StablePtr;
using foreign_compat::Storable;

}  // namespace foundry::foreign_compat_repl
