// Concurrent mapping and replication: results in their places, the first failure raised once
// every other thread has been cancelled and has delivered, no thread for nothing to do.
#include "Control/Concurrent/Async.hpp"

#include <platform/system/stm.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tasks.hpp"

namespace foundry::mapping_test {

namespace {

using namespace tasks;

TEST(MapConcurrently, KeepsEachResultInItsPlaceWhateverTheOrderOfFinishing) {
  // Element i finishes only after element i + 1: the last finishes first.
  const int n = 8;
  auto finished = newTVarIO(0);
  auto f = [finished](int i) {
    atomically(platform::bind(readTVar(finished), [i](int k) { return check(k == n - 1 - i); }));
    atomically(modifyTVar(finished, [](int k) { return k + 1; }));
    return i * 10;
  };
  std::vector<int> xs{0, 1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(ca::mapConcurrently(f, xs), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70}));
  atomically(writeTVar(finished, 0));
  EXPECT_EQ(ca::forConcurrently(xs, f), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70}));
  expectNoThreadLeft();
}

TEST(MapConcurrently, RunsEachElementOnAThreadOfItsOwn) {
  const ThreadId me = myThreadId();
  auto where = [](int) { return myThreadId(); };
  std::vector<ThreadId> ids = ca::mapConcurrently(where, std::vector<int>{1, 2, 3, 4, 5});
  std::set<std::uint64_t> distinct;
  for (const ThreadId& t : ids) {
    EXPECT_NE(t, me);
    distinct.insert(t.number());
  }
  EXPECT_EQ(distinct.size(), 5u);
  // One element is combined with the traversal of the empty rest (`pure`), so it too runs on a
  // thread of its own.
  const std::vector<ThreadId> one = ca::mapConcurrently(where, std::vector<int>{1});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NE(one[0], me);
  EXPECT_EQ(ca::mapConcurrently(where, std::vector<int>{}), std::vector<ThreadId>{});
  EXPECT_EQ(ca::mapConcurrently(where, Maybe<int>(3)), Maybe<ThreadId>(me));
  EXPECT_EQ(ca::mapConcurrently(where, Maybe<int>()), Maybe<ThreadId>());
  expectNoThreadLeft();
}

// About two threads an element are alive at the peak. Under the sanitizers a thread costs some
// 130 KiB of resident memory more, so fewer run there, beside the other test programs.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kManyElements = 2'000;
#else
constexpr int kManyElements = 10'000;
#endif

TEST(MapConcurrently, ThousandsOfElementsRunAtOnce) {
  std::vector<int> xs(kManyElements);
  for (int i = 0; i < kManyElements; ++i) xs[i] = i;
  std::vector<long> ys = ca::mapConcurrently([](int x) { return 3L * x; }, xs);
  ASSERT_EQ(ys.size(), xs.size());
  for (int i = 0; i < kManyElements; ++i) ASSERT_EQ(ys[i], 3L * i);
  expectNoThreadLeft();
}

TEST(MapConcurrently, TheFirstFailureIsRaisedOnceEveryOtherElementHasDelivered) {
  Running running;
  auto g = [running](int x) {
    return running.wrap([x] {
      if (x == 2) throw Boom(x);
      threadDelay(10'000'000);
      return x;
    })();
  };
  EXPECT_THROW(ca::mapConcurrently(g, std::vector<int>{0, 1, 2, 3, 4}), Boom);
  EXPECT_EQ(running.now(), 0);
  EXPECT_THROW(ca::mapConcurrently_(g, std::vector<int>{0, 1, 2, 3, 4}), Boom);
  EXPECT_EQ(running.now(), 0);
  expectNoThreadLeft();
}

TEST(MapConcurrently_, RunsEveryElementAndGivesUnit) {
  auto sum = std::make_shared<std::atomic<int>>(0);
  auto add = [sum](int x) { *sum += x; };
  EXPECT_EQ(ca::mapConcurrently_(add, std::vector<int>{1, 2, 3, 4}), unit);
  EXPECT_EQ(sum->load(), 10);
  EXPECT_EQ(ca::forConcurrently_(std::vector<int>{5}, add), unit);
  EXPECT_EQ(sum->load(), 15);
  EXPECT_EQ(ca::mapConcurrently_(add, std::vector<int>{}), unit);
  EXPECT_EQ(sum->load(), 15);
  expectNoThreadLeft();
}

TEST(ReplicateConcurrently, NoCopiesForACountBelowOne) {
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto copy = [calls] { return ++*calls; };
  for (Int n : {Int{0}, Int{-1}, Int{-1000}}) {
    EXPECT_EQ(ca::replicateConcurrently(n, copy), std::vector<int>{});
    EXPECT_EQ(ca::replicateConcurrently_(n, copy), unit);
  }
  EXPECT_EQ(calls->load(), 0);
  EXPECT_EQ(liveThreadCount(), 0u);
}

TEST(ReplicateConcurrently, RunsEachCopyOnAThreadOfItsOwn) {
  const ThreadId me = myThreadId();
  auto one = ca::replicateConcurrently(1, [] { return myThreadId(); });
  ASSERT_EQ(one.size(), 1u);
  EXPECT_NE(one[0], me);
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto many = ca::replicateConcurrently(50, [calls] { return ++*calls; });
  EXPECT_EQ(many.size(), 50u);
  EXPECT_EQ(std::set<int>(many.begin(), many.end()).size(), 50u);
  EXPECT_EQ(ca::replicateConcurrently_(20, [calls] { ++*calls; }), unit);
  EXPECT_EQ(calls->load(), 70);
  expectNoThreadLeft();
}

TEST(ReplicateConcurrently, AFailingCopyIsRaisedOnceTheOthersHaveDelivered) {
  Running running;
  auto index = std::make_shared<std::atomic<int>>(0);
  auto copy = running.wrap([index] {
    if (++*index == 2) throw Boom(2);
    threadDelay(10'000'000);
    return 0;
  });
  EXPECT_THROW(ca::replicateConcurrently(3, copy), Boom);
  EXPECT_EQ(running.now(), 0);
  index->store(0);
  EXPECT_THROW(ca::replicateConcurrently_(3, copy), Boom);
  EXPECT_EQ(running.now(), 0);
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::mapping_test
