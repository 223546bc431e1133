// platform/numeric/power.hpp
//
// `intPower(x, n)`: x raised to a non-negative integer power by repeated squaring, in the
// arithmetic of x's own type (its `Num` interface), so that a fixed-width type wraps as its
// multiplication does.
//
//   namespace platform = foundry::platform;
//   using platform::Int8;
//   platform::intPower(platform::Integer(10), 20);   // 100000000000000000000
//   platform::intPower(Int8{3}, 5);                  // -13 (243 wrapped to 8 bits)
#pragma once

#include <platform/core/base.hpp>
#include <platform/numeric/classes.hpp>

namespace foundry::platform {

// x^n with about 2 log2(n) multiplications of T; x^0 is `fromInteger` 1.
template <IsNum T>
[[nodiscard]] T intPower(T x, Word64 n) {
  T result = Num<T>::fromInteger(Integer(1));
  bool first = true;
  while (n != 0) {
    if ((n & 1) != 0) {
      result = first ? x : Num<T>::times(result, x);
      first = false;
    }
    n >>= 1;
    if (n != 0) x = Num<T>::times(x, x);
  }
  return result;
}

}  // namespace foundry::platform
