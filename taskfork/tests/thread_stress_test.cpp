// Stress, bounded to 10 s: 64 threads start, wait for, cancel, link, race and combine tasks at
// random for a while. Every result and every exception is the one expected, every linked
// failure reaches its thread exactly once (no lost wake-up, no lost exception), nothing
// deadlocks (a watchdog on the test's thread) and no thread is left.
#include "Control/Concurrent/Async.hpp"

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tasks.hpp"

namespace foundry::thread_stress_test {

namespace {

using namespace tasks;
using Clock = std::chrono::steady_clock;

constexpr int kThreads = 64;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr auto kRun = std::chrono::milliseconds(1000);
#else
constexpr auto kRun = std::chrono::milliseconds(2000);
#endif

struct World {
  std::atomic<int> finished{0};
  std::atomic<long> ops{0}, wrong{0}, linkedExpected{0}, linkedReceived{0};
  std::mutex m;
  std::string firstWrong;
  Clock::time_point stopAt;
  void bad(const std::string& what) {
    std::lock_guard<std::mutex> g(m);
    if (wrong++ == 0) firstWrong = what;
  }
};

int blockForever() {
  threadDelay(60'000'000);
  return -1;
}

// One thread's work: random operations until the stop time (at least one, however late the
// thread started), then the wait for the linked failures still on their way.
void worker(World& w, unsigned seed) {
  std::mt19937 rng(seed);
  long expected = 0, received = 0;
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (bool first = true; first || Clock::now() < w.stopAt; first = false) {
    int k = pick(1000);
    bool fails = pick(3) == 0;
    auto quick = [k, fails] {
      if (fails) throw Boom(k);
      return k;
    };
    try {
      switch (pick(8)) {
        case 0: {
          ca::Outcome<int> o = ca::withAsync(quick, [](const ca::Async<int>& a) { return ca::waitCatch(a); });
          if (fails ? failureOf<Boom>(o) == nullptr || failureOf<Boom>(o)->n != k : o.fromRight() != k)
            w.bad("waitCatch");
          break;
        }
        case 1: {
          ca::Outcome<int> o = ca::withAsync(blockForever, [](const ca::Async<int>& a) {
            ca::cancel(a);
            return ca::waitCatch(a);
          });
          if (!o.isLeft() || !ca::isCancel(o.fromLeft())) w.bad("cancel");
          break;
        }
        case 2: {
          // Counted first; masked, so that no exception comes between the start and the link
          // (the link may pass the failure on at once: it arrives as the mask ends).
          if (fails) ++expected;
          mask_([&] { ca::link(ca::async(quick)); });
          break;
        }
        case 3: {
          Either<int, int> r = ca::race(quick, blockForever);
          if (fails || !r.isLeft() || r.fromLeft() != k) w.bad("race");
          break;
        }
        case 4: {
          auto p = ca::concurrently(quick, [k] { return k + 1; });
          if (fails || p != std::pair(k, k + 1)) w.bad("concurrently");
          break;
        }
        case 5: {
          std::vector<int> xs{k, k + 1, k + 2};
          auto ys = ca::mapConcurrently([fails](int x) {
            if (fails && x % 3 == 1) throw Boom(x);
            return 2 * x;
          }, xs);
          if (fails || ys != std::vector<int>{2 * k, 2 * k + 2, 2 * k + 4}) w.bad("mapConcurrently");
          break;
        }
        case 6: {
          // Masked uninterruptibly: an exception that came between the starts and the wait, or
          // during the cancels (which are interruptible otherwise), would leave tasks running.
          // The tasks run unmasked, so that the cancels reach them.
          auto unmasked = [](auto f) { return ca::asyncWithUnmask([f](Unmask u) { return u(f); }); };
          auto r = uninterruptibleMask_([&] {
            std::vector<ca::Async<int>> ts{unmasked(blockForever), unmasked([k] { return k; }),
                                           unmasked(blockForever)};
            return ca::waitAnyCancel(ts);
          });
          if (r.second != k) w.bad("waitAnyCancel");
          break;
        }
        default: {
          auto a = ca::async(quick);
          Maybe<ca::Outcome<int>> p = ca::poll(a);
          ca::Outcome<int> o = ca::waitCatch(a);
          if (p && p->isLeft() != o.isLeft()) w.bad("poll");
          if (fails ? !o.isLeft() : o.fromRight() != k) w.bad("wait after poll");
          break;
        }
      }
    } catch (const ca::ExceptionInLinkedThread& e) {
      ++received;
      if (failureOf<Boom>(ca::Outcome<int>(Left(e.failure()))) == nullptr) w.bad("a linked failure");
    } catch (const Boom& b) {
      if (!fails) w.bad("an unexpected failure " + std::to_string(b.n));
    }
    ++w.ops;
  }
  // The linked failures still on their way.
  while (received < expected) {
    try {
      threadDelay(1000);
    } catch (const ca::ExceptionInLinkedThread&) {
      ++received;
    }
  }
  w.linkedExpected += expected;
  w.linkedReceived += received;
  ++w.finished;
}

TEST(Stress, SixtyFourThreadsAccountForEveryResult) {
  World w;
  w.stopAt = Clock::now() + kRun;
  const auto start = Clock::now();
  for (int t = 0; t < kThreads; ++t) forkIO([&w, t] { worker(w, 1000u + static_cast<unsigned>(t)); });
  // The watchdog: every thread done within 10 s, or a deadlock (or a lost wake-up) is reported.
  while (w.finished.load() < kThreads && Clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(w.finished.load(), kThreads) << "threads still running after 10 s: a deadlock or a lost wake-up";
  EXPECT_EQ(w.wrong.load(), 0) << w.firstWrong;
  EXPECT_EQ(w.linkedReceived.load(), w.linkedExpected.load());
  EXPECT_GT(w.linkedExpected.load(), 0);
  EXPECT_GE(w.ops.load(), kThreads);
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::thread_stress_test
