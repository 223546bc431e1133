// Data.Array.Storable
//
// Mutable arrays over pinned foreign memory: `StorableArray`, the generic `MArray` operations on
// it (everything of Data.Array.MArray, taking `platform::ioContext`), raw access to its memory
// with `withStorableArray` and `touchStorableArray`, and `unsafeForeignPtrToStorableArray` over
// memory the caller has.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_storable;
//   auto io = platform::ioContext;
//   using A = StorableArray<platform::Int, platform::Double>;
//   auto a = newListArray<A>(io, {0, 2}, std::vector<platform::Double>{1, 2, 3});
//   withStorableArray(a, [](platform::Ptr<platform::Double> p) { return p.get()[2]; });   // 3.0
//
// Data.Array.Storable.Safe is the inline namespace `safe`: these names less the `unsafe` ones.
#pragma once

#include "Data/Array/Base.hpp"
#include "Data/Array/MArray.hpp"
#include "Data/Array/Storable/Internals.hpp"

namespace foundry::data_array_storable {

inline namespace safe {
using namespace data_array_marray::safe;  // the generic operations on mutable arrays
using data_array_storable_internals::StorableArray;
using data_array_storable_internals::touchStorableArray;
using data_array_storable_internals::withStorableArray;
}  // namespace safe

using data_array_base::unsafeFreeze;
using data_array_base::unsafeThaw;
using data_array_storable_internals::unsafeForeignPtrToStorableArray;

}  // namespace foundry::data_array_storable
