// Data.Bifoldable1.Compat.Repl
//
// The names of Data.Bifoldable1.Compat, under a second module name.
#pragma once

#include "Data/Bifoldable1/Compat.hpp"

namespace foundry {
namespace data_bifoldable1_compat_repl {}  // namespace data_bifoldable1_compat_repl
}  // namespace foundry
