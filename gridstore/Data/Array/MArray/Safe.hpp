// Data.Array.MArray.Safe
//
// Data.Array.MArray without the operations named `unsafe`: the `MArray` interface and the generic
// operations on mutable arrays that check their indices.
//
//   #include "Data/Array/IO/Safe.hpp"
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_marray_safe;
//   auto io = platform::ioContext;
//   using A = foundry::data_array_io_safe::IOArray<platform::Int, platform::Int>;
//   auto m = newArray<A>(io, {0, 1}, platform::Int{0});
//   writeArray(io, m, 1, platform::Int{5});
//   readArray(io, m, 1);                                     // 5
//   readArray(io, m, 2);      // throws "Ix{Int}.index: Index (2) out of range ((0,1))"
#pragma once

#include "Data/Array/MArray.hpp"

namespace foundry {
namespace data_array_marray_safe = data_array_marray::safe;
}  // namespace foundry
