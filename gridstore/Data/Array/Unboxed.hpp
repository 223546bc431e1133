// Data.Array.Unboxed
//
// Immutable unboxed arrays: `UArray`, whose elements (of the 17 unboxed types) lie side by side in
// one buffer, with everything of Data.Array.IArray. `UArray` compares with `==`, `<` and the rest,
// and has a text form.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_unboxed;
//   using platform::Int;
//   using B = std::pair<Int, Int>;
//   std::vector<std::pair<Int, Int>> ps{{1, 5}, {1, 7}, {0, 1}};
//   auto a = accumArray<UArray<Int, Int>>(std::plus<Int>(), Int{0}, B{0, 2}, ps);
//   platform::show(a);                                       // U"array (0,2) [(0,1),(1,12),(2,0)]"
//   a == listArray<UArray<Int, Int>>(B{0, 2}, std::vector<Int>{1, 12, 0});   // true
#pragma once

#include "Data/Array/Base.hpp"
#include "Data/Array/IArray.hpp"

namespace foundry::data_array_unboxed {

using namespace data_array_iarray;  // the generic operations on immutable arrays
using data_array_base::UArray;

}  // namespace foundry::data_array_unboxed
