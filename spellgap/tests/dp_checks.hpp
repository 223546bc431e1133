// The behaviour both dynamic-programming modules share, written once over a module's four
// operations (`Ops::lev`, `Ops::osa`, `Ops::levN`, `Ops::osaN`) and run by each module's test.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "dp_cases.hpp"
#include "expect_throw.hpp"
#include "reference.hpp"

namespace foundry::dpchecks {

using namespace dpcases;
using platform::ErrorCall;

// The message together with its call-site record, so a change to either one has to be made here as
// well.
inline const char32_t* kNegative =
    U"Negative range size\nCallStack (from HasCallStack):\n"
    U"  error, called at Data/Array/Base:99:40 in gridstore:Data.Array.Base";

// The scale w must be a single digit, since it is added to the character 0. The count n is passed
// as text, which leaves room for values beyond an Int.
inline String scaleText(int w, const char* n) {
  String s = U"Data.Array.Base.safe_scale: Overflow; scale: ";
  s += static_cast<Char>(U'0' + w);
  s += U", n: ";
  for (const char* p = n; *p; ++p) s += static_cast<Char>(*p);
  s += U"\nCallStack (from HasCallStack):\n"
       U"  error, called at Data/Array/Base:1418:20 in gridstore:Data.Array.Base";
  return s;
}

// Ops supplies static functions, so one body serves both modules. The pair ca / abc has 3 in both
// columns of the table, because the restricted form cannot insert between two characters it has
// swapped.
template <class Ops>
void unitCostTables() {
  for (const UnitCase& c : unitCases()) {
    SCOPED_TRACE(platform::utf8(c.a + U" / " + c.b));
    EXPECT_EQ(Ops::lev(defaultEditCosts(), c.a, c.b), c.lev);
    EXPECT_EQ(Ops::osa(defaultEditCosts(), c.a, c.b), c.osa);
  }
}

// Random strings under random constant and variable costs (negative ones included) against the
// reference programme.
template <class Ops>
void randomCosts() {
  // The fixed seed repeats the same 300 rounds in each run, so a failure can be reproduced.
  std::mt19937_64 g(77);
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 0 to 11, so empty strings turn up as well.
    String a = reference::randomString(g, g() % 12, round % 3 == 0);
    String b = reference::randomString(g, g() % 12, round % 3 == 0);
    // The remainder is cast to Int before the subtraction; in unsigned arithmetic 0 - 2 would
    // wrap. Deletion and insertion fall in -2 to 4, substitution and transposition in -1 to 5.
    Int d = static_cast<Int>(g() % 7) - 2, i = static_cast<Int>(g() % 7) - 2;
    Int s = static_cast<Int>(g() % 7) - 1, t = static_cast<Int>(g() % 7) - 1;
    reference::Costs ref;
    std::vector<EditCosts> forms;
    if (round % 2 == 0) {
      ref.del = [=](Char) { return d; };
      ref.ins = [=](Char) { return i; };
      ref.sub = [=](Char, Char) { return s; };
      ref.tra = [=](Char, Char) { return t; };
      forms.emplace_back(ConstantCost(d), ConstantCost(i), ConstantCost(s), ConstantCost(t));
      // The same costs with the transposition as a function: constantRow looks at the other three
      // fields only, so the matrix can still run constantCells and then call a function for the
      // swaps.
      forms.emplace_back(ConstantCost(d), ConstantCost(i), ConstantCost(s),
                         VariableCost([=](CharPair) { return t; }));
    } else {
      // These costs depend on the characters and on their order, so swapped arguments show. For a
      // and b (97 and 98) the substitution adds 777 % 4 = 1, and for b and a 783 % 4 = 3. The
      // transposition term reduces to x % 3.
      ref.del = [=](Char c) { return d + Int(c % 3); };
      ref.ins = [=](Char c) { return i + Int(c % 5); };
      ref.sub = [=](Char x, Char y) { return s + Int((x * 7 + y) % 4); };
      ref.tra = [=](Char x, Char y) { return t + Int((x + y * 3) % 3); };
      forms.emplace_back(VariableCost([=](Char c) { return d + Int(c % 3); }),
                         VariableCost([=](Char c) { return i + Int(c % 5); }),
                         VariableCost([=](CharPair p) { return s + Int((p.first * 7 + p.second) % 4); }),
                         VariableCost([=](CharPair p) { return t + Int((p.first + p.second * 3) % 3); }));
    }
    for (const EditCosts& e : forms) {
      EXPECT_EQ(Ops::lev(e, a, b), reference::distance(a, b, false, ref));
      EXPECT_EQ(Ops::osa(e, a, b), reference::distance(a, b, true, ref));
    }
  }
}

// Every cost is asked for afresh, in the order deletion, insertion, substitution (characters
// that differ), transposition (a swap that fits), the first string's character first.
template <class Ops>
void costCallOrder(bool damerau) {
  std::vector<std::string> calls;
  // The cast to char keeps one byte, so the strings used here have to be ASCII.
  auto who = [](const char* k, Char x) { return std::string(k) + char(x); };
  EditCosts e(VariableCost([&](Char c) { calls.push_back(who("d", c)); return Int{1}; }),
              VariableCost([&](Char c) { calls.push_back(who("i", c)); return Int{1}; }),
              VariableCost([&](CharPair p) { calls.push_back(who("s", p.first) + char(p.second)); return Int{1}; }),
              VariableCost([&](CharPair p) { calls.push_back(who("t", p.first) + char(p.second)); return Int{1}; }));
  String a = U"ab", b = U"ba";
  Int r = damerau ? Ops::osa(e, a, b) : Ops::lev(e, a, b);
  EXPECT_EQ(r, damerau ? 1 : 2);
  // A later row asks for its insertion once for the border cell and again in each cell. The equal
  // pairs, b in row 1 and a in row 2, ask for no substitution. The swap fits only in the last
  // cell, after its substitution has been priced.
  std::vector<std::string> expect = {"da", "db",                    // the first row
                                     "ib", "da", "ib", "sab", "db", "ib",  // j = 1 (b)
                                     "ia", "da", "ia", "db", "ia", "sba"}; // j = 2 (a)
  if (damerau) expect.push_back("tba");
  EXPECT_EQ(calls, expect);
}

// A failing field throws as soon as it is forced, so a returned distance proves that the field was
// never consulted.
template <class Ops>
void laziness() {
  // t empty: only deletion; s empty: only insertion; equal characters: no substitution.
  EditCosts onlyDel(ConstantCost(2), failing<Char>(U"ins"), failing<CharPair>(U"sub"),
                    failing<CharPair>(U"tra"));
  // Three deletions at 2 each; the result is read off the first row, before an insertion is asked
  // for.
  EXPECT_EQ(Ops::lev(onlyDel, U"abc", U""), 6);
  EXPECT_EQ(Ops::osa(onlyDel, U"abc", U""), 6);
  EditCosts onlyIns(failing<Char>(U"del"), ConstantCost(3), failing<CharPair>(U"sub"),
                    failing<CharPair>(U"tra"));
  EXPECT_EQ(Ops::lev(onlyIns, U"", U"abc"), 9);
  EXPECT_EQ(Ops::osa(onlyIns, U"", U"abc"), 9);
  EditCosts noSub(ConstantCost(1), ConstantCost(1), failing<CharPair>(U"sub"),
                  failing<CharPair>(U"tra"));
  // All characters are equal, so each diagonal step is free and one deletion remains.
  EXPECT_EQ(Ops::lev(noSub, U"aaa", U"aa"), 1);
  // The cell for b against a prices the substitution even though deleting b is cheaper, so the
  // field is forced.
  EXPECT_THROW_TEXT(Ops::lev(noSub, U"ab", U"a"), ErrorCall, U"sub");
  // Levenshtein never looks at the transposition field; the restricted form does for aa/aa.
  EditCosts noTra(ConstantCost(1), ConstantCost(1), ConstantCost(1), failing<CharPair>(U"tra"));
  EXPECT_EQ(Ops::lev(noTra, U"ab", U"ba"), 2);
  // In abc / abc no two neighbours match crosswise, so the transposition is not asked for. In aa /
  // aa the swap test holds, and the field is forced although the diagonal already gives 0.
  EXPECT_EQ(Ops::osa(noTra, U"abc", U"abc"), 0);
  EXPECT_THROW_TEXT(Ops::osa(noTra, U"aa", U"aa"), ErrorCall, U"tra");
  EditCosts negTra(ConstantCost(1), ConstantCost(1), ConstantCost(1), ConstantCost(-1));
  // The swap goes from the corner cell, 0 + (-1) = -1, and beats the free diagonal.
  EXPECT_EQ(Ops::osa(negTra, U"aa", U"aa"), -1);
  EXPECT_EQ(Ops::lev(negTra, U"aa", U"aa"), 0);
}

template <class Ops>
void variableCostsFromTheParts() {
  auto sub = VariableCost([](CharPair p) { return p == CharPair{U'a', U'b'} ? Int{1} : Int{5}; });
  EditCosts e(ConstantCost(3), ConstantCost(3), sub, ConstantCost(1));
  EXPECT_EQ(Ops::lev(e, U"a", U"b"), 1);
  // From b to a the substitution costs 5, still below a deletion plus an insertion at 3 + 3 = 6.
  EXPECT_EQ(Ops::lev(e, U"b", U"a"), 5);
  auto tra = VariableCost([](CharPair p) { return p == CharPair{U'b', U'a'} ? Int{1} : Int{7}; });
  EditCosts f(ConstantCost(3), ConstantCost(3), sub, tra);
  EXPECT_EQ(Ops::osa(f, U"ab", U"ba"), 1);
  // This swap is priced as (a, b) at 7, so two substitutions, 5 + 1, or a deletion and an
  // insertion, 3 + 3, win with 6.
  EXPECT_EQ(Ops::osa(f, U"ba", U"ab"), 6);
  EditCosts g(ConstantCost(1), VariableCost([](Char c) { return c == U'a' ? Int{1} : Int{5}; }),
              ConstantCost(1), ConstantCost(1));
  EXPECT_EQ(Ops::lev(g, U"", U"ab"), 6);
  EXPECT_EQ(Ops::osa(g, U"", U"ab"), 6);
  EditCosts neg(ConstantCost(-1), ConstantCost(1), ConstantCost(1), ConstantCost(1));
  // Negative costs are summed as they stand, without clamping at 0.
  EXPECT_EQ(Ops::lev(neg, U"ab", U""), -2);
}

template <class Ops>
void lengthsAndFailures() {
  const EditCosts& u = defaultEditCosts();
  // Longer strings are read up to their given length; shorter ones leave code-0 characters.
  EXPECT_EQ(Ops::levN(u, 2, 2, U"abXYZ", U"ba"), 2);
  EXPECT_EQ(Ops::osaN(u, 2, 2, U"abXYZ", U"baQ"), 1);
  // The first string is read as a, b and two code-0 characters; b matches and the other three are
  // deleted.
  EXPECT_EQ(Ops::levN(u, 4, 1, U"ab", U"b"), 3);
  // Both characters deleted have code 0, and with length 0 the text xyz is ignored.
  EXPECT_EQ(Ops::levN(u, 2, 0, U"", U"xyz"), 2);
  // A negative length fails before anything is read: no cost field is forced.
  EditCosts none(failing<Char>(U"del"), failing<Char>(U"ins"), failing<CharPair>(U"sub"),
                 failing<CharPair>(U"tra"));
  // The sign check has to stay ahead of the first cost read, or one of the failing fields would
  // throw its own text instead.
  EXPECT_THROW_TEXT(Ops::levN(none, -5, 2, U"ab", U"ab"), ErrorCall, kNegative);
  EXPECT_THROW_TEXT(Ops::osaN(none, 2, -1, U"ab", U"ab"), ErrorCall, kNegative);
  // Character arrays above 2^61 - 1 elements: the first string, then the second.
  Int big = Int{1} << 61;
  // Both lengths are too large here, and the count 2^61 in the message shows that the first is
  // checked first. Scale 4 shows that the character arrays are checked before the table, whose
  // scale is 8.
  EXPECT_THROW_TEXT(Ops::levN(none, big, Int{1} << 62, U"", U""), ErrorCall,
                    scaleText(4, "2305843009213693952"));
  // Length 0 passes the first check, so the failure comes from the second string.
  EXPECT_THROW_TEXT(Ops::osaN(none, 0, big, U"", U""), ErrorCall,
                    scaleText(4, "2305843009213693952"));
}

}  // namespace foundry::dpchecks
