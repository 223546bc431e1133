#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <ranges>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/list.hpp>
#include <platform/core/nonempty.hpp>

#include "Data/Functor/Compat.hpp"
#include "Data/List/Compat.hpp"
#include "Data/List/NonEmpty/Compat.hpp"
#include "counting.hpp"
#include "expect_throw.hpp"

namespace foundry::list_compat_test {

namespace p = platform;
namespace lc = data_list_compat;
namespace ne = data_list_nonempty_compat;
using p::Int;
using p::LazyList;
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

// A range whose elements are computed when read, each counted in *read; the one at `failAt`
// raises "third element" (elements from 1 on; without `failAt` the range is endless and raises
// "read on" past 1000 elements, so that a walk running on fails at once).
auto computed(int* read, std::optional<Int> failAt) {
  auto each = [read, failAt](Int x) {
    ++*read;
    if (failAt && x == *failAt) p::error(U"third element");
    if (*read > 1000) p::error(U"read on");
    return x;
  };
  return std::views::iota(Int{1}) | std::views::take(failAt ? 5 : std::numeric_limits<Int>::max()) |
         std::views::transform(each);
}

// Of a range read on demand, the first element is all that is looked at before the answer: a
// failing or endless rest still gives Just, the failure showing when the split is used (and at
// every use after).
TEST(Unsnoc, OfARangeReadOnDemandLooksNoFurtherThanTheFirstElement) {
  int read = 0;
  auto failing = lc::unsnoc(computed(&read, Int{3}));
  ASSERT_TRUE(failing.has_value());
  EXPECT_EQ(read, 0);
  EXPECT_THROW_TEXT(p::whnf(*failing), p::ErrorCall, U"third element");
  EXPECT_THROW_TEXT(p::whnf(*failing), p::ErrorCall, U"third element");
  read = 0;
  auto endless = lc::unsnoc(computed(&read, std::nullopt));
  EXPECT_TRUE(endless.has_value());
  EXPECT_EQ(read, 0);
  // The platform's lists on demand compute an element when it is compared with the end.
  auto tens = lc::unsnoc(p::unfold<Int>([i = 0]() mutable -> std::optional<Int> {
    if (++i == 3) p::error(U"third element");
    return i * 10;
  }));
  ASSERT_TRUE(tens.has_value());
  EXPECT_THROW_TEXT(p::whnf(*tens), p::ErrorCall, U"third element");
  // A single-pass range is read once, when the split is used.
  p::testing::CountingInput<Int> once(std::vector<Int>{1, 2, 3});
  auto split = lc::unsnoc(once);
  EXPECT_EQ(once.handedOut(), 0u);
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(p::whnf(*split), std::pair(std::vector<Int>{1, 2}, Int{3}));
  EXPECT_EQ(once.handedOut(), 3u);
}

TEST(Unsnoc, OfAFiniteRangeReadOnDemandSplitsOffTheLast) {
  using Split = std::pair<std::vector<Int>, Int>;
  struct Case {
    Int from, to;
    std::optional<Split> expected;
  };
  for (const Case& c : std::vector<Case>{{1, 4, Split{{1, 2}, 3}}, {7, 8, Split{{}, 7}}, {1, 1, std::nullopt}}) {
    SCOPED_TRACE(c.from);
    auto got = lc::unsnoc(std::views::iota(c.from, c.to));
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(p::whnf(*got), *c.expected);
    }
  }
}

// Of a held list, the first element is made and the rest read as the split's parts are used:
// the part before the last is on demand, one element behind the list (whether an element is the
// last is known once the next is made), and the last of an endless list is never reached.
TEST(Unsnoc, OfAHeldListReadsTheRestOnDemand) {
  auto finite = lc::unsnoc(LazyList<Int>{1, 2, 3});
  ASSERT_TRUE(finite.has_value());
  EXPECT_EQ(finite->first, (LazyList<Int>{1, 2}));
  EXPECT_EQ(p::whnf(finite->second), 3);
  auto one = lc::unsnoc(LazyList<Int>{7});
  ASSERT_TRUE(one.has_value());
  EXPECT_TRUE(one->first.empty());
  EXPECT_EQ(p::whnf(one->second), 7);
  EXPECT_EQ(lc::unsnoc(LazyList<Int>{}), p::Nothing);

  int made = 0;
  auto failing = LazyList<Int>::generate([&made](std::size_t i) {
    ++made;
    if (i == 3) p::error(U"fourth element");
    if (i > 1000) p::error(U"read on");
    return static_cast<Int>(10 * i);
  });
  auto split = lc::unsnoc(failing);
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(made, 1);
  EXPECT_EQ(split->first[0], 0);
  EXPECT_EQ(split->first[1], 10);
  EXPECT_EQ(made, 3);
  EXPECT_THROW_TEXT(split->first[2], p::ErrorCall, U"fourth element");
}

long residentBytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// Runs body in a forked child and gives its exit code: body's result (0 when every check held,
// else the number of the first that failed), or 100 past 20 s or 512 MiB of memory more than the
// child started with, so that a body running on over an endless list fails at once instead of
// exhausting the machine.
int inBoundedChild(int (*body)()) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::thread([limit = residentBytes() + (512L << 20)] {
      for (int i = 0; i < 2000 && residentBytes() < limit; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::_Exit(100);
    }).detach();
    std::_Exit(body());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

template <class Use>
bool raisesEndless(Use use) {
  try {
    (void)use();
  } catch (const p::ErrorCall& e) {
    return p::show(e) == U"unsnoc: endless list";
  }
  return false;
}

// What never ends raises when it is used: the last element of an endless list or range.
int endlessUses() {
  auto sevens = lc::unsnoc(LazyList<Int>::repeat(7));
  if (!sevens || sevens->first[1000] != 7) return 1;
  if (!raisesEndless([&] { return p::whnf(sevens->second); })) return 2;
  auto squares = lc::unsnoc(LazyList<Int>::generate([](std::size_t i) { return static_cast<Int>(i * i); }));
  if (!squares || squares->first[3] != 9) return 3;
  if (!raisesEndless([&] { return p::whnf(squares->second); })) return 4;
  auto naturals = lc::unsnoc(std::views::iota(Int{0}));
  if (!naturals) return 5;
  if (!raisesEndless([&] { return p::whnf(*naturals); })) return 6;
  return 0;
}

TEST(Unsnoc, OfAnEndlessListRaisesWhenTheLastIsUsed) { EXPECT_EQ(inBoundedChild(endlessUses), 0); }

// Of a held list (and so of a ZipList's and a NonEmpty's), each half is mapped on demand: the
// list is not read when the pair is made, the positions read are made once for both halves, and
// a failing position fails only where it is read.
TEST(Unzip, MapsAHeldListsHalvesOnDemand) {
  using P = std::pair<Int, char32_t>;
  int made = 0;
  auto xs = LazyList<P>::generate([&made](std::size_t i) {
    ++made;
    if (i == 3) p::error(U"fourth pair");
    return P(static_cast<Int>(i), static_cast<char32_t>(U'a' + i));
  });
  auto [ns, cs] = data_functor_compat::unzip(xs);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(ns.take(3), (std::vector<Int>{0, 1, 2}));
  EXPECT_EQ(made, 3);
  EXPECT_EQ(cs.take(2), (std::vector<char32_t>{U'a', U'b'}));
  EXPECT_EQ(made, 3);
  EXPECT_THROW_TEXT(ns[3], p::ErrorCall, U"fourth pair");
  EXPECT_THROW_TEXT(cs[3], p::ErrorCall, U"fourth pair");
  auto [zn, zc] = data_functor_compat::unzip(p::ZipList<P>{xs});
  EXPECT_EQ(zn.getZipList[1], 1);
  EXPECT_EQ(zc.getZipList[2], U'c');
  auto [hn, hc] = data_functor_compat::unzip(NonEmpty<P>::withRest(P(9, U'z'), xs));
  EXPECT_EQ(hn.head(), 9);
  EXPECT_EQ(hc.rest()[2], U'c');
  auto [rn, rc] = data_functor_compat::unzip(LazyList<P>::repeat(P(5, U'q')));
  EXPECT_EQ(rn[1000], 5);
  EXPECT_EQ(rc[1000], U'q');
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
