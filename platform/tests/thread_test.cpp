/*
 * Checks masking, forked threads, exceptions thrown between threads, MVars, delays, blocking waits
 * and transactions by running them on real threads. A forked thread reports through an MVar, and
 * the test's take of it both fetches the result and waits for the thread to get that far. Where a
 * thread has to be blocked before it is hit, a sleep gives it time to reach the wait, since a
 * start signal can only be sent before the wait begins. Each test that forks ends by waiting for
 * the count of live threads to fall to zero.
 */
#include <platform/system/mvar.hpp>
#include <platform/system/stm.hpp>
#include <platform/system/thread.hpp>

#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace foundry::thread_test {

namespace {

using namespace platform;
using MS = MaskingState;
using Clock = std::chrono::steady_clock;

// Waits (politely) until no forked thread is left running.
void expectNoThreadLeft() {
  // A thread that has put its last result may still be on its way out, so the count is polled. The
  // bound of 2000 rounds of at least 1 ms makes a stuck thread fail the expectation instead of
  // hanging the test.
  for (int i = 0; i < 2000 && liveThreadCount() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(liveThreadCount(), 0u);
}

TEST(Masking, DirectPrimitivesFollowTheTable) {
  struct Row {
    MS entered;
    MS maskBody, maskRestore, uninterruptibleBody, uninterruptibleRestore;
  };
  // Restore returns to the state on entry, not to Unmasked: in the second row uninterruptibleMask
  // goes up to MaskedUninterruptible and its restore comes back to MaskedInterruptible. In the
  // third row a plain mask must not weaken the state it finds.
  const Row rows[] = {
      {MS::Unmasked, MS::MaskedInterruptible, MS::Unmasked, MS::MaskedUninterruptible, MS::Unmasked},
      {MS::MaskedInterruptible, MS::MaskedInterruptible, MS::MaskedInterruptible,
       MS::MaskedUninterruptible, MS::MaskedInterruptible},
      {MS::MaskedUninterruptible, MS::MaskedUninterruptible, MS::MaskedUninterruptible,
       MS::MaskedUninterruptible, MS::MaskedUninterruptible},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(utf8(show(r.entered)));
    withMaskingStateDirect(r.entered, [&] {
      mask([&](Restore restore) {
        EXPECT_EQ(getMaskingState(), r.maskBody);
        restore([&] { EXPECT_EQ(getMaskingState(), r.maskRestore); });
        // The restored section is only a window; once it returns, the mask has to be in force
        // again.
        EXPECT_EQ(getMaskingState(), r.maskBody);
        return 0;
      });
      uninterruptibleMask([&](Restore restore) {
        EXPECT_EQ(getMaskingState(), r.uninterruptibleBody);
        restore([&] { EXPECT_EQ(getMaskingState(), r.uninterruptibleRestore); });
        return 0;
      });
      // A body that raises must leave the entry state behind just as one that returns does, which
      // the next check confirms.
      EXPECT_THROW(mask_([]() -> int { throw userError(U"x"); }), IOException);
      EXPECT_EQ(getMaskingState(), r.entered);
      // Only MaskedInterruptible is opened up here; an uninterruptible mask stays closed.
      interruptible([&] {
        EXPECT_EQ(getMaskingState(),
                  r.entered == MS::MaskedInterruptible ? MS::Unmasked : r.entered);
      });
    });
  }
  EXPECT_EQ(getMaskingState(), MS::Unmasked);
}

TEST(Threads, ForkStartsInTheForkersMaskingStateAndUnmaskUnmasks) {
  auto seen = newEmptyMVar<std::pair<MS, MS>>();
  // The mask covers just the fork, yet the child begins masked because it takes over the state at
  // that moment. Its unmask leads to Unmasked rather than back to that inherited state.
  mask_([&] {
    forkIOWithUnmask([seen](Unmask unmask) {
      MS outer = getMaskingState();
      MS inner = unmask([] { return getMaskingState(); });
      putMVar(seen, std::pair(outer, inner));
    });
  });
  EXPECT_EQ(takeMVar(seen), std::pair(MS::MaskedInterruptible, MS::Unmasked));
  expectNoThreadLeft();
}

TEST(Threads, ThreadIdIsStableAndShown) {
  ThreadId a = myThreadId();
  EXPECT_EQ(a, myThreadId());
  auto other = newEmptyMVar<ThreadId>();
  ThreadId t = forkIO([other] { putMVar(other, myThreadId()); });
  EXPECT_EQ(takeMVar(other), t);
  EXPECT_NE(t, a);
  EXPECT_EQ(utf8(show(t)), "ThreadId " + std::to_string(t.number()));
  expectNoThreadLeft();
}

TEST(ThrowTo, ReturnsOnlyAfterTheTargetUnmaskedAndRaised) {
  std::atomic<bool> unmasking{false};
  auto outcome = newEmptyMVar<std::string>();
  auto started = newEmptyMVar<Unit>();
  // The flag is captured by reference, which holds because the test waits for the outcome before
  // it leaves.
  ThreadId t = forkIO([&, outcome, started] {
    try {
      uninterruptibleMask_([&] {
        putMVar(started, unit);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Set as the last act under the mask: had killThread returned during the 50 ms sleep, the
        // test would still read false.
        unmasking = true;
      });
      putMVar(outcome, std::string("not interrupted"));
    } catch (const AsyncException& e) {
      putMVar(outcome, utf8(e.show()));
    }
  });
  takeMVar(started);
  killThread(t);
  EXPECT_TRUE(unmasking.load());
  EXPECT_EQ(takeMVar(outcome), "thread killed");
  // A thread that has ended: returns at once.
  killThread(t);
  expectNoThreadLeft();
}

TEST(ThrowTo, ToOneselfRaisesAtOnceAndTheIoLoopIsADeliveryPoint) {
  EXPECT_THROW(throwTo(myThreadId(), userInterrupt()), AsyncException);
  // An IO chain that never ends is stopped at one of its steps.
  auto result = newEmptyMVar<bool>();
  auto started = newEmptyMVar<Unit>();
  // Nothing in this chain blocks, so the exception can only arrive between steps. suspendIO puts
  // off the call of loop until its step runs, which unrolls the chain one step at a time.
  std::function<IO<Unit>()> loop = [&] {
    return platform::bind(io([] {}), [&](Unit) { return suspendIO([&] { return loop(); }); });
  };
  ThreadId t = forkIO([&, result, started] {
    putMVar(started, unit);
    try {
      loop()();
    } catch (const AsyncException&) {
      putMVar(result, true);
    }
  });
  takeMVar(started);
  killThread(t);
  EXPECT_TRUE(takeMVar(result));
  expectNoThreadLeft();
}

TEST(ThrowTo, UninterruptiblyMaskedWaiterIsNotInterrupted) {
  auto cell = newEmptyMVar<int>();
  auto out = newEmptyMVar<std::pair<int, bool>>();
  auto started = newEmptyMVar<Unit>();
  ThreadId t = forkIO([cell, out, started] {
    int got = -1;
    try {
      uninterruptibleMask_([&] {
        putMVar(started, unit);
        // Assigned before the mask ends, so the handler can report the 7 together with the
        // exception.
        got = takeMVar(cell);
      });
      putMVar(out, std::pair(got, false));
    } catch (const AsyncException&) {
      putMVar(out, std::pair(got, true));
    }
  });
  takeMVar(started);
  // The throw needs a thread of its own: killThread does not return until the exception is
  // delivered, and delivery here waits for the put of 7 that this test has still to make.
  ThreadId thrower = forkIO([t] { killThread(t); });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  putMVar(cell, 7);
  // The take completed; the exception arrived once the mask ended.
  EXPECT_EQ(takeMVar(out), std::pair(7, true));
  static_cast<void>(thrower);
  expectNoThreadLeft();
}

TEST(ThrowTo, MaskedThreadsThrowingToEachOtherDoNotDeadlock) {
  for (int round = 0; round < 50; ++round) {
    auto idForA = newEmptyMVar<ThreadId>();
    auto idForB = newEmptyMVar<ThreadId>();
    auto go = newEmptyMVar<Unit>();
    auto outcomes = newEmptyMVar<int>();
    auto body = [go, outcomes](MVar<ThreadId> ids) {
      // Both threads are masked, so the exception can reach one only while it waits, as it does
      // inside killThread.
      mask_([&] {
        ThreadId other = takeMVar(ids);
        // Reading leaves the value in place, so one put of go releases both threads; a take would
        // leave the second one waiting.
        readMVar(go);
        try {
          killThread(other);
          putMVar(outcomes, 0);
        } catch (const AsyncException&) {
          putMVar(outcomes, 1);
        }
      });
    };
    ThreadId a = forkIO([=] { body(idForA); });
    ThreadId b = forkIO([=] { body(idForB); });
    putMVar(idForA, b);
    putMVar(idForB, a);
    putMVar(go, unit);
    // The interrupted thread puts 1 and the one whose throw returned puts 0. Two delivered throws
    // would add up to 2, and a deadlock would never fill both takes.
    int killed = takeMVar(outcomes) + takeMVar(outcomes);
    // Exactly one throw is delivered: its thrower returns, its target (waiting in throwTo) is
    // interrupted and its own throw is withdrawn.
    EXPECT_EQ(killed, 1);
  }
  expectNoThreadLeft();
}

TEST(MVar, WaitersAreServedFirstInFirstOut) {
  auto cell = newEmptyMVar<int>();
  auto order = newMVar(std::vector<int>{});
  auto done = newEmptyMVar<Unit>();
  for (int i = 0; i < 4; ++i) {
    forkIO([=] {
      int v = takeMVar(cell);
      modifyMVar_(order, [&](std::vector<int> o) {
        // Records who got what: taker 2 receiving value 2 appends 22, so a value handed to the
        // wrong taker shows up as well as a wrong order.
        o.push_back(i * 10 + v);
        return o;
      });
      putMVar(done, unit);
    });
    // Let taker i queue before taker i + 1.
    while (true) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      detail::async::lock();
      // The queue of takers is internal state, so it is read under the library's own lock.
      bool queued = cell.cell()->takers.size() == static_cast<std::size_t>(i + 1);
      detail::async::unlock();
      if (queued) break;
    }
  }
  for (int v = 0; v < 4; ++v) {
    putMVar(cell, v);
    // Waiting for each taker to finish keeps the log in step with the puts; otherwise two served
    // takers could append in either order.
    takeMVar(done);
  }
  EXPECT_EQ(readMVar(order), (std::vector<int>{0, 11, 22, 33}));
  expectNoThreadLeft();
}

TEST(MVar, InterruptedWaiterPassesTheValueOn) {
  auto cell = newEmptyMVar<int>();
  auto got = newEmptyMVar<int>();
  auto first = forkIO([cell] {
    try {
      takeMVar(cell);
    } catch (const AsyncException&) {
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  forkIO([cell, got] { putMVar(got, takeMVar(cell)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The first taker is at the head of the queue. Its place has to vanish with it, or the 5 would
  // go to a thread that no longer wants it and the second taker would wait on.
  killThread(first);
  putMVar(cell, 5);
  EXPECT_EQ(takeMVar(got), 5);
  expectNoThreadLeft();
}

TEST(MVar, NonBlockingFormsAndModifyPutsBackOnFailure) {
  auto m = newMVar(1);
  EXPECT_FALSE(isEmptyMVar(m));
  EXPECT_FALSE(tryPutMVar(m, 2));
  EXPECT_EQ(tryReadMVar(m), Maybe<int>(1));
  EXPECT_EQ(swapMVar(m, 3), 1);
  EXPECT_EQ(withMVar(m, [](int x) { return x * 2; }), 6);
  EXPECT_THROW(modifyMVar_(m, [](int) -> int { throw userError(U"no"); }), IOException);
  EXPECT_EQ(readMVar(m), 3);
  // The variable holds 3 here, since the failed modification put it back; this stores 4 and
  // returns 30, and the next step makes it 5.
  EXPECT_EQ(modifyMVar(m, [](int x) { return std::pair(x + 1, x * 10); }), 30);
  modifyMVarMasked_(m, [](int x) {
    EXPECT_EQ(getMaskingState(), MS::MaskedInterruptible);
    return x + 1;
  });
  EXPECT_EQ(tryTakeMVar(m), Maybe<int>(5));
  EXPECT_EQ(tryTakeMVar(m), Maybe<int>());
  EXPECT_TRUE(isEmptyMVar(m));
}

TEST(Delay, NegativeReturnsAtOnceAndHugeWaitsUntilInterrupted) {
  auto t0 = Clock::now();
  threadDelay(-5);
  threadDelay(0);
  threadDelay(2000);
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(1));
  auto out = newEmptyMVar<bool>();
  ThreadId t = forkIO([out] {
    try {
      // The largest delay must not wrap round into a moment already past, which would end the wait
      // early and report false.
      threadDelay(std::numeric_limits<Int>::max());
      putMVar(out, false);
    } catch (const AsyncException&) {
      putMVar(out, true);
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  killThread(t);
  EXPECT_TRUE(takeMVar(out));
  expectNoThreadLeft();
}

// A thread blocked in one of the waits is interrupted by throwTo; it reports what it saw.
template <class Wait>
void expectInterrupted(Wait wait) {
  auto out = newEmptyMVar<bool>();
  auto started = newEmptyMVar<Unit>();
  ThreadId t = forkIO([=] {
    putMVar(started, unit);
    try {
      wait();
      putMVar(out, false);
    } catch (const SomeException& e) {
      // An ordinary failure of the wait does not count as an interruption. The first matching
      // handler wins, so this order relies on AsyncException not being a SomeException.
      putMVar(out, false);
    } catch (const AsyncException&) {
      putMVar(out, true);
    }
  });
  takeMVar(started);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  killThread(t);
  EXPECT_TRUE(takeMVar(out));
}

TEST(Waits, PipeChildAndSemaphoreWaitsAreInterruptible) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The pipe is empty and its write end is still open, so the read end neither has data nor
  // reports end of file.
  expectInterrupted([fd = fds[0]] { threadWaitRead(fd); });
  // A readable pipe does not wait.
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  threadWaitRead(fds[0]);
  ::close(fds[0]);
  ::close(fds[1]);

  pid_t child;
  char arg0[] = "sleep", arg1[] = "10";
  char* argv[] = {arg0, arg1, nullptr};
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  expectInterrupted([child] { threadWaitProcess(child); });
  ::kill(child, SIGKILL);
  // Waits for the end of the child without reaping it, so the waitpid below can still collect it.
  threadWaitProcess(child);
  int status;
  EXPECT_EQ(::waitpid(child, &status, 0), child);

  sem_t sem;
  ::sem_init(&sem, 0, 0);
  // The semaphore starts at zero and is never posted, so only the exception can end the call. It
  // lives on this stack, and expectInterrupted returns only after the waiting thread has reported.
  expectInterrupted([&sem] { interruptibleCall([&] { return static_cast<long>(::sem_wait(&sem)); }); });
  ::sem_destroy(&sem);
  expectNoThreadLeft();
}

TEST(IOCatch, HandlerRunsMaskedAndTheStateComesBack) {
  struct Row {
    MS entered, inHandler;
  };
  const Row rows[] = {{MS::Unmasked, MS::MaskedInterruptible},
                      {MS::MaskedInterruptible, MS::MaskedInterruptible},
                      {MS::MaskedUninterruptible, MS::MaskedUninterruptible}};
  for (const Row& r : rows) {
    SCOPED_TRACE(utf8(show(r.entered)));
    // The handler hands back the state it ran in as the result, and the step bound after it reads
    // the state again, giving the pair of inside and afterwards.
    auto m = catchException(ioError<MS>(userError(U"x")), [](const SomeException&) {
      return io([] { return getMaskingState(); });
    });
    auto after = platform::bind(m, [](MS inside) {
      return io([inside] { return std::pair(inside, getMaskingState()); });
    });
    EXPECT_EQ(withMaskingStateDirect(r.entered, [&] { return after(); }),
              std::pair(r.inHandler, r.entered));
  }
}

TEST(STM, RetryWaitsForAWriteAndOrElseTakesTheOtherBranch) {
  auto tv = newTVarIO(0);
  auto out = newEmptyMVar<int>();
  forkIO([=] {
    putMVar(out, atomically(platform::bind(readTVar(tv), [](int x) {
              // With 0, 1 or 2 the check retries, and the transaction waits for another commit to
              // the variable; the third increment lets it return 3.
              return platform::bind(check(x >= 3), [x](Unit) { return pure<STMK>(x); });
            })));
  });
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    atomically(modifyTVar(tv, [](int x) { return x + 1; }));
  }
  EXPECT_EQ(takeMVar(out), 3);
  // orElse drops the writes of the branch that retried.
  auto a = platform::then(writeTVar(tv, 100), retry<int>());
  // The second branch reads 3 and not 100, because the write of the first went when it retried.
  EXPECT_EQ(atomically(orElse(a, readTVar(tv))), 3);
  EXPECT_EQ(readTVarIO(tv), 3);
  expectNoThreadLeft();
}

TEST(STM, CatchSTMDiscardsTheProtectedWritesAndThrowSTMRaises) {
  auto tv = newTVarIO(1);
  auto body = platform::then(writeTVar(tv, 50), throwSTM<int>(userError(U"boom")));
  // The handler goes on in the same transaction: the 50 is gone, and its own write of 2 is what it
  // then reads and commits.
  auto caught = catchSTM(body, [tv](const SomeException& e) {
    EXPECT_NE(e.fromException<IOException>(), nullptr);
    return platform::then(writeTVar(tv, 2), readTVar(tv));
  });
  EXPECT_EQ(atomically(caught), 2);
  EXPECT_EQ(readTVarIO(tv), 2);
  // An exception leaving the transaction discards every write.
  EXPECT_THROW(atomically(platform::then(writeTVar(tv, 9), throwSTM<Unit>(userError(U"x")))),
               IOException);
  EXPECT_EQ(readTVarIO(tv), 2);
}

TEST(STM, RetryingTransactionIsInterruptible) {
  auto tv = newTVarIO(false);
  // Nobody writes the variable, so the check on false retries for good and only the exception can
  // end the wait.
  expectInterrupted([tv] { atomically(platform::bind(readTVar(tv), [](bool b) { return check(b); })); });
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::thread_test
