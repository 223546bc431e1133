// Data.Ratio.Compat
//
// The platform names that stand for Data.Ratio; no code of its own.
#pragma once

#include <platform/numeric/ratio.hpp>

namespace foundry::data_ratio_compat {

using platform::Ratio;
using platform::ratio;
using platform::Rational;

}  // namespace foundry::data_ratio_compat
