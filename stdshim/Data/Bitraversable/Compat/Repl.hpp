// Data.Bitraversable.Compat.Repl
//
// The names of Data.Bitraversable.Compat, under a second module name.
#pragma once

#include "Data/Bitraversable/Compat.hpp"

namespace foundry {
namespace data_bitraversable_compat_repl {}  // namespace data_bitraversable_compat_repl
}  // namespace foundry
