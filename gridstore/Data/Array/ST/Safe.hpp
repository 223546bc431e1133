// Data.Array.ST.Safe
//
// Data.Array.ST without the operations named `unsafe` and without `castSTUArray`: `STArray`,
// `STUArray`, the checked `MArray` operations and the runners, which are Data.Array.ST's own.
//
//   using namespace data_array_st_safe;
//   Array<Int, Int> a = runSTArray([](auto st) {
//     return newListArray<STArray<platform::StateOf<decltype(st)>, Int, Int>>(st, {0, 1},
//                                                                          std::vector<Int>{3, 4});
//   });                                                       // elements 3 and 4
#pragma once

#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"
#include "Data/Array/ST.hpp"

namespace data_array_st_safe {

using data_array_base::Array;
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
using data_array_base::STArray;
using data_array_base::STUArray;
using data_array_base::thaw;
using data_array_base::UArray;
using data_array_base::writeArray;
using data_array_st::runSTArray;
using data_array_st::runSTUArray;
using platform::index;
using platform::inRange;
using platform::Int;
using platform::Ix;
using platform::range;
using platform::rangeSize;

}  // namespace data_array_st_safe
