// Rounding into any integral type (the small-value guard, wrapping in a fixed width), the
// repetend reading and the integrality tests.
#include <gtest/gtest.h>

#include <vector>

#include <platform/numeric/classes.hpp>

#include "expect_throw.hpp"
#include "sci.hpp"

namespace foundry::scientific_round_test {

namespace ds = data_scientific;
using platform::ErrorCall;
using platform::Int;
using platform::Integer;
using platform::Rational;
using sci::S;
using sci::Sd;
using sci::sameRep;

TEST(ProperFraction, SplitsTowardZeroKeepingTheExponent) {
  struct Case {
    ds::Scientific in;
    Int whole;
    ds::Scientific frac;
  };
  // The whole part is cut toward zero and the fraction keeps the sign: -15e-1 splits into -1 and
  // -5e-1. The fraction also keeps the input's exponent, so 125e-2 leaves 25e-2. With a
  // non-negative exponent nothing is left over and the fraction is 0e0, whereas 0e-3 comes back as
  // it was stored. The last row must be answered without building 10^1000000000.
  for (const auto& [in, whole, frac] : std::vector<Case>{{S(15, -1), 1, S(5, -1)},
                                                         {S(-15, -1), -1, S(-5, -1)},
                                                         {S(12, 2), 1200, S(0, 0)},
                                                         {S(0, -3), 0, S(0, -3)},
                                                         {S(125, -2), 1, S(25, -2)},
                                                         {S(1, -1000000000), 0, S(1, -1000000000)}}) {
    SCOPED_TRACE(::testing::PrintToString(in));
    auto [n, f] = platform::properFraction<Integer>(in);
    EXPECT_EQ(n, Integer(whole));
    EXPECT_TRUE(sameRep(f, frac));
    // The same split into a machine integer; all the whole parts in the table fit.
    EXPECT_EQ(platform::properFraction<Int>(in).first, whole);
  }
}

TEST(Rounding, TruncateCeilingFloorRound) {
  struct Case {
    ds::Scientific in;
    Int t, c, f, r;
  };
  // Ties go to the even neighbour: 25e-1 rounds to 2, 35e-1 to 4, 5e-1 to 0 and -25e-1 to -2. The
  // row 2500001e-6 lies just past the tie and goes up to 3. For values very close to zero the sign
  // alone decides: ceiling gives 1 for a positive one, floor gives -1 for a negative one, and the
  // rest give 0.
  for (const auto& [in, t, c, f, r] : std::vector<Case>{
           {S(-15, -1), -1, -1, -2, -2},
           {S(15, -1), 1, 2, 1, 2},
           {S(20, -1), 2, 2, 2, 2},
           {S(25, -1), 2, 3, 2, 2},
           {S(35, -1), 3, 4, 3, 4},
           {S(5, -1), 0, 1, 0, 0},
           {S(-25, -1), -2, -2, -3, -2},
           {S(-35, -1), -3, -3, -4, -4},
           {S(24, -1), 2, 3, 2, 2},
           {S(26, -1), 2, 3, 2, 3},
           {S(-24, -1), -2, -2, -3, -2},
           {S(-26, -1), -2, -2, -3, -3},
           {S(2500001, -6), 2, 3, 2, 3},
           {S(250, -2), 2, 3, 2, 2},
           {S(12, 3), 12000, 12000, 12000, 12000},
           {S(5, -325), 0, 1, 0, 0},
           {S(1, -1000000000), 0, 1, 0, 0},
           {S(-1, -1000000000), 0, 0, -1, 0},
           {S(0, -1000000000), 0, 0, 0, 0},
           {S(0, 1000000000), 0, 0, 0, 0},
       }) {
    SCOPED_TRACE(::testing::PrintToString(in));
    EXPECT_EQ(platform::truncate<Integer>(in), Integer(t));
    EXPECT_EQ(platform::ceiling<Integer>(in), Integer(c));
    EXPECT_EQ(platform::floor<Integer>(in), Integer(f));
    EXPECT_EQ(platform::round<Integer>(in), Integer(r));
    EXPECT_EQ(platform::round<Int>(in), r);
  }
}

TEST(Rounding, GuardBoundaryOnTheLogarithm) {
  Integer big = sci::ten(399);  // 400 digits
  // 10^399 x 10^-400 = 0.1: not guarded, the division runs.
  EXPECT_EQ(platform::ceiling<Integer>(ds::Scientific(big, -400)), Integer(1));
  // One power lower the value is 0.01. The ceiling must still be 1, whichever side of the guard
  // answers.
  EXPECT_EQ(platform::ceiling<Integer>(ds::Scientific(big, -401)), Integer(1));
  // The exponent is far below -324, yet the value is exactly 1. A guard that looked at the
  // exponent alone would take it for a tiny number and round it to 0.
  EXPECT_EQ(platform::round<Integer>(ds::Scientific(sci::ten(400), -400)), Integer(1));
  // Exactly -324 is not guarded: 10^324 is built past the table.
  EXPECT_EQ(platform::floor<Integer>(ds::Scientific(sci::ten(324) * Integer(7), -324)),
            Integer(7));
}

TEST(Rounding, WrapsInAFixedWidthType) {
  // 1e20 into Int64 is 10^20 mod 2^64 read as signed: 10^20 - 5 x 2^64.
  Integer want = sci::ten(20) - Integer(5) * (Integer(1) << 64);
  EXPECT_EQ(Integer(platform::truncate<Int>(S(1, 20))), want);
  EXPECT_EQ(Integer(platform::round<Int>(S(1, 20))), want);
  // 3e2 is 300, and 300 - 256 = 44. In the next check -1 becomes 256 - 1 = 255.
  EXPECT_EQ(platform::truncate<platform::Int8>(S(3, 2)), static_cast<platform::Int8>(44));
  EXPECT_EQ(platform::floor<platform::Word8>(S(-1, 0)), static_cast<platform::Word8>(255));
  // Past the table the power is squared in the narrow type itself.
  EXPECT_EQ(platform::truncate<platform::Int16>(S(3, 400)),
            static_cast<platform::Int16>((Integer(3) * sci::ten(400)).toInt()));
  EXPECT_EQ(platform::round<platform::Word8>(S(7, 330)),
            static_cast<platform::Word8>((Integer(7) * sci::ten(330)).toInt()));
  // A huge exponent costs a few wrapping multiplications.
  EXPECT_EQ(platform::truncate<Int>(S(1, 1000000000)), 0);
}

TEST(ToRationalRepetend, ReadsTheTrailingBlockAsRepeating) {
  auto R = [](Int n, Int d) { return platform::ratio(Integer(n), Integer(d)); };
  // The index counts digits after the point from 0 and marks where the repeating block begins.
  // 16e-2 with index 1 reads as 0.1666... = 1/6, and with index 0 as 0.1616... = 16/99.
  EXPECT_EQ(ds::toRationalRepetend(S(16, -2), 1), R(1, 6));
  EXPECT_EQ(ds::toRationalRepetend(S(16, -2), 0), R(16, 99));
  EXPECT_EQ(ds::toRationalRepetend(S(-16, -2), 1), R(-1, 6));
  // 0.1252525... is 1/10 + 25/990 = 124/990 = 62/495.
  EXPECT_EQ(ds::toRationalRepetend(S(125, -3), 1), R(62, 495));
  EXPECT_EQ(ds::toRationalRepetend(S(3, -1), 0), R(1, 3));
  // 16e-2 has two digits after the point, so 1 is the last valid index. 5e0 has none, so even
  // index 0 is refused. Negative indexes have a message of their own.
  EXPECT_THROW_TEXT(ds::toRationalRepetend(S(16, -2), 2), ErrorCall,
                    U"toRationalRepetend: Repetend index >= than number of digits in the "
                    U"fractional part!");
  EXPECT_THROW_TEXT(ds::toRationalRepetend(S(5, 0), 0), ErrorCall,
                    U"toRationalRepetend: Repetend index >= than number of digits in the "
                    U"fractional part!");
  EXPECT_THROW_TEXT(ds::toRationalRepetend(S(5, 0), -1), ErrorCall,
                    U"toRationalRepetend: Negative repetend index!");
  EXPECT_THROW_TEXT(ds::toRationalRepetend(S(16, -2), -1), ErrorCall,
                    U"toRationalRepetend: Negative repetend index!");
  // Round trip with the unlimited expansion.
  auto [s, index] = ds::fromRationalRepetendUnlimited(R(-22, 7));
  EXPECT_EQ(ds::toRationalRepetend(s, *index), R(-22, 7));
}

TEST(IsInteger, LooksAtTheNormalisedExponent) {
  // A negative stored exponent does not settle the question: 1200e-2 is 12, and 0e-5 normalises to
  // 0e0. isFloating gives the opposite answer for each of these values.
  EXPECT_TRUE(ds::isInteger(S(1200, -2)));
  EXPECT_TRUE(ds::isInteger(S(0, -5)));
  EXPECT_FALSE(ds::isInteger(S(15, -1)));
  EXPECT_TRUE(ds::isInteger(S(7, 1000000000)));
  EXPECT_FALSE(ds::isFloating(S(1200, -2)));
  EXPECT_FALSE(ds::isFloating(S(0, -5)));
  EXPECT_TRUE(ds::isFloating(S(15, -1)));
  EXPECT_FALSE(ds::isFloating(S(7, 1000000000)));
  // The coefficient is wider than a machine word, and its trailing zeros make up for the exponent
  // of -30.
  EXPECT_TRUE(ds::isInteger(Sd("123000000000000000000000000000000", -30)));
}

}  // namespace foundry::scientific_round_test
