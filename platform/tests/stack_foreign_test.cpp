// The growing stack on stacks that are not the thread's own: a signal handler on an alternate
// stack and an application's fiber (ucontext) move on to a segment at their first check, wherever
// their stack lies beside the thread's, on the thread's own stack and deep on a segment alike; and
// handlers that run checks of their own at any point of the thread's switches leave both
// computations whole.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <ucontext.h>

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

#include <platform/core/stack.hpp>

#include "stack_depth.hpp"
#include "stack_edge.hpp"

namespace foundry::stack_foreign_test {

using platform::growStack;

constexpr std::size_t kLevels = 100000;

std::size_t deep(std::size_t n) {
  if (n == 0) return 0;
  return 1 + growStack([n] { return deep(n - 1); });
}

// n levels of a KiB each, so that a few thousand cross segments.
std::size_t heavy(std::size_t n) {
  volatile char frame[1024];
  frame[n % sizeof frame] = 1;
  if (n == 0) return 0;
  return frame[n % sizeof frame] + growStack([n] { return heavy(n - 1); });
}

// Calls f on a segment, from just past the floor of the calling stack.
void atTheFloor(const std::function<void()>& f) {
  platform::testing::atTheEdgeOf(0, [&] { growStack(f); });
}

// One mapping holding a thread's stack of 64 KiB and another stack of 256 KiB (an alternate
// signal stack, a fiber's) above or below it, an inaccessible gap around each.
struct TwoStacks {
  static constexpr std::size_t kThread = 64 * 1024, kOther = 256 * 1024, kGap = 64 * 1024;
  static constexpr std::size_t kSize = kGap + kThread + kGap + kOther + kGap;
  char* map;
  char* thread;
  char* other;
  explicit TwoStacks(bool otherAbove) {
    map = static_cast<char*>(::mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (map == MAP_FAILED) throw std::runtime_error("mmap");
    char* first = map + kGap;
    char* second = first + (otherAbove ? kThread : kOther) + kGap;
    thread = otherAbove ? first : second;
    other = otherAbove ? second : first;
    ::mprotect(thread, kThread, PROT_READ | PROT_WRITE);
    ::mprotect(other, kOther, PROT_READ | PROT_WRITE);
  }
  ~TwoStacks() { ::munmap(map, kSize); }
  TwoStacks(const TwoStacks&) = delete;
  TwoStacks& operator=(const TwoStacks&) = delete;
};

// Runs f on a thread whose stack is the given one.
void onThreadStack(char* stack, std::size_t size, const std::function<void()>& f) {
  platform::testing::onThreadSetBy(
      [=](pthread_attr_t& a) { return pthread_attr_setstack(&a, stack, size) == 0; }, f);
}

int testSignal() { return SIGRTMIN + 3; }

// Installs a handler for the test's signal on the alternate stack, and puts back the one before.
class Handler {
 public:
  explicit Handler(void (*h)(int)) {
    struct sigaction sa {};
    sa.sa_handler = h;
    sa.sa_flags = SA_ONSTACK | SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(testSignal(), &sa, &old_);
  }
  ~Handler() { sigaction(testSignal(), &old_, nullptr); }
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;

 private:
  struct sigaction old_ {};
};

void useAltStack(char* stack, std::size_t size) {
  stack_t ss{};
  ss.ss_sp = stack;
  ss.ss_size = size;
  ss.ss_flags = 0;
  sigaltstack(&ss, nullptr);
}
void dropAltStack() {
  stack_t ss{};
  ss.ss_flags = SS_DISABLE;
  sigaltstack(&ss, nullptr);
}

std::atomic<std::size_t> reached{0};
void deepHandler(int) { reached.store(deep(kLevels)); }

ucontext_t fiberBack, fiber;
void fiberBody() { reached.store(deep(kLevels)); }

TEST(GrowStackForeign, ACallerOnAStackOfItsOwnMovesToASegment) {
  Handler handler(&deepHandler);
  struct Kind {
    const char* name;
    void (*run)(char* other);
  };
  const Kind kinds[] = {
      {"a signal handler on an alternate stack",
       [](char* other) {
         useAltStack(other, TwoStacks::kOther);
         pthread_kill(pthread_self(), testSignal());
         dropAltStack();
       }},
      {"a fiber",
       [](char* other) {
         getcontext(&fiber);
         fiber.uc_stack.ss_sp = other;
         fiber.uc_stack.ss_size = TwoStacks::kOther;
         fiber.uc_link = &fiberBack;
         makecontext(&fiber, &fiberBody, 0);
         swapcontext(&fiberBack, &fiber);
       }},
  };
  // Where the other stack lies: beside a 64 KiB thread's, or taken from the heap by the calling
  // thread (the test's main thread).
  enum class Place { AboveAThread, BelowAThread, OnTheHeap };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    for (Place place : {Place::AboveAThread, Place::BelowAThread, Place::OnTheHeap}) {
      SCOPED_TRACE(place == Place::AboveAThread   ? "above a thread's stack"
                   : place == Place::BelowAThread ? "below a thread's stack"
                                                  : "on the heap, on the calling thread");
      for (bool fromSegment : {false, true}) {
        SCOPED_TRACE(fromSegment ? "entered from a segment" : "entered from the thread's stack");
        reached = 0;
        auto enter = [&](char* other) {
          if (fromSegment) {
            atTheFloor([&] { kind.run(other); });
          } else {
            kind.run(other);
          }
        };
        if (place == Place::OnTheHeap) {
          std::unique_ptr<char[]> other(new char[TwoStacks::kOther]);
          enter(other.get());
        } else {
          TwoStacks stacks(place == Place::AboveAThread);
          onThreadStack(stacks.thread, TwoStacks::kThread, [&] { enter(stacks.other); });
        }
        EXPECT_EQ(reached.load(), kLevels);
      }
    }
  }
}

// A handler that goes deep at any point of the thread's own switches: a thread crossing into a
// segment and back in a loop, another thread signalling it all the while.
std::atomic<int> handled{0}, wrong{0};
constexpr std::size_t kHandlerLevels = 1500;
void heavyHandler(int) {
  if (heavy(kHandlerLevels) != kHandlerLevels || deep(2000) != 2000) wrong.fetch_add(1);
  handled.fetch_add(1);
}

TEST(GrowStackForeign, HandlersCheckingWhileTheThreadSwitchesLeaveBothWhole) {
  Handler handler(&heavyHandler);
  handled = 0;
  wrong = 0;
  std::atomic<bool> done{false}, signalled{false}, started{false};
  std::atomic<pthread_t> worker{};
  std::size_t rounds = 0, badRounds = 0;
  constexpr int kSignals = 2000;
  std::thread work([&] {
    static char altStack[256 * 1024];
    useAltStack(altStack, sizeof altStack);
    worker = pthread_self();
    started = true;
    atTheFloor([&] {
      while (handled.load() < kSignals || rounds < 1000) {
        if (growStack([] { return deep(50); }) != 50) ++badRounds;
        ++rounds;
      }
    });
    done = true;
    // No signal reaches the thread past this point: the last ones sent wait blocked as it ends.
    while (!signalled.load()) std::this_thread::yield();
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, testSignal());
    pthread_sigmask(SIG_BLOCK, &block, nullptr);
    dropAltStack();
  });
  std::thread signaller([&] {
    while (!started.load()) std::this_thread::yield();
    const timespec pause{0, 50 * 1000};
    while (!done.load()) {
      pthread_kill(worker.load(), testSignal());
      nanosleep(&pause, nullptr);
    }
    signalled = true;
  });
  work.join();
  signaller.join();
  EXPECT_EQ(badRounds, 0u);
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GE(handled.load(), kSignals);
}

}  // namespace foundry::stack_foreign_test
