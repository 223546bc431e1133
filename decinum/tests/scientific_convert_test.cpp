// Conversions to bounded integers and binary floating point (their limits decided from the
// exponent), and from binary floating point by shortest digits; fixed forms against the generic.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "sci.hpp"

namespace foundry::scientific_convert_test {

namespace ds = data_scientific;
using platform::Int;
using platform::Int8;
using platform::Integer;
using platform::Word64;
using platform::Word8;
using sci::S;
using sci::sameRep;

namespace {

// Every fixed form agrees with the generic one on this value.
void allFormsAgree(const ds::Scientific& s) {
  // The pointer passed in is null and is never read; its type alone lets the call deduce T, so one
  // lambda serves the eight widths below.
  auto one = [&]<class T>(T*) {
    EXPECT_EQ(ds::toBoundedInteger<T>(s), ds::detail::toBoundedIntegerGeneric<T>(s));
  };
  one(static_cast<platform::Int8*>(nullptr));
  one(static_cast<platform::Int16*>(nullptr));
  one(static_cast<platform::Int32*>(nullptr));
  one(static_cast<platform::Int64*>(nullptr));
  one(static_cast<platform::Word8*>(nullptr));
  one(static_cast<platform::Word16*>(nullptr));
  one(static_cast<platform::Word32*>(nullptr));
  one(static_cast<platform::Word64*>(nullptr));
}

// Compares bit patterns because == is too loose here: it calls -0.0 and 0.0 equal, and the tests
// below check the sign of a zero result.
bool sameBits(double a, double b) { return std::bit_cast<Word64>(a) == std::bit_cast<Word64>(b); }
bool sameBits(float a, float b) {
  return std::bit_cast<platform::Word32>(a) == std::bit_cast<platform::Word32>(b);
}

}  // namespace

TEST(ToBoundedInteger, ChecksIntegralityAndRange) {
  // A zero coefficient is 0 whatever its exponent, so neither a huge exponent nor a negative one
  // may lead to nullopt.
  EXPECT_EQ(ds::toBoundedInteger<Int>(S(0, 1000000000)), 0);
  EXPECT_EQ(ds::toBoundedInteger<Word8>(S(0, -5)), 0);
  // Integrality is judged on the value, not on the sign of the exponent: 123e-1 is 12.3 and has no
  // answer, while 1230e-1 is 123.
  EXPECT_EQ(ds::toBoundedInteger<Int>(S(123, -1)), std::nullopt);
  EXPECT_EQ(ds::toBoundedInteger<Int>(S(1230, -1)), 123);
  // The coefficient is 10^400, whose zeros cancel the exponent -400 exactly and leave 1. A
  // negative exponent alone therefore can't rule out an integer.
  EXPECT_EQ(ds::toBoundedInteger<Int>(ds::Scientific(sci::ten(400), -400)), 1);
  EXPECT_EQ(ds::toBoundedInteger<Int8>(S(127, 0)), 127);
  EXPECT_EQ(ds::toBoundedInteger<Int8>(S(-128, 0)), -128);
  EXPECT_EQ(ds::toBoundedInteger<Int8>(S(128, 0)), std::nullopt);
  EXPECT_EQ(ds::toBoundedInteger<Int8>(S(-129, 0)), std::nullopt);
  EXPECT_EQ(ds::toBoundedInteger<Word8>(S(-1, 0)), std::nullopt);
  // ~Word64{0} is 2^64 - 1, the largest value that fits; the next line takes 2^64, one above it.
  EXPECT_EQ(ds::toBoundedInteger<Word64>(ds::Scientific(Integer(~Word64{0}), 0)), ~Word64{0});
  EXPECT_EQ(ds::toBoundedInteger<Word64>(ds::Scientific(Integer(1) << 64, 0)), std::nullopt);
  EXPECT_EQ(ds::toBoundedInteger<platform::Word>(S(-1, 0)), std::nullopt);
  // The limit of Int is 2^63 - 1, about 9.22 x 10^18, so 10^18 fits and 10^19 does not.
  EXPECT_EQ(ds::toBoundedInteger<Int>(S(1, 18)), Int{1000000000000000000});
  EXPECT_EQ(ds::toBoundedInteger<Int>(S(1, 19)), std::nullopt);
  EXPECT_EQ(ds::toBoundedInteger<Int>(S(1, 324)), std::nullopt);
  EXPECT_EQ(ds::toBoundedInteger<Int>(S(1, 325)), std::nullopt);
  // Here the exponent is 0 and the whole size sits in the coefficient, so a range test that looked
  // at the exponent alone would let this through.
  EXPECT_EQ(ds::toBoundedInteger<Int>(ds::Scientific(sci::ten(500), 0)), std::nullopt);
  // The range is lopsided: -2^63 is the minimum and fits, while +2^63, checked next, is one above
  // the maximum.
  EXPECT_EQ(ds::toBoundedInteger<Int>(ds::Scientific(-(Integer(1) << 63), 0)),
            std::numeric_limits<Int>::min());
  EXPECT_EQ(ds::toBoundedInteger<Int>(ds::Scientific(Integer(1) << 63, 0)), std::nullopt);
  EXPECT_EQ(ds::toBoundedInteger<platform::Word16>(S(65535, 0)), 65535);
  EXPECT_EQ(ds::toBoundedInteger<platform::Word32>(S(4294967296, 0)), std::nullopt);
  EXPECT_EQ(ds::toBoundedInteger<platform::Int32>(S(-2147483648, 0)), -2147483648);
}

TEST(ToBoundedInteger, FixedFormsMatchTheGenericOne) {
  // The values sit at or next to the edges of the widths. For example 42949672950e-1 is
  // 4294967295, the largest 32-bit word, and 184467440737095516e2 is 18446744073709551600, only 15
  // below the largest 64-bit word. The last two put the exponent itself at the ends of Int.
  for (const ds::Scientific& s :
       {S(0, 3), S(127, 0), S(-128, 0), S(255, 0), S(256, 0), S(65535, 0), S(-32769, 0),
        S(12, 8), S(-2147483648, 0), S(42949672950, -1), S(9223372036854775807, 0),
        ds::Scientific(Integer(~Word64{0}), 0), ds::Scientific(Integer(1) << 64, 0), S(1, 19),
        S(1, 20), S(184467440737095516, 2), S(1, 325), S(5, -1), S(10, -1), S(-1, 0),
        S(1, std::numeric_limits<Int>::max()), S(1, std::numeric_limits<Int>::min())}) {
    // A failure inside the helper is reported at the same line for each value and type, so the
    // trace has to say which value was being converted.
    SCOPED_TRACE(::testing::PrintToString(s));
    allFormsAgree(s);
  }
}

TEST(ToBoundedRealFloat, DecidesFarOutValuesFromTheExponent) {
  // Left marks a result settled from the exponent, and Right one that went through the conversion.
  // An infinity can come back on either side, so the side is checked as well as the bits.
  auto leftD = [](const ds::Scientific& s, double want) {
    auto r = ds::toBoundedRealFloat<double>(s);
    // A failed ASSERT leaves only this lambda. That is enough to keep fromLeft from being called
    // on a Right, and the remaining cases still run.
    ASSERT_TRUE(r.isLeft());
    EXPECT_TRUE(sameBits(r.fromLeft(), want));
  };
  auto rightD = [](const ds::Scientific& s, double want) {
    auto r = ds::toBoundedRealFloat<double>(s);
    ASSERT_TRUE(r.isRight());
    EXPECT_TRUE(sameBits(r.fromRight(), want));
  };
  constexpr double inf = std::numeric_limits<double>::infinity();
  rightD(S(0, 400), 0.0);
  rightD(S(0, -400), 0.0);
  // The sign of the coefficient passes to the infinity here, and to the zero in the underflow
  // cases below.
  leftD(S(1, 325), inf);
  leftD(S(-1, 325), -inf);
  rightD(S(1, 324), inf);
  // 1000e322 equals 1e325, yet it gives Right while S(1, 325) gives Left. The upper limit looks at
  // the exponent as stored, not at the normalised value, so normalising first would change the
  // side.
  rightD(S(1000, 322), inf);
  leftD(S(1, -325), 0.0);
  leftD(S(-1, -325), -0.0);
  // The exponent -330 is below the limit, but the 301 digits of the coefficient bring the value
  // back up to 1e-30. The low side must count the digits before it gives up.
  rightD(ds::Scientific(sci::ten(300), -330), 1e-30);
  rightD(S(15, -1), 1.5);
  // The smallest positive double is about 4.94e-324, so 5e-324 rounds to it, while 2e-324 is less
  // than half of it and rounds to zero. Both are near enough to be converted, hence Right.
  rightD(S(5, -324), 5e-324);
  rightD(S(2, -324), 0.0);
  leftD(S(1, 1000000000), inf);
  leftD(S(1, -1000000000), 0.0);
  EXPECT_TRUE(sameBits(ds::toRealFloat<double>(S(1, 325)), inf));
  EXPECT_TRUE(sameBits(ds::toRealFloat<double>(S(-1, -325)), -0.0));
}

TEST(ToBoundedRealFloat, SinglePrecision) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // 1e40 is above the largest float, about 3.4e38, but its exponent is not far enough out to be
  // settled early, so the infinity arrives as Right.
  auto r = ds::toBoundedRealFloat<float>(S(1, 40));
  ASSERT_TRUE(r.isRight());
  EXPECT_TRUE(sameBits(r.fromRight(), inf));
  r = ds::toBoundedRealFloat<float>(S(1, 325));
  ASSERT_TRUE(r.isLeft());
  EXPECT_TRUE(sameBits(r.fromLeft(), inf));
  r = ds::toBoundedRealFloat<float>(ds::Scientific(sci::ten(300), -330));
  ASSERT_TRUE(r.isRight());
  EXPECT_TRUE(sameBits(r.fromRight(), 1e-30f));
  // 10^279 x 10^-330 is 1e-51, far under the smallest float of about 1.4e-45, so it is Left; the
  // case above, with 21 more zeros, is 1e-30 and converts.
  r = ds::toBoundedRealFloat<float>(ds::Scientific(sci::ten(279), -330));
  ASSERT_TRUE(r.isLeft());
  EXPECT_TRUE(sameBits(r.fromLeft(), 0.0f));
  EXPECT_TRUE(sameBits(ds::toRealFloat<float>(S(1, -1)), 0.1f));
  EXPECT_TRUE(sameBits(ds::toRealFloat<float>(S(0, -400)), 0.0f));
  // Half way between two floats goes to the even one: 16777217 rounds to 16777216.
  EXPECT_TRUE(sameBits(ds::toRealFloat<float>(S(16777217, 0)), 16777216.0f));
}

TEST(ToBoundedRealFloat, FixedFormsMatchTheGenericOne) {
  // The list has values on both sides of the limits. 7e-46 is just under half of the smallest
  // float, about 7.006e-46, and 1e309 is above the largest double though its exponent is below
  // 325.
  for (const ds::Scientific& s :
       {S(0, 400), S(1, 325), S(-1, 325), S(1, 324), S(1, 309), S(1, -325), S(-3, -340),
        ds::Scientific(sci::ten(300), -330), ds::Scientific(sci::ten(279), -330), S(15, -1),
        S(1, 40), S(7, -46), S(7, -47), S(1, std::numeric_limits<Int>::min())}) {
    SCOPED_TRACE(::testing::PrintToString(s));
    auto fd = ds::toBoundedRealFloat<double>(s);
    auto gd = ds::detail::toBoundedRealFloatGeneric<double>(s);
    EXPECT_EQ(fd.isLeft(), gd.isLeft());
    // toRealFloat drops the Left or Right mark, so its bits are compared with whichever side the
    // generic form filled.
    EXPECT_TRUE(sameBits(ds::toRealFloat<double>(s), gd.isLeft() ? gd.fromLeft() : gd.fromRight()));
    auto ff = ds::toBoundedRealFloat<float>(s);
    auto gf = ds::detail::toBoundedRealFloatGeneric<float>(s);
    EXPECT_EQ(ff.isLeft(), gf.isLeft());
    EXPECT_TRUE(sameBits(ds::toRealFloat<float>(s), gf.isLeft() ? gf.fromLeft() : gf.fromRight()));
  }
}

TEST(FloatingOrInteger, ClassifiesByTheNormalisedExponent) {
  auto r = ds::floatingOrInteger<double, Int>(S(15, -1));
  ASSERT_TRUE(r.isLeft());
  EXPECT_EQ(r.fromLeft(), 1.5);
  // 150e-1 normalises to 15e0, whose exponent is not negative, so it counts as an integer; 15e-1
  // above has no zero to strip and stays a float.
  r = ds::floatingOrInteger<double, Int>(S(150, -1));
  ASSERT_TRUE(r.isRight());
  EXPECT_EQ(r.fromRight(), 15);
  r = ds::floatingOrInteger<double, Int>(S(1, 3));
  ASSERT_TRUE(r.isRight());
  EXPECT_EQ(r.fromRight(), 1000);
  r = ds::floatingOrInteger<double, Int>(S(0, -5));
  ASSERT_TRUE(r.isRight());
  EXPECT_EQ(r.fromRight(), 0);
  // Not range-checked: a fixed width wraps.
  r = ds::floatingOrInteger<double, Int>(S(1, 20));
  ASSERT_TRUE(r.isRight());
  // 10^20 modulo 2^64 is 10^20 - 5 x 2^64 = 7766279631452241920, which is below 2^63 and so comes
  // out positive.
  EXPECT_EQ(Integer(r.fromRight()), sci::ten(20) - Integer(5) * (Integer(1) << 64));
  auto big = ds::floatingOrInteger<float, Integer>(S(3, 30));
  ASSERT_TRUE(big.isRight());
  EXPECT_EQ(big.fromRight(), Integer(3) * sci::ten(30));
}

TEST(FromFloatDigits, GivesTheShortestDigits) {
  struct Case {
    double x;
    Int c, e;
  };
  // Each row gives the value, then coefficient and exponent with no trailing zeros. The largest
  // double has 17 digits, 16 of them after the point, so its exponent is 308 - 16 = 292.
  for (const auto& [x, c, e] : std::vector<Case>{{0.0, 0, 0},
                                                 {-0.0, 0, 0},
                                                 {1.0, 1, 0},
                                                 {100.0, 1, 2},
                                                 {0.1, 1, -1},
                                                 {123.456, 123456, -3},
                                                 {-2.5, -25, -1},
                                                 {1.0e22, 1, 22},
                                                 {5e-324, 5, -324},
                                                 {1.7976931348623157e308, 17976931348623157, 292}}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(sameRep(ds::fromFloatDigits(x), S(c, e)));
    // Writing <double> restricts the call to a function template, while the plain call may choose
    // an ordinary overload. Both must give the same coefficient and exponent.
    EXPECT_TRUE(sameRep(ds::fromFloatDigits<double>(x), S(c, e)));
  }
  // The digits must be the shortest for a float. Widening 0.1f to double first would give
  // 0.10000000149011612 instead of 1e-1.
  EXPECT_TRUE(sameRep(ds::fromFloatDigits(0.1f), S(1, -1)));
  EXPECT_TRUE(sameRep(ds::fromFloatDigits(16777216.0f), S(16777216, 0)));
  EXPECT_TRUE(sameRep(ds::fromFloatDigits(-0.0f), S(0, 0)));
  EXPECT_TRUE(sameRep(ds::fromFloatDigits(1.0e-45f), S(1, -45)));
}

TEST(FromFloatDigits, NonFiniteValuesGiveZero) {
  for (double x : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()}) {
    EXPECT_TRUE(sameRep(ds::fromFloatDigits(x), S(0, 0)));
    EXPECT_TRUE(sameRep(ds::fromFloatDigits<double>(x), S(0, 0)));
    EXPECT_TRUE(sameRep(ds::fromFloatDigits(static_cast<float>(x)), S(0, 0)));
  }
}

TEST(FromFloatDigits, RoundTripsAndMatchesTheGenericFormOnRandomBits) {
  // The fixed seed repeats the same bit patterns in each run, so a failure can be reproduced.
  std::mt19937_64 rng(20261217);
  for (int i = 0; i < 20000; ++i) {
    // Random bits, unlike random numbers in a range, spread over the whole exponent field and both
    // signs. The low 32 bits serve again as a float.
    auto bits = rng();
    double x = std::bit_cast<double>(bits);
    auto f = std::bit_cast<float>(static_cast<platform::Word32>(bits));
    // Some patterns are NaN or infinity; those become zero, as the test above shows, and can't
    // round trip.
    if (std::isfinite(x)) {
      ds::Scientific s = ds::fromFloatDigits(x);
      ASSERT_TRUE(sameRep(s, ds::fromFloatDigits<double>(x)));
      // The sign of a zero is lost in fromFloatDigits, so -0.0 is expected back as 0.0; all other
      // values must return with the same bits.
      ASSERT_TRUE(sameBits(ds::toRealFloat<double>(s), x == 0 ? 0.0 : x)) << x;
      ASSERT_TRUE(sameRep(ds::fromFloatDigits(-x), -s));
    }
    if (std::isfinite(f)) {
      ds::Scientific s = ds::fromFloatDigits(f);
      ASSERT_TRUE(sameRep(s, ds::fromFloatDigits<float>(f)));
      ASSERT_TRUE(sameBits(ds::toRealFloat<float>(s), f == 0 ? 0.0f : f)) << f;
    }
  }
}

}  // namespace foundry::scientific_convert_test
