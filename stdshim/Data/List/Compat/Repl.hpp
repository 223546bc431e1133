// Data.List.Compat.Repl
//
// The names of Data.List.Compat, under a second module name.
#pragma once

#include "Data/List/Compat.hpp"

namespace foundry::data_list_compat_repl {

using data_list_compat::atMaybe;
using data_list_compat::unsnoc;

}  // namespace foundry::data_list_compat_repl
