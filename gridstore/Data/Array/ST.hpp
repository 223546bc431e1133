// Data.Array.ST
//
// Mutable arrays of strict state threads: the boxed `STArray` and the unboxed `STUArray`, the
// generic `MArray` operations on them (everything of Data.Array.MArray), `castSTUArray`, and the
// runners `runSTArray` and `runSTUArray`, which run a state-thread computation that makes an array
// and give the immutable array over the same storage, without a copy.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_st;
//   using platform::Int;
//   UArray<Int, Int> sq = runSTUArray([](auto st) {
//     auto m = newArray<STUArray<platform::StateOf<decltype(st)>, Int, Int>>(st, {0, 3}, Int{0});
//     for (Int i = 0; i <= 3; ++i) writeArray(st, m, i, i * i);
//     return m;
//   });                                       // array (0,3) [(0,0),(1,1),(2,4),(3,9)]
//
// Data.Array.ST.Safe is the inline namespace `safe`: these names less `castSTUArray` and the
// `unsafe` ones.
#pragma once

#include <utility>

#include <platform/control/st.hpp>

#include "Data/Array/Base.hpp"
#include "Data/Array/MArray.hpp"

namespace foundry::data_array_st {

inline namespace safe {
using namespace data_array_marray::safe;  // the generic operations on mutable arrays
using data_array_base::Array;
using data_array_base::STArray;
using data_array_base::STUArray;
using data_array_base::UArray;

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
}  // namespace safe

using data_array_base::castSTUArray;
using data_array_base::unsafeFreeze;
using data_array_base::unsafeThaw;

}  // namespace foundry::data_array_st
