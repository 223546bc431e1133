// Fields of the split: runs of contiguous and forward input that outlive the walk, and the
// delimiter's tests run in order, their failures waiting for the output that needs them.
#include <gtest/gtest.h>

#include <list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Data/List/Split/Internals.hpp"
#include "split_helpers.hpp"

namespace dls = data_list_split_internals;
using dls::Splitter;
using split_test::fields;
using split_test::Fields;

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
