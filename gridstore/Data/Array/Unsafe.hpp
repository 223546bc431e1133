// Data.Array.Unsafe
//
// The conversions that skip a guarantee of their plain forms: `castSTUArray` and `castIOUArray`
// (another element type over the same buffer, unchecked), `unsafeFreeze` and `unsafeThaw` (which,
// in their generic form, copy like `freeze` and `thaw`) and `unsafeForeignPtrToStorableArray`
// (an array over memory the caller vouches for).
//
//   #include "Data/Array/IO.hpp"
//   namespace platform = foundry::platform;
//   namespace dai = foundry::data_array_io;
//   using Words = dai::IOUArray<platform::Int, platform::Word32>;
//   auto words = dai::newArray<Words>(platform::ioContext, {0, 3}, platform::Word32{1});
//   auto bytes = foundry::data_array_unsafe::castIOUArray<platform::Word8>(words);  // same buffer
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
