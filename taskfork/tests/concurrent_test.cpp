// The concurrent runners: results in argument order, the first failure raised, the other side
// cancelled and drained on every way out, the retry of a take the runtime found blocked.
#include "Control/Concurrent/Async.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tasks.hpp"
#include "watchdog.hpp"

namespace foundry {
namespace concurrent_test {

namespace {

using namespace tasks;
using MS = MaskingState;

// An action that waits until it is cancelled. A call that returns with one of its sides such an
// action has cancelled it; the `Running` count says whether it has also drained it.
int blocker() {
  threadDelay(10'000'000);
  return -1;
}

TEST(Concurrently, GivesTheValuesInArgumentOrder) {
  Gate rightDone;
  auto p = ca::concurrently(
      [rightDone] {
        rightDone.wait();  // the right side finishes first
        return std::string("left");
      },
      [rightDone] {
        rightDone.open();
        return 2;
      });
  EXPECT_EQ(p, std::pair(std::string("left"), 2));
  EXPECT_EQ(ca::concurrently_([] { return 1; }, [] {}), unit);
  expectNoThreadLeft();
}

TEST(Concurrently, AFailureIsRaisedAndTheOtherSideCancelled) {
  Running running;
  EXPECT_THROW(ca::concurrently(running.wrap(blocker), []() -> int { throw Boom(1); }), Boom);
  EXPECT_EQ(running.now(), 0);
  EXPECT_THROW(ca::concurrently_([]() -> int { throw Boom(2); }, running.wrap(blocker)), Boom);
  EXPECT_EQ(running.now(), 0);
  // A failure after the other side's success: the success is lost.
  Gate gate;
  EXPECT_THROW(ca::concurrently([gate] { gate.open(); return 1; },
                                [gate]() -> int {
                                  gate.wait();
                                  throw Boom(3);
                                }),
               Boom);
  expectNoThreadLeft();
}

TEST(Race, GivesTheFirstAndCancelsTheOther) {
  Running running;
  Either<int, std::string> r = ca::race(running.wrap(blocker), [] { return std::string("right"); });
  ASSERT_TRUE(r.isRight());
  EXPECT_EQ(r.fromRight(), "right");
  EXPECT_EQ(running.now(), 0);
  // A failure that comes first is raised; the other side is cancelled.
  EXPECT_THROW(ca::race([]() -> int { throw Boom(4); }, running.wrap(blocker)), Boom);
  EXPECT_EQ(running.now(), 0);
  EXPECT_EQ(ca::race_([] { return 1; }, running.wrap(blocker)), unit);
  EXPECT_THROW(ca::race_([]() -> int { throw Boom(5); }, running.wrap(blocker)), Boom);
  EXPECT_EQ(running.now(), 0);
  expectNoThreadLeft();
}

TEST(Race, BothFinishedBeforeTheTakeTheFirstTakenDecides) {
  for (int i = 0; i < 20; ++i) {
    Running running;
    auto entered = std::make_shared<std::atomic<int>>(0);
    auto side = [entered](int n) {
      return [entered, n] {
        ++*entered;
        return n;
      };
    };
    // The race's collector, taking only once both actions have returned.
    auto r = ca::concurrentlyPrime(running.wrap(side(1)), running.wrap(side(2)), [&](const auto& take) {
      while (entered->load() < 2 || running.now() != 0) threadDelay(100);
      return take().fromRight();
    });
    ASSERT_TRUE(r.isLeft() ? r.fromLeft() == 1 : r.fromRight() == 2);
  }
  expectNoThreadLeft();
}

TEST(ConcurrentlyE, TheFirstLeftEndsTheCallAndCancelsTheOtherSide) {
  using E = Either<std::string, int>;
  Running running;
  auto r = ca::concurrentlyE(running.wrap([]() -> E { return Right(blocker()); }),
                             []() -> E { return Left(std::string("no")); });
  ASSERT_TRUE(r.isLeft());
  EXPECT_EQ(r.fromLeft(), "no");
  EXPECT_EQ(running.now(), 0);
  // Two rights: the pair in argument order, whichever finished first.
  Gate leftLast;
  auto both = ca::concurrentlyE(
      [leftLast]() -> E {
        leftLast.wait();
        return Right(1);
      },
      [leftLast]() -> Either<std::string, std::string> {
        leftLast.open();
        return Right(std::string("b"));
      });
  ASSERT_TRUE(both.isRight());
  EXPECT_EQ(both.fromRight(), std::pair(1, std::string("b")));
  // Two lefts: the one taken first.
  auto lefts = ca::concurrentlyE([]() -> E { return Left(std::string("l")); },
                                 []() -> E { return Left(std::string("r")); });
  ASSERT_TRUE(lefts.isLeft());
  EXPECT_TRUE(lefts.fromLeft() == "l" || lefts.fromLeft() == "r");
  expectNoThreadLeft();
}

TEST(ConcurrentlyPrime, ACollectorThatTakesNothingStillDrainsBothSides) {
  Running running;
  int r = ca::concurrentlyPrime(running.wrap(blocker), running.wrap(blocker),
                                [](const auto&) { return 7; });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(running.now(), 0);
  // A collector that raises: the same clean-up, then its exception.
  EXPECT_THROW(ca::concurrentlyPrime(running.wrap(blocker), running.wrap(blocker),
                                     [](const auto&) -> int { throw Boom(6); }),
               Boom);
  EXPECT_EQ(running.now(), 0);
  expectNoThreadLeft();
}

TEST(ConcurrentlyPrime, AnInterruptedCallerCancelsAndDrainsBeforeRaising) {
  Running running;
  auto out = newEmptyMVar<int>();
  auto started = newEmptyMVar<Unit>();
  ThreadId caller = forkIO([=] {
    try {
      ca::concurrently(running.wrap([=] {
                         putMVar(started, unit);
                         return blocker();
                       }),
                       running.wrap(blocker));
    } catch (const Boom&) {
      putMVar(out, running.now());
    }
  });
  takeMVar(started);
  throwTo(caller, Boom(7));
  EXPECT_EQ(takeMVar(out), 0);
  expectNoThreadLeft();
}

TEST(ConcurrentlyPrime, TheActionsRunInTheCallersMaskingState) {
  for (MS s : {MS::Unmasked, MS::MaskedInterruptible, MS::MaskedUninterruptible}) {
    SCOPED_TRACE(utf8(show(s)));
    auto p = withMaskingStateDirect(s, [] {
      return ca::concurrently([] { return getMaskingState(); }, [] { return getMaskingState(); });
    });
    EXPECT_EQ(p, std::pair(s, s));
    EXPECT_EQ(getMaskingState(), MS::Unmasked);
  }
  // Masked uninterruptibly, the slower side cannot be cancelled: the call waits for it.
  auto slowEnded = std::make_shared<std::atomic<bool>>(false);
  auto r = uninterruptibleMask_([&] {
    return ca::race([] { return 1; },
                    [slowEnded] {
                      threadDelay(20'000);
                      slowEnded->store(true);
                      return 2;
                    });
  });
  EXPECT_TRUE(r.isLeft());
  EXPECT_TRUE(slowEnded->load());
  expectNoThreadLeft();
}

TEST(ConcurrentlyPrime, ATakeTheRuntimeFoundBlockedIsRetriedOnce) {
  platform::testing::Watchdog dog;
  // Both sides wait on cells nobody fills, and so does the caller: the runtime tells all three.
  // The sides answer with a value; the caller's take, told too, is retried and finds one.
  auto side = [](int n) {
    return [n] {
      auto never = newEmptyMVar<int>();
      try {
        takeMVar(never);
      } catch (const BlockedIndefinitelyOnMVar&) {
      }
      return n;
    };
  };
  Either<int, int> r = ca::race(side(1), side(2));
  EXPECT_EQ(r.isLeft() ? r.fromLeft() : r.fromRight(), r.isLeft() ? 1 : 2);
  // Told twice in a row, the caller raises, once both sides are cancelled and drained.
  Running running;
  injectBlockedIndefinitely(myThreadId(), 2);
  EXPECT_EQ(raised([&] { ca::race(running.wrap(blocker), running.wrap(blocker)); }),
            "thread blocked indefinitely in an MVar operation");
  EXPECT_EQ(running.now(), 0);
  expectNoThreadLeft();
}

}  // namespace

}  // namespace concurrent_test

namespace concurrent_test {

namespace {

using Clock = std::chrono::steady_clock;

// The clean-up cancels the right thread first and the left one once the right one has been
// told: the right action is busy for 100 ms where no exception can reach it, so the left one,
// waiting where one can, is cancelled only after that.
TEST(ConcurrentlyPrime, TheCleanUpCancelsTheRightThreadAndThenTheLeft) {
  auto leftCancelled = std::make_shared<std::atomic<Clock::rep>>(0);
  auto rightReachable = std::make_shared<std::atomic<Clock::rep>>(0);
  auto entered = std::make_shared<std::atomic<int>>(0);
  Running running;
  int r = ca::concurrentlyPrime(
      running.wrap([=] {
        ++*entered;
        try {
          return blocker();
        } catch (const ca::AsyncCancelled&) {
          leftCancelled->store(Clock::now().time_since_epoch().count());
          throw;
        }
      }),
      running.wrap([=] {
        ++*entered;
        auto until = Clock::now() + std::chrono::milliseconds(100);
        while (Clock::now() < until) {
        }
        rightReachable->store(Clock::now().time_since_epoch().count());
        return blocker();
      }),
      [entered](const auto&) {
        while (entered->load() < 2) threadDelay(100);
        return 7;
      });
  EXPECT_EQ(r, 7);
  EXPECT_EQ(running.now(), 0);
  ASSERT_NE(leftCancelled->load(), 0);
  EXPECT_GE(leftCancelled->load(), rightReachable->load());
  expectNoThreadLeft();
}

}  // namespace

}  // namespace concurrent_test
}  // namespace foundry
