#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <platform/numeric/arith.hpp>

#include "Text/Spellgap/Bits.hpp"
#include "expect_throw.hpp"
#include "reference.hpp"

namespace foundry::bits_test {

using namespace text_spellgap_bits;
using platform::ErrorCall;
using platform::Int;
using platform::String;

namespace {

struct Pair {
  String a, b;
  Int lev, osa;
};

TEST(Bits, WorkedCases) {
  std::vector<Pair> cases = {
      {U"", U"", 0, 0},           {U"", U"abc", 3, 3},        {U"abc", U"", 3, 3},
      {U"ab", U"ba", 2, 1},       {U"ca", U"abc", 3, 3},      {U"abc", U"acb", 2, 1},
      {U"abcd", U"badc", 3, 2},   {U"a", U"a", 0, 0},         {U"a", U"b", 1, 1},
      {U"sunday", U"saturday", 3, 3}, {U"xyz", U"abcdef", 6, 6},
      {U"ba" U"cdef", U"abcdef", 2, 1},  // a swap at the text's very start
      {U"\U0001F600\U00010348", U"\U00010348\U0001F600", 2, 1},
  };
  for (const Pair& c : cases) {
    SCOPED_TRACE(platform::utf8(c.a + U" / " + c.b));
    EXPECT_EQ(levenshteinDistance(c.a, c.b), c.lev);
    EXPECT_EQ(levenshteinDistance(c.b, c.a), c.lev);
    EXPECT_EQ(restrictedDamerauLevenshteinDistance(c.a, c.b), c.osa);
    EXPECT_EQ(restrictedDamerauLevenshteinDistance(c.b, c.a), c.osa);
  }
}

TEST(Bits, TheWordAndWideKernelsAgreeWithTheReference) {
  std::mt19937_64 g(2026);
  // Lengths around the word boundary and the wide form's word boundaries.
  std::vector<size_t> lengths = {1, 2, 31, 63, 64, 65, 100, 127, 128, 129, 200};
  for (size_t la : lengths)
    for (size_t lb : lengths) {
      String a = reference::randomString(g, la, (la + lb) % 2 == 0);
      String b = reference::randomString(g, lb, (la + lb) % 2 == 0);
      SCOPED_TRACE(::testing::Message() << la << " x " << lb);
      EXPECT_EQ(levenshteinDistance(a, b), reference::distance(a, b, false));
      EXPECT_EQ(restrictedDamerauLevenshteinDistance(a, b), reference::distance(a, b, true));
      // The wide kernel also serves short strings: it must agree with the word kernel.
      if (la <= 64 && lb <= 64 && la <= lb) {
        Int m = static_cast<Int>(la), n = static_cast<Int>(lb);
        EXPECT_EQ(levenshteinDistancePrimeWide(m, n, a, b), levenshteinDistancePrimeWord(m, n, a, b));
        EXPECT_EQ(restrictedDamerauLevenshteinDistancePrimeWide(m, n, a, b),
                  restrictedDamerauLevenshteinDistancePrimeWord(m, n, a, b));
      }
    }
}

// Every carry between the words of the wide vectors shows: the addition's (through a word whose
// sum is all ones, too), the shifts' and the transposition term's.
TEST(Bits, CarriesBetweenWordsAgreeWithTheMatrix) {
  for (const auto& [a, b] : reference::carryPairs()) {
    SCOPED_TRACE(::testing::Message() << a.size() << " x " << b.size() << ": "
                                      << platform::utf8(a) << " / " << platform::utf8(b));
    Int lev = reference::distance(a, b, false), osa = reference::distance(a, b, true);
    EXPECT_EQ(levenshteinDistance(a, b), lev);
    EXPECT_EQ(levenshteinDistance(b, a), lev);
    EXPECT_EQ(restrictedDamerauLevenshteinDistance(a, b), osa);
    EXPECT_EQ(restrictedDamerauLevenshteinDistance(b, a), osa);
  }
}

TEST(Bits, SixtyFourCharactersUseTheWholeWord) {
  String a(64, U'a'), b(64, U'b');
  EXPECT_EQ(levenshteinDistance(a, b), 64);
  EXPECT_EQ(levenshteinDistance(a, a), 0);
  String c = a;
  c[63] = U'b';
  EXPECT_EQ(levenshteinDistance(a, c), 1);
  EXPECT_EQ(restrictedDamerauLevenshteinDistance(a + U"b", U"b" + a), 2);
}

TEST(Bits, EqualLengthsTakeTheFirstStringAsPattern) {
  // With lengths given, the pattern is the shorter by the given lengths; with a tie, the first.
  // A pattern given as length 1 sees only its first character.
  EXPECT_EQ(levenshteinDistanceWithLengths(1, 3, U"xyz", U"abc"), 3);
  EXPECT_EQ(levenshteinDistanceWithLengths(1, 3, U"axx", U"abc"), 2);
  EXPECT_EQ(levenshteinDistanceWithLengths(3, 1, U"abc", U"axx"), 2);
}

TEST(Bits, InconsistentLengthsStayInBounds) {
  // Pattern positions past the given length are masked off; the results are meaningless but
  // defined, in the word and the wide form.
  String longA(300, U'q');
  (void)levenshteinDistanceWithLengths(3, 5, longA, U"qqqqqqqq");
  (void)levenshteinDistanceWithLengths(70, 90, longA, U"qq");
  (void)restrictedDamerauLevenshteinDistanceWithLengths(64, 64, longA, longA);
  (void)restrictedDamerauLevenshteinDistanceWithLengths(100, 300, U"qq", longA);
  SUCCEED();
}

TEST(Bits, TheTwoAborts) {
  EXPECT_THROW_TEXT(levenshteinDistanceWithLengths(-1, 3, U"ab", U"abc"), ErrorCall,
                    U"Negative exponent");
  EXPECT_THROW_TEXT(restrictedDamerauLevenshteinDistanceWithLengths(-1, 300, U"ab", U"abc"),
                    ErrorCall, U"Negative exponent");
  EXPECT_THROW_TEXT(levenshteinDistanceWithLengths(0, 3, U"ab", U"abc"),
                    platform::ArithException, U"arithmetic overflow");
  EXPECT_THROW_TEXT(restrictedDamerauLevenshteinDistanceWithLengths(0, 70, U"ab", U"abc"),
                    platform::ArithException, U"arithmetic overflow");
  // An empty pattern answers before any check; a zero length with an empty text too.
  EXPECT_EQ(levenshteinDistanceWithLengths(-1, 3, U"", U"abc"), 3);
  EXPECT_EQ(levenshteinDistanceWithLengths(0, 3, U"ab", U""), 0);
}

}  // namespace

}  // namespace foundry::bits_test
