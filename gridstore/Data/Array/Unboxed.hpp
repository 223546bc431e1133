// Data.Array.Unboxed
//
// Immutable unboxed arrays: `UArray`, whose elements (of the 17 unboxed types) lie side by side in
// one buffer, with everything of Data.Array.IArray. `UArray` compares with `==`, `<` and the rest,
// and has a text form.
//
//   using namespace data_array_unboxed;
//   using B = std::pair<Int, Int>;
//   auto a = accumArray<UArray<Int, Int>>(std::plus<Int>(), Int{0}, B{0, 2},
//                                         std::vector<std::pair<Int, Int>>{{1, 5}, {1, 7}, {0, 1}});
//   platform::show(a);                                       // U"array (0,2) [(0,1),(1,12),(2,0)]"
//   a == listArray<UArray<Int, Int>>(B{0, 2}, std::vector<Int>{1, 12, 0});   // true
#pragma once

#include <platform/data/ix.hpp>

#include "Data/Array/Base.hpp"

namespace data_array_unboxed {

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
using data_array_base::UArray;
using data_array_base::update;
using platform::index;
using platform::inRange;
using platform::Int;
using platform::Ix;
using platform::range;
using platform::rangeSize;

}  // namespace data_array_unboxed
