// Data.Array.MArray.Safe
//
// Data.Array.MArray without the operations named `unsafe`: the `MArray` interface, the generic
// operations on mutable arrays that check their indices, and the index interface.
//
//   using namespace data_array_marray_safe;
//   auto io = platform::ioContext;
//   auto m = newArray<data_array_io_safe::IOArray<Int, Int>>(io, {0, 1}, Int{0});
//   writeArray(io, m, 1, Int{5});
//   readArray(io, m, 1);                                     // 5
//   readArray(io, m, 2);      // throws "Ix{Int}.index: Index (2) out of range ((0,1))"
#pragma once

#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"

namespace data_array_marray_safe {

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
using platform::index;
using platform::inRange;
using platform::Int;
using platform::Ix;
using platform::range;
using platform::rangeSize;

}  // namespace data_array_marray_safe
