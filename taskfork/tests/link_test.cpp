// Linking: a watcher thread passes a task's failure to the linking thread (or to the other
// linked task) as `ExceptionInLinkedThread`, once, unless the filter declines it.
#include "Control/Concurrent/Async.hpp"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tasks.hpp"

namespace foundry::link_test {

namespace {

using namespace tasks;

// Ends the watching thread of `watch`.
class Stop : public Exception {
 public:
  void showsPrec(int, String& out) const override { out += U"stop"; }
};

// Runs setup on a new thread that then waits, collecting the ExceptionInLinkedThread it
// receives, until `Stop` arrives; gives what it received, each as its display. The caller's
// ended() returns when nothing more can come.
std::vector<std::string> watch(const std::function<void()>& setup, const std::function<void()>& ended) {
  auto got = newEmptyMVar<std::vector<std::string>>();
  auto ready = newEmptyMVar<Unit>();
  // Masked, so that what arrives arrives in the delay (the only interruptible point here).
  ThreadId t = forkIO([=] {
    std::vector<std::string> seen;
    mask_([&] {
      try {
        setup();
        putMVar(ready, unit);
        for (;;) {
          try {
            threadDelay(10'000'000);
          } catch (const ca::ExceptionInLinkedThread& e) {
            seen.push_back(utf8(e.show()));
          }
        }
      } catch (const Stop&) {
      }
    });
    putMVar(got, seen);
  });
  takeMVar(ready);
  ended();
  throwTo(t, Stop());
  return takeMVar(got);
}

// Waits until only n forked threads are left.
void waitForThreads(std::size_t n) {
  while (liveThreadCount() > n) threadDelay(1000);
}

std::string linked(const ca::Async<int>& a, const std::string& failure) {
  return "ExceptionInLinkedThread (ThreadId " + std::to_string(a.asyncThreadId().number()) + ") " + failure;
}

TEST(Link, PassesOnAFailureWithTheTasksHandle) {
  Gate gate;
  auto a = ca::async([gate]() -> int {
    gate.wait();
    throw Boom(1);
  });
  auto got = watch([a] { ca::link(a); },
                   [&] {
                     gate.open();
                     ca::waitCatch(a);
                     waitForThreads(1);  // the watcher has thrown and ended
                   });
  EXPECT_EQ(got, std::vector<std::string>{linked(a, "boom 1")});
  expectNoThreadLeft();
}

TEST(Link, PassesOnNothingForACancellationOrAValue) {
  Gate gate;
  auto cancelled = ca::async([gate] {
    gate.wait();
    return 1;
  });
  auto ok = ca::async([gate] {
    gate.wait();
    return 2;
  });
  auto got = watch([=] { ca::link(cancelled), ca::link(ok); },
                   [&] {
                     ca::cancel(cancelled);
                     gate.open();
                     ca::wait(ok);
                     waitForThreads(1);
                   });
  EXPECT_TRUE(got.empty());
  expectNoThreadLeft();
}

TEST(Link, AnAlreadyFailedTaskAndTwoLinksGiveOneThrowEach) {
  auto a = ca::async([]() -> int { throw Boom(2); });
  ca::waitCatch(a);
  auto got = watch([a] { ca::link(a), ca::link(a); }, [] { waitForThreads(1); });
  EXPECT_EQ(got, (std::vector<std::string>{linked(a, "boom 2"), linked(a, "boom 2")}));
  expectNoThreadLeft();
}

TEST(LinkOnly, TheFilterDecides) {
  auto cancelled = ca::async([] {
    threadDelay(10'000'000);
    return 1;
  });
  ca::cancel(cancelled);
  auto failed = ca::async([]() -> int { throw Boom(3); });
  ca::waitCatch(failed);
  auto none = watch([=] { ca::linkOnly([](const SomeException&) { return false; }, failed); },
                    [] { waitForThreads(1); });
  EXPECT_TRUE(none.empty());
  auto all = watch([=] { ca::linkOnly([](const SomeException&) { return true; }, cancelled); },
                   [] { waitForThreads(1); });
  EXPECT_EQ(all, std::vector<std::string>{linked(cancelled, "AsyncCancelled")});
  expectNoThreadLeft();
}

TEST(Link2, TheOtherTaskReceivesTheFailure) {
  Gate gate;
  auto left = ca::async([gate]() -> int {
    gate.wait();
    throw Boom(4);
  });
  auto started = newEmptyMVar<Unit>();
  auto right = ca::async([started] {
    try {
      putMVar(started, unit);
      threadDelay(10'000'000);
    } catch (const ca::ExceptionInLinkedThread& e) {
      return utf8(e.show());
    }
    return std::string("not told");
  });
  takeMVar(started);
  ca::link2(left, right);
  gate.open();
  EXPECT_EQ(ca::wait(right), linked(left, "boom 4"));
  EXPECT_EQ(failureOf<Boom>(ca::waitCatch(left))->n, 4);
  expectNoThreadLeft();
}

TEST(Link2, AValueFirstEndsTheWatcher) {
  Gate gate;
  auto left = ca::async([] { return 1; });
  auto right = ca::async([gate]() -> int {
    gate.wait();
    throw Boom(5);
  });
  ca::link2(left, right);
  ca::wait(left);
  waitForThreads(1);  // only the right task is left: the watcher took the value and ended
  gate.open();
  EXPECT_THROW(ca::wait(right), Boom);
  auto l2 = ca::async([gate]() -> int { throw Boom(6); });
  auto r2 = ca::async([] { return 2; });
  ca::waitCatch(l2);
  ca::wait(r2);
  ca::link2Only([](const SomeException&) { return false; }, l2, r2);
  expectNoThreadLeft();
}

TEST(ForkRepeat, RunsTheActionUntilOneRunSucceeds) {
  auto runs = std::make_shared<std::atomic<int>>(0);
  auto done = newEmptyMVar<Unit>();
  ca::forkRepeat([runs, done] {
    if (++*runs < 3) throw Boom(*runs);
    putMVar(done, unit);
  });
  takeMVar(done);
  EXPECT_EQ(runs->load(), 3);

  // An exception thrown to the thread only starts the action again.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto started = newEmptyMVar<int>();
  auto tries = std::make_shared<std::atomic<int>>(0);
  ThreadId t = ca::forkRepeat([stop, started, tries] {
    bool stopping = stop->load();  // read before the caller, told of this run, sets it
    putMVar(started, ++*tries);
    if (stopping) return;
    threadDelay(10'000'000);
  });
  EXPECT_EQ(takeMVar(started), 1);
  throwTo(t, Boom(7));
  EXPECT_EQ(takeMVar(started), 2);
  throwTo(t, threadKilled());
  EXPECT_EQ(takeMVar(started), 3);
  stop->store(true);
  throwTo(t, Boom(8));
  EXPECT_EQ(takeMVar(started), 4);
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::link_test
