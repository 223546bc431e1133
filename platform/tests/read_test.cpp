#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

#include "expect_throw.hpp"

using namespace platform;

namespace {

std::string s(const String& x) { return utf8(x); }

// A constructor form and a record form, with display forms written as Show writes them.
struct Box {
  Int n;
  friend bool operator==(const Box&, const Box&) = default;
};
struct Point {
  Int x;
  bool y;
  friend bool operator==(const Point&, const Point&) = default;
};
// The shape of an array's text form: "grid (lo,hi) [(i,e),...]" at precedence 10.
struct Grid {
  std::pair<Int, Int> bounds;
  std::vector<std::pair<Int, Int>> assocs;
  friend bool operator==(const Grid&, const Grid&) = default;
};
// A recursive type whose reader names itself.
struct Tree {
  std::vector<Tree> kids;  // empty for a leaf
  bool leaf = true;
  friend bool operator==(const Tree&, const Tree&) = default;
};
// A recursive type whose form is parenthesised itself: "L" or "(a,b)".
struct Fork {
  std::vector<Fork> kids;  // none or two
  friend bool operator==(const Fork&, const Fork&) = default;
};
// A type read the old way, through readsPrec only.
struct Digit {
  int v;
  friend bool operator==(const Digit&, const Digit&) = default;
};
// A reader that finds every parse twice.
struct Twice {
  Int v;
  friend bool operator==(const Twice&, const Twice&) = default;
};
// A pair of Ints read from a copy of the input, as a reader that rewrites its text first would.
struct Copied {
  std::pair<Int, Int> v;
  friend bool operator==(const Copied&, const Copied&) = default;
};

}  // namespace

template <>
struct platform::Read<Box> {
  static ReadPrec<Box> readPrec() {
    return parens(readConstructor<Box, Int>(U"Box", [](Int n) { return Box{n}; }));
  }
};

template <>
struct platform::Read<Point> {
  static ReadPrec<Point> readPrec() {
    return parens(readRecord<Point, Int, bool>(U"Point", {U"x", U"y"},
                                               [](Int x, bool y) { return Point{x, y}; }));
  }
};

template <>
struct platform::Read<Grid> {
  static ReadPrec<Grid> readPrec() {
    return parens(readConstructor<Grid, std::pair<Int, Int>, std::vector<std::pair<Int, Int>>>(
        U"grid", [](std::pair<Int, Int> b, std::vector<std::pair<Int, Int>> as) {
          return Grid{b, std::move(as)};
        }));
  }
};

template <>
struct platform::Read<Tree> {
  static ReadPrec<Tree> readPrec() {
    return parens(
        choice(readConstructor<Tree>(U"Leaf", [] { return Tree{}; }),
               readConstructor<Tree, std::vector<Tree>>(
                   U"Node", [](std::vector<Tree> ks) { return Tree{std::move(ks), false}; })));
  }
};

template <>
struct platform::Read<Fork> {
  // "(" a "," b ")" with paren, not the pair reader, whose own parens would make every extra
  // parenthesis ambiguous.
  static ReadPrec<Fork> readPrec() {
    auto both = platform::bind(platform::readPrec<Fork>(), [](const Fork& a) {
      return platform::then(
          expectP(Lexeme::punc(U",")),
          platform::fmap([a](const Fork& b) { return Fork{{a, b}}; }, platform::readPrec<Fork>()));
    });
    return parens(choice(readConstructor<Fork>(U"L", [] { return Fork{}; }), paren(both)));
  }
};

template <>
struct platform::Read<Digit> {
  static std::vector<std::pair<Digit, String>> readsPrec(int, std::u32string_view in) {
    std::u32string_view t = in;
    while (!t.empty() && t[0] == U' ') t.remove_prefix(1);
    if (t.empty() || t[0] < U'0' || t[0] > U'9') return {};
    return {{Digit{static_cast<int>(t[0] - U'0')}, String(t.substr(1))}};
  }
};

template <>
struct platform::Read<Copied> {
  static std::vector<std::pair<Copied, String>> readsPrec(int d, std::u32string_view in) {
    String copy(in);
    std::vector<std::pair<Copied, String>> out;
    for (auto& [v, rest] : platform::readsPrec<std::pair<Int, Int>>(d, copy)) {
      out.emplace_back(Copied{v}, rest);
    }
    return out;
  }
};

template <>
struct platform::Read<Twice> {
  static ReadPrec<Twice> readPrec() {
    auto one = platform::fmap([](Int v) { return Twice{v}; }, platform::readPrec<Int>());
    return choice(one, one);
  }
};

// ---- Lexer ------------------------------------------------------------------------------------

TEST(LexP, StandardLexemes) {
  auto num = [](std::string digits, std::optional<std::string> frac = {}, std::optional<Int> e = {},
                int base = 10) { return Lexeme::number(LexNumber{base, digits, frac, e}); };
  struct Case {
    const char32_t* input;
    Lexeme lexeme;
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
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(s(show(got[0].first)), s(show(c.lexeme)));
    EXPECT_EQ(got[0].first, c.lexeme);
    EXPECT_EQ(s(String(got[0].second)), s(c.rest));
  }
}

TEST(LexP, TextThatIsNoLexemeHasNoParse) {
  for (const char32_t* input : {U"'ab'", U"''", U"'a", U"\"open", U"'\\1114112'", U"'\\q'",
                                U"'\\&'", U"\"\\ x\"", U"'\\^a'", U"\u00A7", U"\u00E9t\u00E9"}) {
    SCOPED_TRACE(s(input));
    EXPECT_TRUE(lexP()(0, input).empty());
  }
}

TEST(ExpectP, MatchesWholeLexemesOnly) {
  EXPECT_EQ(expectP(Lexeme::ident(U"array"))(0, U" array (").size(), 1u);
  EXPECT_TRUE(expectP(Lexeme::ident(U"array"))(0, U"arrays").empty());
  EXPECT_TRUE(expectP(Lexeme::ident(U"array"))(0, U"Array").empty());
  EXPECT_TRUE(expectP(Lexeme::symbol(U"-"))(0, U"->").empty());
  EXPECT_EQ(expectP(Lexeme::punc(U"("))(0, U"  ((").at(0).second, U"(");
}

// ---- Characters and strings -------------------------------------------------------------------

TEST(ReadChar, ReadsBackEveryDisplayedCharacter) {
  std::vector<Char> chars;
  for (Char c = 0; c < 300; ++c) chars.push_back(c);
  for (Char c : {0xD800u, 0xDFFFu, 0xFFFFu, 0x10000u, 0x10FFFFu}) chars.push_back(c);
  String all(chars.begin(), chars.end());
  for (Char c : chars) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_EQ(read<Char>(show(c)), c);
  }
  // Within a string, escapes meet the characters after them ("\SO" then "H", "\1234" then "5").
  String tricky = all + U"\x0EH\u04D25\x7F" + U"9";
  EXPECT_EQ(read<String>(show(tricky)), tricky);
}

TEST(ReadString, LiteralOrListOfCharacters) {
  EXPECT_EQ(read<String>(U"\"ab\""), U"ab");
  EXPECT_EQ(read<String>(U" ( \"ab\" ) "), U"ab");
  EXPECT_EQ(read<String>(U"['a', 'b']"), U"ab");
  EXPECT_EQ(read<String>(U"[]"), U"");
  EXPECT_EQ(read<std::vector<Char>>(U"\"ab\""), (std::vector<Char>{U'a', U'b'}));
  EXPECT_EQ(readMaybe<String>(U"'a'"), std::nullopt);
  EXPECT_EQ(read<std::vector<String>>(U"[\"a\",\"\"]"), (std::vector<String>{U"a", U""}));
}

// ---- Numbers ----------------------------------------------------------------------------------

TEST(ReadInt, DecimalsNegativesAndBases) {
  struct Case {
    const char32_t* input;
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
    EXPECT_EQ(readMaybe<Int>(c.input), c.value);
  }
}

TEST(ReadInt, NegativeNeedsParenthesesAboveSix) {
  EXPECT_EQ(readsPrec<Int>(6, U"-5").size(), 1u);
  EXPECT_TRUE(readsPrec<Int>(7, U"-5").empty());
  EXPECT_EQ(readsPrec<Int>(11, U"(-5)").at(0).first, -5);
  EXPECT_EQ(readsPrec<Int>(11, U"5").at(0).first, 5);
}

TEST(ReadInt, ValuesMustFitTheType) {
  EXPECT_EQ(readMaybe<Word8>(U"255"), Word8{255});
  EXPECT_EQ(readMaybe<Word8>(U"256"), std::nullopt);
  EXPECT_EQ(readMaybe<Int8>(U"-128"), Int8{-128});
  EXPECT_EQ(readMaybe<Int8>(U"128"), std::nullopt);
  EXPECT_EQ(readMaybe<Word>(U"18446744073709551615"), std::numeric_limits<Word>::max());
  EXPECT_EQ(readMaybe<Word>(U"18446744073709551616"), std::nullopt);
  EXPECT_EQ(readMaybe<Word>(U"-1"), std::nullopt);
  EXPECT_EQ(readMaybe<Word>(U"-0"), Word{0});
  EXPECT_EQ(readMaybe<Int32>(U"-2147483648"), std::numeric_limits<Int32>::min());
  EXPECT_EQ(readMaybe<Word16>(U"0xFFFF"), Word16{0xFFFF});
}

TEST(Reads, YieldsTheRest) {
  auto r = reads<Int>(U"12 rest");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, 12);
  EXPECT_EQ(r[0].second, U" rest");
  EXPECT_TRUE(reads<Int>(U"rest").empty());
}

TEST(ReadDouble, ReadsBackDisplayedValues) {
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
    Word64 bits = gen();
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) values.push_back(x);
  }
  for (double x : values) {
    String text;
    showsPrec(11, x, text);  // negative values in parentheses
    SCOPED_TRACE(s(text));
    double back = read<double>(text);
    EXPECT_EQ(back, x);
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
    EXPECT_EQ(read<double>(c.input), c.value);
  }
  EXPECT_EQ(readMaybe<double>(U"1."), std::nullopt);
  EXPECT_EQ(readMaybe<double>(U".5"), std::nullopt);
}

TEST(ReadFloat, RoundsOnceToFloat) {
  // 1.00000005960464477539062500001 lies just above the midpoint between two floats; rounding
  // through double first would land on the midpoint and round to even, downwards.
  EXPECT_EQ(read<float>(U"1.00000005960464477539062500001"), 1.00000012f);
  EXPECT_EQ(read<float>(show(3.4028235e38f)), 3.4028235e38f);
  EXPECT_EQ(read<float>(U"1e39"), std::numeric_limits<float>::infinity());
}

// ---- Compound forms ---------------------------------------------------------------------------

TEST(ReadCompound, StandardTypes) {
  EXPECT_EQ(read<bool>(U" True "), true);
  EXPECT_EQ(read<bool>(U"(False)"), false);
  EXPECT_EQ(readMaybe<bool>(U"true"), std::nullopt);
  EXPECT_EQ(read<Ordering>(U"GT"), Ordering::GT);
  EXPECT_EQ(read<Unit>(U"( )"), unit);
  EXPECT_EQ(read<Unit>(U"(())"), unit);
  EXPECT_EQ(read<Maybe<Int>>(U"Nothing"), std::nullopt);
  EXPECT_EQ(read<Maybe<Int>>(U"Just (-2)"), Maybe<Int>(-2));
  EXPECT_EQ(readMaybe<Maybe<Int>>(U"Just -2"), std::nullopt);
  EXPECT_EQ(read<Maybe<Maybe<Int>>>(U"Just (Just 3)"), Maybe<Maybe<Int>>(Maybe<Int>(3)));
  EXPECT_EQ(readMaybe<Maybe<Maybe<Int>>>(U"Just Just 3"), std::nullopt);
  EXPECT_EQ(read<Maybe<Maybe<Int>>>(U"Just Nothing"), Maybe<Maybe<Int>>(Maybe<Int>()));
  EXPECT_EQ((read<Either<Int, bool>>(U"Left 3")), (Either<Int, bool>(Left(Int{3}))));
  EXPECT_EQ((read<Either<Int, bool>>(U"(Right True)")), (Either<Int, bool>(Right(true))));
  EXPECT_EQ((read<std::pair<Int, bool>>(U" ( -1 , True ) ")), (std::pair<Int, bool>(-1, true)));
  EXPECT_EQ((read<std::tuple<Int, Char, String>>(U"(1,'x',\"y\")")),
            (std::tuple<Int, Char, String>(1, U'x', U"y")));
  EXPECT_EQ((readMaybe<std::pair<Int, Int>>(U"(1,2,3)")), std::nullopt);
  EXPECT_EQ((readMaybe<std::pair<Int, Int>>(U"1,2")), std::nullopt);
}

TEST(ReadCompound, DisplayedValuesReadBack) {
  using T = std::vector<std::tuple<Maybe<Int>, Either<String, double>, std::pair<Char, bool>>>;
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
  auto r = readList<Int>(U"[1,2] tail");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].first, (V{1, 2}));
  EXPECT_EQ(r[0].second, U" tail");
}

// ---- Front doors ------------------------------------------------------------------------------

TEST(Read, FailuresAndAmbiguity) {
  EXPECT_THROW_TEXT(read<Int>(U"x"), ErrorCall, U"Prelude.read: no parse");
  EXPECT_THROW_TEXT(read<Int>(U"5 x"), ErrorCall, U"Prelude.read: no parse");
  EXPECT_THROW_TEXT(read<Twice>(U"5"), ErrorCall, U"Prelude.read: ambiguous parse");
  EXPECT_EQ(readEither<Int>(U"x"), (Either<String, Int>(Left(String(U"Prelude.read: no parse")))));
  EXPECT_EQ(readEither<Twice>(U"1"),
            (Either<String, Twice>(Left(String(U"Prelude.read: ambiguous parse")))));
  EXPECT_EQ(readEither<Int>(U" 7 \n"), (Either<String, Int>(Right(Int{7}))));
  EXPECT_EQ(readsPrec<Twice>(0, U"1").size(), 2u);
}

// ---- Readers written for a type ---------------------------------------------------------------

TEST(ReadConstructor, PrecedenceAndParentheses) {
  EXPECT_EQ(read<Box>(U"Box 3"), Box{3});
  EXPECT_EQ(read<Box>(U"(Box (-3))"), Box{-3});
  EXPECT_EQ(readMaybe<Box>(U"Box -3"), std::nullopt);
  EXPECT_EQ(readMaybe<Box>(U"Boxes 3"), std::nullopt);
  EXPECT_TRUE(readsPrec<Box>(11, U"Box 3").empty());
  EXPECT_EQ(readsPrec<Box>(11, U"((Box 3))").size(), 1u);
  EXPECT_EQ(read<Maybe<Box>>(U"Just (Box 1)"), Maybe<Box>(Box{1}));
}

TEST(ReadConstructor, ArrayShapedForm) {
  Grid g{{0, 2}, {{0, 1}, {1, 2}, {2, 3}}};
  const char32_t* bare = U"grid (0,2) [(0,1),(1,2),(2,3)]";
  EXPECT_EQ(read<Grid>(bare), g);
  EXPECT_EQ(read<Grid>(U" grid ( 0 , 2 ) [ ( 0 , 1 ) , ( 1 , 2 ) , ( 2 , 3 ) ] "), g);
  EXPECT_EQ(read<Grid>(U"grid (1,0) []"), (Grid{{1, 0}, {}}));
  for (int d : {0, 10, 11}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(readsPrec<Grid>(d, bare).size(), d <= 10 ? 1u : 0u);
    EXPECT_EQ(readsPrec<Grid>(d, U"(grid (0,2) [(0,1),(1,2),(2,3)])").size(), 1u);
    EXPECT_EQ(readsPrec<Grid>(d, U"(((grid (0,2) [(0,1),(1,2),(2,3)])))").size(), 1u);
  }
  EXPECT_EQ(readMaybe<Grid>(U"grids (0,2) []"), std::nullopt);
  EXPECT_EQ(readMaybe<Grid>(U"Grid (0,2) []"), std::nullopt);
  EXPECT_EQ(read<std::vector<Grid>>(U"[grid (0,0) [(0,1)],grid (1,0) []]"),
            (std::vector<Grid>{{{0, 0}, {{0, 1}}}, {{1, 0}, {}}}));
}

TEST(ReadRecord, Form) {
  EXPECT_EQ(read<Point>(U"Point {x = -1, y = True}"), (Point{-1, true}));
  EXPECT_EQ(read<Point>(U" Point{ x=2 ,y=False } "), (Point{2, false}));
  EXPECT_EQ(readsPrec<Point>(11, U"Point {x = 1, y = True}").size(), 1u);
  for (const char32_t* bad :
       {U"Point {y = True, x = 1}", U"Point {x = 1}", U"Point {x = 1, y = True,}",
        U"Point x = 1, y = True", U"Point {x = 1 y = True}"}) {
    SCOPED_TRACE(s(bad));
    EXPECT_EQ(readMaybe<Point>(bad), std::nullopt);
  }
  EXPECT_EQ(read<Maybe<Point>>(U"Just Point {x = 0, y = True}"), Maybe<Point>(Point{0, true}));
}

TEST(ReadRecursive, ReaderMayNameItself) {
  Tree t = read<Tree>(U"Node [Leaf,Node [Leaf],Node []]");
  Tree expected{{Tree{}, Tree{{Tree{}}, false}, Tree{{}, false}}, false};
  EXPECT_EQ(t, expected);
}

TEST(ReadsPrecOnly, UsableAsAParser) {
  EXPECT_EQ(read<std::vector<Digit>>(U"[1, 2]"), (std::vector<Digit>{{1}, {2}}));
  EXPECT_EQ(read<Digit>(U" 7 "), Digit{7});
  EXPECT_EQ(readMaybe<Digit>(U"(7)"), std::nullopt);  // its reader takes no parentheses
}

TEST(ReadPrecMonad, BindAltAndFmap) {
  // "n xs": a count, then that many Ints.
  ReadPrec<std::vector<Int>> counted = platform::bind(readPrec<Int>(), [](const Int& n) {
    return ReadPrec<std::vector<Int>>(
        [n](int d, std::u32string_view in, ReadResults<std::vector<Int>>& out) {
          std::vector<std::pair<std::vector<Int>, std::u32string_view>> st{{{}, in}};
          for (Int i = 0; i < n && !st.empty(); ++i) {
            auto r = readPrec<Int>()(d, st[0].second);
            if (r.empty()) return;
            st[0].first.push_back(r[0].first);
            st[0].second = r[0].second;
          }
          out.push_back(st[0]);
        });
  });
  EXPECT_EQ(readPrec_to_S(counted, 0, U"2 7 8 9").at(0).first, (std::vector<Int>{7, 8}));
  auto either =
      platform::alt(platform::fmap([](const Int& x) { return x + 1; }, readPrec<Int>()),
                    platform::then(expectP(Lexeme::ident(U"one")), pure<ReadPrecK>(Int{1})));
  EXPECT_EQ(readPrec_to_S(either, 0, U"4").at(0).first, 5);
  EXPECT_EQ(readPrec_to_S(either, 0, U"one").at(0).first, 1);
  EXPECT_TRUE(readPrec_to_S(platform::empty<ReadPrecK, Int>(), 0, U"1").empty());
}

// ---- Long inputs ------------------------------------------------------------------------------

TEST(ReadLong, ListOfAHundredThousandElements) {
  std::vector<Int> v(100000);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<Int>(i) * (i % 2 ? -1 : 1);
  EXPECT_EQ(read<std::vector<Int>>(show(v)), v);
  std::vector<std::pair<Int, bool>> pairs(100000, {-7, true});
  EXPECT_EQ((read<std::vector<std::pair<Int, bool>>>(show(pairs))), pairs);
}

TEST(ReadLong, DeepParenthesesAndLongLiterals) {
  constexpr std::size_t depth = 100000;
  String nested = String(depth, U'(') + U"-5" + String(depth, U')');
  EXPECT_EQ(read<Int>(nested), -5);
  EXPECT_EQ(readMaybe<Int>(String(depth, U'(') + U"5" + String(depth - 1, U')')), std::nullopt);
  String big(1000000, U'x');
  big[500000] = U'\n';
  EXPECT_EQ(read<String>(show(big)), big);
}

TEST(ReadLong, CompoundValuesInDeepParentheses) {
  // Each reader inside a compound form tries its parses after every parenthesis of the run, so
  // these cost as much as the work were repeated per depth unless it is shared.
  constexpr std::size_t n = 100000;
  auto nest = [](std::size_t k, const String& x) { return String(k, U'(') + x + String(k, U')'); };
  using P = std::pair<Int, Int>;
  EXPECT_EQ(read<P>(nest(n, U"(1,2)")), P(1, 2));
  EXPECT_EQ(read<P>(nest(n, U" ( -1 , 2 ) ")), P(-1, 2));
  EXPECT_EQ(read<P>(U"(" + nest(n, U"1") + U"," + nest(n, U"2") + U")"), P(1, 2));
  EXPECT_EQ(read<Box>(nest(n, U"Box " + nest(n, U"3"))), Box{3});
  EXPECT_EQ(read<Maybe<P>>(nest(n, U"Just " + nest(n, U"(1,2)"))), Maybe<P>(P(1, 2)));
  EXPECT_EQ((read<std::pair<Box, bool>>(nest(n, U"(Box 1,True)"))),
            (std::pair<Box, bool>({1}, true)));
  EXPECT_EQ(read<Point>(nest(n, U"Point {x = " + nest(n, U"-4") + U", y = True}")),
            (Point{-4, true}));
  EXPECT_EQ(read<Unit>(nest(n, U"()")), unit);
  // A recursive reader whose own form starts with "(": each depth is tried at each level.
  Fork leaf{};
  EXPECT_EQ(read<Fork>(nest(n, U"(" + nest(n, U"(L,L)") + U",L)")),
            (Fork{{Fork{{leaf, leaf}}, leaf}}));
  // One parenthesis too many or too few.
  EXPECT_EQ(readMaybe<P>(nest(n, U"(1,2)") + U")"), std::nullopt);
  EXPECT_EQ(readMaybe<P>(U"(" + nest(n, U"(1,2)")), std::nullopt);
  EXPECT_EQ(readMaybe<Box>(nest(n, U"Box 3") + U")"), std::nullopt);
  // Still ambiguous, however deep.
  EXPECT_THROW_TEXT(read<Twice>(nest(n, U"5")), ErrorCall, U"Prelude.read: ambiguous parse");
}

TEST(ReadLong, LongFieldsInDeepParentheses) {
  // Every depth tried for the pair finds the field, before the "," that only one depth meets.
  constexpr std::size_t n = 100000;
  std::vector<Int> v(n, 7);
  String text = U"(" + String(n, U'(') + show(v) + String(n, U')') + U",1)";
  EXPECT_EQ((read<std::pair<std::vector<Int>, Int>>(text)),
            (std::pair<std::vector<Int>, Int>(v, 1)));
  String str(n, U'z');
  String quoted = U"(" + String(n, U'(') + show(str) + String(n, U')') + U",1)";
  EXPECT_EQ((read<std::pair<String, Int>>(quoted)), (std::pair<String, Int>(str, 1)));
  String chars = U"(" + String(n, U'(') + U"['z'";
  for (std::size_t i = 1; i < n; ++i) chars += U",'z'";
  chars += U"]" + String(n, U')') + U",1)";
  EXPECT_EQ((read<std::pair<String, Int>>(chars)), (std::pair<String, Int>(str, 1)));
}

TEST(ReadLong, AmbiguousReaderFindsEveryDepth) {
  // A reader that adds parentheses around one that has them parses "((5))" three ways.
  ReadPrec<Int> twiceParenthesised = parens(readPrec<Int>());
  constexpr std::size_t n = 20000;
  String text = String(n, U'(') + U"5" + String(n, U')') + U" ";
  auto found = readPrec_to_S(twiceParenthesised, 0, text);
  ASSERT_EQ(found.size(), n + 1);
  for (const auto& [v, rest] : found) {
    EXPECT_EQ(v, 5);
    EXPECT_EQ(rest, U" ");
  }
}

// parens by its definition: p bare, then p after k "(" and followed by k ")", for k = 1, 2, ...
template <class A>
ReadResults<A> parensByDefinition(const ReadPrec<A>& p, int d, std::u32string_view in) {
  ReadResults<A> out = p(d, in);
  std::optional<std::u32string_view> pos = in;
  for (std::size_t k = 1; (pos = detail::expectPunc(U'(', *pos)); ++k) {
    for (auto& [a, rest] : p(0, *pos)) {
      std::optional<std::u32string_view> r = rest;
      for (std::size_t i = 0; i < k && r; ++i) r = detail::expectPunc(U')', *r);
      if (r) out.emplace_back(a, *r);
    }
  }
  return out;
}

TEST(ReadParens, EveryParseInTheOrderOfItsDefinition) {
  // Readers with parses at many depths (a lexeme is one, "(" too), readers with their own
  // parentheses inside, and random texts that are mostly parentheses.
  ReadPrec<Lexeme> lexeme = lexP();
  ReadPrec<Int> number = readPrec<Int>();
  ReadPrec<std::pair<Int, Int>> pair = readPrec<std::pair<Int, Int>>();
  ReadPrec<std::vector<Int>> inParens = paren(readPrec<std::vector<Int>>());
  const char32_t* pieces[] = {U"(", U"(", U"(",  U"(", U")",   U")", U")",
                              U" ", U"1", U"-2", U",", U"[3]", U"x"};
  std::mt19937 gen(7);
  for (int i = 0; i < 3000; ++i) {
    String text;
    for (int n = std::uniform_int_distribution<int>(1, 24)(gen); n > 0; --n) {
      text += pieces[std::uniform_int_distribution<std::size_t>(0, std::size(pieces) - 1)(gen)];
    }
    SCOPED_TRACE(s(text));
    for (int d : {0, 7, 11}) {
      EXPECT_EQ(parens(lexeme)(d, text), parensByDefinition(lexeme, d, text));
      EXPECT_EQ(parens(number)(d, text), parensByDefinition(number, d, text));
      EXPECT_EQ(parens(pair)(d, text), parensByDefinition(pair, d, text));
      EXPECT_EQ(parens(inParens)(d, text), parensByDefinition(inParens, d, text));
    }
  }
}

TEST(ReadParens, ReadersThatParseACopyOfTheirInput) {
  // A reader may parse text of its own inside a parse; its parentheses share nothing with the
  // text around it. (This reader copies the rest of the input at each of the depths tried, so
  // the depth is kept small.)
  constexpr std::size_t depth = 100;
  String inner = String(depth, U'(') + U"(1,2)" + String(depth, U')');
  using T = std::tuple<Copied, Copied, Int>;
  String text =
      U"(" + String(depth, U'(') + inner + U"," + inner + U",3" + String(depth, U')') + U")";
  EXPECT_EQ(read<T>(text), (T{{{1, 2}}, {{1, 2}}, 3}));
  EXPECT_EQ(readMaybe<T>(text + U")"), std::nullopt);
}

TEST(ReadThreads, DeepParenthesesOnSeveralThreads) {
  std::vector<std::thread> threads;
  std::vector<int> ok(4, 0);
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&ok, i] {
      std::size_t depth = 20000 + 1000 * static_cast<std::size_t>(i);
      String text = String(depth, U'(') + U"(" + show(Int{i}) + U",True)" + String(depth, U')');
      ok[i] = read<std::pair<Int, bool>>(text) == std::pair<Int, bool>(i, true);
    });
  }
  for (auto& t : threads) t.join();
  for (int x : ok) EXPECT_EQ(x, 1);
}

TEST(ReadThreads, FirstUseFromSeveralThreads) {
  using T = std::vector<std::pair<Maybe<Word16>, Ordering>>;
  std::vector<std::thread> threads;
  std::vector<int> ok(8, 0);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&ok, i] {
      ok[i] = read<T>(U"[(Just 1,LT),(Nothing,GT)]") ==
              T{{Maybe<Word16>(1), Ordering::LT}, {std::nullopt, Ordering::GT}};
    });
  }
  for (auto& t : threads) t.join();
  for (int x : ok) EXPECT_EQ(x, 1);
}
