// Data.Orphans.Prelude
//
// The complex-number accessors over any part type: `realPart` and `imagPart`.
//
//   namespace op = foundry::data_orphans_prelude;
//   namespace platform = foundry::platform;
//   op::realPart(platform::Complex<double>{1.5, -2});   // 1.5
//   op::imagPart(platform::Complex<double>{1.5, -2});   // -2.0
#pragma once

#include <platform/core/lazy.hpp>
#include <platform/numeric/complex.hpp>

namespace foundry::data_orphans_prelude {

// The real part; a deferred number is computed first.
template <class Z>
const auto& realPart(const Z& z) {
  return platform::whnf(z).realPart;
}
// The imaginary part; a deferred number is computed first.
template <class Z>
const auto& imagPart(const Z& z) {
  return platform::whnf(z).imagPart;
}

}  // namespace foundry::data_orphans_prelude
