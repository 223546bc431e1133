// The front door: the choice between the bit-parallel path and the matrix, and every module at
// unit costs against python's Levenshtein.distance (Debian python3-levenshtein).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Text/Spellgap.hpp"
#include "Text/Spellgap/Bits.hpp"
#include "Text/Spellgap/STUArray.hpp"
#include "Text/Spellgap/SquareSTUArray.hpp"
#include "dp_cases.hpp"
#include "expect_throw.hpp"
#include "reference.hpp"

namespace foundry::spellgap_test {

using namespace dpcases;
using platform::ErrorCall;

namespace {

namespace sg = text_spellgap;

TEST(Spellgap, UnitCostsOnBothPaths) {
  for (const UnitCase& c : unitCases()) {
    SCOPED_TRACE(platform::utf8(c.a + U" / " + c.b));
    EXPECT_EQ(sg::levenshteinDistance(defaultEditCosts(), c.a, c.b), c.lev);
    EXPECT_EQ(sg::restrictedDamerauLevenshteinDistance(defaultEditCosts(), c.a, c.b), c.osa);
  }
  // The fixed seed gives the same strings in each run. The lengths lie on both sides of 64, the
  // word size of the bit vectors, with empty and very uneven pairs among them.
  std::mt19937_64 g(5);
  for (auto [la, lb] : std::vector<std::pair<size_t, size_t>>{
           {64, 64}, {65, 100}, {64, 65}, {0, 65}, {0, 64}, {1, 200}}) {
    // Only b may hold characters beyond the BMP; both alphabets contain a and b, so matches still
    // occur.
    String a = reference::randomString(g, la, false), b = reference::randomString(g, lb, true);
    SCOPED_TRACE(::testing::Message() << la << " x " << lb);
    EXPECT_EQ(sg::levenshteinDistance(defaultEditCosts(), a, b), reference::distance(a, b, false));
    EXPECT_EQ(sg::restrictedDamerauLevenshteinDistance(defaultEditCosts(), a, b),
              reference::distance(a, b, true));
  }
}

// The paths show through which failure a wrong field gives: the bit-parallel path looks at no
// cost after the test, the matrix asks for them per cell.
TEST(Spellgap, ChoosesThePathByCostsAndLengths) {
  String s64(64, U'a'), s65(65, U'b');
  // A transposition cost of 2 sends Levenshtein to the matrix; the result is unchanged.
  EditCosts tra2(ConstantCost(1), ConstantCost(1), ConstantCost(1), ConstantCost(2));
  EXPECT_EQ(sg::levenshteinDistance(tra2, U"ab", U"ba"), 2);
  // One swap at cost 2 equals two unit substitutions, so allowing transpositions does not lower
  // the result.
  EXPECT_EQ(sg::restrictedDamerauLevenshteinDistance(tra2, U"ab", U"ba"), 2);
  // Any VariableCost goes to the matrix, even one that is always 1; it is called there.
  int calls = 0;
  EditCosts var(VariableCost([&](Char) { ++calls; return Int{1}; }), ConstantCost(1),
                ConstantCost(1), ConstantCost(1));
  EXPECT_EQ(sg::levenshteinDistance(var, U"ab", U"ba"), 2);
  EXPECT_GT(calls, 0);
  // The test stops at the first non-unit field: a failing later field is not forced.
  EditCosts stop(ConstantCost(2), ConstantCost(1), ConstantCost(1), failing<CharPair>(U"tra"));
  // Two deletions at 2 each give 4. The matrix does not force the transposition field here either.
  EXPECT_EQ(sg::levenshteinDistance(stop, U"ab", U""), 4);
  EditCosts unitButFailing(ConstantCost(1), ConstantCost(1), ConstantCost(1),
                           failing<CharPair>(U"tra"));
  // Three unit fields make the test force the fourth, which raises although the Levenshtein
  // distance has no use for a transposition cost.
  EXPECT_THROW_TEXT(sg::levenshteinDistance(unitButFailing, U"a", U"b"), ErrorCall, U"tra");
  // The strings share no character: 64 substitutions and one insertion make 65.
  EXPECT_EQ(sg::levenshteinDistance(defaultEditCosts(), s64, s65), 65);
  // The strings differ only in one appended character, which lies beyond the first 64-bit word.
  EXPECT_EQ(sg::levenshteinDistance(defaultEditCosts(), s65, s65 + U"c"), 1);
}

// Reads one pair per line as hexadecimal code points, split at the first semicolon, and writes one
// distance per line, so answers and pairs match by position. An empty side splits into an empty
// list and gives the empty string.
constexpr const char* kScript = R"(
import sys, Levenshtein
out = []
for line in open(sys.argv[1]):
    a, _, b = line.rstrip("\n").partition(";")
    sa = "".join(chr(int(x, 16)) for x in a.split())
    sb = "".join(chr(int(x, 16)) for x in b.split())
    out.append(str(Levenshtein.distance(sa, sb)))
open(sys.argv[2], "w").write("\n".join(out) + "\n")
)";

// Each code point in hexadecimal with a space after it: U"ab" gives "61 62 ". The script's split()
// ignores the last space. The cast makes the stream print a number.
std::string hexOf(const String& s) {
  std::ostringstream o;
  for (Char c : s) o << std::hex << static_cast<unsigned long>(c) << ' ';
  return o.str();
}

TEST(Spellgap, EveryModuleAgreesWithPythonLevenshtein) {
  std::string python = SPELLGAP_ORACLE_PYTHON;
  if (python.empty()) GTEST_SKIP() << "no interpreter imports Levenshtein (python3-levenshtein)";
  std::random_device rd;
  // The seed differs from run to run; it is printed and traced so that a failing run can be
  // repeated with it.
  unsigned seed = rd();
  std::printf("spellgap oracle seed %u\n", seed);
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  std::mt19937_64 g(seed);
  std::vector<std::pair<String, String>> pairs;
  for (int i = 0; i < 400; ++i) {
    // Odd rounds use the wide alphabet, and g() % 201 gives lengths from 0 to 200, so empty,
    // one-word and multi-word strings can all occur.
    bool wide = i % 2 == 1;
    pairs.emplace_back(reference::randomString(g, g() % 201, wide),
                       reference::randomString(g, g() % 201, wide));
  }
  // The temporary vector lives until the loop ends, so its strings can be moved out.
  for (auto& pair : reference::carryPairs()) pairs.push_back(std::move(pair));
  // The process id keeps the files of test processes running at the same time apart.
  std::string base = ::testing::TempDir() + "/spellgap_oracle_" + std::to_string(::getpid());
  std::ofstream(base + ".py") << kScript;
  {
    // The stream's own scope closes the file, and so writes it out in full, before the script
    // opens it.
    std::ofstream in(base + ".in");
    for (auto& [a, b] : pairs) in << hexOf(a) << ";" << hexOf(b) << "\n";
  }
  std::string cmd = python + " " + base + ".py " + base + ".in " + base + ".out";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::vector<Int> answers;
  {
    std::ifstream out(base + ".out");
    for (std::string line; std::getline(out, line);) answers.push_back(std::stoll(line));
  }
  std::remove((base + ".py").c_str());
  std::remove((base + ".in").c_str());
  std::remove((base + ".out").c_str());
  // The counts must agree before answers[k] is read by index; a missing line would otherwise also
  // shift the later answers.
  ASSERT_EQ(answers.size(), pairs.size());
  for (size_t k = 0; k < pairs.size(); ++k) {
    const auto& [a, b] = pairs[k];
    SCOPED_TRACE(::testing::Message() << "pair " << k << ": " << a.size() << " x " << b.size());
    // The same pair goes through the front door, the bit vectors and both matrix modules, so the
    // failing line tells which of them is wrong.
    EXPECT_EQ(sg::levenshteinDistance(defaultEditCosts(), a, b), answers[k]);
    EXPECT_EQ(text_spellgap_bits::levenshteinDistance(a, b), answers[k]);
    EXPECT_EQ(text_spellgap_squarestuarray::levenshteinDistance(defaultEditCosts(), a, b),
              answers[k]);
    EXPECT_EQ(text_spellgap_stuarray::levenshteinDistance(defaultEditCosts(), a, b), answers[k]);
  }
}

}  // namespace

}  // namespace foundry::spellgap_test
