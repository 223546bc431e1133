// Numeric.Natural.Compat.Repl
//
// The names of Numeric.Natural.Compat, under a second module name.
#pragma once

#include "Numeric/Natural/Compat.hpp"

namespace foundry::numeric_natural_compat_repl {

using numeric_natural_compat::Natural;

}  // namespace foundry::numeric_natural_compat_repl
