// Data.List.NonEmpty.Compat.Repl
//
// The names of Data.List.NonEmpty.Compat, under a second module name.
#pragma once

#include "Data/List/NonEmpty/Compat.hpp"

namespace foundry::data_list_nonempty_compat_repl {

using data_list_nonempty_compat::permutations;
using data_list_nonempty_compat::Permutations;
using data_list_nonempty_compat::permutations1;
using data_list_nonempty_compat::Permutations1;
using data_list_nonempty_compat::sortOn;

}  // namespace foundry::data_list_nonempty_compat_repl
