// Data.Array.Storable.Safe
//
// Data.Array.Storable without the operations named `unsafe`: `StorableArray`, the checked
// `MArray` operations, `withStorableArray` and `touchStorableArray`.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_storable_safe;
//   auto io = platform::ioContext;
//   using Bytes = StorableArray<platform::Int, platform::Word8>;
//   auto a = newArray<Bytes>(io, {0, 15}, platform::Word8{0});
//   withStorableArray(a, [](platform::Ptr<platform::Word8> p) { return p.get()[15]; });   // 0
#pragma once

#include "Data/Array/Storable.hpp"

namespace foundry {
namespace data_array_storable_safe = data_array_storable::safe;
}  // namespace foundry
