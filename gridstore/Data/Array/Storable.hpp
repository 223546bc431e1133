// Data.Array.Storable
//
// Mutable arrays over pinned foreign memory: `StorableArray`, the generic `MArray` operations on
// it (taking `platform::ioContext`), raw access to its memory with `withStorableArray` and
// `touchStorableArray`, and `unsafeForeignPtrToStorableArray` over memory the caller has.
//
//   using namespace data_array_storable;
//   auto io = platform::ioContext;
//   auto a = newListArray<StorableArray<Int, Double>>(io, {0, 2}, std::vector<Double>{1, 2, 3});
//   withStorableArray(a, [](platform::Ptr<Double> p) { return p.get()[2]; });   // 3.0
#pragma once

#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"
#include "Data/Array/Storable/Internals.hpp"

namespace data_array_storable {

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
using data_array_base::unsafeFreeze;
using data_array_base::unsafeThaw;
using data_array_base::writeArray;
using data_array_storable_internals::StorableArray;
using data_array_storable_internals::touchStorableArray;
using data_array_storable_internals::unsafeForeignPtrToStorableArray;
using data_array_storable_internals::withStorableArray;
using platform::index;
using platform::inRange;
using platform::Int;
using platform::Ix;
using platform::range;
using platform::rangeSize;

}  // namespace data_array_storable
