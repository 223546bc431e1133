// The value: construction, accessors, normalisation, equality, ordering (never scaled by an
// exponent difference), max and min as stored, hashing on the normalised form, full evaluation
// and type identity.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <platform/core/show.hpp>
#include <platform/numeric/hashable.hpp>
#include <platform/reflect/typeable.hpp>

#include "Control/Fullforce.hpp"
#include "sci.hpp"

namespace foundry::scientific_value_test {

namespace ds = data_scientific;
using platform::Int;
using platform::Integer;
using platform::Ordering;
using sci::S;
using sci::sameRep;

TEST(Scientific, AccessorsGiveTheStoredFields) {
  // Construction does not normalise: 100e-2 keeps its coefficient 100 instead of becoming 1e0.
  ds::Scientific s = ds::scientific(100, -2);
  EXPECT_EQ(ds::coefficient(s), Integer(100));
  EXPECT_EQ(ds::base10Exponent(s), -2);
  // Both ends of the exponent range are stored unchanged.
  for (Int e : {std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max()})
    EXPECT_EQ(ds::scientific(7, e).base10Exponent(), e);
  ds::SP sp{Integer(12), -1};
  EXPECT_EQ(sp.coefficient, Integer(12));
  EXPECT_EQ(sp.exponent, -1);
}

TEST(Normalize, StripsTrailingZerosAndMapsZeroToZeroZero) {
  struct Case {
    ds::Scientific in, out;
  };
  // Each zero taken off the coefficient raises the exponent by one, so -1200e5 becomes -12e7. Zero
  // can be divided by ten without end, so it needs a rule of its own: its exponent is dropped,
  // whatever it was.
  for (const auto& [in, out] : std::vector<Case>{{S(0, 7), S(0, 0)},
                                                 {S(0, -3), S(0, 0)},
                                                 {S(12300, -2), S(123, 0)},
                                                 {S(-1200, 5), S(-12, 7)},
                                                 {S(7, 3), S(7, 3)},
                                                 {S(10, -1), S(1, 0)},
                                                 {S(-1200, -2), S(-12, 0)}}) {
    SCOPED_TRACE(::testing::PrintToString(in));
    EXPECT_TRUE(sameRep(ds::normalize(in), out));
  }
  // A million trailing zeros go in one step.
  ds::Scientific big(sci::ten(1000000) * Integer(3), -5);
  // The coefficient loses 1000000 zeros, so the exponent becomes -5 + 1000000 = 999995.
  EXPECT_TRUE(sameRep(ds::normalize(big), S(3, 999995)));
  // This form takes the coefficient and exponent separately and returns them as a pair: 4500 with
  // 1 becomes 45 with 3.
  auto [c, e] = ds::normalizePositive(Integer(4500), 1);
  EXPECT_EQ(c, Integer(45));
  EXPECT_EQ(e, 3);
}

TEST(Equality, ComparesNormalisedForms) {
  // 1e1 and 10e0 both normalise to 1e1, and zeros are equal whatever their exponents.
  EXPECT_EQ(S(1, 1), S(10, 0));
  EXPECT_EQ(S(0, 5), S(0, -3));
  EXPECT_NE(S(1, 0), S(-1, 0));
  EXPECT_EQ(ds::scientific(10, 0), ds::scientific(1, 1));
  EXPECT_FALSE(S(1, 0) == S(1, 1));
}

TEST(Compare, OrdersByValue) {
  struct Case {
    ds::Scientific a, b;
    Ordering want;
  };
  // The leading digit's place settles most rows: 99e398 begins at 10^399, so it is below 1e400
  // although its coefficient is larger. For negative numbers the order turns round. If the places
  // match, the digits decide, as with 1.2345 against 1.2. 10^18 still fits a signed 64-bit word,
  // but 10^19 is above 9223372036854775807, which is why the rows test both distances.
  for (const auto& [a, b, want] : std::vector<Case>{
           {S(1, 400), S(99, 398), Ordering::GT},
           {S(99, 398), S(1, 400), Ordering::LT},
           {S(-1, 0), S(-2, 0), Ordering::GT},
           {S(0, 0), S(-5, 9), Ordering::GT},
           {S(0, 9), S(5, -9), Ordering::LT},
           {S(25, -1), S(3, 0), Ordering::LT},
           {S(31, -1), S(3, 0), Ordering::GT},
           {S(3, 0), S(30, -1), Ordering::EQ},
           {S(-25, -1), S(-3, 0), Ordering::GT},
           {S(0, 3), S(0, -3), Ordering::EQ},
           // Same order of magnitude, coefficients of different lengths.
           {S(12345, -4), S(12, -1), Ordering::GT},
           {S(12, -1), S(12345, -4), Ordering::LT},
           {S(12, -1), S(12000, -4), Ordering::EQ},
           // Word coefficients 18 and 19 decimal places apart: scaled exactly, or past any word.
           {S(1, 18), S(999999999999999999, 0), Ordering::GT},
           {S(1, 18), S(1000000000000000000, 0), Ordering::EQ},
           {S(-1, 18), S(-1000000000000000001, 0), Ordering::GT},
           {S(1, 19), S(9223372036854775807, 0), Ordering::GT},
           {S(-9223372036854775807, 0), S(-1, 19), Ordering::GT},
           {S(0, 19), S(-5, 0), Ordering::GT},
           {S(7, -19), S(0, 0), Ordering::GT},
       }) {
    // Both operands go into the trace, so a failing row can be recognised without counting.
    SCOPED_TRACE(::testing::PrintToString(a) + " " + ::testing::PrintToString(b));
    EXPECT_EQ(ds::compare(a, b), want);
  }
}

// Coefficients beyond a machine word whose orders of magnitude are equal are told apart by the
// coefficient with fewer digits against the other cut to as many (checked with Python's decimal).
TEST(Compare, BigCoefficientsAtTheSameMagnitude) {
  using sci::Sd;
  // With x as the base number, x1 is x + 1, the x3 names are x times 1000 with the named amount
  // added or taken away, and the x25 names are the same for x times 10^25. The exponents below
  // make up for the factor: 42 - 3 = 39 and 42 - 25 = 17.
  const char* x = "9167249329821688166276495004028719622399";
  const char* x1 = "9167249329821688166276495004028719622400";
  const char* x3plus4 = "9167249329821688166276495004028719622399004";
  const char* x3 = "9167249329821688166276495004028719622399000";
  const char* x3minus1 = "9167249329821688166276495004028719622398999";
  const char* x3plus999 = "9167249329821688166276495004028719622399999";
  const char* x25plus1 = "91672493298216881662764950040287196223990000000000000000000000001";
  const char* x25minus1 = "91672493298216881662764950040287196223989999999999999999999999999";
  struct Case {
    ds::Scientific a, b;
    Ordering want;
  };
  // Cut to the 40 digits of x, x3plus4 equals x, so only the dropped digits 004 make it larger.
  // x3minus1 is already smaller after the cut, as its last kept digit is 8 and not 9. x1 stays
  // above x3plus999, whose cut form is x. The two negated rows expect the opposite order.
  for (const auto& [a, b, want] : std::vector<Case>{
           {Sd(x, 42), Sd(x3plus4, 39), Ordering::LT},
           {Sd(x3plus4, 39), Sd(x, 42), Ordering::GT},
           {Sd(x, 42), Sd(x3, 39), Ordering::EQ},
           {Sd(x, 42), Sd(x3minus1, 39), Ordering::GT},
           {Sd(x3minus1, 39), Sd(x, 42), Ordering::LT},
           {Sd(x1, 42), Sd(x3plus999, 39), Ordering::GT},
           {Sd(x25plus1, 17), Sd(x, 42), Ordering::GT},
           {Sd(x, 42), Sd(x25plus1, 17), Ordering::LT},
           {Sd(x25minus1, 17), Sd(x, 42), Ordering::LT},
           {-Sd(x, 42), -Sd(x3plus4, 39), Ordering::GT},
           {-Sd(x3plus4, 39), -Sd(x, 42), Ordering::LT},
       }) {
    SCOPED_TRACE(::testing::PrintToString(a) + " " + ::testing::PrintToString(b));
    EXPECT_EQ(ds::compare(a, b), want);
  }
}

TEST(Compare, OrdersExponentsAtBothEndsOfTheRange) {
  constexpr Int lo = std::numeric_limits<Int>::min(), hi = std::numeric_limits<Int>::max();
  // Orders of magnitude are compared in 128 bits: exponent plus logarithm never wraps.
  EXPECT_EQ(ds::compare(S(123, hi), S(1, 0)), Ordering::GT);
  EXPECT_EQ(ds::compare(S(123, hi), S(5, hi)), Ordering::GT);
  EXPECT_EQ(ds::compare(S(1, lo), S(1, hi)), Ordering::LT);
  // Of two negative numbers, the one nearer to zero is the greater, so the smallest exponent wins
  // here.
  EXPECT_EQ(ds::compare(S(-1, lo), S(-1, hi)), Ordering::GT);
  EXPECT_EQ(ds::compare(S(1, 1000000000), S(1, 0)), Ordering::GT);
  EXPECT_EQ(ds::compare(S(1, -1000000000), S(0, 0)), Ordering::GT);
  EXPECT_LT(S(1, -1000000000), S(1, 1000000000));
}

TEST(Compare, OperatorsFollowCompare) {
  // Unlike the tables above, these go through the operators themselves. Equal numbers stored
  // differently must satisfy <= and >= but not <.
  EXPECT_TRUE(S(25, -1) < S(3, 0));
  EXPECT_TRUE(S(3, 0) <= S(30, -1));
  EXPECT_TRUE(S(31, -1) > S(3, 0));
  EXPECT_TRUE(S(30, -1) >= S(3, 0));
  EXPECT_FALSE(S(3, 0) < S(30, -1));
}

TEST(MaxMin, EqualNumbersGiveTheSecondForMaxAndTheFirstForMin) {
  // The same number stored in two ways, so sameRep can tell which argument came back where ==
  // could not.
  ds::Scientific a = S(1, 1), b = S(10, 0);
  EXPECT_TRUE(sameRep(ds::max(a, b), b));
  EXPECT_TRUE(sameRep(ds::min(a, b), a));
  EXPECT_TRUE(sameRep(ds::max(S(2, 0), S(1, 0)), S(2, 0)));
  EXPECT_TRUE(sameRep(ds::min(S(2, 0), S(1, 0)), S(1, 0)));
  EXPECT_TRUE(sameRep(ds::max(S(1, 0), S(2, 0)), S(2, 0)));
}

TEST(Hash, EqualNumbersHashAlike) {
  // Equal numbers have to agree under any starting salt, so zero, one and a negative salt are
  // tried besides the default.
  for (Int salt : {Int{0}, Int{1}, Int{-77}, platform::defaultSalt}) {
    EXPECT_EQ(platform::hashWithSalt(salt, S(1, 1)), platform::hashWithSalt(salt, S(10, 0)));
    EXPECT_EQ(platform::hashWithSalt(salt, S(1, 1)), platform::hashWithSalt(salt, S(100, -1)));
    EXPECT_EQ(platform::hashWithSalt(salt, S(0, 5)), platform::hashWithSalt(salt, S(0, -3)));
  }
  EXPECT_EQ(platform::hash(S(1200, -2)), platform::hashWithSalt(platform::defaultSalt, S(12, 0)));
  // Hashes may collide in general; this only pins down that the sign reaches the hash for this
  // pair.
  EXPECT_NE(platform::hash(S(1, 0)), platform::hash(S(-1, 0)));
}

TEST(Hash, IsThePairHashOfTheNormalisedForm) {
  // The coefficient is hashed first and its result becomes the salt for the exponent, so
  // exchanging the two steps would change the hash.
  auto pairHash = [](Int salt, const Integer& c, Int e) {
    return platform::hashWithSalt(platform::hashWithSalt(salt, c), e);
  };
  EXPECT_EQ(platform::hash(S(-5, 2)), pairHash(platform::defaultSalt, Integer(-5), 2));
  EXPECT_EQ(platform::hash(S(1200, -2)), pairHash(platform::defaultSalt, Integer(12), 0));
  // The last digit is 7, so normalising big x 100 with exponent -2 takes off exactly the two added
  // zeros and gives big with exponent 0.
  Integer big = Integer::fromString("123456789012345678901234567897");
  EXPECT_EQ(platform::hashWithSalt(9, ds::Scientific(big * Integer(100), -2)),
            pairHash(9, big, 0));
}

TEST(Hash, IntMixesItsFourPiecesHighFirst) {
  // s <- (s * 0x100000001b3) xor piece for the pieces 0x0001, 0x0002, 0x0003, 0x0004.
  auto expected = [](uint64_t s) {
    // The pieces are the four 16-bit parts of 0x0001000200030004, taken from the top. The
    // arithmetic is unsigned, so it wraps in 64 bits with a defined result, and only the final
    // value is read as signed.
    for (uint64_t piece : {1u, 2u, 3u, 4u}) s = (s * 0x100000001b3ULL) ^ piece;
    return static_cast<Int>(s);
  };
  EXPECT_EQ(platform::hashWithSalt(Int{5}, Int{0x0001000200030004}), expected(5));
  EXPECT_EQ(platform::hash(Int{0x0001000200030004}), expected(0xcbf29ce484222325ULL));
  // An Integer that fits a machine word hashes like the Int of the same value.
  EXPECT_EQ(platform::hash(Integer(42)), platform::hash(Int{42}));
}

TEST(Scientific, FullEvaluationAndTypeIdentity) {
  // Nothing is returned to check; the call has to compile and come back.
  control_fullforce::rnf(S(12, 3));
  EXPECT_EQ(platform::show(platform::typeRep<ds::Scientific>()), U"Scientific");
  // A type is identified by package, module and name together, although show prints the name
  // alone.
  EXPECT_TRUE(platform::sameTypeRep(
      platform::typeRep<ds::Scientific>(),
      platform::mkTrCon(platform::mkTyCon(U"decinum", U"Data.Scientific", U"Scientific", 0,
                                          platform::kindRepType()))));
}

// Machine-word coefficients are ordered inline; the order must be the one of the general path
// (taken here by the same numbers with coefficients beyond 64 bits) at every exponent, up to the
// ends of the 64-bit range (where normal forms would not wrap).
TEST(Compare, MachineWordsAgreeWithTheGeneralPath) {
  constexpr Int lo = std::numeric_limits<Int>::min();
  constexpr Int hi = std::numeric_limits<Int>::max();
  // Zero, both signs, a coefficient with a trailing zero and the largest magnitudes are all paired
  // with each other, so the sign rules and the digit comparison are covered together.
  const std::vector<Int> cs = {0, 1, -1, 7, 10, -10, 123456789, -999999999999999999, hi, lo + 1};
  // The exponents come in close groups, such as hi - 40 and hi - 58, which are 18 apart, so many
  // pairs have nearly the same magnitude and cannot be settled by the exponent alone.
  const std::vector<Int> es = {0, 1, -1, 20, 21, 40, lo + 20, lo + 21, lo + 40, hi - 40, hi - 41,
                               hi - 58, Int{1} << 62, -(Int{1} << 62), (Int{1} << 62) + 3};
  // 10^20 is larger than any 64-bit integer, so multiplying a non-zero coefficient by it forces
  // the general path.
  Integer big = sci::ten(20);
  for (Int ca : cs)
    for (Int ea : es)
      for (Int cb : cs)
        for (Int eb : es) {
          if (ea - lo < 20 || eb - lo < 20) continue;
          Ordering fast = ds::compare(S(ca, ea), S(cb, eb));
          // Multiplying by 10^20 and lowering the exponent by 20 leaves the number unchanged: 7e40
          // becomes (7 x 10^20)e20. Both calls therefore have to give the same order.
          Ordering general = ds::compare(ds::Scientific(Integer(ca) * big, ea - 20),
                                         ds::Scientific(Integer(cb) * big, eb - 20));
          // ASSERT stops at the first disagreement. The four loops cover up to 150 x 150 = 22500
          // pairs, and one fault could otherwise fill the log.
          ASSERT_EQ(fast, general) << ca << "e" << ea << " vs " << cb << "e" << eb;
        }
  // The lowest exponent does not occur in the loops, since 20 cannot be taken from it, so it is
  // checked directly here.
  EXPECT_EQ(ds::compare(S(1, lo), S(1, hi)), Ordering::LT);
  EXPECT_EQ(ds::compare(S(-1, hi), S(-1, lo)), Ordering::LT);
  // 10e(hi - 1) and 1e(hi) are the same number at the very top of the range, where normalising
  // still just fits.
  EXPECT_EQ(ds::compare(S(10, hi - 1), S(1, hi)), Ordering::EQ);
}

}  // namespace foundry::scientific_value_test
