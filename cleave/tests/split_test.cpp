// The delimiter engine: the worked tables, the chunk-level steps, the fused engine checked
// against those steps on every policy, laziness, lifetimes and failures of tests.
#include <gtest/gtest.h>

#include <forward_list>
#include <list>
#include <random>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Data/List/Split.hpp"
#include "Data/List/Split/Internals.hpp"
#include "counting.hpp"
#include "stack_depth.hpp"

namespace dls = data_list_split_internals;
using dls::Chunk;
using dls::Splitter;
using Fields = std::vector<std::string>;

namespace {

template <class R>
Fields fields(R&& split) {
  Fields out;
  for (auto&& f : split) {
    std::string s;
    for (auto c : f) s += static_cast<char>(c);
    out.push_back(std::move(s));
  }
  return out;
}

template <class R>
std::vector<std::pair<bool, std::string>> chunks(R&& cs) {
  std::vector<std::pair<bool, std::string>> out;
  for (const auto& c : cs)
    out.emplace_back(c.isDelim(), std::string(c.elements().begin(), c.elements().end()));
  return out;
}

Splitter<char> with(Splitter<char> s, dls::DelimPolicy dp, dls::CondensePolicy cp,
                    dls::EndPolicy ib, dls::EndPolicy fb) {
  s.delimPolicy = dp;
  s.condensePolicy = cp;
  s.initBlankPolicy = ib;
  s.finalBlankPolicy = fb;
  return s;
}

}  // namespace

TEST(Split, WorkedPolicies) {
  using namespace dls;
  struct Case {
    DelimPolicy dp;
    CondensePolicy cp;
    EndPolicy ib, fb;
    Fields want;
  };
  const Case cases[] = {
      {Keep, KeepBlankFields, KeepBlank, KeepBlank, {"a", "x", "b", "x", "", "x", "c", "x", ""}},
      {Drop, KeepBlankFields, KeepBlank, KeepBlank, {"a", "b", "", "c", ""}},
      {Drop, DropBlankFields, KeepBlank, KeepBlank, {"a", "b", "c", ""}},
      {Drop, Condense, DropBlank, DropBlank, {"a", "b", "c"}},
      {Keep, Condense, KeepBlank, KeepBlank, {"a", "x", "b", "xx", "c", "x", ""}},
      {KeepLeft, KeepBlankFields, KeepBlank, KeepBlank, {"a", "xb", "x", "xc", "x"}},
      {KeepRight, KeepBlankFields, KeepBlank, KeepBlank, {"ax", "bx", "x", "cx", ""}},
  };
  for (const Case& c : cases) {
    Splitter<char> s = with(oneOf("x"), c.dp, c.cp, c.ib, c.fb);
    EXPECT_EQ(fields(split(s, std::string_view("axbxxcx"))), c.want)
        << platform::utf8(platform::show(c.dp));
  }
}

TEST(Split, RawCutAndSteps) {
  using namespace dls;
  auto raw = chunks(splitInternal(oneOf("x").delimiter, std::string_view("axbxxcx")));
  std::vector<std::pair<bool, std::string>> want = {
      {false, "a"}, {true, "x"}, {false, "b"}, {true, "x"}, {true, "x"}, {false, "c"}, {true, "x"}};
  EXPECT_EQ(raw, want);
  // A delimiter with no tests separates every element.
  auto none = chunks(splitInternal(onSublist("").delimiter, std::string_view("abc")));
  want = {{true, ""}, {false, "a"}, {true, ""}, {false, "b"}, {true, ""}, {false, "c"}};
  EXPECT_EQ(none, want);
  // Occurrences do not overlap.
  want = {{true, "xx"}, {false, "x"}};
  EXPECT_EQ(chunks(splitInternal(onSublist("xx").delimiter, std::string_view("xxx"))), want);

  std::vector<Chunk<char>> in = {Delim(std::vector<char>{'x'}), Delim(std::vector<char>{'y'}),
                                 Text(std::vector<char>{'a'}), Delim(std::vector<char>{'x'})};
  want = {{true, "xy"}, {false, "a"}, {true, "x"}};
  EXPECT_EQ(chunks(doCondense(Condense, in)), want);
  want = {{false, ""},  {true, "x"}, {false, ""}, {true, "y"},
          {false, "a"}, {true, "x"}, {false, ""}};
  EXPECT_EQ(chunks(insertBlanks(KeepBlankFields, in)), want);
  want = {{false, ""}, {true, "x"}, {true, "y"}, {false, "a"}, {true, "x"}, {false, ""}};
  EXPECT_EQ(chunks(insertBlanks(DropBlankFields, in)), want);
  want = {{false, ""}};
  EXPECT_EQ(chunks(insertBlanks(KeepBlankFields, std::vector<Chunk<char>>{})), want);
  // The inner step alone puts no blank in front.
  want = {{true, "x"}, {false, ""}, {true, "y"}, {false, "a"}, {true, "x"}, {false, ""}};
  EXPECT_EQ(chunks(insertBlanksPrime(Condense, in)), want);
  want = {{true, "x"}, {true, "y"}, {false, "a"}, {true, "x"}, {false, ""}};
  EXPECT_EQ(chunks(insertBlanksPrime(DropBlankFields, in)), want);
  want = {{true, "x"}, {false, "ya"}, {true, "x"}};
  EXPECT_EQ(chunks(mergeLeft(in)), want);
  want = {{true, "x"}, {true, "y"}, {false, "ax"}};
  EXPECT_EQ(chunks(mergeRight(in)), want);
  want = {{false, "a"}};
  EXPECT_EQ(chunks(doDrop(Drop, in)), want);
  std::vector<Chunk<char>> blanks = {Text(std::vector<char>{}), Text(std::vector<char>{}),
                                     Text(std::vector<char>{})};
  EXPECT_EQ(chunks(dropInitial(DropBlank, blanks)).size(), 2u);
  EXPECT_EQ(chunks(dropFinal(DropBlank, blanks)).size(), 2u);
  EXPECT_EQ(chunks(dropFinal(KeepBlank, blanks)).size(), 3u);
  EXPECT_TRUE(isDelim(in[0]) && isText(in[2]) && fromElem(in[2]) == std::vector<char>{'a'});
}

TEST(Split, MatchAndBreak) {
  using namespace dls;
  Delimiter<char> xy = onSublist("xy").delimiter;
  auto m = matchDelim(xy, std::string_view("xyz"));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->first, (std::vector<char>{'x', 'y'}));
  EXPECT_EQ(std::string_view(m->second.begin(), m->second.end()), "z");
  EXPECT_FALSE(matchDelim(xy, std::string_view("x")));
  auto b = breakDelim(xy, std::string_view("abxyc"));
  EXPECT_EQ(b.first, (std::vector<char>{'a', 'b'}));
  ASSERT_TRUE(b.second);
  EXPECT_EQ(std::string_view(b.second->second.begin(), b.second->second.end()), "c");
  EXPECT_FALSE(breakDelim(xy, std::string_view("abx")).second);
  // No tests: a match at once, even on an empty input.
  auto e = breakDelim(onSublist("").delimiter, std::string_view(""));
  EXPECT_TRUE(e.first.empty() && e.second && e.second->first.empty());
}

TEST(Split, ReadyMade) {
  using namespace dls;
  auto isX = [](char c) { return c == 'x'; };
  EXPECT_EQ(fields(splitOn("xy", std::string_view("axybxy"))), (Fields{"a", "b", ""}));
  EXPECT_EQ(fields(endBy("xy", std::string_view("axybxy"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(splitWhen(isX, std::string_view("xa"))), (Fields{"", "a"}));
  EXPECT_EQ(fields(linesBy(isX, std::string_view("axxbx"))), (Fields{"a", "", "b"}));
  EXPECT_EQ(fields(wordsBy(isX, std::string_view("xxaxxbx"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(split(oneOf("xy"), std::string_view("axbyc"))),
            (Fields{"a", "x", "b", "y", "c"}));
  EXPECT_EQ(fields(split(condense(oneOf("xy")), std::string_view("axyb"))),
            (Fields{"a", "xy", "b"}));
  EXPECT_EQ(fields(split(dropDelims(oneOf("xy")), std::string_view("axyb"))),
            (Fields{"a", "", "b"}));
  EXPECT_EQ(fields(split(startsWith("x"), std::string_view("xaxb"))), (Fields{"xa", "xb"}));
  EXPECT_EQ(fields(split(startsWith("x"), std::string_view("axb"))), (Fields{"a", "xb"}));
  EXPECT_EQ(fields(split(endsWith("x"), std::string_view("axbx"))), (Fields{"ax", "bx"}));
  EXPECT_EQ(fields(split(endsWith("x"), std::string_view("axb"))), (Fields{"ax", "b"}));
  EXPECT_EQ(fields(split(startsWithOneOf("xy"), std::string_view("xayb"))), (Fields{"xa", "yb"}));
  EXPECT_EQ(fields(split(endsWithOneOf("xy"), std::string_view("axby"))), (Fields{"ax", "by"}));
  EXPECT_EQ(fields(splitOneOf(",;", std::string_view("a,b;c"))), (Fields{"a", "b", "c"}));
  EXPECT_EQ(fields(endByOneOf(",;", std::string_view("a,b;"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(sepBy(",", std::string_view("a,b"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(unintercalate(",", std::string_view("a,b"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(sepByOneOf(",", std::string_view("a,b"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(split(dropDelims(dropBlanks(oneOf("x"))), std::string_view("xxaxxbxx"))),
            (Fields{"a", "b"}));
  EXPECT_EQ(fields(split(dropInnerBlanks(dropDelims(oneOf("x"))), std::string_view("axxb"))),
            (Fields{"a", "b"}));
  EXPECT_EQ(fields(split(dropInitBlank(dropDelims(oneOf("x"))), std::string_view("xa"))),
            (Fields{"a"}));
  EXPECT_EQ(fields(split(dropFinalBlank(dropDelims(oneOf("x"))), std::string_view("ax"))),
            (Fields{"a"}));
  EXPECT_EQ(fields(split(keepDelimsL(oneOf("x")), std::string_view("axb"))), (Fields{"a", "xb"}));
  EXPECT_EQ(fields(split(keepDelimsR(oneOf("x")), std::string_view("axb"))), (Fields{"ax", "b"}));
  // The setter applied last wins.
  EXPECT_EQ(fields(split(keepDelimsR(dropDelims(oneOf("x"))), std::string_view("axb"))),
            (Fields{"ax", "b"}));
}

TEST(Split, EdgeCases) {
  using namespace dls;
  std::string_view empty;
  auto isX = [](char c) { return c == 'x'; };
  for (const Fields& f :
       {fields(splitOn(",", empty)), fields(splitOneOf(",", empty)), fields(splitWhen(isX, empty)),
        fields(split(oneOf("x"), empty)), fields(split(onSublist("x"), empty)),
        fields(split(whenElt<char>(isX), empty)), fields(split(defaultSplitter<char>(), empty))})
    EXPECT_EQ(f, (Fields{""}));
  for (const Fields& f :
       {fields(endBy(",", empty)), fields(endByOneOf(",", empty)), fields(linesBy(isX, empty)),
        fields(wordsBy(isX, empty)), fields(split(startsWith("x"), empty)),
        fields(split(startsWithOneOf("x"), empty)), fields(split(endsWith("x"), empty)),
        fields(split(endsWithOneOf("x"), empty))})
    EXPECT_TRUE(f.empty());
  EXPECT_EQ(fields(splitOn("", std::string_view("abc"))), (Fields{"", "a", "b", "c"}));
  EXPECT_EQ(fields(split(oneOf(""), std::string_view("abc"))), (Fields{"abc"}));
  EXPECT_EQ(fields(splitOn("x", std::string_view("x"))), (Fields{"", ""}));
  EXPECT_EQ(fields(linesBy(isX, std::string_view("x"))), (Fields{""}));
  EXPECT_TRUE(fields(wordsBy(isX, std::string_view("xx"))).empty());
  EXPECT_EQ(fields(split(startsWith("x"), std::string_view("x"))), (Fields{"x"}));
  EXPECT_EQ(fields(split(endsWith("x"), std::string_view("x"))), (Fields{"x"}));
  EXPECT_EQ(fields(endBy("x", std::string_view("axx"))), (Fields{"a", ""}));
  EXPECT_EQ(fields(linesBy(isX, std::string_view("axx"))), (Fields{"a", ""}));
  EXPECT_EQ(fields(splitOn("xy", std::string_view("ax"))), (Fields{"ax"}));
  EXPECT_EQ(fields(splitOn("xx", std::string_view("xxx"))), (Fields{"", "x"}));
  EXPECT_EQ(fields(split(defaultSplitter<char>(), std::string_view("abc"))), (Fields{"abc"}));
  // KeepLeft: a delimiter at the end is a last field; under DropBlankFields the first of two
  // adjacent delimiters stands alone and the second joins the text.
  EXPECT_EQ(fields(split(keepDelimsL(oneOf("x")), std::string_view("ax"))), (Fields{"a", "x"}));
  EXPECT_EQ(fields(split(dropInnerBlanks(keepDelimsL(oneOf("x"))), std::string_view("axxb"))),
            (Fields{"a", "x", "xb"}));
  EXPECT_EQ(fields(split(keepDelimsR(oneOf("x")), std::string_view("xa"))), (Fields{"x", "a"}));
  EXPECT_EQ(fields(split(dropDelims(dropInnerBlanks(oneOf("x"))), std::string_view("xaxxbx"))),
            (Fields{"", "a", "b", ""}));
}

// The fused engine against the chunk-level definition, for every policy, several delimiters, and
// contiguous, forward-only and single-pass input.
TEST(Split, EngineEqualsSteps) {
  using namespace dls;
  std::mt19937 rng(19);
  std::vector<Splitter<char>> delims = {
      oneOf("xy"),     onSublist("xy"), onSublist("xx"),
      onSublist(""),   oneOf(""),       whenElt<char>([](char c) { return c == 'y'; }),
      onSublist("xyx")};
  for (int trial = 0; trial < 300; ++trial) {
    std::string in;
    std::size_t n = rng() % 12;
    for (std::size_t i = 0; i < n; ++i) in += "abxy"[rng() % 4];
    for (const Splitter<char>& d : delims)
      for (DelimPolicy dp : {Drop, Keep, KeepLeft, KeepRight})
        for (CondensePolicy cp : {Condense, DropBlankFields, KeepBlankFields})
          for (EndPolicy ib : {DropBlank, KeepBlank})
            for (EndPolicy fb : {DropBlank, KeepBlank}) {
              Splitter<char> s = with(d, dp, cp, ib, fb);
              Fields want;
              for (const Chunk<char>& c :
                   postProcess(s, splitInternal(s.delimiter, std::string_view(in))))
                want.emplace_back(fromElem(c).begin(), fromElem(c).end());
              ASSERT_EQ(fields(split(s, std::string_view(in))), want) << in;
              std::list<char> fwd(in.begin(), in.end());
              ASSERT_EQ(fields(split(s, fwd)), want) << in;
              ASSERT_EQ(fields(split(s, platform::testing::CountingInput<char>(in))), want) << in;
            }
  }
}

TEST(Split, EndlessInputStreams) {
  using namespace dls;
  // The first field of an endless input without a delimiter yields its elements one by one.
  // (A field lasts as long as its split: the split is kept.)
  auto endless = splitOn(std::vector<int>{-1}, std::views::iota(0));
  auto first = *endless.begin();
  std::vector<int> got;
  for (int x : first | std::views::take(5)) got.push_back(x);
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4}));
  // Fields of an endless input come one after the other.
  auto s = splitWhen([](int x) { return x % 3 == 0; }, std::views::iota(1));
  std::vector<std::vector<int>> fs;
  for (auto f : s | std::views::take(3)) fs.push_back(platform::collect<std::vector<int>>(f));
  EXPECT_EQ(fs, (std::vector<std::vector<int>>{{1, 2}, {4, 5}, {7, 8}}));
  // Over a single-pass input the first element of the first field needs only what the
  // delimiter's tests examine there.
  platform::testing::CountingInput<char> in(std::string("abc,def"), true);
  auto sp = splitOn(",", in);
  auto f = *sp.begin();
  EXPECT_EQ(*f.begin(), 'a');
  EXPECT_EQ(in.handedOut(), 1u);
}

TEST(Split, FieldsAreRunsOfTheInput) {
  using namespace dls;
  std::string_view line = "ab,,cd";
  std::vector<std::string_view> views;
  for (auto f : splitOn(",", line)) views.push_back(f.view());
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0].data(), line.data());
  EXPECT_EQ(views[2], "cd");
  EXPECT_EQ(views[2].data(), line.data() + 4);
  // A field of a forward input outlives the walk.
  std::list<char> fwd = {'a', ',', 'b', 'c'};
  auto sp = split(dropDelims(oneOf(",")), fwd);
  std::vector<decltype(*sp.begin())> kept;
  for (auto f : sp) kept.push_back(f);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(fields(kept), (Fields{"a", "bc"}));
  // Characters of a wide string, and a span of numbers through a general predicate.
  platform::String wide = U"\u00e9 b";
  auto ws = wordsBy([](char32_t c) { return c == U' '; }, wide);
  auto wf = *ws.begin();
  EXPECT_EQ(std::u32string_view(wf.view()), U"\u00e9");
  std::vector<int> nums = {1, 0, 2, 3};
  auto ns =
      split(dropDelims(whenElt<int>([](int x) { return x == 0; })), std::span<const int>(nums));
  EXPECT_EQ(std::ranges::distance(ns), 2);
}

TEST(Split, TestsRunInOrderAndFailuresWaitForDemand) {
  using namespace dls;
  int secondCalls = 0;
  Splitter<char> s = defaultSplitter<char>();
  s.delimiter = Delimiter<char>(
      {dls::ElementTest<char>([](char c) { return c == 'x'; }), dls::ElementTest<char>([&](char c) {
         ++secondCalls;
         return c == 'y';
       })});
  EXPECT_EQ(fields(split(dropDelims(s), std::string_view("aaxyb"))), (Fields{"aa", "b"}));
  EXPECT_EQ(secondCalls, 1);  // only where the first test accepted
  auto boom = [](char c) {
    if (c == '!') throw std::runtime_error("bad element");
    return c == ',';
  };
  auto sp = splitWhen(boom, std::string_view("ab!c"));
  auto f = *sp.begin();
  auto it = f.begin();
  EXPECT_EQ(*it, 'a');
  ++it;
  EXPECT_EQ(*it, 'b');
  ++it;
  EXPECT_THROW((void)(it == f.end()), std::runtime_error);
}

TEST(Split, MapSplitter) {
  using namespace dls;
  Splitter<int> byCode =
      mapSplitter<int>([](int x) { return static_cast<char>(x); }, dropDelims(oneOf(",")));
  std::vector<int> in = {'a', ',', 'b'};
  EXPECT_EQ(fields(split(byCode, in)), (Fields{"a", "b"}));
  // A bound splitter is reusable.
  auto commas = splitOn(",");
  EXPECT_EQ(fields(commas(std::string_view("a,b"))), (Fields{"a", "b"}));
  EXPECT_EQ(fields(commas(std::string_view(",c"))), (Fields{"", "c"}));
}

TEST(Split, Display) {
  using namespace dls;
  using platform::show;
  EXPECT_EQ(show(Text(std::vector<platform::Char>{U'a', U'b'})), U"Text \"ab\"");
  EXPECT_EQ(show(Delim(std::vector<platform::Int>{1, -2})), U"Delim [1,-2]");
  platform::String out;
  platform::showsPrec(11, Text(std::vector<platform::Char>{U'a'}), out);
  EXPECT_EQ(out, U"(Text \"a\")");
  out.clear();
  platform::showsPrec(10, Text(std::vector<platform::Char>{U'a'}), out);
  EXPECT_EQ(out, U"Text \"a\"");
  out.clear();
  platform::showsPrec(11, KeepLeft, out);
  EXPECT_EQ(out, U"KeepLeft");
  EXPECT_EQ(show(std::vector<DelimPolicy>{Drop, Keep, KeepRight}), U"[Drop,Keep,KeepRight]");
  EXPECT_EQ(show(std::vector<CondensePolicy>{Condense, DropBlankFields, KeepBlankFields}),
            U"[Condense,DropBlankFields,KeepBlankFields]");
  EXPECT_EQ(show(std::vector<EndPolicy>{DropBlank, KeepBlank}), U"[DropBlank,KeepBlank]");
  EXPECT_EQ(show(std::vector<Chunk<platform::Char>>{Delim(std::vector<platform::Char>{U'x'})}),
            U"[Delim \"x\"]");
  EXPECT_TRUE(Text(std::vector<int>{1}) == Text(std::vector<int>{1}));
  EXPECT_TRUE(Text(std::vector<int>{1}) != Delim(std::vector<int>{1}));
  EXPECT_TRUE(KeepBlank != DropBlank);
}

TEST(Split, LongInputOnSmallStack) {
  platform::testing::onSmallStack([] {
    std::size_t n = 0, elems = 0;
    for (auto f :
         dls::splitWhen([](int x) { return x % 1000 == 0; }, std::views::iota(0, 10'000'000))) {
      ++n;
      for (int x : f) elems += x >= 0;
    }
    EXPECT_EQ(n, 10'001u);
    EXPECT_EQ(elems, 10'000'000u - 10'000u);
    std::string big(1 << 20, 'x');
    EXPECT_EQ(
        std::ranges::distance(dls::split(dls::condense(dls::oneOf("x")), std::string_view(big))),
        3);
  });
}
