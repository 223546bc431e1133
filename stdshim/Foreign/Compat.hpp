// Foreign.Compat
//
// The platform names that stand for Foreign; no code of its own.
#pragma once

#include <platform/bytes/foreignptr.hpp>
#include <platform/bytes/ptr.hpp>
#include <platform/bytes/storable.hpp>

namespace foundry::foreign_compat {

using platform::alignment;
using platform::alignPtr;
using platform::castForeignPtr;
using platform::castFunPtr;
using platform::castFunPtrToPtr;
using platform::castPtr;
using platform::castPtrToFunPtr;
using platform::deRefStablePtr;
using platform::ForeignPtr;
using platform::freeStablePtr;
using platform::FunPtr;
using platform::mallocForeignPtrBytes;
using platform::minusPtr;
using platform::newForeignPtr;
using platform::newForeignPtr_;
using platform::newStablePtr;
using platform::nullFunPtr;
using platform::nullPtr;
using platform::peek;
using platform::peekByteOff;
using platform::peekElemOff;
using platform::plusForeignPtr;
using platform::plusPtr;
using platform::Ptr;
using platform::sizeOf;
using platform::StablePtr;
using platform::Storable;

}  // namespace foundry::foreign_compat
