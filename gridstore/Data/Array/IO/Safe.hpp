// Data.Array.IO.Safe
//
// Data.Array.IO without the operations named `unsafe` and without `castIOUArray`: `IOArray`,
// `IOUArray`, the checked `MArray` operations and the handle transfers.
//
//   using namespace data_array_io_safe;
//   auto io = platform::ioContext;
//   auto m = newArray<IOUArray<Int, Word8>>(io, {0, 2}, Word8{7});
//   hPutArray(h, m, 3);                                       // writes 7 7 7
#pragma once

#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"
#include "Data/Array/IO.hpp"

namespace data_array_io_safe {

using data_array_base::freeze;
using data_array_base::getAssocs;
using data_array_base::getBounds;
using data_array_base::getElems;
using data_array_base::getNumElements;
using data_array_base::IOArray;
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
using data_array_io::hGetArray;
using data_array_io::hPutArray;
using data_array_io_internals::IOUArray;
using platform::index;
using platform::inRange;
using platform::Int;
using platform::Ix;
using platform::range;
using platform::rangeSize;

}  // namespace data_array_io_safe
