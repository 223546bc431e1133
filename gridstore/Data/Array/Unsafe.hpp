// Data.Array.Unsafe
//
// The conversions that skip a guarantee of their plain forms: `castSTUArray` and `castIOUArray`
// (another element type over the same buffer, unchecked), `unsafeFreeze` and `unsafeThaw` (which,
// in their generic form, copy like `freeze` and `thaw`) and `unsafeForeignPtrToStorableArray`
// (an array over memory the caller vouches for).
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_unsafe;
//   auto bytes = castIOUArray<platform::Word8>(words);                  // the same buffer, read as bytes
#pragma once

#include "Data/Array/Base.hpp"
#include "Data/Array/IO/Internals.hpp"
#include "Data/Array/Storable/Internals.hpp"

namespace foundry::data_array_unsafe {

using data_array_base::castSTUArray;
using data_array_base::unsafeFreeze;
using data_array_base::unsafeThaw;
using data_array_io_internals::castIOUArray;
using data_array_storable_internals::unsafeForeignPtrToStorableArray;

}  // namespace foundry::data_array_unsafe
