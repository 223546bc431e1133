// Threads the runtime has not seen: a `std::thread` (or a main thread that has not called into
// the runtime yet) that is about to fill a cell keeps the threads waiting on it from being told
// of a deadlock; once no thread of the process can run, the waiters are told.
#include <platform/system/mvar.hpp>
#include <platform/system/stm.hpp>
#include <platform/system/thread.hpp>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "run_again.hpp"
#include "watchdog.hpp"

namespace foundry::thread_unseen_test {

namespace {

using namespace platform;

// The two kinds of cell a waiter waits on: an empty `MVar` it takes, a `TVar` it retries on
// until it is set. `wait()` gives what the waiter saw; `fill()` is the producer's one write.
struct Cell {
  MVar<int> mvar = newEmptyMVar<int>();
  TVar<int> tvar = newTVarIO(0);
  bool transactional = false;

  std::string wait() const {
    try {
      if (transactional) {
        int v = atomically(platform::bind(readTVar(tvar), [](int x) {
          return platform::then(check(x != 0), platform::pure<STMK>(x));
        }));
        return std::to_string(v);
      }
      return std::to_string(takeMVar(mvar));
    } catch (const BlockedIndefinitelyOnMVar& e) {
      return utf8(e.show());
    } catch (const BlockedIndefinitelyOnSTM& e) {
      return utf8(e.show());
    }
  }
  void fill() const {
    if (transactional) atomically(writeTVar(tvar, 7));
    else putMVar(mvar, 7);
  }
};

void expectNoThreadLeft() {
  for (int i = 0; i < 2000 && liveThreadCount() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(liveThreadCount(), 0u);
}

enum class Waiter { StdThread, Forked, Main };

// Takes the waiter's report; this thread may be told of a deadlock meanwhile (so may the waiter,
// which then reports it), and takes again.
std::string takeReport(const MVar<std::string>& report) {
  for (;;) {
    try {
      return takeMVar(report);
    } catch (const BlockedIndefinitelyOnMVar&) {
    }
  }
}

// The waiter waits on the cell; a std::thread the runtime has not seen sleeps 100 ms (not
// through the runtime) and then fills it. While the waiter is a thread of its own, this thread
// waits for its report in a cell, so that every thread the runtime knows is blocked meanwhile.
std::string waitWhileAnUnseenThreadFills(const Cell& cell, Waiter kind) {
  std::thread producer([cell] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cell.fill();
  });
  std::string seen;
  if (kind == Waiter::Main) {
    seen = cell.wait();
  } else {
    auto report = newEmptyMVar<std::string>();
    std::thread waiter;
    if (kind == Waiter::StdThread) waiter = std::thread([cell, report] { putMVar(report, cell.wait()); });
    else forkIO([cell, report] { putMVar(report, cell.wait()); });
    seen = takeReport(report);
    if (waiter.joinable()) waiter.join();
  }
  producer.join();
  return seen;
}

TEST(UnseenThreads, AThreadAboutToFillTheCellIsWaitedFor) {
  for (bool transactional : {false, true}) {
    for (Waiter kind : {Waiter::StdThread, Waiter::Forked, Waiter::Main}) {
      SCOPED_TRACE(std::string(transactional ? "TVar" : "MVar") + ", waiter " +
                   std::to_string(static_cast<int>(kind)));
      Cell cell;
      cell.transactional = transactional;
      EXPECT_EQ(waitWhileAnUnseenThreadFills(cell, kind), "7");
    }
  }
  expectNoThreadLeft();
}

// A main thread that has not called into the runtime when a std::thread starts waiting: run in
// a fresh process (this program again), whose main thread makes the cell, starts the waiter,
// sleeps 100 ms and fills the cell. Exit status 0 when the waiter got the value.
int unseenMainFills(bool transactional) {
  Cell cell;
  cell.transactional = transactional;
  std::string seen;
  std::thread waiter([&] { seen = cell.wait(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  cell.fill();
  waiter.join();
  if (seen == "7") return 0;
  std::fprintf(stderr, "the waiter saw: %s\n", seen.c_str());
  return 1;
}
const bool kUnseenMain = [] {
  if (const char* v = std::getenv("PLATFORM_UNSEEN_MAIN_FILLS"))
    std::_Exit(unseenMainFills(std::string(v) == "TVar"));
  return false;
}();

TEST(UnseenThreads, AMainThreadNotSeenYetFillsTheCell) {
  static_cast<void>(kUnseenMain);
  for (std::string cellKind : {"MVar", "TVar"}) {
    SCOPED_TRACE(cellKind);
    ASSERT_NO_FATAL_FAILURE(
        platform::testing::expectRunAgainExitsZero("PLATFORM_UNSEEN_MAIN_FILLS=" + cellKind));
  }
}

TEST(UnseenThreads, ADeadlockIsToldOnceTheUnseenThreadsHaveEnded) {
  platform::testing::Watchdog dog;
  for (bool transactional : {false, true}) {
    SCOPED_TRACE(transactional ? "TVar" : "MVar");
    Cell cell;
    cell.transactional = transactional;
    // The unseen thread ends without filling the cell: from then on no thread can.
    std::thread bystander([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    auto report = newEmptyMVar<std::string>();
    std::thread waiter([cell, report] { putMVar(report, cell.wait()); });
    std::string seen = takeReport(report);
    waiter.join();
    bystander.join();
    EXPECT_EQ(seen, transactional ? "thread blocked indefinitely in an STM transaction"
                                  : "thread blocked indefinitely in an MVar operation");
  }
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::thread_unseen_test
