/*
 * Runs the text readers on fixed and generated inputs and compares the values they give and, where
 * it matters, the text they leave. The tests climb in layers: single lexemes first, then
 * characters, strings and numbers, then compound types built from those, and last the whole-text
 * entry points and the parser combinators. Whole-text reads accept a parse only if nothing but
 * white space follows it, so rests are checked by calling a parser directly with a precedence and
 * a text, or through `reads` and its kin. An empty result list means no parse. The tests share no
 * mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <platform/core/chars.hpp>
#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

#include "expect_throw.hpp"
#include "read_fixture.hpp"

namespace foundry {
namespace read_test {

// A field read as two parses over no text (1 and 2), each going on by a function that keeps
// those equal to `Kept` (none when 0), and a constructor "P" of such a field and an Int.
template <int Kept>
struct Chosen {
  // Equals `Kept` in a value that was read, because the reader drops every other number; a
  // `Chosen<0>` is never read at all.
  platform::Int v;
  friend bool operator==(const Chosen&, const Chosen&) = default;
};
template <int Kept>
struct Pair {
  // Takes up no text: in "P 4" the 4 belongs to `b`.
  Chosen<Kept> a;
  platform::Int b;
  friend bool operator==(const Pair&, const Pair&) = default;
};

}  // namespace read_test

// The specializations stand outside `read_test` because a template may only be specialized in a
// namespace that encloses it; the tests' namespace is closed here and opened again below.
template <int Kept>
struct platform::Read<read_test::Chosen<Kept>> {
  static ReadPrec<read_test::Chosen<Kept>> readPrec() {
    // Both alternatives leave the text untouched, so the function below runs twice on the same
    // rest, with 1 and with 2.
    auto two = choice(pure<ReadPrecK>(Int{1}), pure<ReadPrecK>(Int{2}));
    return platform::bind(two, [](const Int& n) {
      // For `Kept` 2, the parse with 1 ends in `pfail` and the one with 2 goes on; for `Kept` 0
      // both end, and the field has no parse.
      return n == Kept ? pure<ReadPrecK>(read_test::Chosen<Kept>{n})
                       : pfail<read_test::Chosen<Kept>>();
    });
  }
};
template <int Kept>
struct platform::Read<read_test::Pair<Kept>> {
  static ReadPrec<read_test::Pair<Kept>> readPrec() {
    return parens(readConstructor<read_test::Pair<Kept>, read_test::Chosen<Kept>, Int>(
        U"P", [](read_test::Chosen<Kept> a, Int b) { return read_test::Pair<Kept>{a, b}; }));
  }
};

namespace read_test {

using namespace platform;

// ---- Lexer ------------------------------------------------------------------------------------

TEST(LexP, StandardLexemes) {
  // Digits stay text, so "007" is not the lexeme "7". An absent fraction or exponent is an empty
  // optional: "2E+10" has the exponent 10 and no fraction.
  auto num = [](std::string digits, std::optional<std::string> frac = {}, std::optional<Int> e = {},
                int base = 10) { return Lexeme::number(LexNumber{base, digits, frac, e}); };
  // A lexeme ends where it can no longer grow validly: "1.e5" gives 1 and leaves ".e5", since a
  // fraction needs a digit after the point, and "0x" gives 0 and leaves "x". An exponent too large
  // to hold is given as 2^60. The escape "\SOH" is character 1, while "\SO\&H" is character 14 and
  // then H.
  struct Case {
    const char32_t* input;
    Lexeme lexeme;
    // Starts right after the lexeme, with any white space kept: spaces are skipped before a
    // lexeme, not after it.
    const char32_t* rest;
  } cases[] = {
      {U"  array (0,1)", Lexeme::ident(U"array"), U" (0,1)"},
      {U"arrays", Lexeme::ident(U"arrays"), U""},
      {U"x'_1 y", Lexeme::ident(U"x'_1"), U" y"},
      {U"_a", Lexeme::ident(U"_a"), U""},
      {U"(x", Lexeme::punc(U"("), U"x"},
      {U"`f`", Lexeme::punc(U"`"), U"f`"},
      {U"..5", Lexeme::punc(U".."), U"5"},
      {U"-> x", Lexeme::punc(U"->"), U" x"},
      {U"= 1", Lexeme::punc(U"="), U" 1"},
      {U"-5", Lexeme::symbol(U"-"), U"5"},
      {U"+++ x", Lexeme::symbol(U"+++"), U" x"},
      {U"->>", Lexeme::symbol(U"->>"), U""},
      {U"12,", num("12"), U","},
      {U"007", num("007"), U""},
      {U"1.5e-3x", num("1", "5", -3), U"x"},
      {U"2E+10", num("2", {}, 10), U""},
      {U"1e", num("1"), U"e"},
      {U"1.", num("1"), U"."},
      {U"1.e5", num("1"), U".e5"},
      {U"1e999999999999999999999", num("1", {}, Int{1} << 60), U""},
      {U"0x1Fg", num("1F", {}, {}, 16), U"g"},
      {U"0O17", num("17", {}, {}, 8), U""},
      {U"0x", num("0"), U"x"},
      {U"'a'", Lexeme::character(U'a'), U""},
      {U"' '", Lexeme::character(U' '), U""},
      {U"'\"'", Lexeme::character(U'"'), U""},
      {U"'\\''", Lexeme::character(U'\''), U""},
      {U"'\\n'", Lexeme::character(U'\n'), U""},
      {U"'\\SOH'", Lexeme::character(1), U""},
      {U"'\\SO'", Lexeme::character(14), U""},
      {U"'\\DEL'", Lexeme::character(127), U""},
      {U"'\\SP'", Lexeme::character(32), U""},
      {U"'\\^A'", Lexeme::character(1), U""},
      {U"'\\^@'", Lexeme::character(0), U""},
      {U"'\\1114111'", Lexeme::character(0x10FFFF), U""},
      {U"'\\x41'", Lexeme::character(U'A'), U""},
      {U"'\\o101'", Lexeme::character(U'A'), U""},
      {U"'\\55296'", Lexeme::character(0xD800), U""},
      {U"\"a\\&b\\SO\\&H\"!", Lexeme::string(U"ab\x0EH"), U"!"},
      {U"\"gap\\  \n \\ped\"", Lexeme::string(U"gapped"), U""},
      {U"\"\\1234\\&5\"", Lexeme::string(U"\u04D25"), U""},
      {U"\"\\\"q\\\\\"", Lexeme::string(U"\"q\\"), U""},
      {U"\"\"", Lexeme::string(U""), U""},
      {U"", Lexeme::eof(), U""},
      {U" \t\n\u00A0", Lexeme::eof(), U""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(s(c.input));
    auto got = lexP()(0, c.input);
    // Must stop the test on failure, since the lines below index the first parse.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(s(show(got[0].first)), s(show(c.lexeme)));
    EXPECT_EQ(got[0].first, c.lexeme);
    EXPECT_EQ(s(String(got[0].second)), s(c.rest));
  }
}

// 1114112 is one past the last code point, 0x10FFFF. The empty escape "\&" belongs to strings
// only, a string gap may hold nothing but white space, and control escapes take capitals, so "\^A"
// reads and "\^a" does not.
TEST(LexP, TextThatIsNoLexemeHasNoParse) {
  for (const char32_t* input : {U"'ab'", U"''", U"'a", U"\"open", U"'\\1114112'", U"'\\q'",
                                U"'\\&'", U"\"\\ x\"", U"'\\^a'", U"\u00A7", U"\u00E9t\u00E9"}) {
    SCOPED_TRACE(s(input));
    EXPECT_TRUE(lexP()(0, input).empty());
  }
}

TEST(LexP, WhiteSpaceOutsideAscii) {
  // White space is the space separators (Unicode's category Zs) and the five ASCII controls
  // from tab to carriage return; other separators and controls are no white space.
  struct Case {
    Char c;
    bool space;
  } cases[] = {
      {0x3000, true},  {0x00A0, true},  {0x1680, true},  {0x2000, true},  {0x200A, true},
      {0x202F, true},  {0x205F, true},  {0x0085, false}, {0x2028, false}, {0x2029, false},
      {0x001C, false}, {0x001F, false}, {0x200B, false}, {0x180E, false}, {0xFEFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    String ws(1, c.c);
    // The character predicate and the lexer have to agree, so each row checks both.
    EXPECT_EQ(isSpace(c.c), c.space);
    // Before a lexeme, and in the whole-text reads, which allow it after the value too.
    auto lexed = lexP()(0, ws + U"x");
    if (c.space) {
      ASSERT_EQ(lexed.size(), 1u);
      // Only the lexeme may be looked at here: the rest is a view of the temporary text, which is
      // gone by now.
      EXPECT_EQ(lexed[0].first, Lexeme::ident(U"x"));
      EXPECT_EQ(read<Int>(ws + U"5" + ws), 5);
      EXPECT_EQ(read<std::vector<Int>>(U"[1," + ws + U"2]"), (std::vector<Int>{1, 2}));
      EXPECT_EQ(read<String>(U"\"a\\" + ws + U"\\b\""), U"ab");  // a gap in a string
    } else {
      EXPECT_TRUE(lexed.empty());
      EXPECT_EQ(readMaybe<Int>(ws + U"5"), std::nullopt);
      // The 5 itself parses, but the character left after it is not white space, so the whole-text
      // read refuses it.
      EXPECT_EQ(readMaybe<Int>(U"5" + ws), std::nullopt);
      EXPECT_EQ(readMaybe<std::vector<Int>>(U"[1," + ws + U"2]"), std::nullopt);
      EXPECT_EQ(readMaybe<String>(U"\"a\\" + ws + U"\\b\""), std::nullopt);
    }
  }
}

// The lexer takes the longest lexeme before the comparison is made, so "arrays" does not match as
// "array" plus a rest, nor "->" as "-" plus a rest.
TEST(ExpectP, MatchesWholeLexemesOnly) {
  EXPECT_EQ(expectP(Lexeme::ident(U"array"))(0, U" array (").size(), 1u);
  EXPECT_TRUE(expectP(Lexeme::ident(U"array"))(0, U"arrays").empty());
  EXPECT_TRUE(expectP(Lexeme::ident(U"array"))(0, U"Array").empty());
  EXPECT_TRUE(expectP(Lexeme::symbol(U"-"))(0, U"->").empty());
  // Only one parenthesis is taken, and the space before it is skipped.
  EXPECT_EQ(expectP(Lexeme::punc(U"("))(0, U"  ((").at(0).second, U"(");
}

// ---- Characters and strings -------------------------------------------------------------------

TEST(ReadChar, ReadsBackEveryDisplayedCharacter) {
  std::vector<Char> chars;
  for (Char c = 0; c < 300; ++c) chars.push_back(c);
  // Lone surrogates are valid `Char` values here and must survive the round trip, as must the
  // codes on both sides of 0x10000 and the last one.
  for (Char c : {0xD800u, 0xDFFFu, 0xFFFFu, 0x10000u, 0x10FFFFu}) chars.push_back(c);
  String all(chars.begin(), chars.end());
  for (Char c : chars) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_EQ(read<Char>(show(c)), c);
  }
  // Within a string, escapes meet the characters after them ("\SO" then "H", "\1234" then "5").
  String tricky = all + U"\x0EH\u04D25\x7F" + U"9";
  // The "9" above is a literal of its own because C++ would take "\x7F9" as a single escape.
  EXPECT_EQ(read<String>(show(tricky)), tricky);
}

TEST(ReadString, LiteralOrListOfCharacters) {
  EXPECT_EQ(read<String>(U"\"ab\""), U"ab");
  EXPECT_EQ(read<String>(U" ( \"ab\" ) "), U"ab");
  EXPECT_EQ(read<String>(U"['a', 'b']"), U"ab");
  EXPECT_EQ(read<String>(U"[]"), U"");
  EXPECT_EQ(read<std::vector<Char>>(U"\"ab\""), (std::vector<Char>{U'a', U'b'}));
  // A character literal is not a string of length one.
  EXPECT_EQ(readMaybe<String>(U"'a'"), std::nullopt);
  EXPECT_EQ(read<std::vector<String>>(U"[\"a\",\"\"]"), (std::vector<String>{U"a", U""}));
}

// ---- Numbers ----------------------------------------------------------------------------------

TEST(ReadInt, DecimalsNegativesAndBases) {
  struct Case {
    const char32_t* input;
    // Empty where the text must have no parse.
    std::optional<Int> value;
  } cases[] = {
      {U"5", 5},
      {U"  -5  ", -5},
      {U"- 5", -5},
      {U"(-5)", -5},
      {U"((  -5 ))", -5},
      {U"007", 7},
      {U"0x1f", 31},
      {U"0o17", 15},
      {U"9223372036854775807", std::numeric_limits<Int>::max()},
      {U"-9223372036854775808", std::numeric_limits<Int>::min()},
      {U"9223372036854775808", std::nullopt},
      {U"99999999999999999999999", std::nullopt},
      {U"1.0", std::nullopt},
      {U"1e3", std::nullopt},
      {U"--5", std::nullopt},
      {U"(5", std::nullopt},
      {U"5)", std::nullopt},
      {U"x", std::nullopt},
      {U"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(s(c.input));
    // The minus is a lexeme of its own, so "- 5" reads, while "--5" starts with the single symbol
    // "--" and does not. The digits 9223372036854775808 fit only with a minus before them, so the
    // range check has to take the sign into account.
    EXPECT_EQ(readMaybe<Int>(c.input), c.value);
  }
}

// A negative number reads up to precedence 6. Parentheses reset the precedence inside them, which
// is why "(-5)" reads even at 11, the level of a constructor's argument.
TEST(ReadInt, NegativeNeedsParenthesesAboveSix) {
  EXPECT_EQ(readsPrec<Int>(6, U"-5").size(), 1u);
  EXPECT_TRUE(readsPrec<Int>(7, U"-5").empty());
  EXPECT_EQ(readsPrec<Int>(11, U"(-5)").at(0).first, -5);
  EXPECT_EQ(readsPrec<Int>(11, U"5").at(0).first, 5);
}

TEST(ReadInt, ValuesMustFitTheType) {
  EXPECT_EQ(readMaybe<Word8>(U"255"), Word8{255});
  // A value out of range has no parse; it does not wrap round to 0.
  EXPECT_EQ(readMaybe<Word8>(U"256"), std::nullopt);
  EXPECT_EQ(readMaybe<Int8>(U"-128"), Int8{-128});
  EXPECT_EQ(readMaybe<Int8>(U"128"), std::nullopt);
  EXPECT_EQ(readMaybe<Word>(U"18446744073709551615"), std::numeric_limits<Word>::max());
  EXPECT_EQ(readMaybe<Word>(U"18446744073709551616"), std::nullopt);
  EXPECT_EQ(readMaybe<Word>(U"-1"), std::nullopt);
  // The sign alone is no reason to refuse an unsigned type: minus zero is 0, which fits, while -1
  // does not.
  EXPECT_EQ(readMaybe<Word>(U"-0"), Word{0});
  EXPECT_EQ(readMaybe<Int32>(U"-2147483648"), std::numeric_limits<Int32>::min());
  EXPECT_EQ(readMaybe<Word16>(U"0xFFFF"), Word16{0xFFFF});
}

// The integer readers take plain decimal numbers from their digits; every text gives the parses
// (values and rests) that a reader built on the lexeme path gives, at every precedence.
TEST(ReadInt, SameParsesAsTheLexemePath) {
  // These probe where a reader that only collects digits could go astray: "12.5" is one lexeme and
  // no integer, so the answer 12 with the rest ".5" would be wrong, whereas "12.x" does give 12
  // and leaves ".x".
  const char32_t* texts[] = {
      U"12abc", U"12 rest", U"007", U"0", U"0x", U"0xg", U"0x1F)", U"0o", U"0o9", U"0O17", U"12.",
      U"12.5", U"12.x", U"12e", U"12e+", U"12E-3", U"1e3", U" \u00a012", U"12\u3000,", U"-12",
      U"- 12", U"-x", U"-", U"--1", U"(12)", U"[1,2]", U"255", U"256", U"-0", U"-1", U"-128",
      U"18446744073709551615", U"18446744073709551616", U"9223372036854775808", U"x1", U"",
  };
  // The argument only names the type; its value is not used.
  auto general = [](auto t) {
    using T = decltype(t);
    return readNumber<T>(&detail::convertIntegral<T>);
  };
  for (const char32_t* t : texts) {
    SCOPED_TRACE(s(t));
    // 6 and 7 lie on the two sides of the limit for a leading minus.
    for (int d : {0, 6, 7, 11}) {
      EXPECT_EQ(readPrec_to_S(readPrec<Int>(), d, t), readPrec_to_S(general(Int{}), d, t));
      // The narrow types put 255, 256 and -128 from the list at or past the edges of their ranges.
      EXPECT_EQ(readPrec_to_S(readPrec<Word8>(), d, t), readPrec_to_S(general(Word8{}), d, t));
      EXPECT_EQ(readPrec_to_S(readPrec<Int8>(), d, t), readPrec_to_S(general(Int8{}), d, t));
    }
  }
  // Pins one result outright, since the comparisons above would also hold if both paths were wrong
  // alike.
  auto r = reads<Int>(U"12abc");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, 12);
  EXPECT_EQ(r[0].second, U"abc");
}

TEST(Reads, YieldsTheRest) {
  auto r = reads<Int>(U"12 rest");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, 12);
  EXPECT_EQ(r[0].second, U" rest");
  EXPECT_TRUE(reads<Int>(U"rest").empty());
}

TEST(ReadDouble, ReadsBackDisplayedValues) {
  // The fixed seed gives the same values on each run.
  std::mt19937_64 gen(42);
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.5,
                                0.1,
                                1e-2,
                                1e7,
                                12345678.9,
                                1e22,
                                5e-324,
                                2.2250738585072014e-308,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity()};
  for (int i = 0; i < 2000; ++i) {
    double x;
    // Random bits, unlike a uniform draw from a range, spread the values over all exponents, from
    // tiny to huge.
    Word64 bits = gen();
    std::memcpy(&x, &bits, sizeof x);
    // Leaves out NaN, which equals nothing and would fail the comparison below, and the
    // infinities, which the list already holds.
    if (std::isfinite(x)) values.push_back(x);
  }
  for (double x : values) {
    String text;
    showsPrec(11, x, text);  // negative values in parentheses
    SCOPED_TRACE(s(text));
    double back = read<double>(text);
    EXPECT_EQ(back, x);
    // Needed for -0.0, which compares equal to 0.0.
    EXPECT_EQ(std::signbit(back), std::signbit(x));
  }
  EXPECT_TRUE(std::isnan(read<double>(U"NaN")));
}

TEST(ReadDouble, OtherForms) {
  struct Case {
    const char32_t* input;
    double value;
  } cases[] = {
      {U"5", 5.0},
      {U"-Infinity", -std::numeric_limits<double>::infinity()},
      {U"1e500", std::numeric_limits<double>::infinity()},
      {U"1e99999999999999999999", std::numeric_limits<double>::infinity()},
      {U"1e-500", 0.0},
      {U"0.000000000000000000001e21", 1.0},
      {U"1000000000000000000000e-21", 1.0},
      {U"0x10", 16.0},
      {U"0o777", 511.0},
      {U"0xFFFFFFFFFFFFFFFFFF", 4722366482869645213696.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(s(c.input));
    // Equality is exact. Digits and exponent have to be combined before rounding, so that
    // twenty-one places one way and e21 the other give exactly 1. The hexadecimal text is 2^72 -
    // 1, which needs 72 bits and rounds to 2^72 in a double.
    EXPECT_EQ(read<double>(c.input), c.value);
  }
  // Reads as 1 with "." left over, and that is not white space; ".5" below does not even start
  // with a number.
  EXPECT_EQ(readMaybe<double>(U"1."), std::nullopt);
  EXPECT_EQ(readMaybe<double>(U".5"), std::nullopt);
}

TEST(ReadFloat, RoundsOnceToFloat) {
  // 1.00000005960464477539062500001 lies just above the midpoint between two floats; rounding
  // through double first would land on the midpoint and round to even, downwards.
  EXPECT_EQ(read<float>(U"1.00000005960464477539062500001"), 1.00000012f);
  EXPECT_EQ(read<float>(show(3.4028235e38f)), 3.4028235e38f);
  // Fits a double but lies beyond the largest float, about 3.4e38.
  EXPECT_EQ(read<float>(U"1e39"), std::numeric_limits<float>::infinity());
}

// ---- Compound forms ---------------------------------------------------------------------------

TEST(ReadCompound, StandardTypes) {
  EXPECT_EQ(read<bool>(U" True "), true);
  EXPECT_EQ(read<bool>(U"(False)"), false);
  EXPECT_EQ(readMaybe<bool>(U"true"), std::nullopt);
  EXPECT_EQ(read<Ordering>(U"GT"), Ordering::GT);
  // The two parentheses are separate lexemes, so a space may stand between them.
  EXPECT_EQ(read<Unit>(U"( )"), unit);
  EXPECT_EQ(read<Unit>(U"(())"), unit);
  EXPECT_EQ(read<Maybe<Int>>(U"Nothing"), std::nullopt);
  EXPECT_EQ(read<Maybe<Int>>(U"Just (-2)"), Maybe<Int>(-2));
  // The argument of `Just` is read above precedence 6, so a negative number needs its parentheses;
  // "Just Just 3" fails for the like reason.
  EXPECT_EQ(readMaybe<Maybe<Int>>(U"Just -2"), std::nullopt);
  EXPECT_EQ(read<Maybe<Maybe<Int>>>(U"Just (Just 3)"), Maybe<Maybe<Int>>(Maybe<Int>(3)));
  EXPECT_EQ(readMaybe<Maybe<Maybe<Int>>>(U"Just Just 3"), std::nullopt);
  // `Nothing` takes no argument and needs no parentheses. The expected value is a full outer
  // `Maybe` holding an empty one, which differs from an outer `Nothing`.
  EXPECT_EQ(read<Maybe<Maybe<Int>>>(U"Just Nothing"), Maybe<Maybe<Int>>(Maybe<Int>()));
  EXPECT_EQ((read<Either<Int, bool>>(U"Left 3")), (Either<Int, bool>(Left(Int{3}))));
  EXPECT_EQ((read<Either<Int, bool>>(U"(Right True)")), (Either<Int, bool>(Right(true))));
  // Components of a pair are read at a low precedence, so -1 stands bare here, unlike after
  // `Just`.
  EXPECT_EQ((read<std::pair<Int, bool>>(U" ( -1 , True ) ")), (std::pair<Int, bool>(-1, true)));
  EXPECT_EQ((read<std::tuple<Int, Char, String>>(U"(1,'x',\"y\")")),
            (std::tuple<Int, Char, String>(1, U'x', U"y")));
  EXPECT_EQ((readMaybe<std::pair<Int, Int>>(U"(1,2,3)")), std::nullopt);
  EXPECT_EQ((readMaybe<std::pair<Int, Int>>(U"1,2")), std::nullopt);
}

TEST(ReadCompound, DisplayedValuesReadBack) {
  using T = std::vector<std::tuple<Maybe<Int>, Either<String, double>, std::pair<Char, bool>>>;
  // Each part needs care when shown: negative numbers under a constructor, a quote and a newline
  // in a string, an apostrophe as a character, and a letter outside ASCII.
  T v = {{Maybe<Int>(-3), Either<String, double>(Left(String(U"a\"b\n"))), {U'\'', true}},
         {std::nullopt, Either<String, double>(Right(-0.25)), {U'\u00e9', false}}};
  EXPECT_EQ(read<T>(show(v)), v);
}

TEST(ReadList, Forms) {
  using V = std::vector<Int>;
  EXPECT_EQ(read<V>(U"[]"), V{});
  EXPECT_EQ(read<V>(U" [ ] "), V{});
  EXPECT_EQ(read<V>(U"[1,-2,3]"), (V{1, -2, 3}));
  EXPECT_EQ(read<V>(U"[ 1 , (-2) ]"), (V{1, -2}));
  EXPECT_EQ(read<V>(U"([1])"), V{1});
  EXPECT_EQ(read<std::vector<V>>(U"[[1],[],[2,3]]"), (std::vector<V>{{1}, {}, {2, 3}}));
  for (const char32_t* bad : {U"[1,]", U"[,1]", U"[1 2]", U"[1", U"1]", U"[1,,2]"}) {
    SCOPED_TRACE(s(bad));
    EXPECT_EQ(readMaybe<V>(bad), std::nullopt);
  }
  // Unlike `read`, `readList` accepts text after the list and hands it back.
  auto r = readList<Int>(U"[1,2] tail");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, (V{1, 2}));
  EXPECT_EQ(r[0].second, U" tail");
}

// ---- Front doors ------------------------------------------------------------------------------

TEST(Read, FailuresAndAmbiguity) {
  EXPECT_THROW_TEXT(read<Int>(U"x"), ErrorCall, U"Prelude.read: no parse");
  // A parse that leaves text behind gives the same message as none at all.
  EXPECT_THROW_TEXT(read<Int>(U"5 x"), ErrorCall, U"Prelude.read: no parse");
  // Two parses that both reach the end of the text are an error, not a choice of the first;
  // `readsPrec` at the end of this test shows both.
  EXPECT_THROW_TEXT(read<Twice>(U"5"), ErrorCall, U"Prelude.read: ambiguous parse");
  EXPECT_EQ(readEither<Int>(U"x"), (Either<String, Int>(Left(String(U"Prelude.read: no parse")))));
  EXPECT_EQ(readEither<Twice>(U"1"),
            (Either<String, Twice>(Left(String(U"Prelude.read: ambiguous parse")))));
  EXPECT_EQ(readEither<Int>(U" 7 \n"), (Either<String, Int>(Right(Int{7}))));
  EXPECT_EQ(readsPrec<Twice>(0, U"1").size(), 2u);
}

TEST(ReadPrecMonad, AFieldWhoseParsesGoOnToNoneOrOne) {
  // The field's reader runs its function over several parses, which keep none or one of them:
  // the fields after it go on from what is kept, and nothing when nothing is.
  EXPECT_EQ(readMaybe<Pair<0>>(U"P 4"), std::nullopt);
  EXPECT_EQ(readMaybe<Pair<0>>(U"(P 4)"), std::nullopt);
  // Keeps the second of the two parses, and the next line the first, so neither position is
  // favoured.
  EXPECT_EQ(readMaybe<Pair<2>>(U"P 4"), (Pair<2>{{2}, 4}));
  EXPECT_EQ(readMaybe<Pair<1>>(U"(P 4)"), (Pair<1>{{1}, 4}));
  // The first component takes no text, hence nothing before the comma; the failure comes from the
  // field, not from the missing text.
  EXPECT_EQ((readMaybe<std::pair<Chosen<0>, Int>>(U"(,4)")), std::nullopt);
  EXPECT_EQ((readMaybe<std::tuple<Chosen<0>, Int, Int>>(U"(,4,5)")), std::nullopt);
}

TEST(ReadPrecMonad, BindAltAndFmap) {
  // "n xs": a count, then that many Ints.
  ReadPrec<std::vector<Int>> counted = platform::bind(readPrec<Int>(), [](const Int& n) {
    // Captures `n` by value because the parser returned here runs after the function's reference
    // argument may have ended.
    return ReadPrec<std::vector<Int>>(
        [n](int d, std::u32string_view in, ReadResults<std::vector<Int>>& out) {
          // Holds the numbers read so far and the text still to read.
          std::vector<std::pair<std::vector<Int>, std::u32string_view>> st{{{}, in}};
          for (Int i = 0; i < n && !st.empty(); ++i) {
            auto r = readPrec<Int>()(d, st[0].second);
            // Returning without adding to `out` is how a body reports no parse, here when there
            // are fewer numbers than the count asks for.
            if (r.empty()) return;
            st[0].first.push_back(r[0].first);
            st[0].second = r[0].second;
          }
          out.push_back(st[0]);
        });
  });
  // The count 2 takes 7 and 8; the 9 stays in the rest.
  EXPECT_EQ(readPrec_to_S(counted, 0, U"2 7 8 9").at(0).first, (std::vector<Int>{7, 8}));
  auto either =
      platform::alt(platform::fmap([](const Int& x) { return x + 1; }, readPrec<Int>()),
                    platform::then(expectP(Lexeme::ident(U"one")), pure<ReadPrecK>(Int{1})));
  // The first alternative adds one to the number it reads, so 4 gives 5. For "one" below, `then`
  // drops the matched name and gives the constant 1.
  EXPECT_EQ(readPrec_to_S(either, 0, U"4").at(0).first, 5);
  EXPECT_EQ(readPrec_to_S(either, 0, U"one").at(0).first, 1);
  EXPECT_TRUE(readPrec_to_S(platform::empty<ReadPrecK, Int>(), 0, U"1").empty());
}

}  // namespace read_test
}  // namespace foundry
