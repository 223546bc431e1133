// Endless lists read by several threads: eight `std::thread`s reading the same 10^6 elements of a
// fresh generated `LazyList` (each position made once, by whichever thread comes first), against
// eight threads reading a vector of them, and against one thread reading a fresh list alone (the
// ratio then is eight readers' time over one's: the list's elements are made once either way);
// one thread reading a fresh list against one thread filling a vector with the same function.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <latch>
#include <thread>
#include <vector>

#include <platform/core/lazylist.hpp>

#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;
using platform::LazyList;

constexpr std::size_t kElements = 1'000'000;
constexpr int kReaders = 8;

Int element(std::size_t i) { return static_cast<Int>(i * 3 + 1); }

LazyList<Int> fresh() {
  return LazyList<Int>::generate([](std::size_t i) { return element(i); });
}

// Each of `readers` threads reads every element of xs, in order, all starting at once.
template <class Xs>
void readTogether(const Xs& xs, int readers) {
  std::latch start(readers);
  std::vector<std::thread> ts;
  ts.reserve(static_cast<std::size_t>(readers));
  for (int t = 0; t < readers; ++t)
    ts.emplace_back([&] {
      start.arrive_and_wait();
      Int sum = 0;
      for (std::size_t i = 0; i < kElements; ++i) sum += xs[i];
      benchmark::DoNotOptimize(sum);
    });
  for (auto& t : ts) t.join();
}

// The same reads of one fresh list.
void readTogether(int readers) { readTogether(fresh(), readers); }

std::vector<Int> filled() {
  std::vector<Int> v;
  v.reserve(kElements);
  for (std::size_t i = 0; i < kElements; ++i) v.push_back(element(i));
  return v;
}

void EightReadersVsEightOnAVector(benchmark::State& state) {
  const std::vector<Int> v = filled();
  bench::compare(state, [] { readTogether(kReaders); }, [&] { readTogether(v, kReaders); });
}
BENCHMARK(EightReadersVsEightOnAVector)->Unit(benchmark::kMillisecond)->UseRealTime();

void EightReadersVsOneReader(benchmark::State& state) {
  bench::compare(state, [] { readTogether(kReaders); }, [] { readTogether(1); });
}
BENCHMARK(EightReadersVsOneReader)->Unit(benchmark::kMillisecond)->UseRealTime();

void OneReaderVsFillingAVector(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        LazyList<Int> xs = fresh();
        Int sum = 0;
        for (std::size_t i = 0; i < kElements; ++i) sum += xs[i];
        benchmark::DoNotOptimize(sum);
      },
      [] {
        std::vector<Int> v = filled();
        Int sum = 0;
        for (std::size_t i = 0; i < kElements; ++i) sum += v[i];
        benchmark::DoNotOptimize(sum);
      });
}
BENCHMARK(OneReaderVsFillingAVector)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
