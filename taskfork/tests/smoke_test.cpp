/*
 * Exercises starting, waiting, racing, mapping, replicating, scoping and linking with tiny actions
 * and checks the results. The first test carries two handles down its length: `a`, which finishes
 * with 42, and `b`, which is cancelled, and the later waits and links rely on both having ended.
 * The second test sends ten thousand elements through mapping and replication and prints how long
 * each took, without setting a limit on the times.
 */
#include "Control/Concurrent/Async.hpp"

#include <chrono>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {
namespace ca = control_concurrent_async_internal;
using namespace platform;

TEST(Smoke, Everything) {
  auto a = ca::async([] { return 6 * 7; });
  EXPECT_EQ(ca::wait(a), 42);
  auto r = ca::race([] { threadDelay(1'000'000); return 1; }, [] { return std::string("fast"); });
  EXPECT_TRUE(r.isRight());
  auto p = ca::concurrently([] { return 1; }, [] { return 2; });
  EXPECT_EQ(p, std::make_pair(1, 2));
  auto v = ca::mapConcurrently([](int x) { return x * x; }, std::vector<int>{1, 2, 3});
  EXPECT_EQ(v, (std::vector<int>{1, 4, 9}));
  ca::mapConcurrently_([](int) {}, std::vector<int>{1, 2, 3});
  EXPECT_EQ(ca::replicateConcurrently(3, [] { return 5; }), (std::vector<int>{5, 5, 5}));
  ca::replicateConcurrently_(3, [] {});
  auto m = ca::withAsync([] { return 1; }, [](const ca::Async<int>& h) { return ca::wait(h) + 1; });
  EXPECT_EQ(m, 2);
  auto b = ca::async([] { threadDelay(10'000'000); });
  ca::cancel(b);
  EXPECT_TRUE(ca::waitCatch(b).isLeft());
  // Mapping over a handle changes the value that wait gives, 42 + 1 = 43, but not the identity:
  // the mapped handle still equals `a` and hashes alike.
  auto ma = platform::fmap([](int x) { return x + 1; }, a);
  EXPECT_EQ(ca::wait(ma), 43);
  EXPECT_EQ(ma, a);
  EXPECT_EQ(platform::hash(ma), platform::hash(a));
  // One side's Left becomes the whole result, even though the other side gives a Right.
  auto e = ca::concurrentlyE([] { return Either<std::string, int>(Right(1)); },
                             [] { return Either<std::string, int>(Left(std::string("no"))); });
  EXPECT_TRUE(e.isLeft());
  ca::Concurrently<int> c1([] { return 2; });
  ca::Concurrently<int> c2([] { return 3; });
  auto sum = platform::liftA2([](int x, int y) { return x + y; }, c1, c2);
  EXPECT_EQ(sum.runConcurrently(), 5);
  // The empty alternative contributes no result, so c1's 2 is the outcome.
  auto alt = platform::alt(c1, platform::empty<ca::ConcurrentlyK, int>());
  EXPECT_EQ(alt.runConcurrently(), 2);
  ca::Concurrently<std::string> s1([] { return std::string("a"); });
  EXPECT_EQ(platform::mconcat(std::vector{s1, s1}).runConcurrently(), "aa");
  auto any = ca::waitAnyCancel(std::vector{a, a});
  EXPECT_EQ(any.second, 42);
  // `a` ended with a value and `b` by cancellation, so neither link has a failure to pass on to
  // this thread or to the other task.
  ca::link(a);
  ca::link2(a, b);
  auto wb = ca::waitBoth(a, ma);
  EXPECT_EQ(wb.second, 43);
  // `a` has a value already and is the left task, so the answer is Left whatever became of `b`.
  EXPECT_EQ(ca::waitEitherCatchCancel(a, b).isLeft(), true);
  EXPECT_EQ(utf8(ca::ExceptionInLinkedThread(a, SomeException::of(ca::AsyncCancelled())).show()).substr(0, 5), "Excep");
}
}  // namespace
namespace {
TEST(Smoke, Big) {
  std::vector<int> xs(10000);
  for (int i = 0; i < 10000; ++i) xs[i] = i;
  auto t0 = std::chrono::steady_clock::now();
  auto v = control_concurrent_async_internal::mapConcurrently([](int x) { return x * 2; }, xs);
  auto t1 = std::chrono::steady_clock::now();
  ASSERT_EQ(v.size(), 10000u);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(v[i], 2 * i);
  control_concurrent_async_internal::mapConcurrently_([](int) {}, xs);
  auto t2 = std::chrono::steady_clock::now();
  auto r = control_concurrent_async_internal::replicateConcurrently(10000, [] { return 1; });
  auto t3 = std::chrono::steady_clock::now();
  std::printf("map %.3f s, map_ %.3f s, replicate %.3f s\n", std::chrono::duration<double>(t1 - t0).count(),
              std::chrono::duration<double>(t2 - t1).count(), std::chrono::duration<double>(t3 - t2).count());
}
}  // namespace
