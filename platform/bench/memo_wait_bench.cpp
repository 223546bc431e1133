// A waiter's wake-up: a thread forces a deferred value that another thread is computing, goes to
// sleep, and is woken by the value's publication. Each round the other thread claims a fresh
// value, lets the forcing thread come to wait (it computes for 20 us), and publishes. Against the
// same hand-over through a std::mutex and a std::condition_variable. The row "known" has the
// waiting thread known to the thread runtime (its wait is then an interruptible point, which a
// `throwTo` can end), "unseen" a thread the runtime never met.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/system/thread.hpp>

#include "bench_compare.hpp"

namespace foundry {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 2'000;
constexpr auto kComputing = std::chrono::microseconds(20);

void computeFor(Clock::duration d) {
  const auto until = Clock::now() + d;
  while (Clock::now() < until) {
  }
}

void lazyWakeUps() {
  std::atomic<int> claimed{-1};
  std::vector<platform::Lazy<int>> xs;
  xs.reserve(kRounds);
  for (int i = 0; i < kRounds; ++i)
    xs.emplace_back([&claimed, i] {
      claimed.store(i, std::memory_order_release);
      computeFor(kComputing);
      return i;
    });
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) benchmark::DoNotOptimize(xs[i].force());
  });
  long sum = 0;
  for (int i = 0; i < kRounds; ++i) {
    while (claimed.load(std::memory_order_acquire) < i) {
    }
    sum += xs[i].force();
  }
  other.join();
  benchmark::DoNotOptimize(sum);
}

void condvarWakeUps() {
  std::mutex m;
  std::condition_variable cv;
  int claimed = -1, done = -1;
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      {
        std::lock_guard<std::mutex> g(m);
        claimed = i;
      }
      cv.notify_all();
      computeFor(kComputing);
      {
        std::lock_guard<std::mutex> g(m);
        done = i;
      }
      cv.notify_all();
    }
  });
  long sum = 0;
  for (int i = 0; i < kRounds; ++i) {
    std::unique_lock<std::mutex> l(m);
    cv.wait(l, [&] { return claimed >= i; });
    cv.wait(l, [&] { return done >= i; });
    sum += done;
  }
  other.join();
  benchmark::DoNotOptimize(sum);
}

void BM_LazyWakeUpKnown_vs_CondVar(benchmark::State& state) {
  std::thread([&] {
    static_cast<void>(platform::myThreadId());
    bench::compare(state, lazyWakeUps, condvarWakeUps);
  }).join();
}
void BM_LazyWakeUpUnseen_vs_CondVar(benchmark::State& state) {
  std::thread([&] { bench::compare(state, lazyWakeUps, condvarWakeUps); }).join();
}
BENCHMARK(BM_LazyWakeUpKnown_vs_CondVar)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LazyWakeUpUnseen_vs_CondVar)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
