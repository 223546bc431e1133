// Benchmark helpers: time a baseline in the same run and report the measured work against it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace bench {

// The fastest of a few runs of f, in seconds.
template <class F>
double bestSeconds(F&& f, int runs = 5) {
  double best = 1e100;
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    best = std::min(best, d.count());
  }
  return best;
}

// Runs work once per benchmark iteration and reports, beside the usual time, the baseline's time
// and the ratio of the work's mean time to it.
template <class Work, class Baseline>
void compare(benchmark::State& state, Work&& work, Baseline&& baseline) {
  double base = bestSeconds(baseline);
  double total = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    work();
    std::chrono::duration<double> d = std::chrono::steady_clock::now() - t0;
    total += d.count();
  }
  state.counters["baseline_ms"] = base * 1e3;
  state.counters["ratio"] = total / static_cast<double>(state.iterations()) / base;
}

}  // namespace bench
