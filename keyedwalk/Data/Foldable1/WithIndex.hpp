// Data.Foldable1.WithIndex
//
// Folding a non-empty container with each element's index, without an initial value: the
// interface `Foldable1WithIndex` and its operations (module WithIndex holds them and the
// `NonEmpty` implementation; this module offers them by name).
//
//   namespace platform = foundry::platform;
//   namespace withindex = foundry::data_foldable1_withindex;
//   platform::NonEmpty<int> xs(1, {2, 3});
//   withindex::ifoldlMap1Prime([](platform::Int, int x) { return x; },
//       [](platform::Int i, int acc, int x) { return acc + int(i) * x; }, xs);   // 1 + 2 + 6 = 9
#pragma once

#include "../../WithIndex.hpp"  // the module WithIndex (a plain "WithIndex.hpp" is this file)

namespace foundry::data_foldable1_withindex {
using withindex::Foldable1WithIndex;
using withindex::ifoldlMap1;
using withindex::ifoldlMap1Prime;
using withindex::ifoldMap1;
using withindex::ifoldMap1Prime;
using withindex::ifoldrMap1;
using withindex::ifoldrMap1Prime;
using withindex::IsFoldable1WithIndex;
}  // namespace foundry::data_foldable1_withindex
