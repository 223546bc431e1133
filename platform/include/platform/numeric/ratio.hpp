// platform/numeric/ratio.hpp
//
// `Ratio<A>`: a fraction of two integers of type A, kept reduced with a positive denominator;
// `Rational` is `Ratio<Integer>`.
//
//   namespace platform = foundry::platform;
//   platform::Rational r = platform::ratio(platform::Integer(6), platform::Integer(-4));
//   r.numerator();                        // -3
//   r.denominator();                      // 2
//   platform::show(r + platform::Rational(1));   // U"(-1) % 2"
//   platform::ratio(platform::Integer(1), platform::Integer(0));   // throws "Ratio has zero denominator"
#pragma once

#include <compare>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/show.hpp>
#include <platform/numeric/arith.hpp>
#include <platform/numeric/integer.hpp>

namespace foundry::platform {

template <class A>
class Ratio {
 public:
  Ratio() : n_(0), d_(1) {}
  Ratio(A whole) : n_(std::move(whole)), d_(1) {}  // NOLINT: an integer is a fraction
  [[nodiscard]] const A& numerator() const noexcept { return n_; }
  [[nodiscard]] const A& denominator() const noexcept { return d_; }

  // n over d exactly as given, unreduced (the decoders' and `%`'s raw form).
  static Ratio unreduced(A n, A d) { return Ratio(std::move(n), std::move(d), 0); }

  friend Ratio operator+(const Ratio& a, const Ratio& b) {
    return reduce(a.n_ * b.d_ + b.n_ * a.d_, a.d_ * b.d_);
  }
  friend Ratio operator-(const Ratio& a, const Ratio& b) {
    return reduce(a.n_ * b.d_ - b.n_ * a.d_, a.d_ * b.d_);
  }
  friend Ratio operator*(const Ratio& a, const Ratio& b) {
    return reduce(a.n_ * b.n_, a.d_ * b.d_);
  }
  // Failure: a zero divisor raises ArithException "Ratio has zero denominator".
  friend Ratio operator/(const Ratio& a, const Ratio& b) {
    return reduce(a.n_ * b.d_, a.d_ * b.n_);
  }
  friend Ratio operator-(const Ratio& a) { return Ratio(A(0) - a.n_, a.d_, 0); }
  friend bool operator==(const Ratio&, const Ratio&) = default;
  friend auto operator<=>(const Ratio& a, const Ratio& b) { return a.n_ * b.d_ <=> b.n_ * a.d_; }

  // n / d reduced by their greatest common divisor, the sign on the numerator. Failure: d = 0
  // raises ArithException "Ratio has zero denominator"; over a fixed-width A, a reduced fraction
  // that A cannot hold (the lowest value over -1, an odd number over the lowest value) raises
  // ArithException "arithmetic overflow", where no division may overflow.
  static Ratio reduce(A n, A d) {
    if (d == A(0)) throwArith(ArithError::RatioZeroDenominator);
    if constexpr (std::is_integral_v<A> && std::is_signed_v<A>) {
      // The magnitudes, which hold the lowest value's too.
      using U = std::make_unsigned_t<A>;
      U an = n < A(0) ? static_cast<U>(U(0) - static_cast<U>(n)) : static_cast<U>(n);
      U ad = d < A(0) ? static_cast<U>(U(0) - static_cast<U>(d)) : static_cast<U>(d);
      U g = std::gcd(an, ad);
      an = static_cast<U>(an / g);
      ad = static_cast<U>(ad / g);
      const bool negative = (n < A(0)) != (d < A(0));
      const auto top = static_cast<U>(std::numeric_limits<A>::max());
      if (ad > top || an > top + (negative ? 1U : 0U)) throwArith(ArithError::Overflow);
      A num = negative ? static_cast<A>(U(0) - an) : static_cast<A>(an);
      return Ratio(num, static_cast<A>(ad), 0);
    } else {
      A g = gcdOf(n, d);
      if (d < A(0)) g = A(0) - g;
      return Ratio(n / g, d / g, 0);
    }
  }

 private:
  Ratio(A n, A d, int) : n_(std::move(n)), d_(std::move(d)) {}
  static A gcdOf(const A& a, const A& b) {
    if constexpr (std::is_integral_v<A>) {
      return std::gcd(a, b);
    } else {
      return gcd(a, b);
    }
  }
  A n_;
  A d_;
};

using Rational = Ratio<Integer>;

struct RatioK {
  template <class A>
  using of = Ratio<A>;
};
template <class A>
struct KindOf<Ratio<A>> {
  using type = RatioK;
  using value = A;
};

// The reduced fraction n / d (`%`). Failure: d = 0 raises ArithException
// "Ratio has zero denominator".
template <class A>
[[nodiscard]] Ratio<A> ratio(A n, A d) {
  return Ratio<A>::reduce(std::move(n), std::move(d));
}

// "n % d" at precedence 7.
template <IsShow A>
struct Show<Ratio<A>> {
  static void showsPrec(int d, const Ratio<A>& r, String& out) {
    showParen(d > 7, out, [&] {
      platform::showsPrec(8, r.numerator(), out);
      out += U" % ";
      platform::showsPrec(8, r.denominator(), out);
    });
  }
};

// n / d rounded to the nearest double (ties to even).
[[nodiscard]] double rationalToDouble(const Integer& n, const Integer& d);
[[nodiscard]] float rationalToFloat(const Integer& n, const Integer& d);

}  // namespace foundry::platform
