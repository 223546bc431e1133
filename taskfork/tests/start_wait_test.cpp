// Starting tasks (outcomes, the masking state the action runs in, exceptions thrown at once) and
// waiting for them (polling, the first of several, either, both, the retry after a wait that
// the runtime found blocked for ever).
#include "Control/Concurrent/Async.hpp"

#include <platform/system/stm.hpp>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "expect_throw.hpp"
#include "tasks.hpp"
#include "watchdog.hpp"

namespace foundry::start_wait_test {

namespace {

using namespace tasks;
using MS = MaskingState;

TEST(Async, RecordsTheValueOrTheFailure) {
  auto ok = ca::async([] { return std::string("done"); });
  auto unitTask = ca::async([] {});
  auto failed = ca::async([]() -> int { throw Boom(1); });
  EXPECT_EQ(ca::wait(ok), "done");
  EXPECT_EQ(ca::wait(unitTask), unit);
  ca::Outcome<int> o = ca::waitCatch(failed);
  // failureOf gives null when the outcome holds no Boom, so this must stop the test before the
  // dereference below.
  ASSERT_NE(failureOf<Boom>(o), nullptr);
  EXPECT_EQ(failureOf<Boom>(o)->n, 1);
  EXPECT_THROW(ca::wait(failed), Boom);
  // Once finished, every wait gives the same outcome.
  EXPECT_EQ(ca::waitCatch(failed).fromLeft().pointer(), o.fromLeft().pointer());
  expectNoThreadLeft();
}

TEST(Async, TheActionRunsInTheCallersMaskingState) {
  for (MS s : {MS::Unmasked, MS::MaskedInterruptible, MS::MaskedUninterruptible}) {
    SCOPED_TRACE(utf8(show(s)));
    // The state s is in force only while the task is being started. The waits below run unmasked,
    // so an answer of s can come only from what the task took over at its start.
    auto a = withMaskingStateDirect(s, [] { return ca::async([] { return getMaskingState(); }); });
    auto b = withMaskingStateDirect(s, [] { return ca::asyncBound([] { return getMaskingState(); }); });
    auto c = withMaskingStateDirect(s, [] { return ca::asyncOn(3, [] { return getMaskingState(); }); });
    EXPECT_EQ(ca::wait(a), s);
    EXPECT_EQ(ca::wait(b), s);
    EXPECT_EQ(ca::wait(c), s);
    EXPECT_EQ(getMaskingState(), MS::Unmasked);
  }
  expectNoThreadLeft();
}

TEST(Async, WithUnmaskStartsMaskedAndTheUnmaskUnmasksFully) {
  for (MS s : {MS::MaskedInterruptible, MS::MaskedUninterruptible}) {
    SCOPED_TRACE(utf8(show(s)));
    // Gives the state outside unmask and the state within it. For a caller in
    // MaskedUninterruptible the pair is (MaskedUninterruptible, Unmasked): unmask goes all the way
    // down, not back to the caller's state.
    auto body = [](Unmask unmask) {
      return std::pair(getMaskingState(), unmask([] { return getMaskingState(); }));
    };
    auto a = withMaskingStateDirect(s, [&] { return ca::asyncWithUnmask(body); });
    auto b = withMaskingStateDirect(s, [&] { return ca::asyncOnWithUnmask(0, body); });
    EXPECT_EQ(ca::wait(a), std::pair(s, MS::Unmasked));
    EXPECT_EQ(ca::wait(b), std::pair(s, MS::Unmasked));
  }
  expectNoThreadLeft();
}

TEST(Async, AnExceptionThrownAtOnceBecomesTheOutcome) {
  // Thrown before the thread may even have run: the thread starts masked, so the exception
  // arrives when the action is entered, under the task's handler.
  for (int i = 0; i < 20; ++i) {
    auto a = ca::async([] {
      threadDelay(10'000'000);
      return 1;
    });
    // How far the new thread has got by now varies, hence the repeated rounds. Each round throws
    // its own number, so the check on n also shows that the outcome belongs to this round's
    // exception.
    throwTo(a.asyncThreadId(), Boom(i));
    ca::Outcome<int> o = ca::waitCatch(a);
    ASSERT_NE(failureOf<Boom>(o), nullptr);
    EXPECT_EQ(failureOf<Boom>(o)->n, i);
  }
  expectNoThreadLeft();
}

TEST(Async, AFailureInsideTheValueIsNoTaskFailure) {
  // A value that fails only when looked at: the outcome is Right.
  auto a = ca::async([] { return Lazy<int>([]() -> int { throw Boom(2); }); });
  // The task has only built the lazy value, so it succeeded. The Boom is raised by force() below,
  // on the testing thread, where no task is there to record it.
  ca::Outcome<Lazy<int>> o = ca::waitCatch(a);
  ASSERT_TRUE(o.isRight());
  EXPECT_THROW(o.fromRight().force(), Boom);
  expectNoThreadLeft();
}

TEST(Poll, GivesNothingWhileRunningAndThenTheSameOutcome) {
  // The closed gate keeps the task from finishing, so both early polls are certain to find it
  // running. pollSTM answers Nothing in that case and does not retry, or the transaction would
  // block here.
  Gate gate;
  auto a = ca::async([gate] {
    gate.wait();
    return 5;
  });
  EXPECT_EQ(ca::poll(a), Nothing);
  EXPECT_EQ(atomically(ca::pollSTM(a)), Nothing);
  gate.open();
  ca::wait(a);
  // Polling twice shows that reading an outcome does not use it up.
  for (int i = 0; i < 2; ++i) {
    Maybe<ca::Outcome<int>> p = ca::poll(a);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->fromRight(), 5);
  }
  expectNoThreadLeft();
}

TEST(WaitAny, TakesTheFirstFinishedInListOrder) {
  Gate gate;
  auto running = ca::async([gate] {
    gate.wait();
    return 1;
  });
  auto finished = ca::async([] { return 2; });
  ca::wait(finished);
  // The running task is put first on purpose: the first wait must pass over it to the finished
  // one, while the waits after the gate opens must prefer it for its position, although it
  // finished later.
  std::vector<ca::Async<int>> both{running, finished};
  auto [which, value] = ca::waitAny(both);
  EXPECT_EQ(which, finished);
  EXPECT_EQ(value, 2);
  gate.open();
  ca::wait(running);
  // Both finished: the earlier in the list wins.
  EXPECT_EQ(ca::waitAny(both).first, running);
  EXPECT_EQ(ca::waitAnyCatch(both).first, running);
  // A failed task earlier in the list throws, even though a later one succeeded.
  auto failed = ca::async([]() -> int { throw Boom(5); });
  ca::waitCatch(failed);
  // The failed task decides the result because of its place in the list. waitAnyCatch, given the
  // same list, returns that failure together with the handle and does not throw.
  EXPECT_THROW(ca::waitAny(std::vector{failed, finished}), Boom);
  auto caught = ca::waitAnyCatch(std::vector{failed, finished});
  EXPECT_EQ(caught.first, failed);
  EXPECT_NE(failureOf<Boom>(caught.second), nullptr);
  expectNoThreadLeft();
}

TEST(WaitAny, AnEmptyListFailsWithTheOperationsText) {
  const std::vector<ca::Async<int>> none;
  // The text names the STM operation underneath and not the function called, so waitAny and
  // waitAnyCancel share one message and the two catching forms share the other.
  EXPECT_THROW_TEXT(ca::waitAny(none), ErrorCall,
                    U"waitAnySTM: invalid argument: input list must be non-empty");
  EXPECT_THROW_TEXT(ca::waitAnyCatch(none), ErrorCall,
                    U"waitAnyCatchSTM: invalid argument: input list must be non-empty");
  EXPECT_THROW_TEXT(ca::waitAnyCancel(none), ErrorCall,
                    U"waitAnySTM: invalid argument: input list must be non-empty");
  EXPECT_THROW_TEXT(ca::waitAnyCatchCancel(none), ErrorCall,
                    U"waitAnyCatchSTM: invalid argument: input list must be non-empty");
  // The same value each time.
  SomeException first = ca::tryAll([&] { return ca::waitAny(none); }).fromLeft();
  SomeException second = ca::tryAll([&] { return ca::waitAny(none); }).fromLeft();
  EXPECT_EQ(first.pointer(), second.pointer());
}

// The states a task is put in by the tables below.
enum class State { Running, Failed, Succeeded };

// Builds tasks in a chosen state. Those started as Running all block on this one gate, so a test
// must open it before it expects every thread to be gone.
struct Tasks {
  Gate gate;
  // Failed and Succeeded tasks are waited for before the handle is returned, so their state is
  // settled when the caller looks. n marks the task in either case: start(State::Failed, 1) gives
  // an outcome of "boom 1", start(State::Succeeded, 1) the value 1.
  ca::Async<int> start(State s, int n) const {
    switch (s) {
      // Captures a copy of the gate, not `this`, so the task does not depend on the Tasks object
      // staying alive. Copies share one gate: opening the member releases the task.
      case State::Running: return ca::async([g = gate, n] { g.wait(); return n; });
      case State::Failed: {
        auto a = ca::async([n]() -> int { throw Boom(n); });
        ca::waitCatch(a);
        return a;
      }
      case State::Succeeded: {
        auto a = ca::async([n] { return n; });
        ca::waitCatch(a);
        return a;
      }
    }
    FOUNDRY_UNREACHABLE("a task state out of range");
  }
};

TEST(WaitBoth, ReportsAFailureOnEitherSideAtOnce) {
  struct Row {
    State left, right;
    std::string expected;  // the pair, the exception, or "retries"
  };
  // Every combination of the two states. A failure on either side decides at once, the left one
  // first if both failed; otherwise a side still running means a retry, and only two values make
  // the pair.
  const Row rows[] = {
      {State::Failed, State::Running, "boom 1"},        {State::Failed, State::Failed, "boom 1"},
      {State::Failed, State::Succeeded, "boom 1"},      {State::Running, State::Failed, "boom 2"},
      {State::Running, State::Running, "retries"},      {State::Running, State::Succeeded, "retries"},
      {State::Succeeded, State::Failed, "boom 2"},      {State::Succeeded, State::Running, "retries"},
      {State::Succeeded, State::Succeeded, "(1,2)"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.expected);
    Tasks t;
    auto l = t.start(r.left, 1);
    auto rt = t.start(r.right, 2);
    // Runs the wait without ever blocking: if waitBothSTM retries, orElse falls through to the
    // text "retries". An exception is not a retry, so it skips the alternative and reaches the
    // catch below. With a running left and a failed right task, `got` becomes "boom 2".
    auto attempt = platform::orElse(
        platform::fmap([](const std::pair<int, int>& p) { return utf8(show(p)); }, ca::waitBothSTM(l, rt)),
        platform::pure<STMK>(std::string("retries")));
    std::string got;
    try {
      got = atomically(attempt);
    } catch (const Boom& b) {
      got = utf8(b.show());
    }
    EXPECT_EQ(got, r.expected);
    // The blocking form is tried only in this row; in the others it would throw, or wait for a
    // gate that is opened only further down.
    if (r.expected == "(1,2)") {
      EXPECT_EQ(ca::waitBoth(l, rt), std::pair(1, 2));
    }
    t.gate.open();
  }
  expectNoThreadLeft();
}

TEST(WaitEither, TheLeftTaskIsLookedAtFirst) {
  struct Row {
    State left, right;
    std::string either, eitherCatch;
  };
  // No row has both tasks running, since the waits below really block and the gate opens only
  // after them.
  const Row rows[] = {
      {State::Failed, State::Succeeded, "boom 1", "Left boom 1"},
      {State::Succeeded, State::Failed, "Left 1", "Left 1"},
      {State::Running, State::Failed, "boom 2", "Right boom 2"},
      {State::Running, State::Succeeded, "Right 2", "Right 2"},
      {State::Succeeded, State::Succeeded, "Left 1", "Left 1"},
  };
  auto outcomeText = [](const ca::Outcome<int>& o) {
    return o.isLeft() ? utf8(o.fromLeft().show()) : std::to_string(o.fromRight());
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.either);
    Tasks t;
    auto l = t.start(r.left, 1);
    auto rt = t.start(r.right, 2);
    std::string either;
    try {
      Either<int, int> e = ca::waitEither(l, rt);
      either = (e.isLeft() ? "Left " : "Right ") + std::to_string(e.isLeft() ? e.fromLeft() : e.fromRight());
    } catch (const Boom& b) {
      either = utf8(b.show());
    }
    EXPECT_EQ(either, r.either);
    auto c = ca::waitEitherCatch(l, rt);
    // The outer side tells which task ended, the inner one whether it failed. A failed right task
    // is Right(Left(boom 2)) and prints as "Right boom 2"; a right task with the value 2 prints as
    // "Right 2".
    EXPECT_EQ((c.isLeft() ? "Left " + outcomeText(c.fromLeft()) : "Right " + outcomeText(c.fromRight())),
              r.eitherCatch);
    // waitEither_ drops the value, so only a failure can be seen. rfind with position 0 is a
    // prefix test: "boom 1" is expected as it stands, while "Left 1" turns into "no exception".
    EXPECT_EQ(raised([&] { ca::waitEither_(l, rt); }),
              r.either.rfind("boom", 0) == 0 ? r.either : "no exception");
    t.gate.open();
  }
  expectNoThreadLeft();
}

TEST(Wait, ACancelledTasksOutcomeIsTheCancellation) {
  auto a = ca::async([] {
    threadDelay(10'000'000);
    return 1;
  });
  ca::cancel(a);
  ca::Outcome<int> o = ca::waitCatch(a);
  ASSERT_TRUE(o.isLeft());
  EXPECT_TRUE(ca::isCancel(o.fromLeft()));
  // The waiting thread was not cancelled itself; wait rethrows the task's recorded exception in
  // it.
  EXPECT_THROW(ca::wait(a), ca::AsyncCancelled);
  expectNoThreadLeft();
}

TEST(TryAll, CatchesAnInterruptionOfTheAction) {
  auto started = newEmptyMVar<Unit>();
  auto got = newEmptyMVar<std::string>();
  ThreadId t = forkIO([=] {
    auto o = ca::tryAll([&] {
      // Filled inside the action, so the caller throws only once tryAll is in effect. An earlier
      // exception could end the thread before it fills `got`, and the last takeMVar would have
      // nothing to take.
      putMVar(started, unit);
      threadDelay(10'000'000);
    });
    putMVar(got, o.isLeft() ? utf8(o.fromLeft().show()) : "finished");
  });
  takeMVar(started);
  throwTo(t, Boom(8));
  EXPECT_EQ(takeMVar(got), "boom 8");
  // The handler's 7 replaces the result only when the action throws; the next line shows an
  // action's own 3 passing through.
  EXPECT_EQ(ca::catchAll([]() -> int { throw Boom(1); }, [](const SomeException&) { return 7; }), 7);
  EXPECT_EQ(ca::catchAll([] { return 3; }, [](const SomeException&) { return 7; }), 3);
  expectNoThreadLeft();
}

// A task blocked on a cell nobody fills while this thread waits for it: the runtime finds both
// blocked for ever and tells both. The task records its failure; the waits that run their
// transaction once more then find it, the others give the runtime's report.
TEST(Wait, TheRetryingWaitsRunTheirTransactionOnceMore) {
  platform::testing::Watchdog dog;
  auto other = ca::async([] { return 0; });
  // Finished beforehand, so in the waitBoth row only the blocked task can hold up the wait.
  ca::wait(other);
  const std::string onCell = "thread blocked indefinitely in an MVar operation";
  const std::string onTransaction = "thread blocked indefinitely in an STM transaction";
  struct Row {
    const char* name;
    std::function<void(const ca::Async<int>&)> wait;
    std::string expected;
  };
  // The expected text tells the two kinds apart. onCell is the task's own failure, found by a
  // second run of the transaction; onTransaction is the report about the wait itself. waitAnyCatch
  // therefore still throws, as it catches task failures and not its own report, while waitCatch
  // and waitEitherCatch return the failure as an outcome.
  const Row rows[] = {
      {"wait", [](const ca::Async<int>& a) { ca::wait(a); }, onCell},
      {"waitCatch", [](const ca::Async<int>& a) { EXPECT_TRUE(ca::waitCatch(a).isLeft()); }, "no exception"},
      {"waitBoth", [&](const ca::Async<int>& a) { ca::waitBoth(a, other); }, onCell},
      {"waitEitherCatch", [](const ca::Async<int>& a) { ca::waitEitherCatch(a, a); }, "no exception"},
      {"waitAny", [](const ca::Async<int>& a) { ca::waitAny(std::vector{a}); }, onTransaction},
      {"waitAnyCatch", [](const ca::Async<int>& a) { ca::waitAnyCatch(std::vector{a}); }, onTransaction},
      {"waitEither", [](const ca::Async<int>& a) { ca::waitEither(a, a); }, onTransaction},
      {"waitEither_", [](const ca::Async<int>& a) { ca::waitEither_(a, a); }, onTransaction},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto never = newEmptyMVar<int>();
    auto a = ca::async([never] { return takeMVar(never); });
    EXPECT_EQ(raised([&] { r.wait(a); }), r.expected);
    // Whatever the wait gave, the task itself has recorded the report about its cell. Waiting for
    // that also ensures it has finished before the next row starts another.
    EXPECT_EQ(utf8(ca::waitCatch(a).fromLeft().show()), onCell);
  }
  // A second report in a row reaches the caller (the hook makes both runs end so).
  auto never = newEmptyMVar<int>();
  auto a = ca::async([never] { return takeMVar(never); });
  // Two reports use up both the first run and the one retry, so wait lets the second out. The text
  // is the transaction's, because the task has recorded nothing yet.
  injectBlockedIndefinitely(myThreadId(), 2);
  EXPECT_EQ(raised([&] { ca::wait(a); }), onTransaction);
  // The injected reports went to this thread only, so the task is still blocked on its cell and
  // has to be ended here. Its outcome is the cancellation, not a blocked report.
  ca::cancel(a);
  EXPECT_TRUE(ca::isCancel(ca::waitCatch(a).fromLeft()));
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::start_wait_test
