// The thread runtime: MVar ping-pong between two threads against std::mutex with
// std::condition_variable and against a std::atomic spin; STM counter increments (one thread, and
// two contending) against a mutex-protected increment and std::atomic::fetch_add; and transfers
// spread over 8 threads, each between variables of its own, against one thread doing them all
// (the ratio is 8 threads' time over one's; `speedup` its inverse).
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <platform/system/mvar.hpp>
#include <platform/system/stm.hpp>
#include <platform/system/thread.hpp>

#include "bench_compare.hpp"

namespace foundry {
namespace {

using namespace platform;

constexpr int kRounds = 20'000;
constexpr int kIncrements = 200'000;

void mvarPingPong() {
  auto ping = newEmptyMVar<int>();
  auto pong = newEmptyMVar<int>();
  auto done = newEmptyMVar<Unit>();
  forkIO([=] {
    for (int i = 0; i < kRounds; ++i) putMVar(pong, takeMVar(ping) + 1);
    putMVar(done, unit);
  });
  int x = 0;
  for (int i = 0; i < kRounds; ++i) {
    putMVar(ping, x);
    x = takeMVar(pong);
  }
  takeMVar(done);
  benchmark::DoNotOptimize(x);
}

// The same hand-over with one mutex and a condition variable per direction.
struct Slot {
  std::mutex m;
  std::condition_variable cv;
  bool full = false;
  int v = 0;
  void put(int x) {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return !full; });
    v = x;
    full = true;
    cv.notify_all();
  }
  int take() {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return full; });
    full = false;
    cv.notify_all();
    return v;
  }
};
void condvarPingPong() {
  Slot ping, pong;
  std::thread t([&] {
    for (int i = 0; i < kRounds; ++i) pong.put(ping.take() + 1);
  });
  int x = 0;
  for (int i = 0; i < kRounds; ++i) {
    ping.put(x);
    x = pong.take();
  }
  t.join();
  benchmark::DoNotOptimize(x);
}
void spinPingPong() {
  std::atomic<int> turn{0};
  std::thread t([&] {
    for (int i = 0; i < kRounds; ++i) {
      while (turn.load(std::memory_order_acquire) != 2 * i + 1) std::this_thread::yield();
      turn.store(2 * i + 2, std::memory_order_release);
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    turn.store(2 * i + 1, std::memory_order_release);
    while (turn.load(std::memory_order_acquire) != 2 * i + 2) std::this_thread::yield();
  }
  t.join();
}

void BM_MVarPingPong_vs_CondVar(benchmark::State& state) {
  bench::compare(state, mvarPingPong, condvarPingPong);
}
void BM_MVarPingPong_vs_AtomicSpin(benchmark::State& state) {
  bench::compare(state, mvarPingPong, spinPingPong);
}
BENCHMARK(BM_MVarPingPong_vs_CondVar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MVarPingPong_vs_AtomicSpin)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs body(per-thread count) on `threads` threads at once.
template <class F>
void onThreads(int threads, F body) {
  std::vector<std::thread> ts;
  for (int t = 0; t < threads; ++t) ts.emplace_back([&] { body(kIncrements / threads); });
  for (auto& t : ts) t.join();
}

void stmIncrements(int threads) {
  auto tv = newTVarIO(0L);
  auto inc = modifyTVar(tv, [](long x) { return x + 1; });
  onThreads(threads, [&](int n) {
    for (int i = 0; i < n; ++i) atomically(inc);
  });
  benchmark::DoNotOptimize(readTVarIO(tv));
}
void mutexIncrements(int threads) {
  std::mutex m;
  long x = 0;
  onThreads(threads, [&](int n) {
    for (int i = 0; i < n; ++i) {
      std::lock_guard<std::mutex> g(m);
      ++x;
    }
  });
  benchmark::DoNotOptimize(x);
}
void atomicIncrements(int threads) {
  std::atomic<long> x{0};
  onThreads(threads, [&](int n) {
    for (int i = 0; i < n; ++i) x.fetch_add(1, std::memory_order_relaxed);
  });
  benchmark::DoNotOptimize(x.load());
}

void BM_STMIncrement_vs_Mutex(benchmark::State& state) {
  int threads = static_cast<int>(state.range(0));
  bench::compare(state, [&] { stmIncrements(threads); }, [&] { mutexIncrements(threads); });
}
void BM_STMIncrement_vs_FetchAdd(benchmark::State& state) {
  int threads = static_cast<int>(state.range(0));
  bench::compare(state, [&] { stmIncrements(threads); }, [&] { atomicIncrements(threads); });
}
BENCHMARK(BM_STMIncrement_vs_Mutex)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_STMIncrement_vs_FetchAdd)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// kDisjoint transfers in all, each thread between two variables (in a transaction) of its own:
// two reads, two writes, a commit that locks both.
constexpr int kDisjoint = 8 * kIncrements;
void stmDisjoint(int threads) {
  std::vector<TVar<long>> vars;
  for (int t = 0; t < 2 * threads; ++t) vars.push_back(newTVarIO(0L));
  std::vector<std::thread> ts;
  for (int t = 0; t < threads; ++t)
    ts.emplace_back([&vars, t, threads] {
      const TVar<long>& from = vars[2 * t];
      const TVar<long>& to = vars[2 * t + 1];
      auto move = platform::bind(readTVar(from), [from, to](long x) {
        return platform::then(writeTVar(from, x - 1), modifyTVar(to, [](long y) { return y + 1; }));
      });
      for (int i = 0; i < kDisjoint / threads; ++i) atomically(move);
    });
  for (auto& t : ts) t.join();
  benchmark::DoNotOptimize(readTVarIO(vars[0]));
}
void BM_STMDisjoint8_vs_OneThread(benchmark::State& state) {
  bench::compare(state, [] { stmDisjoint(8); }, [] { stmDisjoint(1); });
  state.counters["speedup"] = 1.0 / state.counters["ratio"];
}
BENCHMARK(BM_STMDisjoint8_vs_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
