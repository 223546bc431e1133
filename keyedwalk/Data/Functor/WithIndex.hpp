// Data.Functor.WithIndex
//
// Mapping with each element's index: the interface `FunctorWithIndex` and its operation `imap`
// (module WithIndex holds them and every implementation; this module offers them by name).
//
//   namespace platform = foundry::platform;
//   namespace withindex = foundry::data_functor_withindex;
//   std::vector<int> xs{10, 20};
//   withindex::imap([](platform::Int i, int x) { return x + i; }, xs);                // {10, 21}
#pragma once

#include "../../WithIndex.hpp"  // the module WithIndex (a plain "WithIndex.hpp" is this file)

namespace foundry::data_functor_withindex {
using withindex::FunctorWithIndex;
using withindex::imap;
using withindex::imapDefault;
using withindex::IsFunctorWithIndex;
}  // namespace foundry::data_functor_withindex
