// Data.Foldable.Compat.Repl
//
// The names of Data.Foldable.Compat, under a second module name.
#pragma once

#include "Data/Foldable/Compat.hpp"

namespace foundry {
namespace data_foldable_compat_repl {}  // namespace data_foldable_compat_repl
}  // namespace foundry
