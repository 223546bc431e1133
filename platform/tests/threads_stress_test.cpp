// Stress: 32 threads pass tokens through blocking cells and transactional variables while throwing
// to each other under random masking. Afterwards every token is accounted for (no lost wake-up,
// no lost hand-over), the watchdog saw every thread make progress (no deadlock) and no thread is
// left running. Bounded to 10 s.
#include <platform/system/mvar.hpp>
#include <platform/system/stm.hpp>
#include <platform/system/thread.hpp>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace foundry::threads_stress_test {

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

class Poke : public Exception {
 public:
  void showsPrec(int, String& out) const override { out += U"poke"; }
};

constexpr int kThreads = 32;
// The watchdog looks for this long and flags a thread that made no step for kStall of it; a
// stall must fit in the watch, or the check could never fire.
constexpr auto kWatch = std::chrono::seconds(2);
constexpr auto kStall = std::chrono::seconds(1);
static_assert(kStall < kWatch);
constexpr int kCells = 16;
constexpr int kTokensPerCell = 8;

struct World {
  std::vector<MVar<int>> cells;
  std::vector<TVar<int>> vars;
  std::vector<ThreadId> ids;
  MVar<Unit> idsReady = newEmptyMVar<Unit>();
  std::atomic<bool> stop{false};
  std::atomic<int> finished{0};
  std::atomic<long> thrown{0}, received{0};
  std::vector<std::atomic<long>> beats = std::vector<std::atomic<long>>(kThreads);
};

// Moves one token from cell `from` to cell `to` (cells taken in index order, so no two movers
// wait on each other in a cycle); an exception while one cell is held puts it back unchanged.
void moveBetweenCells(World& w, int from, int to) {
  int lo = std::min(from, to), hi = std::max(from, to);
  mask_([&] {
    int a = takeMVar(w.cells[lo]);
    int b;
    try {
      b = takeMVar(w.cells[hi]);
    } catch (...) {
      putMVar(w.cells[lo], a);
      throw;
    }
    int& src = from == lo ? a : b;
    int& dst = from == lo ? b : a;
    if (src > 0) --src, ++dst;
    putMVar(w.cells[hi], b);
    putMVar(w.cells[lo], a);
  });
}

void moveCellToVar(World& w, int from, int to) {
  mask_([&] {
    int a = takeMVar(w.cells[from]);
    bool moved = a > 0;
    putMVar(w.cells[from], moved ? a - 1 : a);
    if (moved) atomically(modifyTVar(w.vars[to], [](int x) { return x + 1; }));
  });
}

void moveVarToCell(World& w, int from, int to) {
  mask_([&] {
    bool moved = atomically(platform::bind(readTVar(w.vars[from]), [&w, from](int x) {
      if (x == 0) return pure<STMK>(false);
      return platform::then(writeTVar(w.vars[from], x - 1), pure<STMK>(true));
    }));
    if (!moved) return;
    int b;
    try {
      b = takeMVar(w.cells[to]);
    } catch (...) {
      atomically(modifyTVar(w.vars[from], [](int x) { return x + 1; }));
      throw;
    }
    putMVar(w.cells[to], b + 1);
  });
}

void moveBetweenVars(World& w, int from, int to) {
  atomically(platform::bind(readTVar(w.vars[from]), [&w, from, to](int x) {
    if (x == 0 || from == to) return pure<STMK>(unit);
    return platform::then(writeTVar(w.vars[from], x - 1),
                          modifyTVar(w.vars[to], [](int y) { return y + 1; }));
  }));
}

void worker(World& w, int self, unsigned seed) {
  std::mt19937 rng(seed);
  readMVar(w.idsReady);
  while (!w.stop.load(std::memory_order_relaxed)) {
    w.beats[self].fetch_add(1, std::memory_order_relaxed);
    try {
      int from = static_cast<int>(rng() % kCells), to = static_cast<int>(rng() % kCells);
      int mode = static_cast<int>(rng() % 3);
      auto step = [&] {
        switch (rng() % 5) {
          case 0:
            if (from != to) moveBetweenCells(w, from, to);
            break;
          case 1: moveCellToVar(w, from, to); break;
          case 2: moveVarToCell(w, from, to); break;
          case 3: moveBetweenVars(w, from, to); break;
          default: {
            // Two threads masked uninterruptibly and throwing to each other would wait for ever,
            // as they should: throws are made unmasked or masked interruptibly only.
            int target = static_cast<int>(rng() % kThreads);
            if (target != self && mode != 2) {
              throwTo(w.ids[target], Poke());
              w.thrown.fetch_add(1, std::memory_order_relaxed);
            }
          }
        }
      };
      switch (mode) {
        case 0: step(); break;
        case 1: mask_(step); break;
        default: uninterruptibleMask_(step); break;
      }
      yield();
    } catch (const Poke&) {
      w.received.fetch_add(1, std::memory_order_relaxed);
    }
  }
  w.finished.fetch_add(1, std::memory_order_acq_rel);
}

TEST(ThreadsStress, TokensSurviveRandomThrowsUnderRandomMasking) {
  World w;
  for (int i = 0; i < kCells; ++i) {
    w.cells.push_back(newMVar(kTokensPerCell));
    w.vars.push_back(newTVarIO(kTokensPerCell));
  }
  for (int t = 0; t < kThreads; ++t)
    w.ids.push_back(forkIO([&w, t] { worker(w, t, 1234u + static_cast<unsigned>(t)); }));
  putMVar(w.idsReady, unit);

  // Runs for kWatch, watching that every thread keeps making progress; then stops them.
  const auto start = Clock::now();
  std::vector<long> last(kThreads, -1);
  std::vector<Clock::time_point> since(kThreads, start);
  int stuck = -1;
  while (Clock::now() - start < kWatch) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto now = Clock::now();
    for (int t = 0; t < kThreads; ++t) {
      long b = w.beats[t].load(std::memory_order_relaxed);
      if (b != last[t]) last[t] = b, since[t] = now;
      if (now - since[t] > kStall && stuck < 0) stuck = t;
    }
  }
  w.stop = true;
  while (w.finished.load() < kThreads && Clock::now() - start < std::chrono::seconds(9))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(w.finished.load(), kThreads) << "threads still running after the stop: a deadlock";
  EXPECT_EQ(stuck, -1) << "thread " << stuck << " made no progress for 1 s";

  long total = 0;
  for (int i = 0; i < kCells; ++i) total += readMVar(w.cells[i]) + readTVarIO(w.vars[i]);
  EXPECT_EQ(total, 2L * kCells * kTokensPerCell);
  EXPECT_GT(w.received.load(), 0);
  EXPECT_LE(w.received.load(), w.thrown.load());
  for (int i = 0; i < 1000 && liveThreadCount() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(liveThreadCount(), 0u);
}

}  // namespace

}  // namespace foundry::threads_stress_test
