// Numeric.Compat
//
// The platform names that stand for Numeric; no code of its own.
#pragma once

#include <platform/numeric/classes.hpp>

namespace foundry::numeric_compat {

using platform::fromIntegral;
using platform::realToFrac;

}  // namespace foundry::numeric_compat
