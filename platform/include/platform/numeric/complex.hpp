// platform/numeric/complex.hpp
//
// `Complex<A>`: a complex number, its real part and its imaginary part (`x :+ y`). The numeric
// interfaces (`Num`, `Fractional`, `Floating`) are given over `Float` and `Double` parts.
//
//   namespace platform = foundry::platform;
//   platform::Complex<double> z{1.5, -2.0};
//   platform::show(z);                          // U"1.5 :+ (-2.0)"
//   platform::magnitude(platform::Complex<double>{3, 4});   // 5.0
//   platform::times(z, z);                      // (-1.75) :+ (-6.0)
#pragma once

#include <cmath>
#include <compare>
#include <complex>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/numeric/classes.hpp>

namespace foundry::platform {

// Holds a complex number as two plain parts and gives it printing, geometry and arithmetic. Any
// part type can be stored, but the numeric interfaces are specialised only for binary
// floating-point parts. Num and Fractional work on the parts directly, with magnitude supplying
// the absolute value and the sign. Most of Floating converts to std::complex, calls the standard
// function and converts back, and its remaining members are built from those results. There is no
// shared state, so the calls need no particular order.
template <class A>
struct Complex {
  A realPart;
  A imagPart;
  // Follows the parts' own equality: 0.0 equals -0.0, and a value with a NaN part is unequal even
  // to itself.
  friend bool operator==(const Complex&, const Complex&) = default;
};

// x :+ y at precedence 6.
template <IsShow A>
struct Show<Complex<A>> {
  static void showsPrec(int d, const Complex<A>& z, String& out) {
    showParen(d > 6, out, [&] {
      // Both parts print at precedence 7, one above the operator, so a nested complex part gets
      // its own parentheses.
      platform::showsPrec(7, z.realPart, out);
      out += U" :+ ";
      platform::showsPrec(7, z.imagPart, out);
    });
  }
};

template <class A>
[[nodiscard]] Complex<A> conjugate(const Complex<A>& z) {
  return {z.realPart, -z.imagPart};
}
template <class A>
[[nodiscard]] A magnitude(const Complex<A>& z) {
  // hypot avoids the overflow that squaring a large part by hand could cause.
  return std::hypot(z.realPart, z.imagPart);
}
// The argument in (-pi, pi]; 0 for 0.
template <class A>
[[nodiscard]] A phase(const Complex<A>& z) {
  // Without this test atan2 would look at the signs of the zeros and give pi for a real part of
  // -0.0.
  if (z.realPart == A(0) && z.imagPart == A(0)) return A(0);
  return std::atan2(z.imagPart, z.realPart);
}
template <class A>
[[nodiscard]] Complex<A> mkPolar(A r, A theta) {
  // theta is in radians. A negative r is accepted and points the opposite way, so polar need not
  // give back the same pair.
  return {r * std::cos(theta), r * std::sin(theta)};
}
template <class A>
[[nodiscard]] Complex<A> cis(A theta) {
  return {std::cos(theta), std::sin(theta)};
}
template <class A>
[[nodiscard]] std::pair<A, A> polar(const Complex<A>& z) {
  return {magnitude(z), phase(z)};
}

namespace detail {
template <class A>
std::complex<A> toStd(const Complex<A>& z) {
  return {z.realPart, z.imagPart};
}
template <class A>
Complex<A> fromStd(const std::complex<A>& z) {
  return {z.real(), z.imag()};
}
}  // namespace detail

template <class A>
  requires detail::isBinaryFloat<A>
struct Num<Complex<A>> {
  using C = Complex<A>;
  static C plus(const C& a, const C& b) {
    return {a.realPart + b.realPart, a.imagPart + b.imagPart};
  }
  static C minus(const C& a, const C& b) {
    return {a.realPart - b.realPart, a.imagPart - b.imagPart};
  }
  static C times(const C& a, const C& b) {
    // (1 + 2i)(3 + 4i) gives 3 - 8 = -5 and 4 + 6 = 10.
    return {a.realPart * b.realPart - a.imagPart * b.imagPart,
            a.realPart * b.imagPart + a.imagPart * b.realPart};
  }
  static C negate(const C& a) { return {-a.realPart, -a.imagPart}; }
  static C abs(const C& a) { return {magnitude(a), A(0)}; }
  static C signum(const C& a) {
    // A zero has no direction, and dividing by its magnitude would give NaN parts.
    if (a.realPart == A(0) && a.imagPart == A(0)) return {A(0), A(0)};
    A r = magnitude(a);
    // 3 + 4i has magnitude 5 and gives 0.6 + 0.8i; multiplied by abs, this returns the original up
    // to rounding.
    return {a.realPart / r, a.imagPart / r};
  }
  static C fromInteger(const Integer& n) { return {Num<A>::fromInteger(n), A(0)}; }
};
template <class A>
  requires detail::isBinaryFloat<A>
struct Fractional<Complex<A>> {
  using C = Complex<A>;
  // Scaled by the larger part's exponent, so that no intermediate overflows needlessly.
  static C divide(const C& a, const C& b) {
    Int k = -std::max(RealFloat<A>::exponent(b.realPart), RealFloat<A>::exponent(b.imagPart));
    // x2 and y2 are the divisor's parts times the same power of two. The factor appears in both
    // the numerators and d, so it cancels.
    A x2 = RealFloat<A>::scaleFloat(k, b.realPart), y2 = RealFloat<A>::scaleFloat(k, b.imagPart);
    A d = b.realPart * x2 + b.imagPart * y2;
    // For 25 / (3 + 4i) with k = -3, x2 = 0.375, y2 = 0.5 and d = 3.125, which gives 3 - 4i. A
    // zero divisor makes d zero, and floating-point division then yields NaN parts instead of an
    // exception.
    return {(a.realPart * x2 + a.imagPart * y2) / d, (a.imagPart * x2 - a.realPart * y2) / d};
  }
  static C recip(const C& a) { return divide({A(1), A(0)}, a); }
  static C fromRational(const Rational& r) { return {Fractional<A>::fromRational(r), A(0)}; }
};
template <class A>
  requires detail::isBinaryFloat<A>
struct Floating<Complex<A>> {
  using C = Complex<A>;
  static C pi() { return {Floating<A>::pi(), A(0)}; }
// The std:: prefix matters: inside the struct the bare name would find the member being defined.
#define PLATFORM_COMPLEX_VIA_STD(name) \
  static C name(const C& z) { return detail::fromStd(std::name(detail::toStd(z))); }
  PLATFORM_COMPLEX_VIA_STD(exp)
  PLATFORM_COMPLEX_VIA_STD(log)
  PLATFORM_COMPLEX_VIA_STD(sqrt)
  PLATFORM_COMPLEX_VIA_STD(sin)
  PLATFORM_COMPLEX_VIA_STD(cos)
  PLATFORM_COMPLEX_VIA_STD(tan)
  PLATFORM_COMPLEX_VIA_STD(asin)
  PLATFORM_COMPLEX_VIA_STD(acos)
  PLATFORM_COMPLEX_VIA_STD(atan)
  PLATFORM_COMPLEX_VIA_STD(sinh)
  PLATFORM_COMPLEX_VIA_STD(cosh)
  PLATFORM_COMPLEX_VIA_STD(tanh)
  PLATFORM_COMPLEX_VIA_STD(asinh)
  PLATFORM_COMPLEX_VIA_STD(acosh)
  PLATFORM_COMPLEX_VIA_STD(atanh)
#undef PLATFORM_COMPLEX_VIA_STD
  static C power(const C& x, const C& y) {
    return detail::fromStd(std::pow(detail::toStd(x), detail::toStd(y)));
  }
  // log and exp in these last members are the static ones generated above, so branch cuts follow
  // std::complex.
  static C logBase(const C& b, const C& x) { return Fractional<C>::divide(log(x), log(b)); }
  static C log1p(const C& x) { return log(Num<C>::plus({A(1), A(0)}, x)); }
  static C expm1(const C& x) { return Num<C>::minus(exp(x), {A(1), A(0)}); }
  static C log1pexp(const C& x) { return log1p(exp(x)); }
  static C log1mexp(const C& x) { return log1p(Num<C>::negate(exp(x))); }
};

}  // namespace foundry::platform
