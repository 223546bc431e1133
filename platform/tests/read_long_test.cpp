#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/core/show.hpp>

#include "expect_throw.hpp"
#include "read_fixture.hpp"

namespace foundry {
namespace read_long_test {

using namespace platform;

// A recursive type whose form is parenthesised itself: "L" or "(a,b)".
struct Fork {
  std::vector<Fork> kids;  // none or two
  friend bool operator==(const Fork&, const Fork&) = default;
};
// A pair of Ints read from a copy of the input, as a reader that rewrites its text first would.
struct Copied {
  std::pair<Int, Int> v;
  friend bool operator==(const Copied&, const Copied&) = default;
};
// "A", with two parses (values 1 and 2) that a body of the reader's own gives.
struct TwoWays {
  Int v;
  friend bool operator==(const TwoWays&, const TwoWays&) = default;
};
// A number whose mapping raises ErrorCall "flaky" on its call number failAt (counted from 1).
struct Flaky {
  static inline int calls = 0;
  static inline int failAt = 0;
  Int v;
  friend bool operator==(const Flaky&, const Flaky&) = default;
};
// A pair (TwoWays, Flaky) read by a body through the pair's reader, read again when it raises.
struct Retried {
  std::pair<TwoWays, Flaky> v;
  friend bool operator==(const Retried&, const Retried&) = default;
};

}  // namespace read_long_test

template <>
struct platform::Read<read_long_test::Fork> {
  using Fork = read_long_test::Fork;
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
struct platform::Read<read_long_test::Copied> {
  using Copied = read_long_test::Copied;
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
struct platform::Read<read_long_test::TwoWays> {
  using T = read_long_test::TwoWays;
  static ReadPrec<T> readPrec() {
    return parens(platform::then(expectP(Lexeme::ident(U"A")),
                                 ReadPrec<T>([](int, std::u32string_view in, ReadResults<T>& out) {
                                   out.emplace_back(T{1}, in);
                                   out.emplace_back(T{2}, in);
                                 })));
  }
};

template <>
struct platform::Read<read_long_test::Flaky> {
  using T = read_long_test::Flaky;
  // A mapping of Int's reader, which no memo keeps: the pair reads it again after each of its
  // first field's parses.
  static ReadPrec<T> readPrec() {
    return platform::fmap(
        [](Int v) {
          if (++T::calls == T::failAt) throw ErrorCall(U"flaky");
          return T{v};
        },
        platform::readPrec<Int>());
  }
};

template <>
struct platform::Read<read_long_test::Retried> {
  using R = read_long_test::Retried;
  using P = std::pair<read_long_test::TwoWays, read_long_test::Flaky>;
  static ReadPrec<R> readPrec() {
    return parens(ReadPrec<R>([](int d, std::u32string_view in, ReadResults<R>& out) {
      std::vector<std::pair<P, String>> found;
      try {
        found = platform::readsPrec<P>(d, in);
      } catch (const ErrorCall&) {
        found = platform::readsPrec<P>(d, in);
      }
      for (auto& [v, rest] : found) out.emplace_back(R{v}, in.substr(in.size() - rest.size()));
    }));
  }
};

namespace read_long_test {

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

// The pair form "(" a "," b ")" inside parens, built from the general combinators.
template <class A, class B>
ReadPrec<std::pair<A, B>> generalPair(const ReadPrec<A>& a, const ReadPrec<B>& b) {
  auto both = platform::bind(a, [b](const A& x) {
    return platform::then(expectP(Lexeme::punc(U",")),
                          platform::fmap([x](const B& y) { return std::pair<A, B>(x, y); }, b));
  });
  return parens(paren(both));
}

TEST(ReadTuple, SameParsesAsTheGeneralForm) {
  // A tuple whose first field ends in parens of a reader that never starts with "(" reads
  // that field once after a run of parentheses. Its parses, their order and their rests are
  // those of the form built from the general combinators, at every depth of parentheses around
  // it, for first fields with several parses, some of which take ")" themselves.
  ReadPrec<Int> number = readPrec<Int>();
  ReadPrec<Int> twice = parens(choice(number, platform::fmap([](Int v) { return v + 100; }, number)));
  ReadPrec<Int> x = platform::then(expectP(Lexeme::ident(U"x")), pure<ReadPrecK>(Int{0}));
  ReadPrec<Int> xClosed = platform::then(
      expectP(Lexeme::ident(U"x")),
      platform::then(expectP(Lexeme::punc(U")")), pure<ReadPrecK>(Int{1})));
  ReadPrec<Int> greedy = parens(choice(x, xClosed));
  ReadPrec<std::vector<Int>> ints = readPrec<std::vector<Int>>();
  ReadPrec<Maybe<Int>> maybe = readPrec<Maybe<Int>>();
  auto tupleOf = [](auto a, auto b) {
    return detail::typed<std::pair<typename decltype(a)::value_type,
                                   typename decltype(b)::value_type>>(detail::tupleParser(
        {detail::parserOf(a), detail::parserOf(b)},
        detail::makerOf<std::pair<typename decltype(a)::value_type,
                                  typename decltype(b)::value_type>,
                        typename decltype(a)::value_type, typename decltype(b)::value_type>(
            [](auto u, auto v) { return std::pair(u, v); })));
  };
  // Texts near the form: atoms and pairs of them, each inside a few parentheses closed by about
  // as many, with white space here and there.
  const char32_t* atoms[] = {U"1", U"-2", U"[3]", U"Just 4", U"Nothing", U"x", U"x)", U""};
  std::mt19937 gen(11);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
  auto term = [&](auto& self, int depth) -> String {
    String t = depth > 0 && pick(2) ? U"(" + self(self, depth - 1) + U"," + self(self, depth - 1) +
                                          U")"
                                    : String(atoms[pick(static_cast<int>(std::size(atoms)))]);
    int opens = pick(4);
    int closes = std::max(0, opens + pick(3) - 1);
    return String(static_cast<std::size_t>(opens), U'(') + (pick(4) ? U"" : U" ") + t +
           String(static_cast<std::size_t>(closes), U')');
  };
  for (int i = 0; i < 4000; ++i) {
    String text = term(term, 2) + (pick(3) ? U"" : U" )");
    SCOPED_TRACE(s(text));
    auto same = [&](const auto& a, const auto& b) {
      auto tuple = tupleOf(a, b);
      auto general = generalPair(a, b);
      for (int d : {0, 11}) {
        EXPECT_EQ(tuple(d, text), general(d, text));
        EXPECT_EQ(parens(tuple)(d, text), parens(general)(d, text));
      }
    };
    same(number, number);
    same(twice, number);
    same(greedy, number);
    same(greedy, greedy);
    same(ints, maybe);
    same(maybe, twice);
  }
  // The platform's readers are such tuples.
  EXPECT_EQ((read<std::pair<Int, Int>>(U"(((1)),2)")), (std::pair<Int, Int>(1, 2)));
  EXPECT_EQ((read<std::tuple<Int, Int, Int>>(U"(( (1) , 2,((3))))")), (std::tuple<Int, Int, Int>(1, 2, 3)));
  EXPECT_EQ((readMaybe<std::pair<Int, Int>>(U"((1),2))")), std::nullopt);
}

TEST(ReadTuple, AFailureCaughtInsideLeavesTheMemoAsBefore) {
  // Inside a run of parentheses the pair reads its first field once after the run and keeps the
  // pairs it makes from each of that field's parses. The second field's reader raises while the
  // pair is made from the second of them; the body catches it and reads the same text again in
  // the same parse: the same pairs as a read that never raised, at each depth.
  String text = U"(((((A,5)))))";
  Flaky::calls = 0;
  Flaky::failAt = 0;
  auto plain = readPrec_to_S(readPrec<Retried>(), 0, text);
  Flaky::calls = 0;
  Flaky::failAt = 2;
  auto retried = readPrec_to_S(readPrec<Retried>(), 0, text);
  EXPECT_GT(Flaky::calls, 2);
  EXPECT_EQ(retried, plain);
  // The two parses of the first field, at each of the five depths the pair may stand at.
  std::vector<std::pair<Retried, String>> expected;
  for (int depth = 0; depth < 5; ++depth) {
    for (Int a : {1, 2}) expected.push_back({Retried{{TwoWays{a}, Flaky{5}}}, U""});
  }
  EXPECT_EQ(plain, expected);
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

}  // namespace read_long_test
}  // namespace foundry
