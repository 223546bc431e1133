// Data.Scientific without its data reflection and lifting (detail/reflect.hpp): the value, its
// arithmetic, conversions and interfaces. Data/Scientific.hpp is this and the reflection; the
// module's text and binary headers and the builder modules include this header alone, and so
// does a unit that needs no reflection, which then parses none of the reflection headers.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/numeric/classes.hpp>
#include <platform/numeric/float_digits.hpp>
#include <platform/numeric/hashable.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/numeric/ratio.hpp>
#include <platform/reflect/typeable.hpp>

#include "Control/Fullforce.hpp"
#include "Utils.hpp"

namespace foundry {
namespace data_scientific {

// ---- The value --------------------------------------------------------------------------------

// coefficient x 10^base10Exponent; every pair of fields is a valid value.
class Scientific {
 public:
  // Zero (coefficient 0, exponent 0).
  Scientific() = default;
  // The constructor: exactly these two fields, not normalised.
  Scientific(platform::Integer coefficient, platform::Int base10Exponent) noexcept
      : coefficient_(std::move(coefficient)), base10Exponent_(base10Exponent) {}

  [[nodiscard]] const platform::Integer& coefficient() const noexcept { return coefficient_; }
  [[nodiscard]] platform::Int base10Exponent() const noexcept { return base10Exponent_; }

 private:
  platform::Integer coefficient_;
  platform::Int base10Exponent_ = 0;
};

// The running pair of the text parser: a coefficient being accumulated and its exponent.
struct SP {
  platform::Integer coefficient;
  platform::Int exponent = 0;
};

// The value with exactly this coefficient and exponent; no normalisation.
[[nodiscard]] inline Scientific scientific(platform::Integer c, platform::Int e) noexcept {
  return Scientific(std::move(c), e);
}
// The stored coefficient and exponent, as stored.
[[nodiscard]] inline const platform::Integer& coefficient(const Scientific& s) noexcept {
  return s.coefficient();
}
[[nodiscard]] inline platform::Int base10Exponent(const Scientific& s) noexcept {
  return s.base10Exponent();
}

// The coefficient c > 0 with its trailing decimal zeros stripped, e raised by one for each.
[[nodiscard]] std::pair<platform::Integer, platform::Int> normalizePositive(
    const platform::Integer& c, platform::Int e);
// The normalised representation: a coefficient not divisible by 10, or (0, 0) for zero.
[[nodiscard]] Scientific normalize(const Scientific& s);

// ---- Equality and ordering --------------------------------------------------------------------

// Numeric order of the numbers denoted, on the normalised forms; never scales a coefficient by
// an exponent difference. Machine-word coefficients are ordered inline.
[[nodiscard]] inline platform::Ordering compare(const Scientific& a, const Scientific& b);
[[nodiscard]] bool operator==(const Scientific& a, const Scientific& b);
[[nodiscard]] std::strong_ordering operator<=>(const Scientific& a, const Scientific& b);
// The first operand when it is the greater, otherwise the second (so, for equal numbers, the
// second, as stored).
[[nodiscard]] const Scientific& max(const Scientific& a, const Scientific& b);
// The second operand when the first is the greater, otherwise the first.
[[nodiscard]] const Scientific& min(const Scientific& a, const Scientific& b);

// ---- Arithmetic -------------------------------------------------------------------------------

// Exact and not normalised: `+` and `-` keep the smaller exponent and scale the other coefficient
// (cost and size grow with the exponent difference); `*` adds the exponents.
[[nodiscard]] Scientific operator+(const Scientific& a, const Scientific& b);
[[nodiscard]] Scientific operator-(const Scientific& a, const Scientific& b);
[[nodiscard]] Scientific operator*(const Scientific& a, const Scientific& b);
[[nodiscard]] Scientific operator-(const Scientific& a);
[[nodiscard]] Scientific abs(const Scientific& a);
// (-1, 0), (0, 0) or (1, 0).
[[nodiscard]] Scientific signum(const Scientific& a);
[[nodiscard]] Scientific fromInteger(const platform::Integer& n);
// c / 10^-e reduced, or c * 10^e.
[[nodiscard]] platform::Rational toRational(const Scientific& s);

// The exact quotient. Failure: a zero divisor raises ArithException "Ratio has zero denominator";
// a quotient without a finite decimal expansion raises ErrorCall with `repeatingMessage`, decided
// from the reduced quotient's denominator before any power of ten is built.
[[nodiscard]] Scientific operator/(const Scientific& a, const Scientific& b);
// 1 / s; failures as for `/` (zero: "Ratio has zero denominator").
[[nodiscard]] Scientific recip(const Scientific& s);
// The rational's finite decimal expansion, (num * 10^k / den, -k) with k the larger of the powers
// of 2 and 5 in the reduced denominator. Failure: any other prime factor raises ErrorCall with
// `repeatingMessage`.
[[nodiscard]] Scientific fromRational(const platform::Rational& r);

// The message of a conversion of a repeating decimal.
extern const platform::String repeatingMessage;

// The decimal expansion by long division: (s, nullopt) when it ends, or (s, i) when it repeats,
// s then holding the digits before the repeating block and one period of it, i the number of
// fractional digits before the block. The work grows with the expansion: a period can have
// den - 1 digits (1/p for a 40-digit prime never ends in practice). Failure: a zero denominator
// raises ArithException "divide by zero".
[[nodiscard]] std::pair<Scientific, std::optional<platform::Int>> fromRationalRepetendUnlimited(
    const platform::Rational& r);
// The long division stopped after `limit` fractional digits: Right as for the unlimited form when
// it ends or repeats first, Left (s, rest) at the limit, s + rest being the input. Failure: a zero
// denominator raises ArithException "divide by zero".
[[nodiscard]] platform::Either<std::pair<Scientific, platform::Rational>,
                               std::pair<Scientific, std::optional<platform::Int>>>
fromRationalRepetendLimited(platform::Int limit, const platform::Rational& r);
// The limited form with Just a limit, the unlimited one (as Right) with nullopt.
[[nodiscard]] platform::Either<std::pair<Scientific, platform::Rational>,
                               std::pair<Scientific, std::optional<platform::Int>>>
fromRationalRepetend(std::optional<platform::Int> limit, const platform::Rational& r);
// The finite expansion of a rational known to have one. Failure: a zero denominator raises
// ArithException "divide by zero"; a repeating one (a reduced denominator with a prime factor
// other than 2 and 5) raises ErrorCall "unsafeFromRational: the rational has no finite decimal
// expansion" instead of dividing for ever.
[[nodiscard]] Scientific unsafeFromRational(const platform::Rational& r);

// ---- Fractional digits ------------------------------------------------------------------------

// s read as a decimal whose stored fractional digits end in a repeating block, `repetendIndex`
// digits after the point coming before it. Failure: ErrorCall "toRationalRepetend: Negative
// repetend index!" for a negative index, then "toRationalRepetend: Repetend index >= than number
// of digits in the fractional part!" when the index is not below -e.
[[nodiscard]] platform::Rational toRationalRepetend(const Scientific& s,
                                                    platform::Int repetendIndex);
// Whether the number is integral, and the opposite.
[[nodiscard]] bool isInteger(const Scientific& s);
[[nodiscard]] bool isFloating(const Scientific& s);

// ---- Bounded integers -------------------------------------------------------------------------

// The number as a T when it is integral and within T's bounds, else nullopt; never raises. The
// work is bounded by the input's size plus 324 digits: an exponent above 324 that T's digit count
// rules out answers at once. Fixed forms (compiled in the library, their constants kept once) for
// Int8 ... Int64 and Word8 ... Word64; any other integral, bounded T takes the generic form.
template <class T>
  requires platform::IsIntegral<T> && platform::IsBounded<T>
[[nodiscard]] std::optional<T> toBoundedInteger(const Scientific& s);

// ---- Binary floating point --------------------------------------------------------------------

// F is a type with the platform's real-float interface (`platform::IsRealFloat`). The templates
// leave it unconstrained: clang 19 rejects that concept for float here, though GCC accepts it.

// Left +-infinity or +-0 for a number that the exponent alone puts far outside F's range (no
// power of ten built), else Right the exact value rounded by the platform's rational conversion.
// Never raises. Fixed forms for double and float.
template <class F>
[[nodiscard]] platform::Either<F, F> toBoundedRealFloat(const Scientific& s);
// The value inside `toBoundedRealFloat`, whichever side.
template <class F>
[[nodiscard]] F toRealFloat(const Scientific& s);
// Right the integer (in I, wrapping for a fixed width) when the number is integral, else Left the
// floating value of the normalised number.
template <class F, platform::IsIntegral I>
[[nodiscard]] platform::Either<F, I> floatingOrInteger(const Scientific& s);

// The shortest decimal digits of x that read back to x, as (digits, exponent - count). Zeros give
// (0, 0); a NaN or an infinity (which has no digits) gives (0, 0) too.
[[nodiscard]] Scientific fromFloatDigits(double x);
[[nodiscard]] Scientific fromFloatDigits(float x);
// The same for any real-float type with a platform digit conversion.
template <class F>
[[nodiscard]] Scientific fromFloatDigits(F x);

// ---- Template bodies --------------------------------------------------------------------------

namespace detail {

// 10^e as an Integer for an exponent computed in unsigned arithmetic (refused above 10^8).
[[nodiscard]] platform::Integer pow10(platform::Word64 e);
[[nodiscard]] inline platform::Int wrapAdd(platform::Int a, platform::Int b) noexcept {
  return static_cast<platform::Int>(static_cast<platform::Word64>(a) +
                                    static_cast<platform::Word64>(b));
}
// One half, (5, -1), built once by `fromRational` of 1/2.
[[nodiscard]] const Scientific& half();
// Whether |c| x 10^e < 0.1 is certain from e < -324 and e < -log10|c| - 1 (tested in that order).
[[nodiscard]] bool negligible(const Scientific& s);

// c x 10^e in T; a zero coefficient needs no power.
template <class T>
T times10(const platform::Integer& c, platform::Int e) {
  T base = platform::Num<T>::fromInteger(c);
  if (c.sign() == 0) return base;
  return platform::Num<T>::times(base, utils::magnitude<T>(e));
}

template <class T>
  requires platform::IsIntegral<T> && platform::IsBounded<T>
std::optional<T> toBoundedIntegerGeneric(const Scientific& s) {
  using platform::Integer;
  const Integer& c = s.coefficient();
  platform::Int e = s.base10Exponent();
  if (c.sign() == 0) return platform::Num<T>::fromInteger(Integer(0));
  Integer lo = platform::Integral<T>::toInteger(platform::Bounded<T>::minBound());
  Integer hi = platform::Integral<T>::toInteger(platform::Bounded<T>::maxBound());
  Integer bound = platform::abs(lo) <= platform::abs(hi) ? platform::abs(hi) : platform::abs(lo);
  platform::Word64 digits = platform::integerLog10(bound);
  std::optional<Scientific> n;
  if (e < 0) {
    n = normalize(s);
    if (n->base10Exponent() < 0) return std::nullopt;
  }
  if (e > utils::maxExpt && static_cast<platform::Word64>(e) > digits) return std::nullopt;
  if (!n) n = normalize(s);
  // A power of ten beyond the bound's digits is out of range whatever the coefficient.
  if (static_cast<platform::Word64>(n->base10Exponent()) > digits) return std::nullopt;
  Integer v = n->coefficient() * utils::magnitude<Integer>(n->base10Exponent());
  if (v < lo) return std::nullopt;
  if (v > hi) return std::nullopt;
  return platform::Num<T>::fromInteger(v);
}

// Ceiling and floor by truncation to an Int, then a step up or down when x lies beyond it.
[[nodiscard]] platform::Int ceilingOf(double x);
[[nodiscard]] platform::Int floorOf(double x);
// ln(radix) / ln(10), with libm's log.
[[nodiscard]] double log10Ratio(double radix);

template <class F>
platform::Either<F, F> toBoundedRealFloatGeneric(const Scientific& s) {
  using platform::Integer;
  using RF = platform::RealFloat<F>;
  using Fr = platform::Fractional<F>;
  using N = platform::Num<F>;
  const Integer& c = s.coefficient();
  platform::Int e = s.base10Exponent();
  if (c.sign() == 0) return platform::Right(N::fromInteger(Integer(0)));
  F probe{};
  double lambda = log10Ratio(RF::floatRadix(probe).toDouble());
  if (e > utils::maxExpt) {
    platform::Int hi = RF::floatRange(probe).second;
    platform::Int h = ceilingOf(static_cast<double>(hi) * lambda);
    if (e > h) {
      F inf = Fr::divide(N::fromInteger(Integer(1)), N::fromInteger(Integer(0)));
      return platform::Left(c.sign() < 0 ? N::negate(inf) : inf);
    }
    return platform::Right(
        Fr::fromRational(platform::Rational(c * pow10(static_cast<platform::Word64>(e)))));
  }
  if (e < -utils::maxExpt) {
    platform::Int lo = RF::floatRange(probe).first;
    platform::Int u = floorOf(static_cast<double>(lo) * lambda) -
                      ceilingOf(static_cast<double>(RF::floatDigits(probe)) * lambda);
    platform::Word64 minusE = 0 - static_cast<platform::Word64>(e);
    if (e >= u) return platform::Right(Fr::fromRational(platform::ratio(c, pow10(minusE))));
    auto d = static_cast<platform::Int128>(platform::integerLog10(c));
    if (static_cast<platform::Int128>(e) + d >= u)
      return platform::Right(Fr::fromRational(platform::ratio(c, pow10(minusE))));
    F zero = N::fromInteger(Integer(0));
    return platform::Left(c.sign() < 0 ? N::negate(zero) : zero);
  }
  return platform::Right(Fr::fromRational(toRational(s)));
}

// The order of numbers that are not both machine words (Scientific.cpp).
[[nodiscard]] platform::Ordering compareLarge(const Scientific& a, const Scientific& b);

inline constexpr std::array<platform::Word64, 20> wordPowers = [] {
  std::array<platform::Word64, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The order of machine-word coefficients, without normal forms and without a branch on the
// data. With the larger exponent's coefficient ch and the exponent difference d: when d is at most
// 18, ch x 10^d and the other coefficient are compared exactly in 128 bits (a product of two
// signed words: 10^18 < 2^63); beyond, |ch x 10^d| >= 10^19 exceeds any word, so the sign of ch
// decides, or, for ch = 0, the sign of the other. The order is reversed when the operands were
// swapped.
[[nodiscard]] inline platform::Ordering compareSmall(platform::Int ca, platform::Int ea,
                                                     platform::Int cb, platform::Int eb) noexcept {
  using platform::Int;
  using platform::Word64;
  // Masks rather than conditions: the compiler would make branches of them, and each is as often
  // one way as the other.
  Word64 swap = 0 - static_cast<Word64>(ea < eb);
  Word64 ua = static_cast<Word64>(ca), ub = static_cast<Word64>(cb);
  auto ch = static_cast<Int>((ub & swap) | (ua & ~swap));
  auto cl = static_cast<Int>((ua & swap) | (ub & ~swap));
  Word64 diff = static_cast<Word64>(ea) - static_cast<Word64>(eb);
  Word64 d = (diff ^ swap) - swap;  // |ea - eb|, exact as an unsigned word
  Word64 near = 0 - static_cast<Word64>(d <= 18);
  platform::Int128 h = static_cast<platform::Int128>(ch) *
                       static_cast<platform::Int128>(static_cast<Int>(wordPowers[d & near]));
  platform::Int128 l = cl;
  int byValue = (h > l) - (h < l);
  int bySign = ((ch > 0) - (ch < 0)) + (ch == 0) * ((cl < 0) - (cl > 0));
  auto nearMask = static_cast<int>(near);  // 0 or -1
  int r = (byValue & nearMask) | (bySign & ~nearMask);
  auto swapMask = static_cast<int>(swap);
  r = (r ^ swapMask) - swapMask;
  return static_cast<platform::Ordering>(r + 1);
}

}  // namespace detail

inline platform::Ordering compare(const Scientific& a, const Scientific& b) {
  if (a.coefficient().isSmall() && b.coefficient().isSmall())
    return detail::compareSmall(a.coefficient().toInt(), a.base10Exponent(),
                                b.coefficient().toInt(), b.base10Exponent());
  return detail::compareLarge(a, b);
}

template <class T>
  requires platform::IsIntegral<T> && platform::IsBounded<T>
std::optional<T> toBoundedInteger(const Scientific& s) {
  return detail::toBoundedIntegerGeneric<T>(s);
}
template <>
std::optional<platform::Int8> toBoundedInteger<platform::Int8>(const Scientific& s);
template <>
std::optional<platform::Int16> toBoundedInteger<platform::Int16>(const Scientific& s);
template <>
std::optional<platform::Int32> toBoundedInteger<platform::Int32>(const Scientific& s);
template <>
std::optional<platform::Int64> toBoundedInteger<platform::Int64>(const Scientific& s);
template <>
std::optional<platform::Word8> toBoundedInteger<platform::Word8>(const Scientific& s);
template <>
std::optional<platform::Word16> toBoundedInteger<platform::Word16>(const Scientific& s);
template <>
std::optional<platform::Word32> toBoundedInteger<platform::Word32>(const Scientific& s);
template <>
std::optional<platform::Word64> toBoundedInteger<platform::Word64>(const Scientific& s);

template <class F>
platform::Either<F, F> toBoundedRealFloat(const Scientific& s) {
  return detail::toBoundedRealFloatGeneric<F>(s);
}
template <>
platform::Either<double, double> toBoundedRealFloat<double>(const Scientific& s);
template <>
platform::Either<float, float> toBoundedRealFloat<float>(const Scientific& s);

template <class F>
F toRealFloat(const Scientific& s) {
  platform::Either<F, F> r = toBoundedRealFloat<F>(s);
  return r.isLeft() ? r.fromLeft() : r.fromRight();
}

template <class F, platform::IsIntegral I>
platform::Either<F, I> floatingOrInteger(const Scientific& s) {
  if (s.base10Exponent() >= 0)
    return platform::Right(detail::times10<I>(s.coefficient(), s.base10Exponent()));
  Scientific n = normalize(s);
  if (n.base10Exponent() >= 0)
    return platform::Right(detail::times10<I>(n.coefficient(), n.base10Exponent()));
  return platform::Left(toRealFloat<F>(n));
}

template <class F>
Scientific fromFloatDigits(F x) {
  using N = platform::Num<F>;
  F zero = N::fromInteger(platform::Integer(0));
  if (x == zero) return Scientific(platform::Integer(0), 0);
  bool negative = x < zero;
  F y = negative ? N::negate(x) : x;
  platform::FloatDigits d = platform::floatToDigits(y);
  platform::Integer c(d.digits);
  return Scientific(negative ? -c : c, d.exponent - d.count);
}

}  // namespace data_scientific

// ---- Interfaces -------------------------------------------------------------------------------

namespace platform {

template <>
struct Num<data_scientific::Scientific> {
  using S = data_scientific::Scientific;
  static S plus(const S& a, const S& b) { return a + b; }
  static S minus(const S& a, const S& b) { return a - b; }
  static S times(const S& a, const S& b) { return a * b; }
  static S negate(const S& a) { return -a; }
  static S abs(const S& a) { return data_scientific::abs(a); }
  static S signum(const S& a) { return data_scientific::signum(a); }
  static S fromInteger(const Integer& n) { return data_scientific::fromInteger(n); }
};
template <>
struct Real<data_scientific::Scientific> {
  static Rational toRational(const data_scientific::Scientific& s) {
    return data_scientific::toRational(s);
  }
};
template <>
struct Fractional<data_scientific::Scientific> {
  using S = data_scientific::Scientific;
  static S divide(const S& a, const S& b) { return a / b; }
  static S recip(const S& a) { return data_scientific::recip(a); }
  static S fromRational(const Rational& r) { return data_scientific::fromRational(r); }
};

// Rounding into any integral B, in B's arithmetic: a fixed-width B wraps (truncate<Int64> of 1e20
// is 10^20 - 5 x 2^64). A negative exponent far below the coefficient's digits answers at once.
template <>
struct RealFrac<data_scientific::Scientific> {
  using S = data_scientific::Scientific;

  template <class B>
  static std::pair<B, S> properFraction(const S& s) {
    const Integer& c = s.coefficient();
    Int e = s.base10Exponent();
    if (e >= 0) return {data_scientific::detail::times10<B>(c, e), S()};
    if (data_scientific::detail::negligible(s)) return {Num<B>::fromInteger(Integer(0)), s};
    auto [q, r] = platform::quotRem(c, data_scientific::detail::pow10(0 - static_cast<Word64>(e)));
    return {Num<B>::fromInteger(q), S(r, e)};
  }
  template <class B>
  static B truncate(const S& s) {
    const Integer& c = s.coefficient();
    Int e = s.base10Exponent();
    if (e >= 0) return data_scientific::detail::times10<B>(c, e);
    if (data_scientific::detail::negligible(s)) return Num<B>::fromInteger(Integer(0));
    return Num<B>::fromInteger(
        platform::quot(c, data_scientific::detail::pow10(0 - static_cast<Word64>(e))));
  }
  template <class B>
  static B ceiling(const S& s) {
    const Integer& c = s.coefficient();
    Int e = s.base10Exponent();
    if (e >= 0) return data_scientific::detail::times10<B>(c, e);
    if (data_scientific::detail::negligible(s))
      return Num<B>::fromInteger(Integer(c.sign() > 0 ? 1 : 0));
    auto [q, r] = platform::quotRem(c, data_scientific::detail::pow10(0 - static_cast<Word64>(e)));
    return Num<B>::fromInteger(r.sign() > 0 ? q + Integer(1) : q);
  }
  template <class B>
  static B floor(const S& s) {
    const Integer& c = s.coefficient();
    Int e = s.base10Exponent();
    if (e >= 0) return data_scientific::detail::times10<B>(c, e);
    if (data_scientific::detail::negligible(s)) {
      if (c.sign() < 0) return Num<B>::negate(Num<B>::fromInteger(Integer(1)));
      return Num<B>::fromInteger(Integer(0));
    }
    return Num<B>::fromInteger(
        platform::div(c, data_scientific::detail::pow10(0 - static_cast<Word64>(e))));
  }
  // To the nearest integer, ties to the even neighbour.
  template <class B>
  static B round(const S& s) {
    const Integer& c = s.coefficient();
    Int e = s.base10Exponent();
    if (e >= 0) return data_scientific::detail::times10<B>(c, e);
    if (data_scientific::detail::negligible(s)) return Num<B>::fromInteger(Integer(0));
    auto [q, r] = platform::quotRem(c, data_scientific::detail::pow10(0 - static_cast<Word64>(e)));
    B n = Num<B>::fromInteger(q);
    B one = Num<B>::fromInteger(Integer(1));
    B m = r.sign() < 0 ? Num<B>::minus(n, one) : Num<B>::plus(n, one);
    int d = (S(platform::abs(r), e) - data_scientific::detail::half()).coefficient().sign();
    if (d < 0) return n;
    if (d > 0) return m;
    bool even =
        Integral<B>::rem(n, Num<B>::fromInteger(Integer(2))) == Num<B>::fromInteger(Integer(0));
    return even ? n : m;
  }
};

template <>
struct Hashable<data_scientific::Scientific> {
  // The platform's hashing of the normalised pair: coefficient, then exponent.
  static Int hashWithSalt(Int salt, const data_scientific::Scientific& s);
  static Int hash(const data_scientific::Scientific& s) { return hashWithSalt(defaultSalt, s); }
};

template <>
struct Typeable<data_scientific::Scientific> {
  static SomeTypeRep typeRep();
};

}  // namespace platform

namespace control_fullforce {
// A value exists only fully evaluated: both fields are strict.
template <>
struct NFData<data_scientific::Scientific> {
  static void rnf(const data_scientific::Scientific&) {}
};
}  // namespace control_fullforce
}  // namespace foundry
