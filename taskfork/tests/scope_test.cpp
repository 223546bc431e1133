// Scoped tasks: the task is cancelled on every way out of the inner action and has recorded its
// outcome when the call returns; both actions run in the caller's masking state.
#include "Control/Concurrent/Async.hpp"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tasks.hpp"

namespace foundry::scope_test {

namespace {

using namespace tasks;
using MS = MaskingState;

// The delay far outlasts the rest of a test, so a task running this is still asleep when the scope
// closes and leaves early only through an exception, never by reaching its 1.
auto sleeper() {
  return [] {
    threadDelay(10'000'000);
    return 1;
  };
}

// Returning the handle itself lets it outlive the call, so the outcome left by the closing cancel
// can be examined from outside.
TEST(WithAsync, AnInnerActionThatReturnsAtOnceCancelsTheTaskAndWaitsForIt) {
  auto h = ca::withAsync(sleeper(), [](const ca::Async<int>& a) { return a; });
  // Recorded before the call returned: polling needs no wait.
  Maybe<ca::Outcome<int>> p = ca::poll(h);
  // Stops the test here on an empty result, because the next line dereferences it.
  ASSERT_TRUE(p.has_value());
  EXPECT_TRUE(ca::isCancel(p->fromLeft()));
  EXPECT_THROW(ca::wait(h), ca::AsyncCancelled);
  expectNoThreadLeft();
}

// `seen` is filled by reference before the throw, which is the only way to keep the handle when
// the call gives no value. Two exceptions are then told apart: Boom goes to the caller, while the
// cancellation stays in the task's outcome.
TEST(WithAsync, TheInnerActionsExceptionIsRaisedAfterTheCancel) {
  Maybe<ca::Async<int>> seen;
  EXPECT_THROW(ca::withAsync(sleeper(),
                             [&](const ca::Async<int>& a) -> int {
                               seen = a;
                               throw Boom(1);
                             }),
               Boom);
  ASSERT_TRUE(seen.has_value());
  EXPECT_TRUE(ca::isCancel(ca::poll(*seen)->fromLeft()));
  expectNoThreadLeft();
}

// The inner action's result is the call's result: the task gives 5, wait returns it, and doubling
// makes 10. When the task fails instead, wait rethrows inside the inner action and the Boom leaves
// the call from there.
TEST(WithAsync, AnInnerActionThatWaitsGetsTheTasksOutcome) {
  EXPECT_EQ(ca::withAsync([] { return 5; }, [](const ca::Async<int>& a) { return ca::wait(a) * 2; }), 10);
  EXPECT_THROW(ca::withAsync([]() -> int { throw Boom(2); },
                             [](const ca::Async<int>& a) { return ca::wait(a); }),
               Boom);
  // The task's own failure stays in its outcome: the call goes on.
  auto h = ca::withAsync([]() -> int { throw Boom(3); }, [](const ca::Async<int>& a) {
    // Lets the task finish before the scope closes. Without this wait the closing cancel could
    // come first and the outcome might be the cancellation, not Boom 3.
    ca::waitCatch(a);
    return a;
  });
  EXPECT_EQ(failureOf<Boom>(ca::waitCatch(h))->n, 3);
  // A handle that escapes after the task ended on its own keeps that outcome.
  auto done = ca::withAsync([] { return 4; }, [](const ca::Async<int>& a) {
    ca::waitCatch(a);
    return a;
  });
  EXPECT_EQ(ca::wait(done), 4);
  expectNoThreadLeft();
}

TEST(WithAsync, AnActionThatCatchesTheCancellationHoldsTheCallUntilItEnds) {
  auto ended = std::make_shared<std::atomic<bool>>(false);
  auto started = newEmptyMVar<Unit>();
  // The inner action returns only after the task has filled `started` from inside its try block.
  // Without that handshake the cancel could arrive before the handler is in place, and `ended`
  // would stay false.
  ca::withAsync(
      [ended, started] {
        try {
          putMVar(started, unit);
          threadDelay(10'000'000);
        } catch (const ca::AsyncCancelled&) {
          // Holds the handler open for a while, so a call that returned without waiting would find
          // `ended` still false.
          threadDelay(20'000);
          ended->store(true);
        }
      },
      [started](const ca::Async<Unit>&) { takeMVar(started); });
  EXPECT_TRUE(ended->load());
  expectNoThreadLeft();
}

TEST(WithAsync, BothActionsRunInTheCallersMaskingState) {
  for (MS s : {MS::Unmasked, MS::MaskedInterruptible, MS::MaskedUninterruptible}) {
    SCOPED_TRACE(utf8(show(s)));
    // The first of the pair is the state seen by the inner action, on the calling thread; the
    // second is the state the task saw, brought back by wait. Both must equal s.
    auto states = withMaskingStateDirect(s, [] {
      return ca::withAsync([] { return getMaskingState(); }, [](const ca::Async<MS>& a) {
        return std::pair(getMaskingState(), ca::wait(a));
      });
    });
    EXPECT_EQ(states, std::pair(s, s));
    auto bound = withMaskingStateDirect(s, [] {
      return ca::withAsyncBound([] { return getMaskingState(); },
                                [](const ca::Async<MS>& a) { return ca::wait(a); });
    });
    EXPECT_EQ(bound, s);
    auto on = withMaskingStateDirect(s, [] {
      return ca::withAsyncOn(1, [] { return getMaskingState(); },
                             [](const ca::Async<MS>& a) { return ca::wait(a); });
    });
    EXPECT_EQ(on, s);
    EXPECT_EQ(getMaskingState(), MS::Unmasked);
  }
  expectNoThreadLeft();
}

TEST(WithAsync, UninterruptiblyMaskedTheTaskRunsToItsEnd) {
  // The final cancel cannot interrupt the task: it waits for the task to end by itself.
  auto h = uninterruptibleMask_([] {
    return ca::withAsync(
        [] {
          threadDelay(20'000);
          return 7;
        },
        [](const ca::Async<int>& a) { return a; });
  });
  // Right 7 shows that the task completed normally although a cancel was sent to it; an
  // interrupted sleep would have left a Left here.
  EXPECT_EQ(ca::poll(h)->fromRight(), 7);
  expectNoThreadLeft();
}

// Counterpart of the test above: the sleep sits inside unmask, so the cancel can interrupt it even
// when the caller is uninterruptibly masked.
TEST(WithAsyncWithUnmask, TheUnmaskedPartsCanBeCancelledFromAMaskedCaller) {
  for (MS s : {MS::MaskedInterruptible, MS::MaskedUninterruptible}) {
    SCOPED_TRACE(utf8(show(s)));
    auto started = newEmptyMVar<MS>();
    auto h = withMaskingStateDirect(s, [&] {
      return ca::withAsyncWithUnmask(
          [started](Unmask unmask) {
            // Read before unmask is applied, so this hands over the inherited state. The inner
            // action compares it with its own, and taking it also proves the task has started
            // before the scope closes.
            putMVar(started, getMaskingState());
            return unmask([] { return sleeper()(); });
          },
          [started](const ca::Async<int>& a) {
            EXPECT_EQ(takeMVar(started), getMaskingState());
            return a;
          });
    });
    EXPECT_TRUE(ca::isCancel(ca::poll(h)->fromLeft()));
    auto on = withMaskingStateDirect(s, [] {
      return ca::withAsyncOnWithUnmask(2, [](Unmask unmask) { return unmask([] { return getMaskingState(); }); },
                                       [](const ca::Async<MS>& a) { return ca::wait(a); });
    });
    EXPECT_EQ(on, MS::Unmasked);
  }
  expectNoThreadLeft();
}

TEST(WithAsyncWithUnmask, AFunctionThatFailsMakesTheTasksOutcome) {
  ThreadId caller = myThreadId();
  auto h = ca::withAsyncWithUnmask(
      [caller](Unmask) -> int {
        EXPECT_NE(myThreadId(), caller);  // applied on the task's thread
        throw Boom(4);
      },
      [](const ca::Async<int>& a) {
        // Makes sure the failure is recorded before the closing cancel, so the outcome is Boom 4
        // and not a cancellation.
        ca::waitCatch(a);
        return a;
      });
  EXPECT_EQ(failureOf<Boom>(ca::waitCatch(h))->n, 4);
  expectNoThreadLeft();
}

TEST(WithAsyncUsing, AFailingForkRunsNothingAndRestoresTheMaskingState) {
  // Takes any body and throws without running it, so no thread exists and there is no task to
  // cancel or wait for.
  auto failingFork = [](auto) -> ThreadId { throw Boom(5); };
  bool ran = false;
  EXPECT_THROW(ca::withAsyncUsing(failingFork, [] { return 1; },
                                  [&](const ca::Async<int>&) {
                                    ran = true;
                                    return 0;
                                  }),
               Boom);
  EXPECT_FALSE(ran);
  EXPECT_EQ(getMaskingState(), MS::Unmasked);
  EXPECT_THROW(ca::asyncUsing(failingFork, [] { return 1; }), Boom);
  EXPECT_EQ(getMaskingState(), MS::Unmasked);
  // A fork operation of the caller's own runs the body it is given.
  auto counted = std::make_shared<std::atomic<int>>(0);
  // The body is taken by value and moved on to forkIO, whose ThreadId is returned as the task's
  // thread. The counter ends at 2, one fork for each of the two calls below.
  auto myFork = [counted](auto body) {
    ++*counted;
    return forkIO(std::move(body));
  };
  EXPECT_EQ(ca::wait(ca::asyncUsing(myFork, [] { return 8; })), 8);
  EXPECT_EQ(ca::withAsyncUsing(myFork, [] { return 9; }, [](const ca::Async<int>& a) { return ca::wait(a); }), 9);
  EXPECT_EQ(counted->load(), 2);
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::scope_test
