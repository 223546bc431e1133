// Data.Align
//
// The plain alignment interfaces and their operations under their older module name: exactly
// the names of Data.Pairmesh.
//
//   foundry::data_align::salign(std::vector<int>{1, 2}, std::vector<int>{10});   // 11, 2 (a view)
#pragma once

#include "Data/Pairmesh.hpp"

namespace foundry {
namespace data_align = data_pairmesh;
}  // namespace foundry
