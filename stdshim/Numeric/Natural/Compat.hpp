// Numeric.Natural.Compat
//
// The platform names that stand for Numeric.Natural; no code of its own.
#pragma once

#include <platform/numeric/integer.hpp>

namespace foundry::numeric_natural_compat {

using platform::Natural;

}  // namespace foundry::numeric_natural_compat
