// Data.Array.Storable.Safe
//
// Data.Array.Storable without the operations named `unsafe`: `StorableArray`, the checked
// `MArray` operations, `withStorableArray` and `touchStorableArray`.
//
//   using namespace data_array_storable_safe;
//   auto io = platform::ioContext;
//   auto a = newArray<StorableArray<Int, Word8>>(io, {0, 15}, Word8{0});
//   withStorableArray(a, [](platform::Ptr<Word8> p) { return fill(p.get(), 16); });
#pragma once

#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"
#include "Data/Array/Storable.hpp"

namespace data_array_storable_safe {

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
using data_array_storable_internals::StorableArray;
using data_array_storable_internals::touchStorableArray;
using data_array_storable_internals::withStorableArray;
using platform::index;
using platform::inRange;
using platform::Int;
using platform::Ix;
using platform::range;
using platform::rangeSize;

}  // namespace data_array_storable_safe
