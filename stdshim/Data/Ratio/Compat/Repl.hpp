// Data.Ratio.Compat.Repl
//
// The names of Data.Ratio.Compat, under a second module name.
#pragma once

#include "Data/Ratio/Compat.hpp"

namespace foundry::data_ratio_compat_repl {

using data_ratio_compat::Ratio;
using data_ratio_compat::ratio;
using data_ratio_compat::Rational;

}  // namespace foundry::data_ratio_compat_repl
