// Data.Traversable.Compat.Repl
//
// The names of Data.Traversable.Compat, under a second module name.
#pragma once

#include "Data/Traversable/Compat.hpp"

namespace foundry {
namespace data_traversable_compat_repl {}  // namespace data_traversable_compat_repl
}  // namespace foundry
