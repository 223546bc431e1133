// Data.Foldable1.Compat.Repl
//
// The names of Data.Foldable1.Compat, under a second module name.
#pragma once

#include "Data/Foldable1/Compat.hpp"

namespace foundry {
namespace data_foldable1_compat_repl {}  // namespace data_foldable1_compat_repl
}  // namespace foundry
