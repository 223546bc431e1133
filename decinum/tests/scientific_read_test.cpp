// The text parser: scientificP's readings in order with their rests, and the parse interface
// (white space, parentheses, lists, precedence); hostile texts stay bounded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <platform/core/read.hpp>

#include "Data/Scientific/Text.hpp"
#include "sci.hpp"
#include "stack_depth.hpp"

namespace foundry::scientific_read_test {

namespace {

using data_scientific::Scientific;
using platform::Int;
using platform::String;

// One alternative offered by the parser, flattened for comparison. The coefficient and exponent
// are kept as stored because equality on Scientific goes by normalised form: 30e-1 and 3e0 would
// count as the same reading.
struct Reading {
  std::string coefficient;
  Int exponent;
  String rest;
  friend bool operator==(const Reading&, const Reading&) = default;
};

// gtest finds this by argument-dependent lookup and uses it in failure messages. The rest holds
// 32-bit characters, so it is converted to UTF-8 before it goes to the narrow stream.
void PrintTo(const Reading& r, std::ostream* os) {
  *os << "(" << r.coefficient << ", " << r.exponent << ", \"" << platform::utf8(r.rest) << "\")";
}

// The order of the parser's results is preserved, since the tests below check that order as well
// as the contents.
std::vector<Reading> readings(const std::vector<std::pair<Scientific, String>>& rs) {
  std::vector<Reading> out;
  for (const auto& [s, rest] : rs) out.push_back({s.coefficient().toString(), s.base10Exponent(), rest});
  return out;
}

// Runs the bare number parser at precedence 0, without the layer that readsPrec adds. That is why
// " 12" has no reading here but has one in the ReadScientific tests.
std::vector<Reading> scan(std::u32string_view text) {
  return readings(platform::readPrec_to_S(data_scientific::scientificP(), 0, text));
}

TEST(ScientificP, ReadingsInOrder) {
  struct C {
    const char32_t* text;
    std::vector<Reading> expected;
  };
  // The reading without an exponent comes before the one with it. For "3.0e2" the digits give 30
  // with exponent -1 and rest "e2", then -1 + 2 = 1 with nothing left. Trailing zeros stay in the
  // coefficient, so "1.50" is 150e-2. A point or an "e" with no digits after it is not consumed
  // but handed back in the rest, and a sign must touch the first digit.
  const std::vector<C> cases = {
      {U"3", {{"3", 0, U""}}},
      {U"3.0e2", {{"30", -1, U"e2"}, {"30", 1, U""}}},
      {U"+3.0e+2", {{"30", -1, U"e+2"}, {"30", 1, U""}}},
      {U"-3.0e-2", {{"-30", -1, U"e-2"}, {"-30", -3, U""}}},
      {U"1.50", {{"150", -2, U""}}},
      {U"0012", {{"12", 0, U""}}},
      {U"-0", {{"0", 0, U""}}},
      {U"1E5", {{"1", 0, U"E5"}, {"1", 5, U""}}},
      {U".5", {}},
      {U"5.", {{"5", 0, U"."}}},
      {U"5.x", {{"5", 0, U".x"}}},
      {U"5.25", {{"525", -2, U""}}},
      {U"1e", {{"1", 0, U"e"}}},
      {U"1e+", {{"1", 0, U"e+"}}},
      {U"1e-x", {{"1", 0, U"e-x"}}},
      {U"- 1", {}},
      {U"+-1", {}},
      {U"--1", {}},
      {U"+", {}},
      {U"", {}},
      {U"12\u0663", {{"12", 0, U"\u0663"}}},
      {U"1e18446744073709551617", {{"1", 0, U"e18446744073709551617"}, {"1", 1, U""}}},
      {U" 12", {}},
      {U"12345678901234567890.5e3 x",
       {{"123456789012345678905", -1, U"e3 x"}, {"123456789012345678905", 2, U" x"}}},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(platform::utf8(c.text));
    EXPECT_EQ(scan(c.text), c.expected);
  }
}

// Kept: exponent text beyond 64 bits wraps silently, as the machine integer that holds it does.
TEST(ScientificP, ExponentDigitsWrap) {
  // 2^64 - 1 is -1 as a machine integer; 9223372036854775808 (2^63) is the most negative.
  EXPECT_EQ(scan(U"1e18446744073709551615").back().exponent, -1);
  // The digits alone already wrap to the most negative integer, and negating that gives the same
  // value again.
  EXPECT_EQ(scan(U"1e-9223372036854775808").back().exponent, std::numeric_limits<Int>::min());
  // The digit after the point contributes -1, and the most negative exponent minus one wraps round
  // to the largest.
  EXPECT_EQ(scan(U"1.5e-9223372036854775808").back().exponent, std::numeric_limits<Int>::max());
}

TEST(DigitsP, FoldsTheWholeRun) {
  // A left fold from the seed 0: the digits 0, 4, 2, 5 give 0, 4, 42, 425. There is one result for
  // the whole run; shorter prefixes are not offered, and a text without a leading digit has no
  // reading.
  auto p = data_scientific::digitsP<Int>([](Int a, Int d) { return a * 10 + d; }, 0);
  auto rs = platform::readPrec_to_S(p, 0, U"0425x7");
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].first, 425);
  EXPECT_EQ(rs[0].second, U"x7");
  EXPECT_TRUE(platform::readPrec_to_S(p, 0, U"x1").empty());
  // The accumulator can be of another type and start from a value other than zero. From
  // coefficient 7 and exponent 0, the digits 2 and 5 give 72 with -1, then 725 with -2.
  auto sp = data_scientific::digitsP<data_scientific::SP>(
      [](data_scientific::SP a, Int d) {
        return data_scientific::SP{a.coefficient * platform::Integer(10) + platform::Integer(d),
                                   a.exponent - 1};
      },
      data_scientific::SP{platform::Integer(7), 0});
  auto r = platform::readPrec_to_S(sp, 0, U"25");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first.coefficient, platform::Integer(725));
  EXPECT_EQ(r[0].first.exponent, -2);
}

TEST(ReadScientific, WhiteSpaceParenthesesAndPrecedence) {
  using platform::readsPrec;
  EXPECT_EQ(readings(readsPrec<Scientific>(0, U" 12")), (std::vector<Reading>{{"12", 0, U""}}));
  // White space is not limited to ASCII: U+3000, the ideographic space, is skipped like the tab.
  EXPECT_EQ(readings(readsPrec<Scientific>(0, U"\u3000\t12")), (std::vector<Reading>{{"12", 0, U""}}));
  // A negative number needs no parentheses even at precedence 11, the level of a constructor's
  // argument.
  EXPECT_EQ(readings(readsPrec<Scientific>(11, U"-5")), (std::vector<Reading>{{"-5", 0, U""}}));
  // Only one reading survives, because the one that stops before "e+3" is not followed by a
  // closing parenthesis. The exponent is -1 + 3 = 2, and the space after the last parenthesis
  // stays in the rest.
  EXPECT_EQ(readings(readsPrec<Scientific>(0, U" ( ( ( -1.0e+3 ) ) ) ")),
            (std::vector<Reading>{{"-10", 2, U" "}}));
  EXPECT_EQ(readings(readsPrec<Scientific>(0, U"1 ")), (std::vector<Reading>{{"1", 0, U" "}}));
  EXPECT_TRUE(readsPrec<Scientific>(0, U"(1").empty());
  EXPECT_TRUE(readsPrec<Scientific>(0, U"x").empty());
  EXPECT_TRUE(sci::sameRep(platform::read<Scientific>(U" (2.50) "), sci::S(250, -2)));
}

TEST(ReadScientific, Lists) {
  // The shorter reading of "2e1" leaves "e1 ]", where neither a comma nor a bracket follows, so
  // the list as a whole has a single reading.
  auto rs = platform::readList<Scientific>(U"[1.5, 2e1 ]");
  ASSERT_EQ(rs.size(), 1u);
  EXPECT_EQ(rs[0].second, U"");
  ASSERT_EQ(rs[0].first.size(), 2u);
  EXPECT_TRUE(sci::sameRep(rs[0].first[0], sci::S(15, -1)));
  EXPECT_TRUE(sci::sameRep(rs[0].first[1], sci::S(2, 1)));
  auto empty = platform::readList<Scientific>(U"[]");
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_TRUE(empty[0].first.empty());
  EXPECT_EQ(platform::read<std::vector<Scientific>>(U" ( [ -1 , (2) ] )").size(), 2u);
}

TEST(ReadScientific, ShowReadsBack) {
  // Compared with ==, so the text has to give back the same number, not necessarily the same
  // stored coefficient and exponent.
  for (auto s : {sci::S(0, 0), sci::S(-15, -1), sci::S(12345678, 0), sci::S(-3, -300),
                 sci::Sd("-123456789012345678901234567890", 40)}) {
    EXPECT_EQ(platform::read<Scientific>(platform::show(s)), s);
    EXPECT_EQ(platform::read<std::optional<Scientific>>(platform::show(std::optional(s))), s);
  }
}

// ---- Hostile texts ----

TEST(ReadScientificHostile, TenMillionDigits) {
  // With the digit after the point the coefficient has 10000001 digits, hence a logarithm of
  // 10000000. The exponent is -1 - 3 = -4.
  String text(10000000, U'9');
  text += U".5e-3";
  auto rs = data_scientific::scientificP()(0, text);
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_EQ(rs[1].first.base10Exponent(), -4);
  EXPECT_EQ(platform::integerLog10(rs[1].first.coefficient()), 10000000u);
  EXPECT_EQ(rs[1].second.size(), 0u);
}

TEST(ReadScientificHostile, HugeExponentIsNotExpanded) {
  // Only the stored fields are compared. Writing the value out would take a billion digits.
  auto rs = platform::readsPrec<Scientific>(0, U"1e1000000000");
  ASSERT_EQ(rs.size(), 2u);
  EXPECT_TRUE(sci::sameRep(rs[1].first, sci::S(1, 1000000000)));
}

TEST(ReadScientificHostile, DeepParenthesesOnASmallStack) {
  constexpr int depth = 100000;
  String text(depth, U'(');
  text += U"7";
  text += String(depth, U')');
  // A parser that used a stack frame for each open parenthesis would need 100000 of them at once.
  // The second check drops the last closing parenthesis, so the failing path is taken at the same
  // depth.
  platform::testing::onSmallStack([&] {
    auto rs = platform::readsPrec<Scientific>(0, text);
    ASSERT_EQ(rs.size(), 1u);
    EXPECT_TRUE(sci::sameRep(rs[0].first, sci::S(7, 0)));
    EXPECT_TRUE(platform::readsPrec<Scientific>(0, text.substr(0, text.size() - 1)).empty());
  });
}

}  // namespace

}  // namespace foundry::scientific_read_test
