#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <map>
#include <numeric>
#include <ranges>
#include <sstream>
#include <string>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/nonempty.hpp>

#include "Data/Functor/Compat.hpp"
#include "Data/List/Compat.hpp"
#include "Data/List/NonEmpty/Compat.hpp"
#include "expect_throw.hpp"

namespace p = platform;
namespace lc = data_list_compat;
namespace ne = data_list_nonempty_compat;
using p::Int;
using p::NonEmpty;

namespace {

std::vector<std::vector<Int>> collect(auto&& range) {
  std::vector<std::vector<Int>> out;
  for (const auto& x : range) out.emplace_back(x.begin(), x.end());
  return out;
}

// Lines "tag n1 n2 ..." of an oracle file written by tests/oracle/make_oracle.py.
std::vector<std::pair<std::string, std::vector<Int>>> oracle(const std::string& name) {
  std::string dir = __FILE__;
  dir = dir.substr(0, dir.find_last_of('/'));
  std::ifstream in(dir + "/oracle/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::pair<std::string, std::vector<Int>>> lines;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string tag;
    words >> tag;
    std::vector<Int> xs;
    Int x;
    while (words >> x) xs.push_back(x);
    lines.emplace_back(tag, xs);
  }
  return lines;
}

TEST(AtMaybe, GivesTheElementAtAnIndex) {
  std::vector<Int> xs{10, 20, 30};
  EXPECT_EQ(lc::atMaybe(xs, 1), p::Just(Int{20}));
  EXPECT_EQ(lc::atMaybe(xs, 3), p::Nothing);
  EXPECT_EQ(lc::atMaybe(xs, -1), p::Nothing);
  EXPECT_EQ(lc::atMaybe(xs, std::numeric_limits<Int>::max()), p::Nothing);
  EXPECT_EQ(lc::atMaybe(std::vector<Int>{}, 0), p::Nothing);
  EXPECT_EQ(lc::atMaybe(std::views::iota(Int{0}), 1000), p::Just(Int{1000}));
}

// A negative index never looks at the list; the element found is not evaluated.
TEST(AtMaybe, LooksAtNothingItNeedNot) {
  int pulled = 0;
  auto counted = std::views::iota(0) | std::views::transform([&](int x) {
                   ++pulled;
                   return x;
                 });
  EXPECT_EQ(lc::atMaybe(counted, -1), p::Nothing);
  EXPECT_EQ(pulled, 0);
  std::vector<p::Lazy<Int>> lazies{p::Lazy<Int>([]() -> Int { p::error(U"element"); })};
  auto got = lc::atMaybe(lazies, 0);
  ASSERT_TRUE(got.has_value());
  EXPECT_FALSE(got->isEvaluated());
}

TEST(Unsnoc, SplitsOffTheLastElement) {
  EXPECT_EQ(lc::unsnoc(std::vector<Int>{}), p::Nothing);
  EXPECT_EQ(lc::unsnoc(std::vector<Int>{1, 2, 3}),
            p::Just(std::pair(std::vector<Int>{1, 2}, Int{3})));
  EXPECT_EQ(lc::unsnoc(std::vector<Int>{7}), p::Just(std::pair(std::vector<Int>{}, Int{7})));
}

TEST(Unzip, MapsEachComponentOut) {
  auto [ns, cs] =
      data_functor_compat::unzip(std::vector<std::pair<Int, char32_t>>{{1, U'a'}, {2, U'b'}});
  EXPECT_EQ(ns, (std::vector<Int>{1, 2}));
  EXPECT_EQ(cs, (std::vector<char32_t>{U'a', U'b'}));
  auto [a, b] = data_functor_compat::unzip(p::Just(std::pair(Int{1}, true)));
  EXPECT_EQ(a, p::Just(Int{1}));
  EXPECT_EQ(b, p::Just(true));
}

TEST(Permutations, FollowTheInterleavingOrder) {
  EXPECT_EQ(collect(ne::permutations(std::vector<Int>{1, 2, 3})),
            (std::vector<std::vector<Int>>{
                {1, 2, 3}, {2, 1, 3}, {3, 2, 1}, {2, 3, 1}, {3, 1, 2}, {1, 3, 2}}));
  EXPECT_EQ(
      collect(ne::permutations(std::vector<Int>{1, 2, 3, 4})),
      (std::vector<std::vector<Int>>{
          {1, 2, 3, 4}, {2, 1, 3, 4}, {3, 2, 1, 4}, {2, 3, 1, 4}, {3, 1, 2, 4}, {1, 3, 2, 4},
          {4, 3, 2, 1}, {3, 4, 2, 1}, {3, 2, 4, 1}, {4, 2, 3, 1}, {2, 4, 3, 1}, {2, 3, 4, 1},
          {4, 1, 2, 3}, {1, 4, 2, 3}, {1, 2, 4, 3}, {4, 2, 1, 3}, {2, 4, 1, 3}, {2, 1, 4, 3},
          {4, 1, 3, 2}, {1, 4, 3, 2}, {1, 3, 4, 2}, {4, 3, 1, 2}, {3, 4, 1, 2}, {3, 1, 4, 2}}));
  EXPECT_EQ(collect(ne::permutations(std::vector<Int>{})), (std::vector<std::vector<Int>>{{}}));
  EXPECT_EQ(collect(ne::permutations(std::vector<Int>{1, 2})),
            (std::vector<std::vector<Int>>{{1, 2}, {2, 1}}));
}

// The same n! lists as Python's itertools.permutations, repeated elements included.
TEST(Permutations, AreEveryOrderingOnce) {
  std::vector<Int> list;
  std::vector<std::vector<Int>> expected;
  auto check = [&] {
    auto got = collect(ne::permutations(list));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << "list of " << list.size();
  };
  bool any = false;
  for (const auto& [tag, xs] : oracle("permutations.txt")) {
    if (tag == "list") {
      if (any) check();
      list = xs;
      expected.clear();
      any = true;
    } else {
      expected.push_back(xs);
    }
  }
  check();
}

// The first permutation is the argument, given before any other is computed.
TEST(Permutations, GiveResultsOnDemand) {
  std::vector<Int> big(1000);
  std::iota(big.begin(), big.end(), 0);
  auto perms = ne::permutations(big);
  auto it = perms.begin();
  EXPECT_EQ(*it, big);
  ++it;
  EXPECT_EQ((*it)[0], 1);
  EXPECT_EQ((*it)[1], 0);
}

TEST(Permutations1, AreNonEmptyInTheSameOrder) {
  std::vector<NonEmpty<Int>> got;
  for (const auto& xs : ne::permutations1(NonEmpty<Int>(1, {2, 3}))) got.push_back(xs);
  std::vector<NonEmpty<Int>> expected{NonEmpty<Int>(1, {2, 3}), NonEmpty<Int>(2, {1, 3}),
                                      NonEmpty<Int>(3, {2, 1}), NonEmpty<Int>(2, {3, 1}),
                                      NonEmpty<Int>(3, {1, 2}), NonEmpty<Int>(1, {3, 2})};
  EXPECT_EQ(got, expected);
}

TEST(SortOn, IsStableAndComputesEachKeyOnce) {
  EXPECT_EQ(ne::sortOn([](Int x) { return -x; }, NonEmpty<Int>(1, {3, 2})),
            NonEmpty<Int>(3, {2, 1}));
  EXPECT_EQ(ne::sortOn([](Int) { return 0; }, NonEmpty<Int>(5, {1, 4})), NonEmpty<Int>(5, {1, 4}));
  int calls = 0;
  (void)ne::sortOn(
      [&](Int x) {
        ++calls;
        return x;
      },
      NonEmpty<Int>(3, {1, 2, 5, 4}));
  EXPECT_EQ(calls, 5);
}

// Python's sorted(key=...) on random lists with repeated keys.
TEST(SortOn, AgreesWithPythonsStableSort) {
  std::vector<Int> list;
  for (const auto& [tag, xs] : oracle("sorton.txt")) {
    if (tag == "list") {
      list = xs;
      continue;
    }
    auto got = ne::sortOn([](Int x) { return ((x % 5) + 5) % 5; },
                          NonEmpty<Int>::fromList(list, p::SrcLoc{}));
    EXPECT_EQ(got.toList(), xs);
  }
}

}  // namespace
