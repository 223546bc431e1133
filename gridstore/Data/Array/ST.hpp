// Data.Array.ST
//
// Mutable arrays of strict state threads: the boxed `STArray` and the unboxed `STUArray`, the
// generic `MArray` operations on them, `castSTUArray`, and the runners `runSTArray` and
// `runSTUArray`, which run a state-thread computation that makes an array and give the immutable
// array over the same storage, without a copy.
//
//   using namespace data_array_st;
//   UArray<Int, Int> sq = runSTUArray([](auto st) {
//     auto m = newArray<STUArray<platform::StateOf<decltype(st)>, Int, Int>>(st, {0, 3}, Int{0});
//     for (Int i = 0; i <= 3; ++i) writeArray(st, m, i, i * i);
//     return m;
//   });                                       // array (0,3) [(0,0),(1,1),(2,4),(3,9)]
#pragma once

#include <utility>

#include <platform/control/st.hpp>
#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"

namespace data_array_st {

using data_array_base::Array;
using data_array_base::castSTUArray;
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
using data_array_base::unsafeFreeze;
using data_array_base::unsafeThaw;
using data_array_base::writeArray;
using platform::index;
using platform::inRange;
using platform::Int;
using platform::Ix;
using platform::range;
using platform::rangeSize;

// Runs f(st) in a fresh strict state thread; f yields an `STArray`, given back as the `Array`
// over the same storage.
template <class F>
[[nodiscard]] auto runSTArray(F&& f) {
  return platform::runST([&](auto st) { return std::forward<F>(f)(st).unsafeFreeze(); });
}

// Runs f(st) in a fresh strict state thread; f yields an `STUArray`, given back as the `UArray`
// over the same buffer.
template <class F>
[[nodiscard]] auto runSTUArray(F&& f) {
  return platform::runST([&](auto st) {
    auto m = std::forward<F>(f)(st);
    return data_array_base::unsafeFreezeSTUArray(st, m);
  });
}

}  // namespace data_array_st
