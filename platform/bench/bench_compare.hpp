// Benchmark helper shared by every library: measures a piece of work against the plain C/C++ way
// of doing the same thing, in the same run, and reports the ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace foundry::bench {

// Runs work and then baseline once per iteration, so that both meet the same conditions (caches,
// page cache, write-back); the benchmark's own time is the work's. Reports the baseline's mean
// time in milliseconds and the ratio of the work's total time to the baseline's.
template <class Work, class Baseline>
void compare(benchmark::State& state, Work&& work, Baseline&& baseline) {
  using Clock = std::chrono::steady_clock;
  double total = 0, base = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    work();
    auto t1 = Clock::now();
    state.PauseTiming();
    baseline();
    base += std::chrono::duration<double>(Clock::now() - t1).count();
    state.ResumeTiming();
    total += std::chrono::duration<double>(t1 - t0).count();
  }
  state.counters["baseline_ms"] = base / static_cast<double>(state.iterations()) * 1e3;
  state.counters["ratio"] = total / base;
}

}  // namespace foundry::bench
