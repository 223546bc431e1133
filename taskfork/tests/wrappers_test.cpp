// The Concurrently and ConcurrentlyE wrappers: which combinations start threads, what they give,
// and how the first failure (or the first Left) ends a combination.
#include "Control/Concurrent/Async.hpp"

#include <platform/core/bifunctor.hpp>
#include <platform/core/monoid.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_throw.hpp"
#include "tasks.hpp"

namespace foundry::wrappers_test {

namespace {

using namespace tasks;
using ca::Concurrently;
using ca::ConcurrentlyE;
using ca::ConcurrentlyK;

// An action that gives the thread it ran on.
Concurrently<ThreadId> where() {
  return Concurrently<ThreadId>([] { return myThreadId(); });
}

Concurrently<std::string> text(std::string s) {
  return Concurrently<std::string>([s] { return s; });
}

TEST(ConcurrentlyWrapper, FmapAndPureRunInTheCallersThread) {
  const ThreadId me = myThreadId();
  EXPECT_EQ(platform::fmap([](const ThreadId& t) { return t; }, where()).runConcurrently(), me);
  EXPECT_EQ(platform::replace(5, where()).runConcurrently(), 5);
  EXPECT_EQ(platform::pure<ConcurrentlyK>(3).runConcurrently(), 3);
  EXPECT_EQ(where().runConcurrently(), me);
  // The wrapped action is given back unchanged.
  platform::IO<int> m = platform::pure<IOK>(9);
  EXPECT_EQ(Concurrently<int>(m).runConcurrently.node(), m.node());
}

TEST(ConcurrentlyWrapper, TwoSidedCombinationsRunBothSidesOnNewThreads) {
  const ThreadId me = myThreadId();
  auto pair = platform::liftA2([](const ThreadId& a, const ThreadId& b) { return std::pair(a, b); },
                               where(), where());
  auto [l, r] = pair.runConcurrently();
  EXPECT_NE(l, me);
  EXPECT_NE(r, me);
  EXPECT_NE(l, r);
  auto f = Concurrently<std::function<int(int)>>([] { return std::function<int(int)>([](int x) { return x * 3; }); });
  EXPECT_EQ(platform::ap(f, Concurrently<int>([] { return 4; })).runConcurrently(), 12);
  EXPECT_EQ(platform::then(text("a"), text("b")).runConcurrently(), "b");
  EXPECT_EQ(platform::thenLeft(text("a"), text("b")).runConcurrently(), "a");
  EXPECT_EQ(platform::append(text("a"), text("b")).runConcurrently(), "ab");
  // The first failure is raised; the other side is cancelled.
  Running running;
  auto failing = Concurrently<int>([]() -> int { throw Boom(1); });
  auto blocking = Concurrently<int>(running.wrap([] {
    threadDelay(10'000'000);
    return 0;
  }));
  EXPECT_THROW(platform::liftA2([](int a, int b) { return a + b; }, blocking, failing).runConcurrently(), Boom);
  EXPECT_EQ(running.now(), 0);
  expectNoThreadLeft();
}

TEST(ConcurrentlyWrapper, EmptyNeverFinishesAndLosesEveryRace) {
  auto nothing = platform::empty<ConcurrentlyK, int>();
  EXPECT_EQ(platform::alt(Concurrently<int>([] { return 1; }), nothing).runConcurrently(), 1);
  EXPECT_EQ(platform::alt(nothing, Concurrently<int>([] { return 2; })).runConcurrently(), 2);
  // Two that never finish: still running until cancelled.
  auto both = ca::async([nothing] { return platform::alt(nothing, nothing).runConcurrently(); });
  threadDelay(10'000);
  EXPECT_EQ(ca::poll(both), Nothing);
  ca::cancel(both);
  EXPECT_TRUE(ca::isCancel(ca::waitCatch(both).fromLeft()));
  expectNoThreadLeft();
}

TEST(ConcurrentlyWrapper, SomeAndManyFollowTheirDefinitions) {
  // `some(v)` runs v beside `many(v)`, which races `some(v)` against the empty list: the list
  // holds at least v's first value, and every level ends once its empty list wins. (Which call
  // of v runs first is up to the threads, so v gives the same value every time.)
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto seven = Concurrently<int>([calls] {
    ++*calls;
    return 7;
  });
  for (int round = 0; round < 20; ++round) {
    std::vector<int> got = platform::some(seven).runConcurrently();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(std::count(got.begin(), got.end(), 7), static_cast<long>(got.size()));
  }
  EXPECT_GE(calls->load(), 20);
  // `many` of an action that never finishes is the empty list.
  EXPECT_EQ(platform::many(platform::empty<ConcurrentlyK, int>()).runConcurrently(), std::vector<int>{});
  expectNoThreadLeft();
}

TEST(ConcurrentlyWrapper, FoldsNestToTheRight) {
  const ThreadId me = myThreadId();
  auto name = [](const ThreadId& t) { return std::vector<ThreadId>{t}; };
  // sconcat of one element runs it here; mconcat of none starts nothing, of one starts two.
  EXPECT_EQ(platform::sconcat(std::vector{platform::fmap(name, where())}).runConcurrently(),
            std::vector<ThreadId>{me});
  EXPECT_EQ(platform::mconcat(std::vector<Concurrently<std::vector<ThreadId>>>{}).runConcurrently(),
            std::vector<ThreadId>{});
  auto one = platform::mconcat(std::vector{platform::fmap(name, where())}).runConcurrently();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NE(one[0], me);
  // In order, whatever the order of finishing.
  EXPECT_EQ(platform::mconcat(std::vector{text("a"), text("b"), text("c")}).runConcurrently(), "abc");
  EXPECT_EQ(platform::sconcat(std::vector{text("a"), text("b"), text("c")}).runConcurrently(), "abc");
  EXPECT_EQ(platform::mappend(text("x"), text("y")).runConcurrently(), "xy");
  EXPECT_EQ(platform::mempty<Concurrently<std::string>>().runConcurrently(), "");
  EXPECT_EQ(platform::stimes(3, text("ab")).runConcurrently(), "ababab");
  EXPECT_THROW_TEXT(platform::stimes(0, text("ab")), ErrorCall, U"stimes: positive multiplier expected");
  // Units combine to unit.
  EXPECT_EQ(platform::append(Concurrently<Unit>([] {}), Concurrently<Unit>([] {})).runConcurrently(), unit);
  expectNoThreadLeft();
}

using CE = ConcurrentlyE<std::string, int>;

CE right(int v) {
  return CE([v] { return Either<std::string, int>(Right(v)); });
}
CE left(std::string e) {
  return CE([e] { return Either<std::string, int>(Left(e)); });
}
std::string shown(const Either<std::string, int>& e) {
  return e.isLeft() ? "Left " + e.fromLeft() : "Right " + std::to_string(e.fromRight());
}

TEST(ConcurrentlyEWrapper, OneSidedOperationsMapTheirSide) {
  EXPECT_EQ(shown(platform::fmap([](int x) { return x + 1; }, right(1)).runConcurrentlyE()), "Right 2");
  EXPECT_EQ(shown(platform::fmap([](int x) { return x + 1; }, left("e")).runConcurrentlyE()), "Left e");
  EXPECT_EQ(shown(platform::replace(5, right(1)).runConcurrentlyE()), "Right 5");
  EXPECT_EQ(shown(platform::pure<ca::ConcurrentlyEK<std::string>>(4).runConcurrentlyE()), "Right 4");
  auto swapped = platform::bimap([](const std::string& e) { return static_cast<int>(e.size()); },
                                 [](int x) { return std::to_string(x); }, left("abc"));
  EXPECT_EQ(swapped.runConcurrentlyE().fromLeft(), 3);
  EXPECT_EQ(platform::first([](const std::string& e) { return e + "!"; }, left("e")).runConcurrentlyE().fromLeft(), "e!");
  EXPECT_EQ(platform::second([](int x) { return x * 2; }, right(4)).runConcurrentlyE().fromRight(), 8);
}

TEST(ConcurrentlyEWrapper, TheFirstLeftEndsTheCombination) {
  Running running;
  auto slowRight = CE(running.wrap([] {
    threadDelay(10'000'000);
    return Either<std::string, int>(Right(0));
  }));
  auto sum = [](int a, int b) { return a + b; };
  // A Left from the second operand while the first runs: that Left, the first cancelled.
  EXPECT_EQ(shown(platform::liftA2(sum, slowRight, left("second")).runConcurrentlyE()), "Left second");
  EXPECT_EQ(running.now(), 0);
  EXPECT_EQ(shown(platform::liftA2(sum, right(1), right(2)).runConcurrentlyE()), "Right 3");
  auto f = ConcurrentlyE<std::string, std::function<int(int)>>(
      [] { return Either<std::string, std::function<int(int)>>(Right(std::function<int(int)>([](int x) { return -x; }))); });
  EXPECT_EQ(shown(platform::ap(f, right(5)).runConcurrentlyE()), "Right -5");
  // *> gives the second's value, unless a Left came first.
  EXPECT_EQ(shown(platform::then(right(1), right(2)).runConcurrentlyE()), "Right 2");
  EXPECT_EQ(shown(platform::then(left("first"), slowRight).runConcurrentlyE()), "Left first");
  EXPECT_EQ(shown(platform::thenLeft(right(1), right(2)).runConcurrentlyE()), "Right 1");
  EXPECT_EQ(running.now(), 0);
  expectNoThreadLeft();
}

TEST(ConcurrentlyEWrapper, FoldsCombineTheRightValues) {
  using S = ConcurrentlyE<std::string, std::string>;
  auto r = [](std::string v) { return S([v] { return Either<std::string, std::string>(Right(v)); }); };
  auto l = [](std::string e) { return S([e] { return Either<std::string, std::string>(Left(e)); }); };
  EXPECT_EQ(platform::append(r("a"), r("b")).runConcurrentlyE().fromRight(), "ab");
  EXPECT_EQ(platform::mconcat(std::vector{r("a"), r("b"), r("c")}).runConcurrentlyE().fromRight(), "abc");
  EXPECT_EQ(platform::mconcat(std::vector<S>{}).runConcurrentlyE().fromRight(), "");
  EXPECT_EQ(platform::mempty<S>().runConcurrentlyE().fromRight(), "");
  EXPECT_EQ(platform::mconcat(std::vector{r("a"), l("stop"), r("c")}).runConcurrentlyE().fromLeft(), "stop");
  EXPECT_EQ(platform::sconcat(std::vector{r("a"), r("b")}).runConcurrentlyE().fromRight(), "ab");
  EXPECT_EQ(platform::stimes(2, r("ab")).runConcurrentlyE().fromRight(), "abab");
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::wrappers_test
