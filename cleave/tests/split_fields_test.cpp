// Fields of the split: runs of contiguous and forward input that outlive the walk, the
// delimiter's tests run in order, their failures waiting for the output that needs them; mapped
// descriptions, and the display forms.
#include <gtest/gtest.h>

#include <list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Data/List/Split/Internals.hpp"
#include "split_helpers.hpp"

namespace foundry::split_fields_test {

namespace dls = data_list_split_internals;
using dls::Chunk;
using dls::Splitter;
using split_helpers::fields;
using split_helpers::Fields;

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

// Fields cut by a predicate (`splitWhen`, `linesBy`) over forward input: kept past the walk, read
// again, read in part, their iterators copied midway, and over contiguous input viewed in place.
TEST(Split, PredicateFieldsOutliveTheWalk) {
  using namespace dls;
  auto isX = [](char c) { return c == 'x'; };
  struct Row {
    std::string_view in;
    Fields splitWhen, linesBy;
  };
  const Row rows[] = {
      {"", {""}, {}},
      {"x", {"", ""}, {""}},
      {"ab", {"ab"}, {"ab"}},
      {"axxbcx", {"a", "", "bc", ""}, {"a", "", "bc"}},
      {"xab", {"", "ab"}, {"", "ab"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    std::list<char> fwd(r.in.begin(), r.in.end());
    auto sp = splitWhen(isX, fwd);
    std::vector<decltype(*sp.begin())> kept;
    for (auto f : sp) kept.push_back(f);
    EXPECT_EQ(fields(kept), r.splitWhen);
    EXPECT_EQ(fields(kept), r.splitWhen);  // a kept field reads the same again
    EXPECT_EQ(fields(linesBy(isX, fwd)), r.linesBy);
    // The split moves past a field read in part, and past one read to its end.
    Fields firstHalves;
    for (auto f : splitWhen(isX, fwd)) {
      auto it = f.begin();
      firstHalves.emplace_back(it == f.end() ? "" : std::string(1, *it));
    }
    Fields want;
    for (const std::string& f : r.splitWhen) want.push_back(f.substr(0, 1));
    EXPECT_EQ(firstHalves, want);
    std::vector<std::string_view> views;
    for (auto f : splitWhen(isX, r.in)) views.push_back(f.view());
    ASSERT_EQ(views.size(), r.splitWhen.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
      EXPECT_EQ(views[i], r.splitWhen[i]);
      EXPECT_TRUE(views[i].empty() || (views[i].data() >= r.in.data() &&
                                       views[i].data() < r.in.data() + r.in.size()));
    }
  }
  // A field's iterator copied midway walks the same rest; iterators at one place are equal. (A
  // field lasts as long as its split: the split is kept.)
  std::list<char> fwd = {'a', 'b', 'c', 'x', 'd'};
  auto byX = splitWhen(isX, fwd);
  auto f = *byX.begin();
  auto it = f.begin();
  ++it;
  auto copy = it;
  auto rest = [](auto i) {
    std::string out;
    for (; i != std::default_sentinel; ++i) out += *i;
    return out;
  };
  EXPECT_TRUE(copy == it);
  EXPECT_EQ(rest(copy), "bc");
  EXPECT_EQ(rest(it), "bc");
  EXPECT_FALSE(copy == f.begin());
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
  // Passing over a field whose test fails fails again when tried again: the failing element is
  // not passed over (a forward input, through the predicate called directly and through the
  // description).
  std::list<char> fwd = {'a', '!', 'b', ',', 'c'};
  auto passOver = [](auto&& split) {
    auto i = split.begin();
    EXPECT_THROW(++i, std::runtime_error);
    EXPECT_THROW(++i, std::runtime_error);
  };
  passOver(splitWhen(boom, fwd));
  passOver(split(dropDelims(whenElt<char>(boom)), fwd));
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

}  // namespace foundry::split_fields_test
