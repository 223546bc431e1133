// Data.Array.MArray
//
// The public face of mutable arrays: the `MArray` interface and the generic operations on any
// mutable array (making, reading, writing, modifying, listing, mapping, freezing and thawing).
// `unsafeFreeze` and `unsafeThaw` are offered too; like `freeze` and `thaw` they copy.
//
//   #include "Data/Array/IO.hpp"
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_marray;
//   auto io = platform::ioContext;
//   using A = foundry::data_array_io::IOUArray<platform::Int, platform::Int>;
//   auto m = newListArray<A>(io, {1, 3}, std::vector<platform::Int>{4, 5, 6});
//   modifyArray(io, m, 2, [](platform::Int x) { return x * 10; });
//   getElems(io, m);                                         // {4, 50, 6}
//
// Data.Array.MArray.Safe is the inline namespace `safe`: these names less the two `unsafe` ones.
#pragma once

#include "Data/Array/Base.hpp"

namespace foundry::data_array_marray {

inline namespace safe {
using data_array_base::freeze;
using data_array_base::getAssocs;
using data_array_base::getBounds;
using data_array_base::getElems;
using data_array_base::getNumElements;
using data_array_base::mapArray;
using data_array_base::mapIndices;
using data_array_base::MArray;
using data_array_base::modifyArray;
using data_array_base::modifyArrayPrime;
using data_array_base::newArray;
using data_array_base::newArray_;
using data_array_base::newGenArray;
using data_array_base::newListArray;
using data_array_base::readArray;
using data_array_base::thaw;
using data_array_base::writeArray;
}  // namespace safe

using data_array_base::unsafeFreeze;
using data_array_base::unsafeThaw;

}  // namespace foundry::data_array_marray
