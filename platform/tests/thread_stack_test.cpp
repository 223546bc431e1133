// The growing stack: recursions 10^6 levels deep on every kind of thread, their results and
// exceptions carried back across the segments, the same thread throughout (identity,
// thread-locals, masking state, signal mask), asynchronous exceptions reaching the deep code,
// a forced unwind going through the segments, and the segments given back (the bound:
// stack_test.cpp).
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <platform/control/mask.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/stack.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "chain_stacks.hpp"
#include "stack_depth.hpp"
#include "stack_edge.hpp"

namespace foundry::thread_stack_test {

using platform::growStack;
// Under the thread sanitizer 10^4 levels (its own call stacks stop at 65,536 frames).
constexpr std::size_t deepNesting = platform::testing::deepRecursion;

// Counts the levels that were left, by return or unwinding. Under the thread sanitizer a level
// keeps a KiB, so that its 10^4 levels still run over the thread's stack onto segments.
thread_local std::size_t left = 0;
#if defined(__SANITIZE_THREAD__)
constexpr std::size_t kLevelBytes = 1024;
#else
constexpr std::size_t kLevelBytes = 1;
#endif
struct Level {
  volatile char bytes[kLevelBytes] = {};
  Level() = default;
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;
  ~Level() { ++left; }
};

// n levels of a recursion that checks at each one; at the bottom `bottom()`. Each level keeps a
// frame (the object left counted after the call), so none is a loop.
std::size_t down(std::size_t n, const std::function<std::size_t()>& bottom) {
  Level level;
  if (n == 0) return bottom();
  return 1 + growStack([&] { return down(n - 1, bottom); });
}

std::size_t deep(std::size_t n) {
  return down(n, [] { return std::size_t{0}; });
}

// Runs f on a task of the runtime and gives its result.
template <class F>
auto onTask(F f) {
  auto out = platform::newEmptyMVar<decltype(f())>();
  static_cast<void>(platform::forkIO([&] { platform::putMVar(out, f()); }));
  return platform::takeMVar(out);
}

TEST(GrowStack, GoesAsDeepAsTheInputOnEveryStack) {
  const std::size_t n = deepNesting;
  struct Case {
    const char* name;
    std::function<std::size_t()> run;
  };
  const Case cases[] = {
      {"the main thread", [n] { return deep(n); }},
      {"a std::thread", [n] {
         std::size_t got = 0;
         std::thread t([&] { got = deep(n); });
         t.join();
         return got;
       }},
      {"a task", [n] { return onTask([n] { return deep(n); }); }},
      {"256 KiB", [n] {
         std::size_t got = 0;
         platform::testing::onStackOf(256 * 1024, [&] { got = deep(n); });
         return got;
       }},
      {"64 KiB", [n] {
         std::size_t got = 0;
         platform::testing::onStackOf(64 * 1024, [&] { got = deep(n); });
         return got;
       }},
      {"PTHREAD_STACK_MIN", [n] {
         std::size_t got = 0;
         platform::testing::onStackOf(PTHREAD_STACK_MIN, [&] { got = deep(n); });
         return got;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), n);
  }
}

// Deferred values each forcing the one before: the last one's force nests a computation a value.
// (A chain's depth: the thread sanitizer keeps a whole call stack for each allocation made deep
// down, so its memory grows with the square of the depth.)
TEST(GrowStack, DeferredValuesChainAsDeepAsTheyAreMade) {
  const std::size_t n = platform::testing::chainDepth;
  auto run = [n] {
    std::vector<platform::Lazy<std::size_t>> xs;
    xs.reserve(n);
    xs.push_back(platform::Lazy<std::size_t>::ready(0));
    for (std::size_t i = 1; i < n; ++i) {
      xs.push_back(platform::Lazy<std::size_t>([&xs, i] { return xs[i - 1].force() + 1; }));
    }
    EXPECT_EQ(xs.back().force(), n - 1);
    EXPECT_TRUE(xs.front().hasValue() && xs[n / 2].hasValue());
  };
  run();
  platform::testing::onStackOf(64 * 1024, run);
  EXPECT_EQ(onTask([run] {
              run();
              return 0;
            }),
            0);
}

TEST(GrowStack, RemainingStackIsMeasuredOnTheStackItRunsOn) {
  std::size_t atStart = 0, onSegment = 0;
  platform::testing::onStackOf(256 * 1024, [&] {
    atStart = platform::remainingStack();
    down(deepNesting / 5, [&] {
      onSegment = platform::remainingStack();
      return std::size_t{0};
    });
  });
  // (The thread's static thread-locals stand at the top of its stack: a thread sanitizer's take
  // tens of KiB.)
  EXPECT_GT(atStart, 64u * 1024);
  EXPECT_LT(atStart, 256u * 1024);
  // Deep down, on a segment: what is left is at most a segment's size, and at least the red zone
  // the last check left.
  EXPECT_LT(onSegment, std::size_t{64} << 20);
  EXPECT_GT(onSegment, platform::kStackRedZone / 2);
}

// The exception raised at the bottom, remembered where it was made.
struct Deep : std::runtime_error {
  Deep() : std::runtime_error("at the bottom") { made = this; }
  static inline const Deep* made = nullptr;
};

TEST(GrowStack, AnExceptionComesBackAsItselfAndUnwindsEveryLevel) {
  const std::size_t n = deepNesting;
  auto run = [n] {
    left = 0;
    try {
      down(n, []() -> std::size_t { throw Deep(); });
      ADD_FAILURE() << "nothing raised";
    } catch (const Deep& e) {
      EXPECT_EQ(&e, Deep::made);
      EXPECT_STREQ(e.what(), "at the bottom");
    }
    EXPECT_EQ(left, n + 1);
  };
  run();
  platform::testing::onStackOf(64 * 1024, run);
}

thread_local int mine = 0;

TEST(GrowStack, TheComputationRunsOnTheSameThread) {
  platform::ThreadId self = platform::myThreadId();
  const int* here = &mine;
  pthread_t pself = pthread_self();
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  platform::mask_([&] {
    down(deepNesting, [&] {
      EXPECT_EQ(platform::myThreadId(), self);
      EXPECT_EQ(&mine, here);
      EXPECT_TRUE(pthread_equal(pthread_self(), pself));
      EXPECT_EQ(platform::getMaskingState(), platform::MaskingState::MaskedInterruptible);
      // A signal mask changed deep down stays changed after the return.
      sigset_t usr2;
      sigemptyset(&usr2);
      sigaddset(&usr2, SIGUSR2);
      pthread_sigmask(SIG_BLOCK, &usr2, nullptr);
      return std::size_t{0};
    });
  });
  sigset_t after;
  pthread_sigmask(SIG_SETMASK, &before, &after);
  EXPECT_EQ(sigismember(&before, SIGUSR2), 0);
  EXPECT_EQ(sigismember(&after, SIGUSR2), 1);
}

TEST(GrowStack, AnAsynchronousExceptionReachesTheDeepCode) {
  auto reached = platform::newEmptyMVar<int>();
  auto never = platform::newEmptyMVar<int>();
  auto outcome = platform::newEmptyMVar<std::string>();
  const std::size_t n = deepNesting;
  platform::ThreadId t = platform::forkIO([&] {
    left = 0;
    try {
      down(n, [&]() -> std::size_t {
        platform::putMVar(reached, 1);
        return static_cast<std::size_t>(platform::takeMVar(never));
      });
      platform::putMVar(outcome, std::string("returned"));
    } catch (const platform::AsyncException& e) {
      platform::putMVar(outcome, platform::utf8(platform::show(e)) + " after " +
                                     std::to_string(left) + " levels");
    }
  });
  platform::takeMVar(reached);
  platform::killThread(t);
  EXPECT_EQ(platform::takeMVar(outcome), "thread killed after " + std::to_string(n + 1) + " levels");
}

// A thread that ends deep down (by pthread_exit or by its own cancellation) while a handler is
// active around the deep call, or none: as on one stack, whatever the handler state, every
// level's destructor runs, the thread ends with its value, and the destructors on the thread's
// own stack see no exception uncaught (a forced unwind is none).
enum class Ending { Exit, Cancel };
enum class Handling { None, InACatch, InANestedCatch };
struct Ended {
  Ending ending;
  Handling handling;
  std::size_t levels;
  std::size_t unwound = 0;
  int uncaughtBelow = -1;     // seen by a destructor in the thread's first frame
  int uncaughtInHandler = -1; // and by one in the handler's frame
};

void* endDeepIn(void* p) {
  auto* x = static_cast<Ended*>(p);
  left = 0;
  struct Count {
    Ended* x;
    ~Count() {
      x->unwound = left;
      x->uncaughtBelow = std::uncaught_exceptions();
    }
  } count{x};
  struct Seen {
    int* out;
    ~Seen() { *out = std::uncaught_exceptions(); }
  };
  auto run = [x] {
    Seen seen{&x->uncaughtInHandler};
    down(x->levels, [x]() -> std::size_t {
      if (x->ending == Ending::Exit) pthread_exit(reinterpret_cast<void*>(std::uintptr_t{42}));
      pthread_cancel(pthread_self());
      pthread_testcancel();
      return 0;
    });
  };
  switch (x->handling) {
    case Handling::None:
      run();
      break;
    case Handling::InACatch:
      try {
        throw 1;
      } catch (int) {
        run();
      }
      break;
    case Handling::InANestedCatch:
      try {
        throw 1;
      } catch (int) {
        try {
          throw 2.0;
        } catch (double) {
          run();
        }
      }
      break;
  }
  return nullptr;
}

TEST(GrowStack, AForcedUnwindFromASegmentEndsTheThreadInEveryHandlerState) {
  struct State {
    const char* name;
    Handling handling;
  };
  const State states[] = {{"no handler", Handling::None},
                          {"inside a catch block", Handling::InACatch},
                          {"inside a catch block inside another", Handling::InANestedCatch}};
  for (const State& st : states) {
    SCOPED_TRACE(st.name);
    for (Ending ending : {Ending::Exit, Ending::Cancel}) {
      SCOPED_TRACE(ending == Ending::Exit ? "pthread_exit" : "cancellation");
      // 10 levels stay on the thread's stack: what one stack does; the deep runs cross segments,
      // from stacks of several sizes (the smallest runs every check on a segment).
      struct Run {
        std::size_t levels, stack;
      };
      for (Run run : {Run{10, 256 * 1024}, Run{deepNesting, 256 * 1024}, Run{deepNesting, 64 * 1024}}) {
        SCOPED_TRACE(std::to_string(run.levels) + " levels, a stack of " +
                     std::to_string(run.stack));
        const std::size_t levels = run.levels;
        Ended x{ending, st.handling, levels};
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, run.stack);
        pthread_t t;
        ASSERT_EQ(pthread_create(&t, &attr, &endDeepIn, &x), 0);
        pthread_attr_destroy(&attr);
        void* value = nullptr;
        pthread_join(t, &value);
        if (ending == Ending::Exit) {
          EXPECT_EQ(reinterpret_cast<std::uintptr_t>(value), 42u);
        } else {
          EXPECT_EQ(value, PTHREAD_CANCELED);
        }
        EXPECT_EQ(x.unwound, levels + 1);
        EXPECT_EQ(x.uncaughtBelow, 0);
        EXPECT_EQ(x.uncaughtInHandler, 0);
      }
    }
  }
}

// The faults a thread has taken so far.
long threadFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt + u.ru_majflt;
}

// n levels of a KiB each, every page of them written.
std::size_t pages(std::size_t n) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(n);
  if (n == 0) return 0;
  const std::size_t below = pages(n - 1);
  return below + 1 + static_cast<std::size_t>(frame[0] - static_cast<char>(n));
}

TEST(GrowStack, ARecursionHoveringAtASegmentsEdgeCrossesItWithoutFaults) {
  // A thousand calls crossing into the first to the fifth segment and back (each writing 32 KiB
  // there), from the edge of the one before: the segment's pages are in place from the first.
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer takes faults of its own for what the calls do";
#endif
  constexpr int kCrossings = 1000;
  for (int segments = 0; segments < 5; ++segments) {
    SCOPED_TRACE(segments + 1);
    long faults = -1;
    platform::testing::onStackOf(256 * 1024, [&] {
      platform::testing::atTheEdgeOf(segments, [&] {
        growStack([] { return pages(32); });
        const long before = threadFaults();
        std::size_t sum = 0;
        for (int i = 0; i < kCrossings; ++i) sum += growStack([] { return pages(32); });
        faults = threadFaults() - before;
        EXPECT_EQ(sum, std::size_t{32} * kCrossings);
      });
    });
    EXPECT_GE(faults, 0);
    EXPECT_LT(faults, kCrossings / 10);
  }
}

// Whether some mapping of the process holds the address.
bool mapped(std::uintptr_t a) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    std::uintptr_t lo = 0, hi = 0;
    char dash = 0;
    in >> std::hex >> lo >> dash >> hi;
    if (a >= lo && a < hi) return true;
  }
  return false;
}

// The process's resident memory, in bytes.
std::size_t resident() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, pages = 0;
  statm >> size >> pages;
  return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// n levels of 4 KiB each, every page of them written.
std::size_t heavy(std::size_t n, const std::function<void()>& bottom) {
  volatile char page[4096];
  for (std::size_t i = 0; i < sizeof page; i += 512) page[i] = static_cast<char>(n);
  if (n == 0) {
    bottom();
    return page[0];
  }
  return page[512] + growStack([&] { return heavy(n - 1, bottom); });
}

TEST(GrowStack, ADeepRecursionGivesItsMemoryBackAsItReturns) {
  // 20,000 levels of 4 KiB: about 80 MiB of stack at the bottom, nearly all of it on the deeper
  // segments, which keep nothing resident once their calls have returned (the first two, 3 MiB,
  // stay for the next recursion).
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the thread sanitizer keeps its own shadow of every stack byte written";
#endif
  std::size_t before = 0, bottom = 0, after = 0;
  platform::testing::onStackOf(256 * 1024, [&] {
    before = resident();
    heavy(20000, [&] { bottom = resident(); });
    after = resident();
  });
  EXPECT_GT(bottom, before + (std::size_t{64} << 20));
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer's shadow of the segments (an eighth of them) is its own to keep.
  const std::size_t kept = (bottom - before) / 8 + (std::size_t{8} << 20);
#else
  const std::size_t kept = std::size_t{8} << 20;
#endif
  EXPECT_LT(after, before + kept);
}

TEST(GrowStack, TheSegmentsGoBackWhenTheThreadEnds) {
  // Addresses at the bottom of recursions of several depths that run off the thread's own stack,
  // so on segments: the first levels', kept for reuse while the thread lives, and deeper ones'.
  std::vector<std::uintptr_t> seen;
  platform::testing::onStackOf(256 * 1024, [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    void* lo = nullptr;
    std::size_t size = 0;
    pthread_attr_getstack(&attr, &lo, &size);
    pthread_attr_destroy(&attr);
    const auto low = reinterpret_cast<std::uintptr_t>(lo), high = low + size;
    for (std::size_t n = 1000; n <= deepNesting; n *= 10) {
      down(n, [&] {
        int here = 0;
        auto a = reinterpret_cast<std::uintptr_t>(&here);
        if (a < low || a >= high) {
          EXPECT_TRUE(mapped(a));
          seen.push_back(a);
        }
        return std::size_t{0};
      });
    }
  });
  ASSERT_GE(seen.size(), 2u);
  for (std::uintptr_t a : seen) EXPECT_FALSE(mapped(a)) << std::hex << a;
}

}  // namespace foundry::thread_stack_test
