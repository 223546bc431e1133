// Data.Array
//
// Immutable boxed arrays: the platform's `Array`, built from associations, lists or by
// accumulation, indexed with bounds checks, listed, updated and remapped.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array;
//   using platform::Int;
//   using platform::String;
//   using B = std::pair<Int, Int>;
//   auto a = listArray<Array<Int, String>>(B{1, 3}, std::vector<String>{U"a", U"b", U"c"});
//   at(a, 2);                                                 // U"b"
//   elems(update(a, std::vector<std::pair<Int, String>>{{3, U"z"}}));   // {U"a", U"b", U"z"}
//   bounds(ixmap(B{0, 1}, [](Int i) { return i + 2; }, a));   // (0,1), elements U"b", U"c"
#pragma once

#include "Data/Array/Base.hpp"

namespace foundry::data_array {

using data_array_base::accum;
using data_array_base::accumArray;
using data_array_base::Array;
using data_array_base::array;
using data_array_base::assocs;
using data_array_base::at;
using data_array_base::bounds;
using data_array_base::elems;
using data_array_base::indices;
using data_array_base::ixmap;
using data_array_base::listArray;
using data_array_base::update;

}  // namespace foundry::data_array
