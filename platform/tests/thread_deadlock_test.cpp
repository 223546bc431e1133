// The thread runtime's deadlock detection and its test hook, saturating delays, the order in which
// a full cell serves its putters, and the stacks of forked threads (those of a `std::thread`,
// unless set smaller).
#include <platform/system/mvar.hpp>
#include <platform/system/stm.hpp>
#include <platform/system/thread.hpp>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "watchdog.hpp"

namespace foundry::thread_deadlock_test {

namespace {

using namespace platform;

void expectNoThreadLeft() {
  for (int i = 0; i < 2000 && liveThreadCount() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(liveThreadCount(), 0u);
}

using platform::testing::Watchdog;

template <class F>
std::string blockedName(F f) {
  try {
    f();
    return "returned";
  } catch (const BlockedIndefinitelyOnMVar&) {
    return "on MVar";
  } catch (const BlockedIndefinitelyOnSTM&) {
    return "on STM";
  }
}

TEST(Deadlock, EveryThreadBlockedOnACellOrInRetryIsTold) {
  Watchdog dog;
  auto never = newEmptyMVar<int>();
  auto tv = newTVarIO(false);
  auto report = newEmptyMVar<std::string>();
  // One thread takes a cell nobody fills, one retries on a variable nobody writes, and this
  // thread waits for their reports: all three are blocked, and each is told how.
  forkIO([=] { putMVar(report, "cell " + blockedName([&] { takeMVar(never); })); });
  forkIO([=] {
    putMVar(report, "transaction " + blockedName([&] {
                      atomically(platform::bind(readTVar(tv), [](bool b) { return check(b); }));
                    }));
  });
  std::vector<std::string> seen;
  std::string self = blockedName([&] {
    for (;;) seen.push_back(takeMVar(report));
  });
  while (seen.size() < 2) seen.push_back(takeMVar(report));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(self, "on MVar");
  EXPECT_EQ(seen, (std::vector<std::string>{"cell on MVar", "transaction on STM"}));
  EXPECT_EQ(utf8(BlockedIndefinitelyOnMVar().show()), "thread blocked indefinitely in an MVar operation");
  EXPECT_EQ(utf8(BlockedIndefinitelyOnSTM().show()), "thread blocked indefinitely in an STM transaction");
  expectNoThreadLeft();
}

TEST(Deadlock, AThreadOnATimerCanStillWakeTheOthers) {
  Watchdog dog;
  auto cell = newEmptyMVar<int>();
  forkIO([cell] {
    threadDelay(20'000);
    putMVar(cell, 7);
  });
  EXPECT_EQ(takeMVar(cell), 7);
  expectNoThreadLeft();
}

TEST(Deadlock, AnUninterruptiblyMaskedThreadIsToldAndAThrowerWaitsForIt) {
  Watchdog dog;
  auto never = newEmptyMVar<int>();
  auto started = newEmptyMVar<Unit>();
  auto inside = std::make_shared<std::atomic<int>>(0);
  ThreadId t = forkIO([=] {
    uninterruptibleMask_([&] {
      putMVar(started, unit);
      if (blockedName([&] { takeMVar(never); }) == "on MVar") inside->store(1);
    });
    inside->store(2);  // not reached: the kill arrives as the mask ends
  });
  takeMVar(started);
  // This thread waits in throwTo while t waits on the cell: nothing runs, and only t is told.
  killThread(t);
  EXPECT_EQ(inside->load(), 1);
  expectNoThreadLeft();
}

TEST(Deadlock, TheHookEndsTheNextWaitsThatBlock) {
  auto cell = newMVar(1);
  injectBlockedIndefinitely(myThreadId(), 2);
  EXPECT_EQ(takeMVar(cell), 1);  // did not wait: the hook stays armed
  EXPECT_EQ(blockedName([&] { takeMVar(cell); }), "on MVar");
  auto tv = newTVarIO(0);
  EXPECT_EQ(blockedName([&] {
              atomically(platform::bind(readTVar(tv), [](int x) { return check(x > 0); }));
            }),
            "on STM");
  // Spent: the next wait blocks until it is served.
  forkIO([cell] {
    threadDelay(10'000);
    putMVar(cell, 2);
  });
  EXPECT_EQ(takeMVar(cell), 2);
  expectNoThreadLeft();
}

// The CPU time a thread has used, in nanoseconds, from the kernel's scheduler statistics.
long long cpuNanos(long tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  long long ns = -1;
  in >> ns;
  return ns;
}

TEST(Delay, DeadlinesPastTheClockSleepWithoutSpinning) {
  const Int max = std::numeric_limits<Int>::max();
  for (Int delay : {max, max - 1, max / 1000, Int{1'000'000'000'000'000}}) {
    SCOPED_TRACE(delay);
    auto tid = std::make_shared<std::atomic<long>>(0);
    auto out = newEmptyMVar<bool>();
    ThreadId t = forkIO([=] {
      tid->store(static_cast<long>(::syscall(SYS_gettid)));
      try {
        threadDelay(delay);
        putMVar(out, false);
      } catch (const AsyncException&) {
        putMVar(out, true);
      }
    });
    while (tid->load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    long long before = cpuNanos(tid->load());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    long long used = cpuNanos(tid->load()) - before;
    // A sleeping thread uses next to nothing; a spinning one would use about 100 ms.
    EXPECT_LT(used, 20'000'000);
    killThread(t);
    EXPECT_TRUE(takeMVar(out));
  }
  expectNoThreadLeft();
}

TEST(MVar, PuttersOfAFullCellAreServedInTheirOrder) {
  auto cell = newMVar(0);
  for (int i = 1; i <= 3; ++i) {
    forkIO([cell, i] { putMVar(cell, i); });
    // Let putter i queue before putter i + 1.
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      detail::async::lock();
      bool queued = cell.cell()->putters.size() == static_cast<std::size_t>(i);
      detail::async::unlock();
      if (queued) break;
    }
  }
  std::vector<int> got;
  for (int i = 0; i < 4; ++i) got.push_back(takeMVar(cell));
  EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3}));
  expectNoThreadLeft();
}

std::size_t ownStackSize() {
  pthread_attr_t attr;
  pthread_getattr_np(pthread_self(), &attr);
  std::size_t size = 0;
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return size;
}

std::size_t defaultStackSize() {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  std::size_t def = 0;
  pthread_attr_getstacksize(&attr, &def);
  pthread_attr_destroy(&attr);
  return def;
}

TEST(Threads, ForkedThreadsHaveTheStackOfAStdThreadUnlessSetSmaller) {
  std::size_t def = defaultStackSize();
  auto sizeOf = [](auto fork) {
    auto out = newEmptyMVar<std::size_t>();
    fork([out] { putMVar(out, ownStackSize()); });
    return takeMVar(out);
  };
  auto viaForkIO = [](auto f) { forkIO(std::move(f)); };
  auto viaForkOn = [](auto f) { forkOn(3, std::move(f)); };
  auto viaForkOS = [](auto f) { forkOS(std::move(f)); };
  std::size_t ofStdThread = 0;
  std::thread([&] { ofStdThread = ownStackSize(); }).join();
  EXPECT_EQ(forkStackSize(), 0u);
  EXPECT_EQ(sizeOf(viaForkIO), ofStdThread);
  EXPECT_EQ(sizeOf(viaForkOn), ofStdThread);
  EXPECT_EQ(sizeOf(viaForkOS), def);
  // The setting the tests of constant stack depth use: forkIO and forkOn only.
  setForkStackSize(smallStackSize);
  std::size_t small = sizeOf(viaForkIO);
  std::size_t smallOn = sizeOf(viaForkOn);
  std::size_t bound = sizeOf(viaForkOS);
  setForkStackSize(0);
  // ThreadSanitizer's runtime enlarges small stacks (to 900 KiB); elsewhere they are exact.
  EXPECT_GE(small, smallStackSize);
  EXPECT_LT(small, def);
  EXPECT_EQ(smallOn, small);
  EXPECT_EQ(bound, def);
  EXPECT_EQ(sizeOf(viaForkIO), ofStdThread);
  expectNoThreadLeft();
}

// Touches every page of a 600 KiB local array, as a C++ library with a big frame would.
std::size_t touchBigFrame() {
  volatile unsigned char big[600 * 1024];
  for (std::size_t i = 0; i < sizeof big; i += 512) big[i] = static_cast<unsigned char>(i);
  std::size_t sum = 0;
  for (std::size_t i = 0; i < sizeof big; i += 4096) sum += big[i];
  return sum;
}

TEST(Threads, AForkedThreadRunsAFrameOf600KiB) {
  std::size_t want = 0;
  for (std::size_t i = 0; i < 600 * 1024; i += 4096) want += static_cast<unsigned char>(i);
  auto out = newEmptyMVar<std::size_t>();
  forkIO([out] { putMVar(out, touchBigFrame()); });
  EXPECT_EQ(takeMVar(out), want);
  forkOn(1, [out] { putMVar(out, touchBigFrame()); });
  EXPECT_EQ(takeMVar(out), want);
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::thread_deadlock_test
