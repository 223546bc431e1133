// Numeric.Compat.Repl
//
// The names of Numeric.Compat, under a second module name.
#pragma once

#include "Numeric/Compat.hpp"

namespace foundry::numeric_compat_repl {

using numeric_compat::fromIntegral;
using numeric_compat::realToFrac;

}  // namespace foundry::numeric_compat_repl
