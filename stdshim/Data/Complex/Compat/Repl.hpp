// Data.Complex.Compat.Repl
//
// The names of Data.Complex.Compat, under a second module name.
#pragma once

#include "Data/Complex/Compat.hpp"

namespace foundry::data_complex_compat_repl {

using data_complex_compat::cis;
using data_complex_compat::Complex;
using data_complex_compat::conjugate;
using data_complex_compat::magnitude;
using data_complex_compat::mkPolar;
using data_complex_compat::phase;
using data_complex_compat::polar;

}  // namespace foundry::data_complex_compat_repl
