/*
 * Runs the shared checks of dp_checks.hpp against the row-based module, through an Ops type that
 * gives its functions the names the check templates expect. Two further tests cover what is
 * particular to rows: a row too long to allocate, and reading the result from the right buffer.
 */
#include <gtest/gtest.h>

#include "Text/Spellgap/STUArray.hpp"
#include "dp_checks.hpp"

namespace foundry::stuarray_test {

namespace rb = text_spellgap_stuarray;
using namespace dpchecks;

namespace {

struct Ops {
  static Int lev(const EditCosts& e, const String& a, const String& b) {
    return rb::levenshteinDistance(e, a, b);
  }
  static Int osa(const EditCosts& e, const String& a, const String& b) {
    return rb::restrictedDamerauLevenshteinDistance(e, a, b);
  }
  // m and n are given apart from the strings, so the size test can claim a huge m with an empty
  // string.
  static Int levN(const EditCosts& e, Int m, Int n, const String& a, const String& b) {
    return rb::levenshteinDistanceWithLengths(e, m, n, a, b);
  }
  static Int osaN(const EditCosts& e, Int m, Int n, const String& a, const String& b) {
    return rb::restrictedDamerauLevenshteinDistanceWithLengths(e, m, n, a, b);
  }
};

TEST(STUArray, UnitCostTables) { unitCostTables<Ops>(); }
TEST(STUArray, RandomCostsAgainstTheReference) { randomCosts<Ops>(); }
TEST(STUArray, CostCallOrder) {
  costCallOrder<Ops>(false);
  costCallOrder<Ops>(true);
}
TEST(STUArray, FieldsAreForcedOnlyWhenNeeded) { laziness<Ops>(); }
TEST(STUArray, VariableAndNegativeCosts) { variableCostsFromTheParts<Ops>(); }
TEST(STUArray, LengthsAndArrayFailures) { lengthsAndFailures<Ops>(); }

TEST(STUArray, RowSizeFailureBeforeAllocating) {
  // m + 1 above 2^60 - 1 entries; the character arrays (4 bytes each) would fit the limit.
  Int m = (Int{1} << 60) - 1;
  // m + 1 is 2^60 = 1152921504606846976, one entry above the limit; at 8 bytes each that is 2^63
  // bytes, one more than an Int can hold.
  EXPECT_THROW_TEXT(Ops::levN(defaultEditCosts(), m, 0, U"", U""), ErrorCall,
                    scaleText(8, "1152921504606846976"));
  // The same count with n = 3: the row length depends on m alone.
  EXPECT_THROW_TEXT(Ops::osaN(defaultEditCosts(), m, 3, U"", U"abc"), ErrorCall,
                    scaleText(8, "1152921504606846976"));
}

TEST(STUArray, RowCountsAboveTwoAndThree) {
  // The result comes from the buffer that holds the last row, for every remainder of n.
  for (int n = 0; n <= 7; ++n) {
    // n from 0 to 7 meets each remainder by 2 and by 3 at least twice.
    String t(static_cast<size_t>(n), U'x');
    for (int m = 0; m <= 4; ++m) {
      String s(static_cast<size_t>(m), U'x');
      // The y matches nothing in t, so the distance is never 0. With m = 2 and n = 4, "xxy"
      // against "xxxx" takes one substitution and one insertion, which is 2.
      s += U"y";
      EXPECT_EQ(Ops::lev(defaultEditCosts(), s, t), reference::distance(s, t, false));
      EXPECT_EQ(Ops::osa(defaultEditCosts(), s, t), reference::distance(s, t, true));
    }
  }
}

}  // namespace

}  // namespace foundry::stuarray_test
