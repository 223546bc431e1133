// Data.Array.ST.Safe
//
// Data.Array.ST without the operations named `unsafe` and without `castSTUArray`: `STArray`,
// `STUArray`, the checked `MArray` operations and the runners, which are Data.Array.ST's own.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_st_safe;
//   using platform::Int;
//   Array<Int, Int> a = runSTArray([](auto st) {
//     return newListArray<STArray<platform::StateOf<decltype(st)>, Int, Int>>(st, {0, 1},
//                                                                          std::vector<Int>{3, 4});
//   });                                                       // elements 3 and 4
#pragma once

#include "Data/Array/ST.hpp"

namespace foundry {
namespace data_array_st_safe = data_array_st::safe;
}  // namespace foundry
