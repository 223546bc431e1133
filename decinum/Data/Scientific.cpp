/*
 * Implements arithmetic, comparison and conversion for decimal numbers held as coefficient x
 * 10^exponent. Several coefficient and exponent pairs can stand for one value, so equality,
 * ordering, hashing and the integer tests first strip trailing zeros with normalize, while sums
 * and products are left unnormalized. Conversions from fractions go through a reduced denominator,
 * whose factors 2 and 5 decide whether the expansion ends, or through a long division that detects
 * the repetend. Because an exponent can be huge, the bounded conversions test it before they build
 * a power of ten.
 */
#include "Data/Scientific/detail/core.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include <platform/core/exception.hpp>
#include <platform/numeric/arith.hpp>

namespace foundry {
namespace data_scientific {

using platform::Int;
using platform::Integer;
using platform::Ordering;
using platform::Rational;
using platform::Word64;
using Int128 = platform::Int128;

const platform::String repeatingMessage =
    U"fromRational has been applied to a repeating decimal which can't be represented as a "
    U"Scientific! It's better to avoid performing fractional operations on Scientifics and "
    U"convert them to other fractional types like Double as early as possible.";

namespace detail {

// The limit is tested while e is still unsigned; a value above the Int range would turn negative
// in the cast below.
Integer pow10(Word64 e) {
  if (e > static_cast<Word64>(utils::maxArbitraryExpt)) utils::detail::magnitudeTooLarge();
  return utils::magnitude<Integer>(static_cast<Int>(e));
}

bool negligible(const Scientific& s) {
  Int e = s.base10Exponent();
  if (e >= 0) return false;
  if (!(e < -utils::maxExpt)) return false;
  auto l = static_cast<Int128>(platform::integerLog10(s.coefficient()));
  // A coefficient with l + 1 digits gives |s| < 10^(l + 1 + e), so this holds only when |s| is
  // below 0.1. The exponent tests above come first and spare most numbers the logarithm.
  return static_cast<Int128>(e) < -l - 1;
}

const Scientific& half() {
  // Built on the first call and never deleted, so the reference stays valid even while other
  // static objects are being destroyed.
  static const Scientific* const h =
      new Scientific(fromRational(platform::ratio(Integer(1), Integer(2))));
  return *h;
}

// The cast truncates towards zero, which is already the ceiling for negative x: 308.25 gives 308
// and is raised to 309, while -2.5 gives -2 and stays. x must lie within the range of Int.
Int ceilingOf(double x) {
  auto t = static_cast<Int>(x);
  return x > static_cast<double>(t) ? t + 1 : t;
}
// The mirror of ceilingOf: -2.5 truncates to -2 and is lowered to -3, and 2.5 stays at 2.
Int floorOf(double x) {
  auto t = static_cast<Int>(x);
  return x < static_cast<double>(t) ? t - 1 : t;
}
double log10Ratio(double radix) { return std::log(radix) / std::log(10.0); }

}  // namespace detail

namespace {

// Negates in unsigned arithmetic, so that the smallest Int gives 2^63 instead of overflowing.
// Meant for e <= 0; a positive e would wrap to a huge word.
Word64 minusWord(Int e) { return 0 - static_cast<Word64>(e); }

// The number of fractional digits of a fraction with this reduced, positive denominator (the
// larger of its powers of 2 and 5), or nullopt when another prime divides it.
std::optional<Word64> terminatingDigits(const Integer& den) {
  // For 40 = 2^3 x 5 the counts are 3 and 1 and the rest is 1, so 1/40 = 0.025 has 3 digits. For
  // 12 a factor 3 is left over, hence nullopt.
  auto [odd, twos] = platform::removeFactor(den, Integer(2));
  auto [rest, fives] = platform::removeFactor(odd, Integer(5));
  if (rest != Integer(1)) return std::nullopt;
  return twos > fives ? twos : fives;
}

// num / den reduced, with a positive denominator (a rational may have been built unreduced).
Rational reduced(const Rational& r) {
  // Reduction matters to terminatingDigits: 3/6 taken as it stands has a 3 in its denominator and
  // would pass for a repeating decimal.
  if (r.denominator().sign() == 0) platform::throwArith(platform::ArithError::DivideByZero);
  return Rational::reduce(r.numerator(), r.denominator());
}

// The expansion of a terminating fraction, as the long division builds it.
Scientific closedForm(const Rational& r, Word64 k) {
  // The quotient is exact when k comes from terminatingDigits, since the denominator then divides
  // 10^k. For 1/40 and k = 3 it is 1000 / 40 = 25, giving 25e-3.
  Integer c = platform::quot(r.numerator() * detail::pow10(k), r.denominator());
  return Scientific(std::move(c), -static_cast<Int>(k));
}

// ---- Machine-word fast paths (the same results, without GMP) ----

constexpr auto int128Powers = [] {
  // 10^38 is the largest power of ten below 2^127, which sets the 39 entries; one more would
  // overflow the constant expression.
  std::array<Int128, 39> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// c x 10^d in 128 bits, when c is a machine word and the product fits.
bool scaledSmall(const Integer& c, Word64 d, Int128& out) {
  // The size test must precede the table access. On overflow the builtin still stores a wrapped
  // product, so out may be used only when this returns true.
  if (!c.isSmall() || d >= int128Powers.size()) return false;
  return !__builtin_mul_overflow(static_cast<Int128>(c.toInt()), int128Powers[d], &out);
}

using Word = platform::Word;
__extension__ using Word128 = unsigned __int128;

// 10^0 ... 10^57 as three 64-bit limbs, least significant first.
constexpr auto limbPowers = [] {
  // 10^57 is below 2^190, while 10^58 would need more than 192 bits, so 58 entries are what three
  // limbs can hold.
  std::array<std::array<Word, 3>, 58> p{};
  p[0] = {1, 0, 0};
  for (std::size_t i = 1; i < p.size(); ++i) {
    Word128 carry = 0;
    for (std::size_t j = 0; j < 3; ++j) {
      Word128 t = static_cast<Word128>(p[i - 1][j]) * 10 + carry;
      p[i][j] = static_cast<Word>(t);
      carry = t >> 64;
    }
  }
  return p;
}();

// Complement and add one in unsigned arithmetic, because the smallest Int has no positive
// counterpart; it gives 2^63.
Word magnitudeOf(Int v) { return v < 0 ? ~static_cast<Word>(v) + 1 : static_cast<Word>(v); }

// sx |x| 10^d + sy |y| for machine words x, y and d < 58, in four limbs (|x| 10^d < 2^253).
Integer scaledSumWords(Int x, Word64 d, Int y, bool subtractY) {
  std::array<Word, 4> a{};
  Word mx = magnitudeOf(x);
  Word128 carry = 0;
  // Schoolbook multiplication by one word: each step keeps the low 64 bits and hands the high 64
  // to the next limb; the last carry becomes the fourth limb.
  for (std::size_t j = 0; j < 3; ++j) {
    Word128 t = static_cast<Word128>(limbPowers[d][j]) * mx + carry;
    a[j] = static_cast<Word>(t);
    carry = t >> 64;
  }
  a[3] = static_cast<Word>(carry);
  bool negA = x < 0;
  // Subtracting y is adding it with its sign flipped. From here on only magnitudes are handled:
  // equal signs add them, different signs take the smaller from the larger.
  bool negB = (y < 0) != subtractY;
  Word b = magnitudeOf(y);
  if (negA == negB) {
    Word128 t = static_cast<Word128>(a[0]) + b;
    a[0] = static_cast<Word>(t);
    // The carry moves on only while a limb wraps to zero. It can't leave the fourth limb, as the
    // sum stays far below 2^256.
    for (std::size_t j = 1; j < 4 && (t >> 64) != 0; ++j) {
      t = static_cast<Word128>(a[j]) + 1;
      a[j] = static_cast<Word>(t);
    }
    return platform::integerFromLimbs(a.data(), 4, negA);
  }
  bool aSmall = a[1] == 0 && a[2] == 0 && a[3] == 0;
  // |y| is a single limb, so it can exceed the product only if the upper three limbs are zero. For
  // 1 x 10 + (-25), a[0] = 10 and b = 25 give 15 with the sign of y.
  if (aSmall && a[0] < b) {
    Word r = b - a[0];
    return platform::integerFromLimbs(&r, 1, negB);
  }
  // |A| >= |B|: borrow through the limbs.
  Word borrow = b;
  // The first turn subtracts all of b, later ones at most 1. For the limbs {0, 1} less 1, the low
  // limb wraps to 2^64 - 1 and the borrow clears the second.
  for (std::size_t j = 0; j < 4 && borrow != 0; ++j) {
    Word old = a[j];
    a[j] = old - borrow;
    borrow = old < borrow ? 1 : 0;
  }
  return platform::integerFromLimbs(a.data(), 4, negA);
}

// Both coefficients must be positive and free of trailing zeros, and the two numbers must differ,
// as EQ is never returned. First the decimal position of the leading digit is compared, in 128
// bits so that adding an extreme exponent can't overflow.
Ordering positiveCompare(const Integer& x, Int ex, const Integer& y, Int ey) {
  auto lx = static_cast<Int128>(platform::integerLog10(x));
  auto ly = static_cast<Int128>(platform::integerLog10(y));
  Int128 mx = lx + ex, my = ly + ey;
  if (mx < my) return Ordering::LT;
  if (mx > my) return Ordering::GT;
  Int128 d = lx - ly;
  // The longer coefficient is cut to the length of the shorter. In 12e0 against 123e-1, 123 is cut
  // to 12; the tie means LT, because y has no trailing zeros and so the digits cut off are not all
  // zero.
  if (d < 0) {
    Integer p = detail::pow10(static_cast<Word64>(-d));
    return x <= platform::quot(y, p) ? Ordering::LT : Ordering::GT;
  }
  if (d > 0) {
    Integer p = detail::pow10(static_cast<Word64>(d));
    return y > platform::quot(x, p) ? Ordering::LT : Ordering::GT;
  }
  // Equal leading positions and equal lengths imply equal exponents, so the coefficients alone
  // decide.
  return x < y ? Ordering::LT : Ordering::GT;
}

// The long division of n >= 0 by den > 0, with an optional limit on fractional digits.
template <bool Limited>
platform::Either<std::pair<Scientific, Rational>, std::pair<Scientific, std::optional<Int>>>
longDivision(Integer n, const Integer& den, Int limit) {
  // Each turn keeps (c + n / den) x 10^e equal to the input. seen maps a remainder to the exponent
  // at which it was met; meeting it again means that the digits since then repeat. For 1/6,
  // remainder 4 is stored at e = -1 and comes back at e = -2 with c = 16, so the result is 16e-2
  // with repetend index 1.
  Integer c(0);
  Int e = 0;
  std::map<Integer, Int> seen;
  const Integer ten(10);
  for (;;) {
    if (n.sign() == 0)
      return platform::Right(std::pair<Scientific, std::optional<Int>>(Scientific(c, e), std::nullopt));
    if (auto it = seen.find(n); it != seen.end())
      return platform::Right(
          std::pair<Scientific, std::optional<Int>>(Scientific(c, e), -it->second));
    // Tested after the two exits above, so an expansion that ends or repeats right at the limit is
    // still a Right. It also precedes the division for the current place: 1/7 with limit 1 stops
    // at e = -1 and returns 0 with the rest 10/70 = 1/7. The limit is negated in 128 bits because
    // the smallest Int can't be negated in its own type.
    if constexpr (Limited) {
      if (static_cast<Int128>(e) <= -static_cast<Int128>(limit))
        return platform::Left(std::pair<Scientific, Rational>(
            Scientific(c, e), Rational::reduce(n, den * detail::pow10(minusWord(e)))));
    }
    if (n < den) {
      seen.emplace(n, e);
      c = c * ten;
      --e;
      n = n * ten;
    } else {
      auto [q, r] = platform::quotRem(n, den);
      c = c + q;
      n = std::move(r);
    }
  }
}

}  // namespace

// ---- The value --------------------------------------------------------------------------------

std::pair<Integer, Int> normalizePositive(const Integer& c, Int e) {
  // c must be positive: zero can be divided by ten without end, so normalize handles it before
  // calling. 1200e3 becomes 12 and 5.
  auto [stripped, zeros] = platform::removeFactor(c, Integer(10));
  return {std::move(stripped), detail::wrapAdd(e, static_cast<Int>(zeros))};
}

Scientific normalize(const Scientific& s) {
  const Integer& c = s.coefficient();
  int sign = c.sign();
  // Zero with whatever exponent becomes 0e0, which makes 0e5 and 0e-3 equal and gives them one
  // hash.
  if (sign == 0) return Scientific(Integer(0), 0);
  if (sign > 0) {
    auto [c2, e2] = normalizePositive(c, s.base10Exponent());
    return Scientific(std::move(c2), e2);
  }
  auto [c2, e2] = normalizePositive(-c, s.base10Exponent());
  return Scientific(-c2, e2);
}

namespace detail {

Ordering compareLarge(const Scientific& a, const Scientific& b) {
  Scientific na = normalize(a), nb = normalize(b);
  const Integer& ca = na.coefficient();
  const Integer& cb = nb.coefficient();
  Int ea = na.base10Exponent(), eb = nb.base10Exponent();
  // Equality has to be settled here, since positiveCompare assumes that its arguments differ.
  // Normalized forms are unique, so comparing the fields is enough.
  if (ca == cb && ea == eb) return Ordering::EQ;
  if (ca.sign() < 0) {
    // For two negatives the magnitudes are passed in swapped order, as the one with the larger
    // magnitude is the smaller number.
    if (cb.sign() < 0) return positiveCompare(-cb, eb, -ca, ea);
    return Ordering::LT;
  }
  if (ca.sign() > 0) {
    if (cb.sign() > 0) return positiveCompare(ca, ea, cb, eb);
    return Ordering::GT;
  }
  return cb.sign() > 0 ? Ordering::LT : Ordering::GT;
}

}  // namespace detail

// 100e0 and 1e2 both normalize to 1e2. No power of ten is built from the exponents, so huge ones
// cost nothing extra.
bool operator==(const Scientific& a, const Scientific& b) {
  Scientific na = normalize(a), nb = normalize(b);
  return na.coefficient() == nb.coefficient() && na.base10Exponent() == nb.base10Exponent();
}

std::strong_ordering operator<=>(const Scientific& a, const Scientific& b) {
  switch (compare(a, b)) {
    case Ordering::LT:
      return std::strong_ordering::less;
    case Ordering::EQ:
      return std::strong_ordering::equal;
    case Ordering::GT:
      break;
  }
  return std::strong_ordering::greater;
}

// Equal arguments give b here and a in min, which shows when their forms differ: max(1e2, 100e0)
// returns 100e0. Both return a reference to an argument, so a temporary must not be kept through
// it past the full expression.
const Scientific& max(const Scientific& a, const Scientific& b) {
  return compare(a, b) == Ordering::GT ? a : b;
}
const Scientific& min(const Scientific& a, const Scientific& b) {
  return compare(a, b) == Ordering::GT ? b : a;
}

// ---- Arithmetic -------------------------------------------------------------------------------

namespace {
// c x 10^d; a zero coefficient needs no power (0e1000000000 + 1 is (1, 0) at once).
Integer scaled(const Integer& c, Word64 d) {
  if (c.sign() == 0) return c;
  return c * detail::pow10(d);
}
}  // namespace

// x + y (or x - y) with y scaled by 10^d, in 128 bits when everything fits.
template <bool Subtract>
Integer addScaled(const Integer& x, const Integer& y, Word64 d, bool scaleFirst) {
  // The names refer to the exponents, not to the sizes: big is the operand with the larger
  // exponent, which is multiplied by 10^d, and small is taken as it is.
  const Integer& small = scaleFirst ? y : x;
  const Integer& big = scaleFirst ? x : y;
  Int128 s;
  if (small.isSmall() && scaledSmall(big, d, s)) {
    Int128 r;
    Int128 other = small.toInt();
    bool overflow = scaleFirst
                        ? (Subtract ? __builtin_sub_overflow(s, other, &r)
                                    : __builtin_add_overflow(s, other, &r))
                        : (Subtract ? __builtin_sub_overflow(other, s, &r)
                                    : __builtin_add_overflow(other, s, &r));
    if (!overflow) return platform::integerFromInt128(r);
  }
  // Reached when 128 bits don't suffice. For x - y x 10^d the helper computes y x 10^d - x,
  // because it can scale only its first operand, and the result is negated.
  if (small.isSmall() && big.isSmall() && d < limbPowers.size())
    return scaleFirst ? scaledSumWords(x.toInt(), d, y.toInt(), Subtract)
                      : (Subtract ? -scaledSumWords(y.toInt(), d, x.toInt(), true)
                                  : scaledSumWords(y.toInt(), d, x.toInt(), false));
  if (scaleFirst) return Subtract ? scaled(x, d) - y : scaled(x, d) + y;
  return Subtract ? x - scaled(y, d) : x + scaled(y, d);
}

// The sum takes the smaller exponent, so no digit is lost: 1e2 + 5e0 scales by 10^2 to 105e0. The
// exponents are subtracted as unsigned words because their distance can exceed the largest Int.
Scientific operator+(const Scientific& a, const Scientific& b) {
  Int e1 = a.base10Exponent(), e2 = b.base10Exponent();
  if (e1 < e2) {
    Word64 d = static_cast<Word64>(e2) - static_cast<Word64>(e1);
    return Scientific(addScaled<false>(a.coefficient(), b.coefficient(), d, false), e1);
  }
  Word64 d = static_cast<Word64>(e1) - static_cast<Word64>(e2);
  return Scientific(addScaled<false>(a.coefficient(), b.coefficient(), d, true), e2);
}

Scientific operator-(const Scientific& a, const Scientific& b) {
  Int e1 = a.base10Exponent(), e2 = b.base10Exponent();
  if (e1 < e2) {
    Word64 d = static_cast<Word64>(e2) - static_cast<Word64>(e1);
    return Scientific(addScaled<true>(a.coefficient(), b.coefficient(), d, false), e1);
  }
  Word64 d = static_cast<Word64>(e1) - static_cast<Word64>(e2);
  return Scientific(addScaled<true>(a.coefficient(), b.coefficient(), d, true), e2);
}

Scientific operator*(const Scientific& a, const Scientific& b) {
  // The product of two machine words is at most 2^126 in magnitude, so it can't overflow 128 bits
  // and needs no check, unlike addScaled.
  if (a.coefficient().isSmall() && b.coefficient().isSmall())
    return Scientific(platform::integerFromInt128(static_cast<Int128>(a.coefficient().toInt()) *
                                                  b.coefficient().toInt()),
                      detail::wrapAdd(a.base10Exponent(), b.base10Exponent()));
  return Scientific(a.coefficient() * b.coefficient(),
                    detail::wrapAdd(a.base10Exponent(), b.base10Exponent()));
}

Scientific operator-(const Scientific& a) { return Scientific(-a.coefficient(), a.base10Exponent()); }
Scientific abs(const Scientific& a) {
  return Scientific(platform::abs(a.coefficient()), a.base10Exponent());
}
Scientific signum(const Scientific& a) { return Scientific(Integer(a.coefficient().sign()), 0); }
Scientific fromInteger(const Integer& n) { return Scientific(n, 0); }

Rational toRational(const Scientific& s) {
  Int e = s.base10Exponent();
  // Zero leaves before a power is built, so 0e-1000000000 costs nothing; other exponents must pass
  // the limit in pow10.
  if (s.coefficient().sign() == 0) return Rational(Integer(0));
  if (e < 0) return platform::ratio(s.coefficient(), detail::pow10(minusWord(e)));
  return Rational(s.coefficient() * detail::pow10(static_cast<Word64>(e)));
}

Scientific fromRational(const Rational& r) {
  Rational x = reduced(r);
  std::optional<Word64> k = terminatingDigits(x.denominator());
  if (!k) platform::error(repeatingMessage);
  return closedForm(x, *k);
}

Scientific operator/(const Scientific& a, const Scientific& b) {
  if (b.coefficient().sign() == 0) platform::throwArith(platform::ArithError::RatioZeroDenominator);
  Rational x = platform::ratio(a.coefficient(), b.coefficient());
  // Scaling by a power of ten adds only factors 2 and 5: the quotient terminates exactly when x
  // does.
  if (!terminatingDigits(x.denominator())) platform::error(repeatingMessage);
  // The difference of the exponents, with b's negated as an unsigned word so that the smallest Int
  // is no special case. For 3e2 / 4e5, x is 3/4 and d is -3, so y is 3/4000 and the result 75e-5.
  Int d = detail::wrapAdd(a.base10Exponent(), static_cast<Int>(minusWord(b.base10Exponent())));
  Rational y = d < 0 ? Rational::reduce(x.numerator(), x.denominator() * detail::pow10(minusWord(d)))
                     : Rational::reduce(x.numerator() * detail::pow10(static_cast<Word64>(d)),
                                        x.denominator());
  return fromRational(y);
}

Scientific recip(const Scientific& s) {
  if (s.coefficient().sign() == 0) platform::throwArith(platform::ArithError::RatioZeroDenominator);
  Rational r = toRational(s);
  // Swaps numerator and denominator, so 8 becomes 1/8 and then 125e-3. A value such as 3, whose
  // reciprocal repeats, ends in the error of fromRational.
  return fromRational(Rational::reduce(r.denominator(), r.numerator()));
}

std::pair<Scientific, std::optional<Int>> fromRationalRepetendUnlimited(const Rational& r) {
  if (r.denominator().sign() == 0) platform::throwArith(platform::ArithError::DivideByZero);
  // longDivision needs n >= 0, so the sign is taken off here and put back on the result. It stores
  // each remainder until one repeats, which can take as many steps as the denominator is large;
  // fromRationalRepetendLimited bounds them.
  bool negative = r.numerator().sign() < 0;
  auto result =
      longDivision<false>(negative ? -r.numerator() : r.numerator(), r.denominator(), 0).fromRight();
  if (negative) result.first = -result.first;
  return result;
}

platform::Either<std::pair<Scientific, Rational>, std::pair<Scientific, std::optional<Int>>>
fromRationalRepetendLimited(Int limit, const Rational& r) {
  if (r.denominator().sign() == 0) platform::throwArith(platform::ArithError::DivideByZero);
  bool negative = r.numerator().sign() < 0;
  auto result = longDivision<true>(negative ? -r.numerator() : r.numerator(), r.denominator(), limit);
  if (!negative) return result;
  // Both halves are negated, so that the digits found and the rest still add up to r.
  if (result.isLeft()) {
    const auto& [s, rest] = result.fromLeft();
    return platform::Left(std::pair<Scientific, Rational>(-s, -rest));
  }
  const auto& [s, index] = result.fromRight();
  return platform::Right(std::pair<Scientific, std::optional<Int>>(-s, index));
}

platform::Either<std::pair<Scientific, Rational>, std::pair<Scientific, std::optional<Int>>>
fromRationalRepetend(std::optional<Int> limit, const Rational& r) {
  if (limit) return fromRationalRepetendLimited(*limit, r);
  return platform::Right(fromRationalRepetendUnlimited(r));
}

// The steps are those of fromRational; only the message for a repeating expansion differs.
Scientific unsafeFromRational(const Rational& r) {
  Rational x = reduced(r);
  std::optional<Word64> k = terminatingDigits(x.denominator());
  if (!k) platform::error(U"unsafeFromRational: the rational has no finite decimal expansion");
  return closedForm(x, *k);
}

// ---- Fractional digits ------------------------------------------------------------------------

Rational toRationalRepetend(const Scientific& s, Int repetendIndex) {
  if (repetendIndex < 0) platform::error(U"toRationalRepetend: Negative repetend index!");
  Int128 f = -static_cast<Int128>(s.base10Exponent());
  // Also rejects exponents >= 0, for which f <= 0. Past this point n is at least 1, so m - 1 below
  // is at least 9 and never a zero denominator.
  if (static_cast<Int128>(repetendIndex) >= f)
    platform::error(
        U"toRationalRepetend: Repetend index >= than number of digits in the fractional part!");
  auto n = static_cast<Word64>(f - repetendIndex);
  Integer m = detail::pow10(n);
  // Splits off the n repeating digits and divides them by n nines. For 16e-2 and index 1, m is 10,
  // a = 1 and b = 6; 1 + 6/9 = 5/3, and dividing by 10^1 gives 1/6.
  auto [a, b] = platform::quotRem(s.coefficient(), m);
  Rational x = platform::ratio(b, m - Integer(1));
  Rational y = Rational(a) + x;
  return platform::ratio(y.numerator(),
                         y.denominator() * detail::pow10(static_cast<Word64>(repetendIndex)));
}

bool isInteger(const Scientific& s) {
  if (s.base10Exponent() >= 0) return true;
  // A negative exponent may only reflect trailing zeros: 1200e-2 normalizes to 12e0 and is an
  // integer.
  return normalize(s).base10Exponent() >= 0;
}
bool isFloating(const Scientific& s) {
  if (s.base10Exponent() >= 0) return false;
  return normalize(s).base10Exponent() < 0;
}

// ---- Bounded integers -------------------------------------------------------------------------

namespace {

// The digit bound of T: log10 of the larger magnitude of its bounds.
template <class T>
Word64 digitBound() {
  // Computed with Integers because the magnitude of a signed minimum doesn't fit T. For Int8 it is
  // the logarithm of 128, which is 2: a nonzero integer times 10^3 is out of range.
  Integer lo(std::numeric_limits<T>::min()), hi(std::numeric_limits<T>::max());
  Integer a = platform::abs(lo), b = platform::abs(hi);
  return platform::integerLog10(a <= b ? b : a);
}

template <class T>
std::optional<T> fixedBounded(const Scientific& s, Word64 digits) {
  static const std::optional<T> zero = T(0);
  const Integer& c = s.coefficient();
  Int e = s.base10Exponent();
  if (c.sign() == 0) return zero;
  std::optional<Scientific> n;
  if (e < 0) {
    n = normalize(s);
    if (n->base10Exponent() < 0) return std::nullopt;
  }
  // Rejects a huge exponent before any work on the coefficient: with e above the bound, even a
  // coefficient of 1 is too large for T.
  if (e > utils::maxExpt && static_cast<Word64>(e) > digits) return std::nullopt;
  if (!n) n = normalize(s);
  // Keeps the power below small, whatever the input. The exponent is not negative here: a negative
  // one has returned above, and stripping zeros only raises it.
  if (static_cast<Word64>(n->base10Exponent()) > digits) return std::nullopt;
  Integer v = n->coefficient() * utils::magnitude<Integer>(n->base10Exponent());
  if (v.fitsInt()) {
    Int x = v.toInt();
    // Compared in 128 bits, since the maximum of Word64 doesn't fit Int. For Int8, 1280e-1 gives
    // 128 and is refused, while -128 is accepted.
    if (static_cast<Int128>(x) < static_cast<Int128>(std::numeric_limits<T>::min())) return std::nullopt;
    if (static_cast<Int128>(x) > static_cast<Int128>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(x);
  }
  // Word64 values above the largest Int fail fitsInt and are picked up here.
  if constexpr (std::is_same_v<T, Word64>) {
    if (v.fitsWord()) return v.toWord();
  }
  return std::nullopt;
}

}  // namespace

// Int and Int64 (and Word and Word64) are one C++ type each, so they share one digit bound.
#define DECINUM_FIXED_BOUNDED(T)                                      \
  template <>                                                         \
  std::optional<T> toBoundedInteger<T>(const Scientific& s) {         \
    static const Word64 digits = digitBound<T>();                     \
    return fixedBounded<T>(s, digits);                                \
  }
// Each specialization keeps its digit bound in a local static, so the bound is worked out once per
// type, on the first call.
DECINUM_FIXED_BOUNDED(platform::Int8)
DECINUM_FIXED_BOUNDED(platform::Int16)
DECINUM_FIXED_BOUNDED(platform::Int32)
DECINUM_FIXED_BOUNDED(platform::Int64)
DECINUM_FIXED_BOUNDED(platform::Word8)
DECINUM_FIXED_BOUNDED(platform::Word16)
DECINUM_FIXED_BOUNDED(platform::Word32)
DECINUM_FIXED_BOUNDED(platform::Word64)
#undef DECINUM_FIXED_BOUNDED

// ---- Binary floating point --------------------------------------------------------------------

namespace {

// ln 2 / ln 10, one value for both precisions.
double lambda2() {
  static const double l = detail::log10Ratio(2.0);
  return l;
}

template <class F>
F fromRationalOf(const Integer& n, const Integer& d) {
  if constexpr (std::is_same_v<F, float>)
    return platform::rationalToFloat(n, d);
  else
    return platform::rationalToDouble(n, d);
}

template <class F>
platform::Either<F, F> fixedRealFloat(const Scientific& s, Int h, Int u) {
  static const platform::Either<F, F> zero = platform::Right(F(0));
  const Integer& c = s.coefficient();
  Int e = s.base10Exponent();
  if (c.sign() == 0) return zero;
  if (e > utils::maxExpt) {
    // With e above h, even a coefficient of 1 exceeds the largest finite F, so the answer is an
    // infinity in Left and 10^e is never built.
    if (e > h) {
      F inf = std::numeric_limits<F>::infinity();
      return platform::Left(c.sign() < 0 ? -inf : inf);
    }
    return platform::Right(fromRationalOf<F>(c * detail::pow10(static_cast<Word64>(e)), Integer(1)));
  }
  if (e < -utils::maxExpt) {
    bool inRange = e >= u;
    // A long coefficient can lift a tiny exponent back into range, so its digit count is added
    // before giving up; otherwise the result is a zero with the sign of c, in Left.
    if (!inRange) {
      auto d = static_cast<Int128>(platform::integerLog10(c));
      inRange = static_cast<Int128>(e) + d >= u;
    }
    if (inRange) return platform::Right(fromRationalOf<F>(c, detail::pow10(minusWord(e))));
    return platform::Left(c.sign() < 0 ? -F(0) : F(0));
  }
  // Exponents within maxExpt either way skip the range tests and are always answered with Right,
  // whatever the conversion rounds to.
  if (e >= 0) return platform::Right(fromRationalOf<F>(c * detail::pow10(static_cast<Word64>(e)), Integer(1)));
  return platform::Right(fromRationalOf<F>(c, detail::pow10(minusWord(e))));
}

}  // namespace

template <>
platform::Either<double, double> toBoundedRealFloat<double>(const Scientific& s) {
  // 1024 x 0.30103 is about 308.25, so h is 309. For u, -307.35 goes down to -308 and 15.95 up to
  // 16, giving -324; both are rounded outwards, so that no representable value is cut off.
  static const Int h = detail::ceilingOf(1024 * lambda2());
  static const Int u = detail::floorOf(-1021 * lambda2()) - detail::ceilingOf(53 * lambda2());
  return fixedRealFloat<double>(s, h, u);
}
template <>
platform::Either<float, float> toBoundedRealFloat<float>(const Scientific& s) {
  // The same for float: 38.53 gives h = 39, and -38 - 8 gives u = -46.
  static const Int h = detail::ceilingOf(128 * lambda2());
  static const Int u = detail::floorOf(-125 * lambda2()) - detail::ceilingOf(24 * lambda2());
  return fixedRealFloat<float>(s, h, u);
}

namespace {
template <class F>
Scientific fixedFromFloatDigits(F x) {
  // Also catches negative zero, which compares equal to zero, so its sign is dropped.
  if (x == F(0)) return Scientific(Integer(0), 0);
  bool negative = x < F(0);
  platform::FloatDigits d = platform::floatToDigits(negative ? -x : x);
  auto c = static_cast<Int>(d.digits);
  // The digits are used as a whole number, so their count is taken off the exponent: digits 15,
  // count 2 and exponent 0 give 15e-2.
  return Scientific(Integer(negative ? -c : c), d.exponent - d.count);
}
}  // namespace

Scientific fromFloatDigits(double x) { return fixedFromFloatDigits(x); }
Scientific fromFloatDigits(float x) { return fixedFromFloatDigits(x); }

}  // namespace data_scientific

namespace platform {

Int Hashable<data_scientific::Scientific>::hashWithSalt(Int salt,
                                                        const data_scientific::Scientific& s) {
  // Normalizing first keeps the hash in step with operator==: 100e0 and 1e2 are equal and must
  // hash alike.
  data_scientific::Scientific n = data_scientific::normalize(s);
  Int h = Hashable<Integer>::hashWithSalt(salt, n.coefficient());
  return Hashable<Int>::hashWithSalt(h, n.base10Exponent());
}

SomeTypeRep Typeable<data_scientific::Scientific>::typeRep() {
  return mkTrCon(mkTyCon(U"decinum", U"Data.Scientific", U"Scientific", 0, kindRepType()));
}

}  // namespace platform
}  // namespace foundry
