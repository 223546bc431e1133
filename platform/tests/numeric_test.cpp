/*
 * Checks the number types against two kinds of expectation: tables of results read from files in
 * the oracle directory, and literal values worked out by hand. The table tests parse each row's
 * operands, redo the operation and compare exactly, by decimal text for integers and by bit
 * pattern for doubles. The others stay near the limits where results change form, wrap around or
 * raise, and compare the messages of the failures too.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <platform/numeric/classes.hpp>
#include <platform/numeric/complex.hpp>
#include <platform/numeric/fixed.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/numeric/ratio.hpp>

#include "expect_throw.hpp"

namespace foundry::numeric_test {

namespace p = platform;
using p::Int;
using p::Integer;

namespace {

// Reads a table as rows of words split at white space. The directory is found from this source
// file's own path, so the sources must still be in place when the test runs. A file that cannot be
// opened fails the expectation here and gives no rows, so the caller's loop then checks nothing.
std::vector<std::vector<std::string>> oracle(const std::string& name) {
  std::string dir = __FILE__;
  dir = dir.substr(0, dir.find_last_of('/'));
  std::ifstream in(dir + "/oracle/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> row;
    std::string w;
    while (words >> w) row.push_back(w);
    rows.push_back(row);
  }
  return rows;
}
Integer big(const std::string& s) { return Integer::fromString(s); }
std::string text(const Integer& x) { return x.toString(); }

// Python's integers on random operands of 8 to 700 bits.
TEST(Integer, ArithmeticAgreesWithPython) {
  // Columns 0 and 1 are the operands and column 10 is the shift count; the other columns are
  // results, in the order of the checks below.
  for (const auto& r : oracle("integers.txt")) {
    SCOPED_TRACE(r[0] + " " + r[1]);
    Integer a = big(r[0]), b = big(r[1]);
    auto s = static_cast<p::Word64>(std::stoull(r[10]));
    EXPECT_EQ(text(a + b), r[2]);
    EXPECT_EQ(text(a - b), r[3]);
    EXPECT_EQ(text(a * b), r[4]);
    // `quot` and `rem` round toward zero, `div` and `mod` downward, so the pairs differ when the
    // signs differ and the division is not exact: -7 by 2 gives -3 and -1, but -4 and 1.
    EXPECT_EQ(text(p::quot(a, b)), r[5]);
    EXPECT_EQ(text(p::rem(a, b)), r[6]);
    EXPECT_EQ(text(p::div(a, b)), r[7]);
    EXPECT_EQ(text(p::mod(a, b)), r[8]);
    EXPECT_EQ(text(p::gcd(a, b)), r[9]);
    EXPECT_EQ(text(a << s), r[11]);
    EXPECT_EQ(text(a >> s), r[12]);
    EXPECT_EQ(text(a & b), r[13]);
    EXPECT_EQ(text(a | b), r[14]);
    EXPECT_EQ(text(a ^ b), r[15]);
    // The bytes hold the magnitude alone, so the sign has to be passed back separately.
    EXPECT_EQ(Integer::fromMagnitudeLE(a.magnitudeLE(), a.sign() < 0), a);
  }
}

TEST(Integer, SmallValuesStayInTheWord) {
  // One past the largest Int leaves the small form, and a result that comes back into range must
  // return to it.
  Integer max = std::numeric_limits<Int>::max();
  EXPECT_TRUE(max.isSmall());
  EXPECT_FALSE((max + Integer(1)).isSmall());
  EXPECT_TRUE((max + Integer(1) - Integer(1)).isSmall());
  EXPECT_EQ(Integer(std::numeric_limits<p::Word>::max()).toString(), "18446744073709551615");
  EXPECT_TRUE(Integer(std::numeric_limits<p::Word>::max()).fitsWord());
  // The quotient is 2^63, one more than an Int can hold, so the Integer has to grow instead of
  // overflowing.
  EXPECT_EQ(p::quot(Integer(std::numeric_limits<Int>::min()), Integer(-1)).toString(),
            "9223372036854775808");
  // Zero has no bytes at all. Other values give the low byte first with no zero bytes at the top,
  // so 0x180 is 0x80, 0x01.
  EXPECT_EQ(Integer(0).magnitudeLE(), std::vector<p::Word8>{});
  EXPECT_EQ(Integer(0x180).magnitudeLE(), (std::vector<p::Word8>{0x80, 0x01}));
  // `toInt` keeps the low 64 bits: those of -2^100 are all zero, and -(2^64 + 1) leaves -1.
  EXPECT_EQ((Integer(-1) << 100).toInt(), 0);
  EXPECT_EQ(big("-18446744073709551617").toInt(), -1);
}

TEST(Integer, FailuresHaveTheirTexts) {
  EXPECT_THROW_TEXT(p::div(Integer(1), Integer(0)), p::ArithException, U"divide by zero");
  EXPECT_THROW_TEXT(Integer::fromString("12a"), p::ErrorCall,
                    U"Integer.fromString: not a decimal number");
  // A Natural has no negative values, so both a difference below zero and a negative initial value
  // raise.
  EXPECT_THROW_TEXT(p::Natural(3) - p::Natural(5), p::ArithException, U"arithmetic underflow");
  EXPECT_THROW_TEXT(p::Natural(-1), p::ArithException, U"arithmetic underflow");
  EXPECT_THROW_TEXT(p::ratio(Integer(1), Integer(0)), p::ArithException,
                    U"Ratio has zero denominator");
  EXPECT_THROW_TEXT(p::ratio(Int{1}, Int{0}), p::ArithException, U"Ratio has zero denominator");
}

// Over a fixed-width type the fraction is reduced on the magnitudes, so that the lowest value
// never overflows a division (it trapped over -1); a reduced fraction the type cannot hold raises.
TEST(Ratio, FixedWidthReductionNeverOverflows) {
  constexpr Int lo = std::numeric_limits<Int>::min();
  struct Case {
    Int n, d, num, den;
  };
  // Each row is n, d and the expected reduced fraction, whose denominator is positive. With lo =
  // -2^63, 2 / lo is -1 / 2^62, and -(lo / 2) is that 2^62.
  const Case cases[] = {
      {6, -4, -3, 2},        {-7, 14, -1, 2},        {0, -5, 0, 1},  {lo, lo, 1, 1},
      {0, lo, 0, 1},         {lo, 2, lo / 2, 1},     {lo, 1, lo, 1}, {-(lo / 2), lo, -1, 2},
      {2, lo, -1, -(lo / 2)}, {lo, -(lo / 2), -2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " / " + std::to_string(c.d));
    auto r = p::ratio(c.n, c.d);
    EXPECT_EQ(r.numerator(), c.num);
    EXPECT_EQ(r.denominator(), c.den);
    // A reduced fraction reduces to itself.
    EXPECT_EQ(p::ratio(r.numerator(), r.denominator()), r);
  }
  // 2^63 as the numerator or the denominator.
  EXPECT_THROW_TEXT(p::ratio(lo, Int{-1}), p::ArithException, U"arithmetic overflow");
  EXPECT_THROW_TEXT(p::ratio(Int{1}, lo), p::ArithException, U"arithmetic overflow");
  // -128 / -1 would be 128, one past the top of Int8, whereas -128 / -128 below reduces to 1 and
  // fits.
  EXPECT_THROW_TEXT(p::ratio(p::Int8{-128}, p::Int8{-1}), p::ArithException, U"arithmetic overflow");
  EXPECT_EQ(p::ratio(p::Int8{12}, p::Int8{-18}).numerator(), -2);
  EXPECT_EQ(p::ratio(p::Int8{12}, p::Int8{-18}).denominator(), 3);
  EXPECT_EQ(p::ratio(p::Int8{-128}, p::Int8{-128}).numerator(), 1);
}

// float(Fraction(...)) of Python, which rounds correctly, bit for bit.
TEST(Doubles, ConversionsRoundLikePython) {
  for (const auto& r : oracle("doubles.txt")) {
    SCOPED_TRACE(r[1] + " " + r[2]);
    auto expected = std::stoull(r[3]);
    // Column 0 chooses the operation: after "encode" come a mantissa and a binary exponent,
    // otherwise a numerator and a denominator. Column 3 is the expected bit pattern, written as a
    // decimal number.
    double got = r[0] == "encode" ? p::encodeDouble(big(r[1]), std::stoll(r[2]))
                                  : p::rationalToDouble(big(r[1]), big(r[2]));
    EXPECT_EQ(std::bit_cast<p::Word64>(got), expected);
  }
}

TEST(Doubles, DecomposeIntoMantissaAndExponent) {
  // A finite nonzero value is m * 2^e with a 53-bit m, so 1.0 is 2^52 * 2^-52. The smallest
  // subnormal, 2^-1074, is scaled up to the same width, giving e = -1126. Infinity decodes as if
  // it were 2^1024.
  struct Case {
    double x;
    Int m;
    Int e;
  } cases[] = {
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {1.0, Int{1} << 52, -52},
      {-2.0, -(Int{1} << 52), -51},
      {std::ldexp(1.0, -1074), Int{1} << 52, -1126},
      {std::numeric_limits<double>::infinity(), Int{1} << 52, 972},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    auto [m, e] = p::decodeDouble(c.x);
    EXPECT_EQ(m, Integer(c.m));
    EXPECT_EQ(e, c.e);
    if (std::isfinite(c.x)) {
      // Decoding loses the sign of zero, so -0.0 is expected back as 0.0.
      EXPECT_EQ(p::encodeDouble(m, e), c.x == 0 ? 0.0 : c.x);
    }
  }
  // The same rule with a float's 24-bit mantissa: 2^-149 is 2^23 * 2^-172.
  auto [fm, fe] = p::decodeFloat(std::ldexp(1.0f, -149));
  EXPECT_EQ(fm, Integer(1 << 23));
  EXPECT_EQ(fe, -172);
}

TEST(Numeric, MachineIntegersFollowTheirInterfaces) {
  // Addition wraps around, while the division of the lowest value by -1 below raises.
  EXPECT_EQ(p::plus(std::numeric_limits<Int>::max(), Int{1}), std::numeric_limits<Int>::min());
  EXPECT_EQ(p::div(Int{-7}, Int{2}), -4);
  EXPECT_EQ(p::mod(Int{-7}, Int{2}), 1);
  EXPECT_EQ(p::quot(Int{-7}, Int{2}), -3);
  EXPECT_EQ(p::rem(Int{-7}, Int{2}), -1);
  // Conversion keeps the low bits, 300 - 256 = 44, whereas `toEnum` below rejects the same 300.
  EXPECT_EQ(p::fromInteger<p::Word8>(Integer(300)), 44);
  EXPECT_THROW_TEXT(p::div(std::numeric_limits<Int>::min(), Int{-1}), p::ArithException,
                    U"arithmetic overflow");
  EXPECT_THROW_TEXT(p::pred(std::numeric_limits<p::Word8>::min()), p::ErrorCall,
                    U"Enum.pred{Word8}: tried to take `pred' of minBound");
  EXPECT_THROW_TEXT(p::toEnum<p::Word8>(300), p::ErrorCall,
                    U"Enum.toEnum{Word8}: tag (300) is outside of bounds (0,255)");
  EXPECT_THROW_TEXT(p::fromEnum(std::numeric_limits<p::Word>::max()), p::ErrorCall,
                    U"Enum.fromEnum{Word}: value (18446744073709551615) is outside of Int's "
                    U"bounds (-9223372036854775808,9223372036854775807)");
  EXPECT_THROW_TEXT(p::succ(true), p::ErrorCall, U"Prelude.Enum.Bool.succ: bad argument");
  EXPECT_THROW_TEXT(p::toEnum<p::Char>(0x110000), p::ErrorCall,
                    U"Prelude.chr: bad argument: (1114112)");
  EXPECT_EQ(p::enumFromThenTo(Int{1}, Int{3}, Int{9}).toList(), (std::vector<Int>{1, 3, 5, 7, 9}));
  EXPECT_EQ(p::enumFromThenTo(Int{5}, Int{3}, Int{0}).toList(), (std::vector<Int>{5, 3, 1}));
  // The enumeration ends at the type's largest value instead of wrapping.
  EXPECT_EQ(p::enumFrom(std::numeric_limits<Int>::max() - 1).toList().size(), 2u);
  // Floating ranges run to half a step past the limit: 2.5 + 0.5 is 3.0, so 3.0 is included.
  EXPECT_EQ(p::enumFromTo(1.0, 2.5).toList(), (std::vector<double>{1.0, 2.0, 3.0}));
  // This range has no last element, so it is walked with an iterator and not turned into a list.
  auto naturals = p::enumFrom(Integer(0));
  auto it = naturals.begin();
  for (int i = 0; i < 1000; ++i) ++it;
  EXPECT_EQ(*it, Integer(1000));
}

TEST(Numeric, FloatingRoundsAndConverts) {
  // Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; the ratios 5/2 and -7/2 below
  // follow the same rule.
  EXPECT_EQ(p::round<Integer>(2.5), Integer(2));
  EXPECT_EQ(p::round<Integer>(3.5), Integer(4));
  EXPECT_EQ(p::floor<Int>(-0.5), -1);
  EXPECT_EQ(p::ceiling<Int>(0.5), 1);
  // The exact value of the double nearest to 10^30, which is not 10^30 itself.
  EXPECT_EQ(p::truncate<Integer>(1e30).toString(), "1000000000000000019884624838656");
  EXPECT_EQ(p::toRational(0.75), p::ratio(Integer(3), Integer(4)));
  EXPECT_EQ(p::fromRational<double>(p::ratio(Integer(1), Integer(3))), 1.0 / 3.0);
  // The whole part is cut toward zero, and the fraction keeps the sign of the number.
  EXPECT_EQ(p::properFraction<Int>(-3.75), std::pair(Int{-3}, -0.75));
  // The significand lies in [0.5, 1), so 8 is 0.5 * 2^4.
  EXPECT_EQ(p::exponent(8.0), 4);
  EXPECT_EQ(p::significand(8.0), 0.5);
  EXPECT_EQ(p::round<Int>(p::ratio(Integer(5), Integer(2))), 2);
  EXPECT_EQ(p::round<Int>(p::ratio(Integer(-7), Integer(2))), -4);
}

TEST(Numeric, FixedAndComplexDisplay) {
  EXPECT_EQ(p::show(p::Centi::fromScaled(Integer(125))), U"1.25");
  EXPECT_EQ(p::show(p::Centi::fromScaled(Integer(-5))), U"-0.05");
  // As a constructor's argument a negative number is shown in parentheses.
  EXPECT_EQ(p::show(p::Just(p::Centi::fromScaled(Integer(-5)))), U"Just (-0.05)");
  // The conversion rounds down, not toward zero: -333.3 thousandths become -334.
  EXPECT_EQ(p::show(p::fromRational<p::Milli>(p::ratio(Integer(-1), Integer(3)))), U"-0.334");
  EXPECT_EQ(p::show(p::Uni::fromScaled(Integer(7))), U"7");
  EXPECT_EQ(p::show(p::Complex<double>{1.5, -2.0}), U"1.5 :+ (-2.0)");
  EXPECT_EQ(p::show(p::ratio(Integer(-6), Integer(4))), U"(-3) % 2");
  // (1 + 2i)(3 - 4i) / 25 is (11 + 2i) / 25, that is 0.44 + 0.08i.
  auto z = p::divide(p::Complex<double>{1, 2}, p::Complex<double>{3, 4});
  EXPECT_DOUBLE_EQ(z.realPart, 0.44);
  EXPECT_DOUBLE_EQ(z.imagPart, 0.08);
  EXPECT_DOUBLE_EQ(p::magnitude(p::Complex<double>{3, 4}), 5.0);
}

}  // namespace

}  // namespace foundry::numeric_test
