// Growing a `Seq` one element at a time at the back, 10^4 to 10^6 elements, against
// `std::vector::push_back` (the ratio is ours over the vector's time): the persistent spelling
// (`s = s.snoc(x)`, every earlier version kept valid) and the moved one
// (`s = std::move(s).snoc(x)`).
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include <platform/data/seq.hpp>

#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;
using Seq = platform::Seq<Int>;

std::size_t pushBacks(Int n) {
  std::vector<Int> v;
  for (Int i = 0; i < n; ++i) v.push_back(i);
  return v.size();
}

void snocPersistent(benchmark::State& state) {
  Int n = state.range(0);
  bench::compare(
      state,
      [n] {
        Seq s;
        for (Int i = 0; i < n; ++i) s = s.snoc(i);
        benchmark::DoNotOptimize(s.size());
      },
      [n] { benchmark::DoNotOptimize(pushBacks(n)); });
}
BENCHMARK(snocPersistent)->Name("Seq snoc, persistent")->RangeMultiplier(10)->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);

void snocMoved(benchmark::State& state) {
  Int n = state.range(0);
  bench::compare(
      state,
      [n] {
        Seq s;
        for (Int i = 0; i < n; ++i) s = std::move(s).snoc(i);
        benchmark::DoNotOptimize(s.size());
      },
      [n] { benchmark::DoNotOptimize(pushBacks(n)); });
}
BENCHMARK(snocMoved)->Name("Seq snoc, moved")->RangeMultiplier(10)->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
