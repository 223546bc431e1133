// Data.Scientific
//
// `Scientific`: an exact decimal number, an arbitrary-precision `coefficient` times ten to the
// power of a signed 64-bit `base10Exponent`. Values stay as built: arithmetic and conversions keep
// the representation their algorithm produces, and `normalize` is an explicit operation; equality,
// ordering and hashing work on the normalised form, so every representation of one number compares
// and hashes alike. Operations whose cost would grow with an exponent (ordering, rounding, the
// bounded and floating conversions) decide far-out values from the exponent and the coefficient's
// digit count, without building the power of ten.
//
//   namespace platform = foundry::platform;
//   namespace sci = foundry::data_scientific;
//   using sci::scientific;
//   scientific(1, -1) + scientific(2, -1) == scientific(3, -1);            // true: 0.1 + 0.2 == 0.3
//   sci::fromRational(platform::ratio<platform::Integer>(1, 8));          // 125e-3
//   platform::round<platform::Integer>(scientific(25, -1));               // 2 (ties to even)
//   sci::toBoundedInteger<platform::Int>(scientific(1, 1000000000));      // nullopt, at once
//   sci::toRealFloat<double>(scientific(15, -1));                         // 1.5
//
// Exponent sums and differences that leave the 64-bit range wrap (they are outside the supported
// range). Powers of ten come from `utils::magnitude`, which refuses to build 10^e for e above
// 10^8 at an arbitrary-precision type: `+`, `-`, `toRational` and rounding into `Integer` of
// 1e1000000000 raise ErrorCall "magnitude: exponent above 100000000" at once.
//
// Values are immutable; every operation is pure and may run on any thread.
#pragma once

#include "Data/Scientific/detail/core.hpp"     // IWYU pragma: export
#include "Data/Scientific/detail/reflect.hpp"  // IWYU pragma: export
