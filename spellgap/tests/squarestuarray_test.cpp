/*
 * Runs the shared checks of dp_checks.hpp against the square-table module. Ops and STOps put the
 * module's functions under the fixed names the check templates expect of their type argument, so
 * most tests just pick a check. The last test adds the failures for tables too large to allocate,
 * down to the exact cell count in the text.
 */
#include <gtest/gtest.h>

#include "Text/Spellgap/SquareSTUArray.hpp"
#include "dp_checks.hpp"

namespace foundry::squarestuarray_test {

namespace sq = text_spellgap_squarestuarray;
using namespace dpchecks;

namespace {

struct Ops {
  static Int lev(const EditCosts& e, const String& a, const String& b) {
    return sq::levenshteinDistance(e, a, b);
  }
  static Int osa(const EditCosts& e, const String& a, const String& b) {
    return sq::restrictedDamerauLevenshteinDistance(e, a, b);
  }
  // The lengths are given apart from the strings, so a test can claim sizes that the strings do
  // not have.
  static Int levN(const EditCosts& e, Int m, Int n, const String& a, const String& b) {
    return sq::levenshteinDistanceWithLengths(e, m, n, a, b);
  }
  static Int osaN(const EditCosts& e, Int m, Int n, const String& a, const String& b) {
    return sq::restrictedDamerauLevenshteinDistanceWithLengths(e, m, n, a, b);
  }
};

// The state-thread forms run in the caller's thread.
struct STOps : Ops {
  // Hides the inherited lev, so a check run with STOps reaches the state-thread form; levN and
  // osaN remain those of Ops.
  static Int lev(const EditCosts& e, const String& a, const String& b) {
    return platform::runST([&](auto st) {
      return sq::levenshteinDistanceST(st, e, Int(a.size()), Int(b.size()), a, b);
    });
  }
  static Int osa(const EditCosts& e, const String& a, const String& b) {
    return platform::runST([&](auto st) {
      return sq::restrictedDamerauLevenshteinDistanceST(st, e, Int(a.size()), Int(b.size()), a, b);
    });
  }
};

TEST(SquareSTUArray, UnitCostTables) {
  unitCostTables<Ops>();
  unitCostTables<STOps>();
}
TEST(SquareSTUArray, RandomCostsAgainstTheReference) { randomCosts<Ops>(); }
TEST(SquareSTUArray, CostCallOrder) {
  costCallOrder<Ops>(false);
  costCallOrder<Ops>(true);
}
TEST(SquareSTUArray, FieldsAreForcedOnlyWhenNeeded) { laziness<Ops>(); }
TEST(SquareSTUArray, VariableAndNegativeCosts) { variableCostsFromTheParts<Ops>(); }
TEST(SquareSTUArray, LengthsAndArrayFailures) { lengthsAndFailures<Ops>(); }

// The count is (m + 1) * (n + 1). For m = n = 2^31 that is 2^62 + 2^32 + 1 = 4611686022722355201.
// In the last case the sides are 2^32 and 3 * 2^30; their product 3 * 2^62 reads as -2^62 in a
// signed 64-bit Int.
TEST(SquareSTUArray, TableSizeFailuresBeforeAllocating) {
  const EditCosts& u = defaultEditCosts();
  // Above 2^60 - 1 cells: the exact count, also when the product passes 2^64.
  EXPECT_THROW_TEXT(Ops::levN(u, Int{1} << 31, Int{1} << 31, U"", U""), ErrorCall,
                    scaleText(8, "4611686022722355201"));
  // (2^40 + 1)^2 = 2^80 + 2^41 + 1, which no 64-bit number can hold, so the text needs wider
  // arithmetic.
  EXPECT_THROW_TEXT(Ops::osaN(u, Int{1} << 40, Int{1} << 40, U"", U""), ErrorCall,
                    scaleText(8, "1208925819616828197961729"));
  // A product that wraps to a negative Int.
  EXPECT_THROW_TEXT(Ops::levN(u, (Int{1} << 32) - 1, 3 * (Int{1} << 30) - 1, U"", U""), ErrorCall,
                    kNegative);
}

}  // namespace

}  // namespace foundry::squarestuarray_test
