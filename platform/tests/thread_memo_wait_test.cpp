// A wait for a memo cell that another thread computes is an interruptible point, as a wait on a
// blocking cell is: a time limit or a `killThread` ends it unmasked and masked interruptibly (not
// masked uninterruptibly), the waiter leaves the cell as it was, and the computing thread goes on
// to give the value. A cycle through two threads, which waits for ever, can be killed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/show.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>
#include <platform/system/timeout.hpp>

#include "await_sleeping.hpp"
#include "memo_kinds.hpp"
#include "thread_runner.hpp"

namespace foundry::thread_memo_wait_test {

using platform::Int;
using platform::testing::Kind;
using platform::testing::On;
using platform::testing::Read;
using platform::testing::Runner;

constexpr Int kValue = 7;

// A computation that, on its first run, blocks until the test opens its gate (or ten seconds
// have passed), at no interruptible point: only its own thread can end the wait.
struct Gated {
  Int run() {
    runs.fetch_add(1);
    {
      std::lock_guard<std::mutex> g(m);
      started = true;
    }
    cv.notify_all();
    std::unique_lock<std::mutex> l(m);
    cv.wait_for(l, std::chrono::seconds(10), [this] { return open; });
    return kValue;
  }
  void awaitStarted() {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [this] { return started; });
  }
  void openGate() {
    {
      std::lock_guard<std::mutex> g(m);
      open = true;
    }
    cv.notify_all();
  }
  std::atomic<int> runs{0};
  std::mutex m;
  std::condition_variable cv;
  bool started = false;
  bool open = false;
};

// What a read gave: its value, or the display of what it raised.
std::string outcome(const Read& read) {
  try {
    return std::to_string(read());
  } catch (const platform::Exception& e) {
    return platform::utf8(e.show());
  }
}

// The kinds whose waits these tests cover: every kind but those still to come.
std::vector<Kind> waitKinds() {
  static const std::set<std::string> toCome = {
      "an endless list's element (generate)",
      "an endless list's element (endlessFrom)",
  };
  std::vector<Kind> ks;
  for (const Kind& k : platform::testing::kinds())
    if (toCome.count(k.what) == 0) ks.push_back(k);
  return ks;
}

// A cell of the kind whose computation runs on a thread of its own and blocks at the gate: the
// thread's outcome is the computing thread's.
struct Computed {
  Computed(const Kind& k, On on)
      : gate(std::make_shared<Gated>()), read(k.make([g = gate] { return g->run(); })),
        computing(on, [this] { result = outcome(read); }) {
    gate->awaitStarted();
  }
  std::string finish() {
    gate->openGate();
    computing.join();
    return result;
  }
  std::shared_ptr<Gated> gate;
  Read read;
  std::string result;
  Runner computing;
};

TEST(MemoWait, ATimeLimitEndsTheWaitAndTheComputingThreadGoesOn) {
  for (const Kind& k : waitKinds()) {
    for (On on : {On::StdThread, On::Task}) {
      SCOPED_TRACE(std::string(k.what) + ", computed on a " + platform::testing::name(on));
      Computed c(k, on);
      EXPECT_EQ(platform::timeout_(50'000, c.read), std::nullopt);
      EXPECT_EQ(c.finish(), std::to_string(kValue));
      EXPECT_EQ(outcome(c.read), std::to_string(kValue));
      EXPECT_EQ(c.gate->runs.load(), 1);
    }
  }
}

// How a task that waits for the value is masked.
enum class Masked { No, Interruptibly, Uninterruptibly };

// The read's outcome is kept as the read ends, before a kill held back by the mask arrives.
void readMasked(const Read& read, Masked m, std::string& out) {
  switch (m) {
    case Masked::No:
      out = outcome(read);
      return;
    case Masked::Interruptibly:
      platform::mask_([&] { out = outcome(read); });
      return;
    case Masked::Uninterruptibly:
      platform::uninterruptibleMask_([&] { out = outcome(read); });
      return;
  }
}

TEST(MemoWait, AKilledWaiterLeavesItsWaitUnlessMaskedUninterruptibly) {
  for (const Kind& k : waitKinds()) {
    for (Masked m : {Masked::No, Masked::Interruptibly, Masked::Uninterruptibly}) {
      SCOPED_TRACE(std::string(k.what) + (m == Masked::No              ? ", unmasked"
                                          : m == Masked::Interruptibly ? ", masked"
                                                                       : ", masked uninterruptibly"));
      Computed c(k, On::StdThread);
      auto ids = platform::newEmptyMVar<platform::ThreadId>();
      std::atomic<pid_t> tid{0};
      std::string waited;
      Runner waiter(On::Task, [&] {
        platform::putMVar(ids, platform::myThreadId());
        tid.store(::gettid());
        try {
          readMasked(c.read, m, waited);
        } catch (const platform::AsyncException&) {  // held back by the mask until it ended
        }
      });
      platform::ThreadId w = platform::takeMVar(ids);
      while (tid.load() == 0) std::this_thread::yield();
      ASSERT_TRUE(platform::testing::awaitSleeping(tid.load())) << "the waiter never came to wait";
      if (m == Masked::Uninterruptibly) {
        // The kill waits for the value; the gate opens once the killer waits too.
        std::atomic<pid_t> killerTid{0};
        Runner killer(On::StdThread, [&] {
          killerTid.store(::gettid());
          platform::killThread(w);
        });
        while (killerTid.load() == 0) std::this_thread::yield();
        ASSERT_TRUE(platform::testing::awaitSleeping(killerTid.load()));
        EXPECT_EQ(c.finish(), std::to_string(kValue));
        killer.join();
        waiter.join();
        EXPECT_EQ(waited, std::to_string(kValue));
      } else {
        platform::killThread(w);
        waiter.join();
        EXPECT_EQ(waited, "thread killed");
        EXPECT_EQ(c.finish(), std::to_string(kValue));
      }
      EXPECT_EQ(outcome(c.read), std::to_string(kValue));
      EXPECT_EQ(c.gate->runs.load(), 1);
    }
  }
}

// x = y + 1 and y = x + 1, each computed by a task of its own: each waits for the other's, for
// ever. Killing one ends its wait; the other then meets its own computation (the value needs
// itself) and ends too.
TEST(MemoWait, KillingATaskOfATwoTaskCycleReturns) {
  for (const Kind& k : waitKinds()) {
    SCOPED_TRACE(k.what);
    struct Cycle {
      Read x, y;
      std::atomic<int> started{0};
      void enter() {
        started.fetch_add(1);
        started.notify_all();
        for (int s = started.load(); s < 2; s = started.load()) started.wait(s);
      }
    };
    auto cy = std::make_shared<Cycle>();
    std::weak_ptr<Cycle> weak = cy;
    cy->x = k.make([weak] {
      auto c = weak.lock();
      c->enter();
      return c->y() + 1;
    });
    cy->y = k.make([weak] {
      auto c = weak.lock();
      c->enter();
      return c->x() + 1;
    });
    auto ids = platform::newEmptyMVar<platform::ThreadId>();
    std::string a, b;
    Runner ta(On::Task, [&] {
      platform::putMVar(ids, platform::myThreadId());
      try {
        a = outcome(cy->x);
      } catch (const platform::AsyncException& e) {
        a = platform::utf8(e.show());
      }
    });
    Runner tb(On::Task, [&] { b = outcome(cy->y); });
    platform::ThreadId t = platform::takeMVar(ids);
    for (int s = cy->started.load(); s < 2; s = cy->started.load()) cy->started.wait(s);
    platform::killThread(t);
    ta.join();
    tb.join();
    EXPECT_EQ(a, "thread killed");
    EXPECT_NE(b, std::to_string(kValue));
  }
}

}  // namespace foundry::thread_memo_wait_test
