// Tasks against the plain C++ ways, in one run: `async` + `wait` of a trivial action against
// `std::async` + `get` and a raw `std::thread` + `join`; `mapConcurrently` over 10^4 trivial
// actions against a `std::thread` per element and against a fixed pool of
// `hardware_concurrency` threads; `race` of two trivial actions against two raw threads. The
// memory rows report the resident memory per live task and per live thread, and the peak count
// of live threads, with every task of a run alive at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Control/Concurrent/Async.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using namespace platform;
namespace ca = control_concurrent_async;

constexpr int kStarts = 200;
constexpr int kElements = 10'000;

int trivial() { return 1; }

void asyncWait() {
  long sum = 0;
  for (int i = 0; i < kStarts; ++i) sum += ca::wait(ca::async(trivial));
  benchmark::DoNotOptimize(sum);
}
void stdAsyncGet() {
  long sum = 0;
  for (int i = 0; i < kStarts; ++i) sum += std::async(std::launch::async, trivial).get();
  benchmark::DoNotOptimize(sum);
}
void threadJoin() {
  long sum = 0;
  for (int i = 0; i < kStarts; ++i) {
    int r = 0;
    std::thread t([&r] { r = trivial(); });
    t.join();
    sum += r;
  }
  benchmark::DoNotOptimize(sum);
}

void BM_AsyncWait_vs_StdThread(benchmark::State& state) { bench::compare(state, asyncWait, threadJoin); }
void BM_AsyncWait_vs_StdAsync(benchmark::State& state) { bench::compare(state, asyncWait, stdAsyncGet); }
BENCHMARK(BM_AsyncWait_vs_StdThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AsyncWait_vs_StdAsync)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<int> elements() {
  std::vector<int> xs(kElements);
  for (int i = 0; i < kElements; ++i) xs[i] = i;
  return xs;
}

void mapTasks() {
  static const std::vector<int> xs = elements();
  auto ys = ca::mapConcurrently([](int x) { return x + 1; }, xs);
  benchmark::DoNotOptimize(ys.data());
}
void threadPerElement() {
  static const std::vector<int> xs = elements();
  std::vector<int> ys(xs.size());
  std::vector<std::thread> ts;
  ts.reserve(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) ts.emplace_back([&, i] { ys[i] = xs[i] + 1; });
  for (auto& t : ts) t.join();
  benchmark::DoNotOptimize(ys.data());
}

// A fixed pool of hardware_concurrency threads over one queue, made once.
class Pool {
 public:
  Pool() {
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { work(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> g(m_);
      stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : workers_) t.join();
  }
  // Runs every job and returns once all have run.
  void runAll(std::vector<std::function<void()>> jobs) {
    std::unique_lock<std::mutex> l(m_);
    left_ = jobs.size();
    for (auto& j : jobs) queue_.push_back(std::move(j));
    cv_.notify_all();
    doneCv_.wait(l, [this] { return left_ == 0; });
  }

 private:
  void work() {
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
      cv_.wait(l, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      auto job = std::move(queue_.front());
      queue_.pop_front();
      l.unlock();
      job();
      l.lock();
      if (--left_ == 0) doneCv_.notify_all();
    }
  }
  std::mutex m_;
  std::condition_variable cv_, doneCv_;
  std::deque<std::function<void()>> queue_;
  std::size_t left_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;
};

void pooled() {
  static const std::vector<int> xs = elements();
  static Pool pool;
  std::vector<int> ys(xs.size());
  std::vector<std::function<void()>> jobs;
  jobs.reserve(xs.size());
  for (std::size_t i = 0; i < xs.size(); ++i) jobs.emplace_back([&, i] { ys[i] = xs[i] + 1; });
  pool.runAll(std::move(jobs));
  benchmark::DoNotOptimize(ys.data());
}

void BM_MapConcurrently_vs_ThreadPerElement(benchmark::State& state) {
  bench::compare(state, mapTasks, threadPerElement);
}
void BM_MapConcurrently_vs_FixedPool(benchmark::State& state) { bench::compare(state, mapTasks, pooled); }
BENCHMARK(BM_MapConcurrently_vs_ThreadPerElement)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_MapConcurrently_vs_FixedPool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void races() {
  long sum = 0;
  for (int i = 0; i < kStarts; ++i) {
    Either<int, int> r = ca::race(trivial, trivial);
    sum += r.isLeft() ? r.fromLeft() : r.fromRight();
  }
  benchmark::DoNotOptimize(sum);
}
// Two raw threads, the first result kept, both joined.
void twoThreads() {
  long sum = 0;
  for (int i = 0; i < kStarts; ++i) {
    std::atomic<int> first{0};
    auto side = [&first] {
      int expected = 0;
      first.compare_exchange_strong(expected, trivial());
    };
    std::thread a(side), b(side);
    a.join();
    b.join();
    sum += first.load();
  }
  benchmark::DoNotOptimize(sum);
}
void BM_Race_vs_TwoThreads(benchmark::State& state) { bench::compare(state, races, twoThreads); }
BENCHMARK(BM_Race_vs_TwoThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Memory ------------------------------------------------------------------------------------

long residentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * ::sysconf(_SC_PAGESIZE);
}

// 10^4 tasks blocked at once on one cell: the resident memory they add, per task.
void BM_MemoryPerLiveTask(benchmark::State& state) {
  for (auto _ : state) {
    auto gate = newEmptyMVar<Unit>();
    long before = residentBytes();
    std::vector<ca::Async<Unit>> ts;
    ts.reserve(kElements);
    for (int i = 0; i < kElements; ++i) ts.push_back(ca::async([gate] { static_cast<void>(readMVar(gate)); }));
    while (liveThreadCount() < static_cast<std::size_t>(kElements)) std::this_thread::yield();
    long during = residentBytes();
    putMVar(gate, unit);
    for (const auto& t : ts) ca::wait(t);
    state.counters["bytes_per_task"] = static_cast<double>(during - before) / kElements;
  }
}
BENCHMARK(BM_MemoryPerLiveTask)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same with a std::thread per element blocked on a condition variable.
void BM_MemoryPerLiveStdThread(benchmark::State& state) {
  for (auto _ : state) {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<int> waiting{0};
    long before = residentBytes();
    std::vector<std::thread> ts;
    ts.reserve(kElements);
    for (int i = 0; i < kElements; ++i)
      ts.emplace_back([&] {
        std::unique_lock<std::mutex> l(m);
        ++waiting;
        cv.wait(l, [&] { return open; });
      });
    while (waiting.load() < kElements) std::this_thread::yield();
    long during = residentBytes();
    {
      std::lock_guard<std::mutex> g(m);
      open = true;
    }
    cv.notify_all();
    for (auto& t : ts) t.join();
    state.counters["bytes_per_thread"] = static_cast<double>(during - before) / kElements;
  }
}
BENCHMARK(BM_MemoryPerLiveStdThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// mapConcurrently over 10^4 elements that each wait until all have started: the peak of live
// threads and the resident memory per element then.
void BM_MapConcurrentlyPeak(benchmark::State& state) {
  for (auto _ : state) {
    static const std::vector<int> xs = elements();
    std::atomic<int> started{0};
    std::atomic<long> peakThreads{0}, peakBytes{0};
    auto allStarted = newEmptyMVar<Unit>();
    long before = residentBytes();
    auto ys = ca::mapConcurrently(
        [&](int x) {
          if (++started == kElements) {
            peakThreads = static_cast<long>(liveThreadCount());
            peakBytes = residentBytes() - before;
            putMVar(allStarted, unit);
          }
          static_cast<void>(readMVar(allStarted));
          return x;
        },
        xs);
    benchmark::DoNotOptimize(ys.data());
    state.counters["live_threads"] = static_cast<double>(peakThreads.load());
    state.counters["bytes_per_element"] = static_cast<double>(peakBytes.load()) / kElements;
  }
}
BENCHMARK(BM_MapConcurrentlyPeak)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
