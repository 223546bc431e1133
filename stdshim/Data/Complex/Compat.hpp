// Data.Complex.Compat
//
// The platform names that stand for Data.Complex; no code of its own.
#pragma once

#include <platform/numeric/complex.hpp>

namespace foundry::data_complex_compat {

using platform::cis;
using platform::Complex;
using platform::conjugate;
using platform::magnitude;
using platform::mkPolar;
using platform::phase;
using platform::polar;

}  // namespace foundry::data_complex_compat
