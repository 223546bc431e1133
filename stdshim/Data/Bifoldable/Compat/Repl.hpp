// Data.Bifoldable.Compat.Repl
//
// The names of Data.Bifoldable.Compat, under a second module name.
#pragma once

#include "Data/Bifoldable/Compat.hpp"

namespace foundry::data_bifoldable_compat_repl {

using data_bifoldable_compat::Bifoldable;
using data_bifoldable_compat::bifoldl;
using data_bifoldable_compat::bifoldMap;
using data_bifoldable_compat::bifoldr;

}  // namespace foundry::data_bifoldable_compat_repl
