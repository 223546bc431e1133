// A deferred value whose computation an asynchronous exception (a `timeout_`, a `killThread`) or
// a forced unwind (the thread's exit) ends is not evaluated by it: the interrupted thread alone
// receives the exception, and the next read, or a thread waiting for the value, computes it
// again. The computation's own failure is still the value's, raised on every read. The same for
// each memo cell: `Lazy`, a generated vector's element (and a copy's, held as a `Lazy`), an
// endless list's element, a deferred lazy byte string's chunk.
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/show.hpp>
#include <platform/data/vector.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/process.hpp>
#include <platform/system/thread.hpp>
#include <platform/system/timeout.hpp>

#include "await_sleeping.hpp"
#include "expect_throw.hpp"
#include "memo_kinds.hpp"
#include "thread_runner.hpp"

namespace foundry::thread_interrupted_test {

using platform::Int;
using platform::Lazy;

constexpr Int kValue = 7;

// What the first run of a computation does; every later run gives kValue at once.
enum class First {
  Waits,  // waits far longer than any test runs, at an interruptible point
  Exits,  // ends its thread (pthread_exit: a forced unwind)
  Fails,  // raises ErrorCall "no value"
};

struct Computation {
  explicit Computation(First f) : first(f) {}
  Int run() {
    if (runs.fetch_add(1) == 0) {
      started.store(true);
      started.notify_all();
      switch (first) {
        case First::Waits:
          platform::threadDelay(60'000'000);
          return -1;  // not interrupted
        case First::Exits:
          ::pthread_exit(nullptr);
        case First::Fails:
          platform::error(U"no value");
      }
    }
    return kValue;
  }
  const First first;
  std::atomic<int> runs{0};
  std::atomic<bool> started{false};
};

using platform::testing::Kind;
using platform::testing::kinds;
using platform::testing::Read;

// A cell of that kind computed by c, and its read.
Read cellOf(const Kind& k, const std::shared_ptr<Computation>& c) {
  return k.make([c] { return c->run(); });
}

// What a read gave: its value, or the display of what it raised.
std::string outcome(const Read& read) {
  try {
    return std::to_string(read());
  } catch (const platform::Exception& e) {
    return platform::utf8(e.show());
  } catch (...) {
    return "another exception";
  }
}

// A read on a `std::thread`.
std::string onStdThread(const Read& read) {
  std::string out;
  std::thread([&] { out = outcome(read); }).join();
  return out;
}

TEST(ThreadInterrupted, ATimedOutComputationIsComputedAgainByTheNextRead) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.what);
    auto c = std::make_shared<Computation>(First::Waits);
    Read read = cellOf(k, c);
    EXPECT_EQ(platform::timeout_(20'000, read), std::nullopt);
    EXPECT_EQ(outcome(read), std::to_string(kValue));
    EXPECT_EQ(onStdThread(read), std::to_string(kValue));
    EXPECT_EQ(c->runs.load(), 2);
  }
}

TEST(ThreadInterrupted, AValueForcedInsideTheInterruptedOneStaysUnevaluatedToo) {
  for (const Kind& outer : kinds()) {
    for (const Kind& inner : kinds()) {
      SCOPED_TRACE(std::string(inner.what) + " inside " + outer.what);
      auto c = std::make_shared<Computation>(First::Waits);
      Read in = cellOf(inner, c);
      int outerRuns = 0;
      Read out = outer.make([in, &outerRuns] {
        ++outerRuns;
        return in() + 1;
      });
      EXPECT_EQ(platform::timeout_(20'000, out), std::nullopt);
      EXPECT_EQ(outcome(in), std::to_string(kValue));
      EXPECT_EQ(outcome(out), std::to_string(kValue + 1));
      EXPECT_EQ(c->runs.load(), 2);
      EXPECT_EQ(outerRuns, 2);
    }
  }
}

using platform::testing::On;
using platform::testing::Runner;

// The thread computing the value is killed while another thread waits for it: the killed thread
// alone receives "thread killed", and the waiter computes the value itself.
TEST(ThreadInterrupted, AWaiterComputesTheValueWhenTheComputingThreadIsKilled) {
  for (const Kind& k : kinds()) {
    for (On computer : {On::Task, On::StdThread}) {
      On waiter = computer == On::Task ? On::StdThread : On::Task;
      SCOPED_TRACE(std::string(k.what) +
                   (computer == On::Task ? ", computed by a task" : ", computed by a std::thread"));
      auto c = std::make_shared<Computation>(First::Waits);
      Read read = cellOf(k, c);
      auto id = platform::newEmptyMVar<platform::ThreadId>();
      std::string killed;
      Runner computing(computer, [&] {
        platform::putMVar(id, platform::myThreadId());
        killed = outcome(read);
      });
      platform::ThreadId t = platform::takeMVar(id);
      c->started.wait(false);
      std::atomic<pid_t> tid{0};
      std::string waited;
      Runner waiting(waiter, [&] {
        tid.store(::gettid());
        waited = outcome(read);
      });
      while (tid.load() == 0) std::this_thread::yield();
      EXPECT_TRUE(platform::testing::awaitSleeping(tid.load())) << "the waiter never came to wait";
      platform::killThread(t);
      computing.join();
      waiting.join();
      EXPECT_EQ(killed, "thread killed");
      EXPECT_EQ(waited, std::to_string(kValue));
      EXPECT_EQ(outcome(read), std::to_string(kValue));
      EXPECT_EQ(c->runs.load(), 2);
    }
  }
}

// Each kind runs in a forked child, so that a cell that swallows the forced unwind (which ends
// the process) fails the test instead of the test binary.
TEST(ThreadInterrupted, AThreadThatExitsWhileComputingLeavesTheValueUnevaluated) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.what);
    pid_t child = platform::forkProcess([&k] {
      ::alarm(10);
      auto c = std::make_shared<Computation>(First::Exits);
      Read read = cellOf(k, c);
      bool returned = false;
      std::thread([&] {
        (void)read();
        returned = true;
      }).join();
      if (returned) ::_exit(2);
      if (outcome(read) != std::to_string(kValue)) ::_exit(3);
      if (c->runs.load() != 2) ::_exit(4);
    });
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(platform::waitProcess(child, status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                : "exited with " + std::to_string(WEXITSTATUS(status)));
  }
}

// The producer interrupted where it makes the first element of a block of the list's storage: made
// again, the element goes in the block the first try made (under the leak checker, a block made
// twice was a leak).
TEST(ThreadInterrupted, AnEndlessListInterruptedAtABlocksFirstElementMakesItThere) {
  for (std::size_t at : {std::size_t{0}, std::size_t{16}, std::size_t{48}}) {
    SCOPED_TRACE(at);
    std::atomic<bool> paused{false};
    auto xs = platform::LazyList<Int>::generate([&](std::size_t i) {
      if (i == at && !paused.exchange(true)) platform::threadDelay(10'000'000);
      return static_cast<Int>(i);
    });
    EXPECT_EQ(platform::timeout_(20'000, [&] { return xs[at]; }), std::nullopt);
    EXPECT_EQ(xs[at + 1], static_cast<Int>(at + 1));
    EXPECT_EQ(xs[at], static_cast<Int>(at));
  }
}

TEST(ThreadInterrupted, AComputationsOwnFailureIsKept) {
  for (const Kind& k : kinds()) {
    SCOPED_TRACE(k.what);
    auto c = std::make_shared<Computation>(First::Fails);
    Read read = cellOf(k, c);
    EXPECT_THROW_TEXT(read(), platform::ErrorCall, U"no value");
    EXPECT_THROW_TEXT(read(), platform::ErrorCall, U"no value");
    EXPECT_EQ(onStdThread(read), "no value");
    EXPECT_EQ(c->runs.load(), 1);
  }
}

}  // namespace foundry::thread_interrupted_test
