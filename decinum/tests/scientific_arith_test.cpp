// Arithmetic, rationals and repetends: the results' representations (never normalised), the
// repeating-decimal and zero failures, and the limited long division.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <platform/numeric/arith.hpp>
#include <platform/numeric/ratio.hpp>

#include "expect_throw.hpp"
#include "sci.hpp"

namespace foundry::scientific_arith_test {

namespace ds = data_scientific;
using platform::ArithException;
using platform::ErrorCall;
using platform::Int;
using platform::Integer;
using platform::Rational;
using sci::S;
using sci::sameRep;

namespace {
// Gives expected fractions in lowest terms; the tests that need an unreduced fraction or a zero
// denominator build it with Rational::unreduced.
Rational R(Int n, Int d) { return platform::ratio(Integer(n), Integer(d)); }
}  // namespace

TEST(Arithmetic, KeepsTheRepresentationItBuilds) {
  // A sum takes the smaller of the two exponents: 1 at exponent 2 becomes 100 at exponent 0, and
  // 100 + 1 = 101, in either order of the operands.
  EXPECT_TRUE(sameRep(S(1, 0) + S(1, 2), S(101, 0)));
  EXPECT_TRUE(sameRep(S(1, 2) + S(1, 0), S(101, 0)));
  EXPECT_TRUE(sameRep(S(5, -1) + S(5, -1), S(10, -1)));
  EXPECT_TRUE(sameRep(S(1, 2) - S(1, 0), S(99, 0)));
  // A zero result keeps the common exponent as well: 30 - 30 leaves 0 at exponent 0.
  EXPECT_TRUE(sameRep(S(3, 1) - S(30, 0), S(0, 0)));
  EXPECT_TRUE(sameRep(S(1, 0) - S(1, 2), S(-99, 0)));
  // Coefficients multiply and exponents add: 2 * 5 = 10 and 3 + (-1) = 2. The trailing zero stays
  // in the coefficient.
  EXPECT_TRUE(sameRep(S(2, 3) * S(5, -1), S(10, 2)));
  // signum drops the exponent and answers -1, 0 or 1 at exponent 0, while abs and negation below
  // keep it, even for zero.
  EXPECT_TRUE(sameRep(ds::signum(S(-7, 5)), S(-1, 0)));
  EXPECT_TRUE(sameRep(ds::signum(S(0, 9)), S(0, 0)));
  EXPECT_TRUE(sameRep(ds::signum(S(3, -9)), S(1, 0)));
  EXPECT_TRUE(sameRep(ds::abs(S(-7, 5)), S(7, 5)));
  EXPECT_TRUE(sameRep(-S(0, 4), S(0, 4)));
  EXPECT_TRUE(sameRep(ds::fromInteger(Integer(100)), S(100, 0)));
  // Through the numeric interface.
  EXPECT_TRUE(sameRep(platform::plus(S(1, 0), S(1, 2)), S(101, 0)));
  EXPECT_TRUE(sameRep(platform::fromInteger<ds::Scientific>(Integer(7)), S(7, 0)));
}

// The largest Int plus 1 must come out as the smallest. Signed overflow is undefined in C++, so
// the product cannot rely on a plain signed addition of the exponents.
TEST(Arithmetic, ExponentSumsWrap) {
  constexpr Int hi = std::numeric_limits<Int>::max();
  EXPECT_EQ((S(1, hi) * S(1, 1)).base10Exponent(), std::numeric_limits<Int>::min());
}

TEST(ToRational, IsExactAndReduced) {
  EXPECT_EQ(ds::toRational(S(125, -2)), R(5, 4));
  EXPECT_EQ(ds::toRational(S(3, 2)), R(300, 1));
  EXPECT_EQ(ds::toRational(S(-5, -1)), R(-1, 2));
  EXPECT_EQ(platform::toRational(S(0, -7)), R(0, 1));
}

TEST(FromRational, GivesTheFiniteExpansion) {
  EXPECT_TRUE(sameRep(ds::fromRational(R(3, 8)), S(375, -3)));
  EXPECT_TRUE(sameRep(ds::fromRational(R(7, 2)), S(35, -1)));
  EXPECT_TRUE(sameRep(ds::fromRational(R(-1, 4)), S(-25, -2)));
  // A whole number keeps its trailing zeros in the coefficient: (100, 0), not (1, 2).
  EXPECT_TRUE(sameRep(ds::fromRational(R(100, 1)), S(100, 0)));
  EXPECT_TRUE(sameRep(ds::fromRational(R(0, 1)), S(0, 0)));
  EXPECT_TRUE(sameRep(platform::fromRational<ds::Scientific>(R(1, 2)), S(5, -1)));
  // The message is compared with the tests' own copy of the text, so a change of wording in the
  // library fails here.
  EXPECT_THROW_TEXT(ds::fromRational(R(1, 3)), ErrorCall, sci::repeatingText);
  // The expansion of an unreduced fraction is that of its value.
  EXPECT_TRUE(sameRep(ds::fromRational(Rational::unreduced(Integer(2), Integer(8))), S(25, -2)));
}

TEST(Divide, GivesTheExactQuotientOrFails) {
  EXPECT_TRUE(sameRep(S(1, 0) / S(4, 0), S(25, -2)));
  // 600 / 0.3 = 2000, held with exponent 0 rather than as (2, 3).
  EXPECT_TRUE(sameRep(S(6, 2) / S(3, -1), S(2000, 0)));
  EXPECT_TRUE(sameRep(S(-3, 0) / S(8, 0), S(-375, -3)));
  EXPECT_TRUE(sameRep(platform::divide(S(1, 0), S(4, 0)), S(25, -2)));
  EXPECT_THROW_TEXT(S(1, 0) / S(3, 0), ErrorCall, sci::repeatingText);
  // A zero coefficient is a zero divisor whatever its exponent.
  EXPECT_THROW_TEXT(S(1, 0) / S(0, 5), ArithException, U"Ratio has zero denominator");
  // A repeating quotient fails before the power of ten of the exponent difference is built.
  EXPECT_THROW_TEXT(S(1, 1000000000) / S(3, -1000000000), ErrorCall, sci::repeatingText);
}

TEST(Recip, GivesTheExactReciprocalOrFails) {
  EXPECT_TRUE(sameRep(ds::recip(S(4, 0)), S(25, -2)));
  EXPECT_TRUE(sameRep(ds::recip(S(-4, 0)), S(-25, -2)));
  // 1/50 = 0.02, so the result is 2 at exponent -2.
  EXPECT_TRUE(sameRep(ds::recip(S(5, 1)), S(2, -2)));
  EXPECT_TRUE(sameRep(platform::recip(S(8, -3)), S(125, 0)));
  EXPECT_THROW_TEXT(ds::recip(S(3, 0)), ErrorCall, sci::repeatingText);
  EXPECT_THROW_TEXT(ds::recip(S(0, 3)), ArithException, U"Ratio has zero denominator");
  // Zero has to be found before the exponent is turned into a power of ten, which here would have
  // a billion digits.
  EXPECT_THROW_TEXT(ds::recip(S(0, 1000000000)), ArithException, U"Ratio has zero denominator");
}

// The coefficient holds the digits up to the end of the first repetend, and the index counts
// digits after the point from 0. 1/12 = 0.08333... gives 0.083 with index 2, since the 3 follows
// the digits 0 and 8. For 10/3 the whole part is not counted, so the index is 0.
TEST(FromRationalRepetendUnlimited, FindsWhereTheRepetendStarts) {
  struct Case {
    Int n, d;
    ds::Scientific s;
    std::optional<Int> index;
  };
  for (const auto& [n, d, s, index] : std::vector<Case>{
           {1, 3, S(3, -1), 0},
           {1, 6, S(16, -2), 1},
           {2, 11, S(18, -2), 0},
           {1, 12, S(83, -3), 2},
           {10, 3, S(33, -1), 0},
           {7, 2, S(35, -1), std::nullopt},
           {-1, 4, S(-25, -2), std::nullopt},
           {0, 1, S(0, 0), std::nullopt},
           {100, 1, S(100, 0), std::nullopt},
           {-1, 7, S(-142857, -6), 0},
       }) {
    SCOPED_TRACE(::testing::PrintToString(n) + "/" + ::testing::PrintToString(d));
    auto [got, i] = ds::fromRationalRepetendUnlimited(R(n, d));
    EXPECT_TRUE(sameRep(got, s));
    EXPECT_EQ(i, index);
  }
  EXPECT_THROW_TEXT(ds::fromRationalRepetendUnlimited(Rational::unreduced(Integer(1), Integer(0))),
                    ArithException, U"divide by zero");
}

TEST(FromRationalRepetendLimited, StopsAtTheLimit) {
  using Result = platform::Either<std::pair<ds::Scientific, Rational>,
                                  std::pair<ds::Scientific, std::optional<Int>>>;
  // ASSERT_TRUE returns from the lambda, so fromRight is not reached on a Left; the calls after it
  // in the test still run.
  auto right = [](const Result& r, const ds::Scientific& s, std::optional<Int> i) {
    ASSERT_TRUE(r.isRight());
    EXPECT_TRUE(sameRep(r.fromRight().first, s));
    EXPECT_EQ(r.fromRight().second, i);
  };
  auto left = [](const Result& r, const ds::Scientific& s, const Rational& rest) {
    ASSERT_TRUE(r.isLeft());
    EXPECT_TRUE(sameRep(r.fromLeft().first, s));
    EXPECT_EQ(r.fromLeft().second, rest);
  };
  // The limit must exceed the number of decimals: 1/8 = 0.125 has three and needs a limit of 4.
  // With 3 it stops at 0.120 and hands back 1/200, and the two parts add up to the input: 0.12 +
  // 0.005 = 0.125.
  right(ds::fromRationalRepetendLimited(4, R(1, 8)), S(125, -3), std::nullopt);
  left(ds::fromRationalRepetendLimited(3, R(1, 8)), S(120, -3), R(1, 200));
  // A repetend is recognised only when its remainder comes round again, so the single digit of 1/3
  // needs a limit of 2.
  right(ds::fromRationalRepetendLimited(2, R(1, 3)), S(3, -1), 0);
  left(ds::fromRationalRepetendLimited(1, R(1, 3)), S(0, -1), R(1, 3));
  right(ds::fromRationalRepetendLimited(10, R(1, 6)), S(16, -2), 1);
  left(ds::fromRationalRepetendLimited(3, R(1, 7)), S(140, -3), R(1, 350));
  right(ds::fromRationalRepetendLimited(10, R(-1, 6)), S(-16, -2), 1);
  // A negative input mirrors the positive one: digits and remainder both carry the sign, so they
  // still add up to -1/7.
  left(ds::fromRationalRepetendLimited(3, R(-1, 7)), S(-140, -3), R(-1, 350));
  right(ds::fromRationalRepetendLimited(1, R(5, 1)), S(5, 0), std::nullopt);
  right(ds::fromRationalRepetendLimited(1, R(10, 1)), S(10, 0), std::nullopt);
  // Zero has no digits to produce, so it succeeds under any limit, even a negative one.
  for (Int l : {Int{5}, Int{0}, Int{-3}, std::numeric_limits<Int>::min()})
    right(ds::fromRationalRepetendLimited(l, R(0, 1)), S(0, 0), std::nullopt);
  // With no steps allowed, a non-zero input comes back whole as the remainder beside a zero value.
  // The smallest Int below behaves alike, so the limit must not be decremented before it is
  // tested, as that would overflow.
  left(ds::fromRationalRepetendLimited(0, R(5, 1)), S(0, 0), R(5, 1));
  left(ds::fromRationalRepetendLimited(std::numeric_limits<Int>::min(), R(5, 1)), S(0, 0),
       R(5, 1));
  // An empty limit gives the unlimited result, and a present one gives that of the limited
  // division.
  right(ds::fromRationalRepetend(std::nullopt, R(1, 6)), S(16, -2), 1);
  left(ds::fromRationalRepetend(3, R(1, 7)), S(140, -3), R(1, 350));
  EXPECT_THROW_TEXT(
      ds::fromRationalRepetendLimited(3, Rational::unreduced(Integer(1), Integer(0))),
      ArithException, U"divide by zero");
}

TEST(UnsafeFromRational, ExpandsAFiniteFractionAndRefusesARepeatingOne) {
  EXPECT_TRUE(sameRep(ds::unsafeFromRational(R(1, 8)), S(125, -3)));
  EXPECT_TRUE(sameRep(ds::unsafeFromRational(R(-10, 1)), S(-10, 0)));
  // This refusal has a message of its own, different from the one fromRational raises.
  EXPECT_THROW_TEXT(ds::unsafeFromRational(R(1, 3)), ErrorCall,
                    U"unsafeFromRational: the rational has no finite decimal expansion");
  // A zero denominator is reported as a division by zero, not as a missing finite expansion.
  EXPECT_THROW_TEXT(ds::unsafeFromRational(Rational::unreduced(Integer(1), Integer(0))),
                    ArithException, U"divide by zero");
}

}  // namespace foundry::scientific_arith_test
