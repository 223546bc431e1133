#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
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

namespace foundry::list_compat_test {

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

// Asks python3 about lists of numbers: each request line "P n1 n2 ..." is answered with every
// permutation of the list by itertools.permutations, sorted, "/"-separated; "S n1 n2 ..." with
// the list sorted by the key x mod 5 (sorted is stable).
constexpr const char* kPythonScript = R"(
import sys, itertools
out = []
for line in open(sys.argv[1]):
    kind, *xs = line.split()
    xs = [int(x) for x in xs]
    if kind == "P":
        out.append("/".join(" ".join(map(str, p)) for p in sorted(itertools.permutations(xs))))
    else:
        out.append(" ".join(map(str, sorted(xs, key=lambda x: x % 5))))
open(sys.argv[2], "w").write("\n".join(out) + "\n")
)";

std::vector<std::string> askPython(const std::vector<std::string>& requests) {
  const std::string base = ::testing::TempDir() + "/stdshim_oracle_" + std::to_string(::getpid());
  std::ofstream(base + ".py") << kPythonScript;
  {
    std::ofstream in(base + ".in");
    for (const std::string& r : requests) in << r << "\n";
  }
  const std::string cmd = "/usr/bin/python3 " + base + ".py " + base + ".in " + base + ".out";
  std::vector<std::string> answers;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream out(base + ".out");
    for (std::string line; std::getline(out, line);) answers.push_back(line);
  }
  for (const char* ext : {".py", ".in", ".out"}) std::remove((base + ext).c_str());
  return answers;
}

std::string joined(const std::vector<Int>& xs) {
  std::string s;
  for (std::size_t i = 0; i < xs.size(); ++i) s += (i ? " " : "") + std::to_string(xs[i]);
  return s;
}

// Random lists of small numbers, so that elements and keys repeat.
std::vector<std::vector<Int>> randomLists(std::mt19937& rng, std::vector<int> lengths, int lo,
                                          int hi) {
  std::vector<std::vector<Int>> lists;
  for (int n : lengths) {
    std::vector<Int> xs;
    for (int i = 0; i < n; ++i) xs.push_back(std::uniform_int_distribution<Int>(lo, hi)(rng));
    lists.push_back(xs);
  }
  return lists;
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
  std::mt19937 rng(12);
  const auto lists = randomLists(rng, {0, 1, 2, 3, 4, 5, 6, 7, 7, 6}, 0, 4);
  std::vector<std::string> requests;
  for (const auto& xs : lists) requests.push_back("P " + joined(xs));
  const std::vector<std::string> answers = askPython(requests);
  ASSERT_EQ(answers.size(), lists.size()) << "python3 did not answer";
  for (std::size_t i = 0; i < lists.size(); ++i) {
    std::vector<std::string> got;
    for (const auto& p : ne::permutations(lists[i])) got.push_back(joined(p));
    std::sort(got.begin(), got.end());
    std::vector<std::string> expected;
    std::istringstream in(answers[i]);
    for (std::string p; std::getline(in, p, '/');) expected.push_back(p);
    std::sort(expected.begin(), expected.end());  // python sorts as numbers, this as text
    if (expected.empty()) expected.push_back("");  // the one permutation of the empty list
    EXPECT_EQ(got, expected) << "list " << joined(lists[i]);
  }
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
  std::mt19937 rng(44);
  const auto lists = randomLists(rng, {1, 2, 7, 50, 300, 1000}, -20, 19);
  std::vector<std::string> requests;
  for (const auto& xs : lists) requests.push_back("S " + joined(xs));
  const std::vector<std::string> answers = askPython(requests);
  ASSERT_EQ(answers.size(), lists.size()) << "python3 did not answer";
  for (std::size_t i = 0; i < lists.size(); ++i) {
    auto got = ne::sortOn([](Int x) { return ((x % 5) + 5) % 5; },
                          NonEmpty<Int>::fromList(lists[i], p::SrcLoc{}));
    EXPECT_EQ(joined(got.toList()), answers[i]);
  }
}

}  // namespace

}  // namespace foundry::list_compat_test
