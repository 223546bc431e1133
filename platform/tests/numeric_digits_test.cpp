// Decimal support of the numbers: the integer base-10 logarithm, factor removal, the integer
// power, 128-bit and limb construction, shortest float digits and the hashing interface.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <platform/numeric/float_digits.hpp>
#include <platform/numeric/hashable.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/numeric/power.hpp>

namespace foundry::numeric_digits_test {

namespace p = platform;
using p::Int;
using p::Integer;
using p::Word64;

namespace {
// Ten to the k as an Integer, so that expectations far beyond 64 bits, such as 10^1000, can be
// written down.
Integer ten(Word64 k) { return p::pow(Integer(10), k); }
}  // namespace

TEST(IntegerLog10, IsTheLargestPowerNotAbove) {
  EXPECT_EQ(p::integerLog10(Integer(0)), 0u);
  // The exponents 17 to 20 lie around the word limits: 10^18 is the largest power of ten below
  // 2^63, and 10^19 the largest below 2^64.
  for (Word64 k : {0u, 1u, 17u, 18u, 19u, 20u, 63u, 64u, 300u, 1000u}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(p::integerLog10(ten(k)), k);
    // The sign is ignored: the logarithm is that of the magnitude.
    EXPECT_EQ(p::integerLog10(-ten(k)), k);
    if (k > 0) {
      // One below a power has one digit fewer, as 10^17 - 1 gives 16. For k = 0 the argument would
      // be zero, which has its own expectation above.
      EXPECT_EQ(p::integerLog10(ten(k) - Integer(1)), k - 1);
    }
    EXPECT_EQ(p::integerLog10(ten(k + 1) - Integer(1)), k);
  }
  // The magnitude is 2^63, about 9.2 * 10^18, hence 18; the next line's 2^64 - 1 is about 1.8 *
  // 10^19, hence 19.
  EXPECT_EQ(p::integerLog10(Integer(std::numeric_limits<Int>::min())), 18u);
  EXPECT_EQ(p::integerLog10(Integer(std::numeric_limits<Word64>::max())), 19u);
}

TEST(RemoveFactor, StripsEveryPowerInOneStep) {
  auto [a, k] = p::removeFactor(Integer(-12300), Integer(10));
  EXPECT_EQ(a, Integer(-123));
  EXPECT_EQ(k, 2u);
  auto [b, m] = p::removeFactor(ten(100000) * Integer(7), Integer(10));
  EXPECT_EQ(b, Integer(7));
  EXPECT_EQ(m, 100000u);
  // Zero can be divided by ten without end, so it is a case of its own: it comes back as zero with
  // a count of 0.
  auto [c, n] = p::removeFactor(Integer(0), Integer(10));
  EXPECT_EQ(c, Integer(0));
  EXPECT_EQ(n, 0u);
  // 96 is 3 * 2^5.
  EXPECT_EQ(p::removeFactor(Integer(96), Integer(2)).second, 5u);
}

TEST(IntPower, SquaresInTheTypesArithmetic) {
  EXPECT_EQ(p::intPower(Integer(10), 20), ten(20));
  EXPECT_EQ(p::intPower(Integer(7), 0), Integer(1));
  // The power wraps as the type does: 3^5 = 243 becomes -13 in eight bits, and below 10^5 becomes
  // -31072 in sixteen.
  EXPECT_EQ(p::intPower(p::Int8{3}, 5), static_cast<p::Int8>(243 - 256));
  EXPECT_EQ(p::intPower(p::Int16{10}, 5), static_cast<p::Int16>(100000 - 65536 * 2));
  // 10^20 does not fit in 64 bits, so the two sides have to agree modulo 2^64.
  EXPECT_EQ(p::intPower(Int{10}, 20), static_cast<Int>(ten(20).toWord()));
}

TEST(IntegerConstruction, From128BitsAndFromLimbs) {
  __extension__ using I128 = __int128;
  for (I128 v : {I128{0}, I128{-1}, static_cast<I128>(std::numeric_limits<Int>::min()),
                 static_cast<I128>(std::numeric_limits<Int>::min()) - 1,
                 static_cast<I128>(std::numeric_limits<Word64>::max()),
                 (static_cast<I128>(1) << 126) + 12345, -(static_cast<I128>(1) << 126)}) {
    // The high half is taken as signed and the low half as unsigned. For -1 that is -1 * 2^64 +
    // (2^64 - 1), which is -1 again.
    Integer want = (Integer(static_cast<Int>(v >> 64)) << 64) + Integer(static_cast<Word64>(v));
    EXPECT_EQ(p::integerFromInt128(v), want);
    // The sum shows that the result also takes part in arithmetic like the value built from its
    // halves.
    EXPECT_EQ(p::integerFromInt128(v) + Integer(1), want + Integer(1));
  }
  Word64 limbs[5] = {1, 2, 3, 4, 5};
  for (std::size_t n = 0; n <= 5; ++n) {
    Integer want(0);
    // The limbs come least significant first, so the value is built from the last one down: n = 2
    // gives 2 * 2^64 + 1. With n = 0 the loop does not run and zero is expected, with either sign.
    for (std::size_t i = n; i-- > 0;) want = (want << 64) + Integer(limbs[i]);
    EXPECT_EQ(p::integerFromLimbs(limbs, n, false), want);
    EXPECT_EQ(p::integerFromLimbs(limbs, n, true), -want);
  }
  // A magnitude of 2^63 fits an Int only when negative, so this single limb has to give the lowest
  // Int in its small form.
  Word64 top = Word64{1} << 63;
  EXPECT_EQ(p::integerFromLimbs(&top, 1, true), Integer(std::numeric_limits<Int>::min()));
  EXPECT_TRUE(p::integerFromLimbs(&top, 1, true).fitsInt());
}

TEST(FloatToDigits, GivesTheShortestDigits) {
  // The fields are the digits as a whole number, their count and an exponent with the point before
  // the first digit: the value is digits * 10^(exponent - count). So 123.456 is 123456 * 10^(3 -
  // 6).
  EXPECT_EQ(p::floatToDigits(0.1), (p::FloatDigits{1, 1, 0}));
  EXPECT_EQ(p::floatToDigits(123.456), (p::FloatDigits{123456, 6, 3}));
  EXPECT_EQ(p::floatToDigits(5e-324), (p::FloatDigits{5, 1, -323}));
  EXPECT_EQ(p::floatToDigits(-2.5), (p::FloatDigits{25, 2, 1}));
  EXPECT_EQ(p::floatToDigits(1e22), (p::FloatDigits{1, 1, 23}));
  EXPECT_EQ(p::floatToDigits(0.1f), (p::FloatDigits{1, 1, 0}));
  // NaN, infinity and zero have no digits to give and yield the default value.
  EXPECT_EQ(p::floatToDigits(std::numeric_limits<double>::quiet_NaN()), p::FloatDigits{});
  EXPECT_EQ(p::floatToDigits(std::numeric_limits<float>::infinity()), p::FloatDigits{});
  EXPECT_EQ(p::floatToDigits(0.0), p::FloatDigits{});
  // The digits read back to the value.
  std::mt19937_64 rng(4);
  for (int i = 0; i < 10000; ++i) {
    // Random bit patterns reach all magnitudes, subnormal numbers included; the values without
    // digits are skipped.
    double x = std::bit_cast<double>(rng());
    if (!std::isfinite(x) || x == 0) continue;
    p::FloatDigits d = p::floatToDigits(x);
    std::string text = std::to_string(d.digits) + "e" + std::to_string(d.exponent - d.count);
    // The digits carry no sign, so they are compared with the absolute value.
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), std::fabs(x)) << text;
  }
}

TEST(FloatToDigits, AgreesWithTheShortestTextDigitByDigit) {
  // The digits and the exponent are those of std::to_chars's shortest scientific text, for every
  // digit count: random doubles and floats, and values of 1 to 17 digits.
  auto fromText = [](auto x) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
    std::string t(buf, r.ptr);
    std::size_t e = t.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i)
      if (t[i] != '.') digits += t[i];
    // Scientific text has one digit before the point where FloatDigits has none, so the exponent
    // is one higher: 1.25e+02 becomes 125, 3 digits, exponent 3.
    return p::FloatDigits{std::stoull(digits), static_cast<int>(digits.size()),
                          std::stoll(t.substr(e + 1)) + 1};
  };
  std::mt19937_64 rng(5);
  for (int i = 0; i < 20000; ++i) {
    double x = std::bit_cast<double>(rng());
    auto f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(x) && x != 0) {
      ASSERT_EQ(p::floatToDigits(x), fromText(x)) << x;
    }
    if (std::isfinite(f) && f != 0) {
      ASSERT_EQ(p::floatToDigits(f), fromText(f)) << f;
    }
  }
  double v = 1;
  for (int n = 1; n <= 17; ++n) {
    // Past 2^53 the result is rounded to the nearest double, which does no harm, since both sides
    // of the check start from the same x.
    v = v * 10 + n % 10;  // 11, 112, 1123, ... n + 1 digits, then scaled
    for (double x : {v, v * 1e-300, v * 1e200, 1 / v}) ASSERT_EQ(p::floatToDigits(x), fromText(x)) << x;
  }
}

TEST(Hashable, MixesIntPiecesAndIntegersByValue) {
  // The expected hash, computed independently: the word is taken in four 16-bit pieces from the
  // top down, and each step multiplies first and then mixes the piece in. For 77 the first three
  // pieces are zero, so those steps only multiply.
  auto mix = [](Word64 s, Int x) {
    for (int shift = 48; shift >= 0; shift -= 16)
      s = (s * 0x100000001b3ULL) ^ ((static_cast<Word64>(x) >> shift) & 0xFFFF);
    return static_cast<Int>(s);
  };
  EXPECT_EQ(p::hashWithSalt(Int{3}, Int{-2}), mix(3, -2));
  EXPECT_EQ(p::hash(Int{77}), mix(0xcbf29ce484222325ULL, 77));
  // An Integer within Int's range must hash as that Int, so equal numbers agree across the two
  // types.
  EXPECT_EQ(p::hash(Integer(77)), p::hash(Int{77}));
  Integer big = ten(40) + Integer(3);
  // Two separately built equal values must hash alike, so the hash may depend on the value but not
  // on the object.
  EXPECT_EQ(p::hash(big), p::hash(ten(40) + Integer(3)));
  EXPECT_NE(p::hash(big), p::hash(-big));
}

}  // namespace foundry::numeric_digits_test
