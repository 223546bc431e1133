// platform/numeric/fixed.hpp
//
// `Fixed<Res>`: a decimal fixed-point number held as its scaled integer (the number times the
// resolution of Res). The resolutions `E0` to `E12` give 1, 10, 100, 1000, 10^6, 10^9 and 10^12;
// `Uni`, `Deci`, `Centi`, `Milli`, `Micro`, `Nano` and `Pico` name the fixed types.
//
//   namespace platform = foundry::platform;
//   platform::Centi x = platform::Centi::fromScaled(platform::Integer(125));   // 1.25
//   platform::show(x * platform::Centi::fromScaled(platform::Integer(200)));   // U"2.50"
//   auto third = platform::ratio(platform::Integer(-1), platform::Integer(3));
//   platform::show(platform::fromRational<platform::Milli>(third));           // U"-0.334"
//
// Multiplication and division round towards negative infinity; division by zero raises
// ArithException "divide by zero".
#pragma once

#include <compare>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/numeric/classes.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/numeric/ratio.hpp>

namespace foundry::platform {

// Implements decimal fixed-point numbers on a single scaled integer. The small tag structs carry
// only a resolution, which is a type parameter of the number, so values of different resolutions
// cannot be mixed by accident. Sums and comparisons use the scaled integers as they are, while
// products and quotients rescale by the resolution. The numeric interfaces forward to these
// operators, and the rounding functions go through an exact Rational.
struct E0 {
  static constexpr Int resolution = 1;
};
struct E1 {
  static constexpr Int resolution = 10;
};
struct E2 {
  static constexpr Int resolution = 100;
};
struct E3 {
  static constexpr Int resolution = 1000;
};
struct E6 {
  static constexpr Int resolution = 1000000;
};
struct E9 {
  static constexpr Int resolution = 1000000000;
};
struct E12 {
  // This value needs an Int wider than 32 bits.
  static constexpr Int resolution = 1000000000000;
};

template <class Res>
class Fixed {
 public:
  Fixed() = default;
  // The number whose scaled integer is m (`MkFixed`).
  static Fixed fromScaled(Integer m) { return Fixed(std::move(m)); }
  // The reference points into this object and must not outlive it.
  [[nodiscard]] const Integer& scaled() const noexcept { return m_; }
  // Returned as an Integer so that products with it are computed in Integer and not in the
  // narrower Int.
  static Integer resolution() { return Integer(Res::resolution); }

  // Both operands share one resolution, so no rescaling is needed: 1.25 + 2.00 is 125 + 200 = 325,
  // or 3.25.
  friend Fixed operator+(const Fixed& a, const Fixed& b) { return Fixed(a.m_ + b.m_); }
  friend Fixed operator-(const Fixed& a, const Fixed& b) { return Fixed(a.m_ - b.m_); }
  friend Fixed operator-(const Fixed& a) { return Fixed(-a.m_); }
  friend Fixed operator*(const Fixed& a, const Fixed& b) {
    // The raw product carries the resolution twice, and one factor is divided out: 1.25 * 2.00 is
    // 125 * 200 = 25000, then 250. Rounding down shows on negatives: -0.01 * 0.50 is -50 div 100 =
    // -1, or -0.01.
    return Fixed(div(a.m_ * b.m_, resolution()));
  }
  friend Fixed operator/(const Fixed& a, const Fixed& b) {
    // Scaling the dividend first keeps the decimals: 1.00 / 3.00 is 10000 div 300 = 33, or 0.33,
    // while -1.00 / 3.00 gives -34.
    return Fixed(div(a.m_ * resolution(), b.m_));
  }
  friend bool operator==(const Fixed&, const Fixed&) = default;
  friend auto operator<=>(const Fixed&, const Fixed&) = default;

 private:
  // Private and explicit, so a plain integer is never silently taken as a scaled one: 125 would
  // mean 1.25 in Centi, not 125.
  explicit Fixed(Integer m) : m_(std::move(m)) {}
  // The number is m_ / resolution, exactly.
  Integer m_;
};

using Uni = Fixed<E0>;
using Deci = Fixed<E1>;
using Centi = Fixed<E2>;
using Milli = Fixed<E3>;
using Micro = Fixed<E6>;
using Nano = Fixed<E9>;
using Pico = Fixed<E12>;

// Takes the type apart and puts it together again: FixedK::of<E2> is Centi, and KindOf<Centi>
// gives back FixedK and E2.
struct FixedK {
  template <class Res>
  using of = Fixed<Res>;
};
template <class Res>
struct KindOf<Fixed<Res>> {
  using type = FixedK;
  using value = Res;
};

namespace detail {
// The digits of |m| / resolution with all the resolution's decimals ("1.25", "-0.334").
void showFixed(const Integer& m, Int resolution, String& out);
}  // namespace detail

template <class Res>
struct Show<Fixed<Res>> {
  static void showsPrec(int d, const Fixed<Res>& x, String& out) {
    // Only a negative number needs parentheses as an operand, because its minus sign would
    // otherwise run into the surrounding operator.
    showParen(d > 6 && x.scaled().sign() < 0, out,
              [&] { detail::showFixed(x.scaled(), Res::resolution, out); });
  }
};

template <class Res>
struct Num<Fixed<Res>> {
  using F = Fixed<Res>;
  static F plus(const F& a, const F& b) { return a + b; }
  static F minus(const F& a, const F& b) { return a - b; }
  static F times(const F& a, const F& b) { return a * b; }
  static F negate(const F& a) { return -a; }
  static F abs(const F& a) { return F::fromScaled(platform::abs(a.scaled())); }
  static F signum(const F& a) {
    // The bare sign is -1, 0 or 1 and must be scaled to mean a whole unit: in Centi -1 becomes
    // -100, or -1.00, not -0.01.
    return F::fromScaled(platform::signum(a.scaled()) * F::resolution());
  }
  static F fromInteger(const Integer& n) { return F::fromScaled(n * F::resolution()); }
};
template <class Res>
struct Real<Fixed<Res>> {
  static Rational toRational(const Fixed<Res>& x) {
    return ratio(x.scaled(), Fixed<Res>::resolution());
  }
};
template <class Res>
struct Fractional<Fixed<Res>> {
  using F = Fixed<Res>;
  static F divide(const F& a, const F& b) { return a / b; }
  // The dividend is the number one in scaled form. For 4.00 in Centi, 100 * 100 div 400 = 25, or
  // 0.25.
  static F recip(const F& a) { return F::fromScaled(Integer(1) * F::resolution()) / a; }
  // Rounds towards negative infinity.
  static F fromRational(const Rational& r) {
    // Multiplying before dividing keeps the decimals: 2/3 in Centi is 200 div 3 = 66, or 0.66.
    return F::fromScaled(div(r.numerator() * F::resolution(), r.denominator()));
  }
};
template <class Res>
struct RealFrac<Fixed<Res>> {
  template <class B>
  static std::pair<B, Fixed<Res>> properFraction(const Fixed<Res>& x) {
    auto [b, f] = RealFrac<Rational>::template properFraction<B>(Real<Fixed<Res>>::toRational(x));
    // Nothing is rounded here: taking a whole number from x leaves a multiple of 1 / resolution.
    // For 1.25, the fraction 1/4 scales back to exactly 25.
    return {b, Fractional<Fixed<Res>>::fromRational(f)};
  }
  template <class B>
  static B truncate(const Fixed<Res>& x) {
    return RealFrac<Rational>::template truncate<B>(Real<Fixed<Res>>::toRational(x));
  }
  template <class B>
  static B round(const Fixed<Res>& x) {
    // Ties are settled by the Rational instance, so fixed-point and rational values round alike.
    return RealFrac<Rational>::template round<B>(Real<Fixed<Res>>::toRational(x));
  }
  template <class B>
  static B ceiling(const Fixed<Res>& x) {
    return RealFrac<Rational>::template ceiling<B>(Real<Fixed<Res>>::toRational(x));
  }
  template <class B>
  static B floor(const Fixed<Res>& x) {
    return RealFrac<Rational>::template floor<B>(Real<Fixed<Res>>::toRational(x));
  }
};

}  // namespace foundry::platform
