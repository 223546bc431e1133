// Foreign.ForeignPtr.Unsafe.Compat
//
// The platform names that stand for Foreign.ForeignPtr.Unsafe; no code of its own.
#pragma once

#include <platform/bytes/foreignptr.hpp>

namespace foundry::foreign_foreignptr_unsafe_compat {

using platform::unsafeForeignPtrToPtr;

}  // namespace foundry::foreign_foreignptr_unsafe_compat
