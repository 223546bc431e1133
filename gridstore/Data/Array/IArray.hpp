// Data.Array.IArray
//
// The public face of immutable arrays: the `IArray` interface, the boxed `Array`, and the generic
// operations on any immutable array type (building, indexing with and without failure, listing,
// updating, accumulating and mapping over elements and indices), with the index interface.
//
//   using namespace data_array_iarray;
//   using B = std::pair<Int, Int>;
//   auto a = genArray<Array<Int, Int>>(B{0, 4}, [](Int i) { return i * i; });
//   atMaybe(a, 3);                                            // Just 9
//   atMaybe(a, 5);                                            // Nothing
//   elems(amap([](Int x) { return x + 1; }, a));              // {1, 2, 5, 10, 17}
#pragma once

#include <platform/data/array.hpp>
#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"

namespace data_array_iarray {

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
using platform::index;
using platform::inRange;
using platform::Int;
using platform::Ix;
using platform::range;
using platform::rangeSize;

}  // namespace data_array_iarray
