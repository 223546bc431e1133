// Data.Array.IArray
//
// The public face of immutable arrays: the `IArray` interface, the boxed `Array`, and the generic
// operations on any immutable array type (building, indexing with and without failure, listing,
// updating, accumulating and mapping over elements and indices).
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_iarray;
//   using platform::Int;
//   auto a = genArray<Array<Int, Int>>(std::pair<Int, Int>{0, 4}, [](Int i) { return i * i; });
//   atMaybe(a, 3);                                            // Just 9
//   atMaybe(a, 5);                                            // Nothing
//   elems(amap([](Int x) { return x + 1; }, a));              // {1, 2, 5, 10, 17}
#pragma once

#include "Data/Array/Base.hpp"

namespace foundry::data_array_iarray {

using data_array_base::accum;
using data_array_base::accumArray;
using data_array_base::amap;
using data_array_base::Array;
using data_array_base::array;
using data_array_base::assocs;
using data_array_base::at;
using data_array_base::atMaybe;
using data_array_base::bounds;
using data_array_base::elems;
using data_array_base::genArray;
using data_array_base::IArray;
using data_array_base::indices;
using data_array_base::ixmap;
using data_array_base::listArray;
using data_array_base::numElements;
using data_array_base::update;

}  // namespace foundry::data_array_iarray
