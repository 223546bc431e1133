// Data.Align
//
// The plain alignment interfaces and their operations under their older module name: exactly
// the names of Data.Pairmesh.
//
//   namespace platform = foundry::platform;
//   using V = std::vector<platform::Sum<int>>;
//   foundry::data_align::salign(V{{1}, {2}}, V{{10}});   // Sum 11, Sum 2 (a view)
#pragma once

#include "Data/Pairmesh.hpp"

namespace foundry {
namespace data_align = data_pairmesh;
}  // namespace foundry
