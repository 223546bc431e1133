// Cancellation (one task, many, with a chosen exception, uninterruptibly), the release of a
// bracket around whatever the task was blocked in, and waiting with cancellation.
#include "Control/Concurrent/Async.hpp"
#include "Control/Monad/Catch.hpp"

#include <platform/system/stm.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tasks.hpp"

// Puts tasks into a known wait, cancels them from another thread, and checks both what each task
// recorded and when the canceller got control back. Where timing matters, an MVar filled by the
// task or a log entry tells the test that the wait has been reached; a gate holds a task for as
// long as the test needs. Outcomes are then read with waitCatch, or with poll where the point is
// that the task must already have ended. Each test finishes with expectNoThreadLeft, so its tasks
// have to be cancelled or released before that call.
extern char** environ;

namespace foundry::cancel_test {

namespace {

using namespace tasks;
namespace c = control_monad_catch;
const CallSiteStack cs;

// A log that several threads append to.
struct Log {
  // Guards lines. Both methods hold it, because tasks and callers append while the test thread
  // polls.
  std::mutex m;
  std::vector<std::string> lines;
  void add(std::string s) {
    std::lock_guard<std::mutex> g(m);
    lines.push_back(std::move(s));
  }
  // Returns a copy made under the lock, so a test can compare or count the entries while other
  // threads still append.
  std::vector<std::string> get() {
    std::lock_guard<std::mutex> g(m);
    return lines;
  }
};

// A task that records the cancellation it receives and then waits for the gate; returned once
// it is ready to catch the cancellation.
ca::Async<int> stubborn(const Gate& gate, const std::shared_ptr<Log>& log, const std::string& name) {
  auto started = newEmptyMVar<Unit>();
  auto a = ca::async([gate, log, name, started] {
    try {
      // Signals from inside the try block: once the take below returns, a cancellation is sure to
      // land in the handler. Signalled before the try, it could end the task with nothing logged.
      putMVar(started, unit);
      threadDelay(10'000'000);
    } catch (const ca::AsyncCancelled&) {
      // The cancellation is swallowed here, so the task carries on and ends with the value 1.
      // Tests poll for this entry to learn that the task has been told.
      log->add(name + " cancelled");
    }
    // Keeps the task alive after its cancellation, so whoever waits for it to end is held until
    // the test opens the gate.
    gate.wait();
    log->add(name + " ended");
    return 1;
  });
  takeMVar(started);
  return a;
}

TEST(Cancel, AFinishedTaskKeepsItsOwnOutcome) {
  auto ok = ca::async([] { return 3; });
  auto failed = ca::async([]() -> int { throw Boom(1); });
  // Both tasks must have ended before the cancels below, or a cancellation could replace the 3 or
  // the Boom.
  ca::waitCatch(ok);
  ca::waitCatch(failed);
  ca::cancel(ok);
  ca::cancel(failed);
  // The list names ok twice: a repeated task is accepted, just like a finished one.
  ca::cancelMany(std::vector{ok, failed, ok});
  EXPECT_EQ(ca::wait(ok), 3);
  EXPECT_NE(failureOf<Boom>(ca::waitCatch(failed)), nullptr);
  // With no tasks there is nothing to throw to or wait for, so the call returns.
  ca::cancelMany(std::vector<ca::Async<int>>{});
  expectNoThreadLeft();
}

TEST(Cancel, ARunningTaskRecordsTheSharedCancellation) {
  auto a = ca::async([] { threadDelay(10'000'000); });
  auto b = ca::async([] { threadDelay(10'000'000); });
  ca::cancel(a);
  ca::cancel(a);  // again: harmless
  // The same task twice in one list is told twice but still records a single outcome.
  ca::cancelMany(std::vector{b, b});
  ca::Outcome<Unit> oa = ca::waitCatch(a), ob = ca::waitCatch(b);
  ASSERT_TRUE(oa.isLeft() && ob.isLeft());
  EXPECT_TRUE(ca::isCancel(oa.fromLeft()));
  // One shared value for every cancellation.
  EXPECT_EQ(oa.fromLeft().pointer(), ob.fromLeft().pointer());
  expectNoThreadLeft();
}

TEST(Cancel, CancelWithRecordsTheGivenException) {
  auto a = ca::async([] { threadDelay(10'000'000); });
  // A plain exception is passed here; the second half of the test passes one already held in a
  // SomeException.
  ca::cancelWith(a, Boom(6));
  ASSERT_NE(failureOf<Boom>(ca::waitCatch(a)), nullptr);
  EXPECT_EQ(failureOf<Boom>(ca::waitCatch(a))->n, 6);
  auto b = ca::async([] { threadDelay(10'000'000); });
  const SomeException e = SomeException::of(Boom(7));
  // A SomeException must be recorded as it is, not wrapped again or copied: the pointer check
  // below fails if the outcome holds another root value.
  ca::cancelWith(b, e);
  EXPECT_EQ(ca::waitCatch(b).fromLeft().pointer(), e.pointer());
  expectNoThreadLeft();
}

// A task that runs a bracket around a wait the cancellation has to break: the release runs
// exactly once, and the outcome is the cancellation.
TEST(Cancel, BreaksEveryKindOfWaitAndTheReleaseRunsOnce) {
  // A real child process for the last row to wait on. It sleeps for 30 seconds, so that wait is
  // still blocked when the cancellation comes.
  pid_t child;
  char arg0[] = "sleep", arg1[] = "30";
  // posix_spawnp wants writable argument strings and a null pointer at the end, hence the char
  // arrays instead of literals.
  char* argv[] = {arg0, arg1, nullptr};
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  auto never = newEmptyMVar<int>();
  auto tv = newTVarIO(false);
  struct Row {
    const char* name;
    std::function<void()> block;
  };
  // None of these waits ends by itself in time: the MVar is never filled, the TVar stays false and
  // the delay lasts 30 seconds.
  const Row rows[] = {
      {"an MVar take", [never] { takeMVar(never); }},
      {"an STM retry", [tv] { atomically(platform::bind(readTVar(tv), [](bool b) { return check(b); })); }},
      {"a delay", [] { threadDelay(30'000'000); }},
      {"a child wait", [child] { threadWaitProcess(child); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto released = std::make_shared<std::atomic<int>>(0);
    auto started = newEmptyMVar<Unit>();
    // Holding r by reference works because rows outlives the task and cancel waits for the task to
    // end before the loop moves on.
    auto a = ca::async([&r, released, started] {
      auto m = c::bracket(
          cs, io([] { return 1; }), [released](int) { return io([released] { ++*released; }); },
          [&r, started](int) {
            return io([&r, started] {
              // Sent from the bracket's body, so the acquire is done and the release is owed by
              // the time cancel is called.
              putMVar(started, unit);
              r.block();
            });
          });
      m();
    });
    takeMVar(started);
    ca::cancel(a);
    // Read straight after cancel, with no other wait: the release must be complete when cancel
    // returns. A 0 would mean cancel came back too early, a 2 that the release ran twice.
    EXPECT_EQ(released->load(), 1);
    ca::Outcome<Unit> o = ca::waitCatch(a);
    ASSERT_TRUE(o.isLeft());
    EXPECT_TRUE(ca::isCancel(o.fromLeft()));
  }
  ::kill(child, SIGKILL);
  int status = 0;
  // Getting the pid back shows that the broken child wait did not collect the child's status; the
  // test still has to reap it.
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  expectNoThreadLeft();
}

TEST(CancelMany, ThrowsToEveryTaskBeforeWaitingForTheFirst) {
  // Each task, once cancelled, waits until all three have been: a cancelMany that waited for the
  // first task before throwing to the others would never return.
  auto count = newTVarIO(0);
  // The three tasks share this cell. A put blocks while it is full, so three takes prove that all
  // three tasks are inside their try blocks.
  auto started = newEmptyMVar<Unit>();
  auto task = [count, started] {
    return ca::async([count, started] {
      try {
        putMVar(started, unit);
        threadDelay(10'000'000);
      } catch (const ca::AsyncCancelled&) {
        // The increment needs a transaction of its own. Joined with the check below, each retry
        // would undo it and count would stay at 0; apart, the tasks raise it to 1, 2 and 3, and
        // the 3 lets all of them through.
        atomically(modifyTVar(count, [](int x) { return x + 1; }));
        atomically(platform::bind(readTVar(count), [](int x) { return check(x == 3); }));
      }
    });
  };
  std::vector<ca::Async<Unit>> three{task(), task(), task()};
  for (int i = 0; i < 3; ++i) takeMVar(started);
  ca::cancelMany(three);
  EXPECT_EQ(readTVarIO(count), 3);
  // The tasks caught the cancellation and returned normally, so their outcomes are values.
  for (const auto& a : three) EXPECT_TRUE(ca::waitCatch(a).isRight());
  expectNoThreadLeft();
}

TEST(Cancel, AnInterruptedCancellerLeavesAndTheTaskWasStillTold) {
  Gate gate;
  auto log = std::make_shared<Log>();
  auto a = stubborn(gate, log, "task");
  auto out = newEmptyMVar<std::string>();
  auto inCancel = newEmptyMVar<Unit>();
  ThreadId caller = forkIO([=] {
    try {
      putMVar(inCancel, unit);
      ca::cancel(a);
      putMVar(out, std::string("returned"));
    } catch (const Boom& b) {
      putMVar(out, utf8(b.show()));
    }
  });
  takeMVar(inCancel);
  // Wait until the task has been told, then interrupt the caller in its wait.
  while (log->get().empty()) threadDelay(1000);
  // The gate is still shut, so the task cannot end and the caller cannot return from cancel
  // normally.
  throwTo(caller, Boom(2));
  EXPECT_EQ(takeMVar(out), "boom 2");
  // The caller has left while the task still runs: interrupting a canceller does not wait for the
  // task.
  EXPECT_EQ(ca::poll(a), Nothing);
  gate.open();
  EXPECT_EQ(ca::wait(a), 1);
  EXPECT_EQ(log->get(), (std::vector<std::string>{"task cancelled", "task ended"}));
  expectNoThreadLeft();
}

TEST(Cancel, UninterruptibleCancelReturnsOnlyOnceTheTaskHasEnded) {
  Gate gate;
  auto log = std::make_shared<Log>();
  auto a = stubborn(gate, log, "task");
  auto inCancel = newEmptyMVar<Unit>();
  ThreadId caller = forkIO([=] {
    try {
      putMVar(inCancel, unit);
      ca::uninterruptibleCancel(a);
      // Absent from the expected log: the pending Boom is raised as the caller leaves the
      // uninterruptible cancel, before this line runs.
      log->add("caller returned");
      threadDelay(10'000'000);
    } catch (const Boom&) {
      log->add("caller interrupted");
    }
  });
  takeMVar(inCancel);
  while (log->get().empty()) threadDelay(1000);
  // Has to be arranged beforehand, because throwTo blocks this thread until the caller can receive
  // the exception, and that needs the gate open.
  gate.openAfter(20'000);
  // Waits until the caller leaves its uninterruptible cancel, where the exception arrives.
  throwTo(caller, Boom(3));
  while (log->get().size() < 3) threadDelay(1000);
  EXPECT_EQ(log->get(),
            (std::vector<std::string>{"task cancelled", "task ended", "caller interrupted"}));
  // Masked uninterruptibly already: the same, with no further mask.
  auto b = ca::async([] { threadDelay(10'000'000); });
  // b was forked before the mask, so its delay can still be broken although the canceller itself
  // cannot be interrupted.
  uninterruptibleMask_([&] {
    ca::uninterruptibleCancel(b);
    // The cancel must leave the caller's own masking state in place, not unmask it.
    EXPECT_EQ(getMaskingState(), MaskingState::MaskedUninterruptible);
  });
  EXPECT_TRUE(ca::isCancel(ca::waitCatch(b).fromLeft()));
  expectNoThreadLeft();
}

// ---- Waiting with cancellation -------------------------------------------------------------

TEST(WaitAnyCancel, GivesTheFirstFinishedAndCancelsAll) {
  Gate gate;
  auto slow = [gate](int n) {
    return ca::async([gate, n] {
      gate.wait();
      return n;
    });
  };
  // The gate is never opened, so these two can end only by cancellation and second is the only
  // possible winner.
  auto first = slow(1), third = slow(3);
  auto second = ca::async([] { return 2; });
  auto r = ca::waitAnyCancel(std::vector{first, second, third});
  EXPECT_EQ(r.first, second);
  EXPECT_EQ(r.second, 2);
  // Every task has recorded its outcome by now.
  EXPECT_TRUE(ca::isCancel(ca::poll(first)->fromLeft()));
  // The winner is cancelled along with the rest, but it had already ended and keeps its 2.
  EXPECT_EQ(ca::poll(second)->fromRight(), 2);
  EXPECT_TRUE(ca::isCancel(ca::poll(third)->fromLeft()));
  expectNoThreadLeft();
}

TEST(WaitAnyCancel, AFailedPickIsRaisedAfterEveryTaskIsCancelled) {
  Gate gate;
  auto running = ca::async([gate] {
    gate.wait();
    return 1;
  });
  auto failed = ca::async([]() -> int { throw Boom(4); });
  // Makes failed the certain pick: it has ended, while running waits on a closed gate.
  ca::waitCatch(failed);
  EXPECT_THROW(ca::waitAnyCancel(std::vector{failed, running}), Boom);
  EXPECT_TRUE(ca::isCancel(ca::poll(running)->fromLeft()));
  auto again = ca::async([gate] {
    gate.wait();
    return 1;
  });
  // Picks the same way but hands the failure back as an outcome instead of raising it.
  auto caught = ca::waitAnyCatchCancel(std::vector{failed, again});
  EXPECT_EQ(caught.first, failed);
  EXPECT_NE(failureOf<Boom>(caught.second), nullptr);
  EXPECT_TRUE(ca::isCancel(ca::poll(again)->fromLeft()));
  expectNoThreadLeft();
}

TEST(WaitEitherCancel, TakesTheLeftWhenBothEndedAndCancelsTheOther) {
  auto l = ca::async([] { return 1; });
  auto r = ca::async([] { return std::string("r"); });
  ca::waitCatch(l);
  ca::waitCatch(r);
  Either<int, std::string> e = ca::waitEitherCancel(l, r);
  ASSERT_TRUE(e.isLeft());
  EXPECT_EQ(e.fromLeft(), 1);
  // The cancel of the losing side came after its end, so its value survives.
  EXPECT_EQ(ca::wait(r), "r");

  Gate gate;
  auto running = ca::async([gate] {
    gate.wait();
    return 1;
  });
  auto failing = ca::async([]() -> std::string { throw Boom(5); });
  // The Either tells which side ended first, and the outcome inside it tells how, so a failure on
  // the right arrives as a Right holding a Left.
  auto c2 = ca::waitEitherCatchCancel(running, failing);
  ASSERT_TRUE(c2.isRight());
  EXPECT_NE(failureOf<Boom>(c2.fromRight()), nullptr);
  EXPECT_TRUE(ca::isCancel(ca::poll(running)->fromLeft()));
  expectNoThreadLeft();
}

TEST(WaitAnyCancel, AnInterruptedWaiterStillCancelsEveryTask) {
  auto tasksOf = newEmptyMVar<std::vector<ca::Async<int>>>();
  auto out = newEmptyMVar<std::string>();
  ThreadId waiter = forkIO([=] {
    std::vector<ca::Async<int>> ts;
    for (int i = 0; i < 3; ++i) ts.push_back(ca::async([] {
      threadDelay(10'000'000);
      return 0;
    }));
    putMVar(tasksOf, ts);
    try {
      ca::waitAnyCancel(ts);
      putMVar(out, std::string("returned"));
    } catch (const Boom& b) {
      putMVar(out, utf8(b.show()));
    }
  });
  std::vector<ca::Async<int>> ts = takeMVar(tasksOf);
  throwTo(waiter, Boom(9));
  EXPECT_EQ(takeMVar(out), "boom 9");
  // Polled without waiting: all three tasks must have recorded their cancellation before Boom left
  // waitAnyCancel.
  for (const auto& t : ts) EXPECT_TRUE(ca::isCancel(ca::poll(t)->fromLeft()));
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::cancel_test
