// The growing stack's costs beside plain calls (the ratio is ours over the plain calls' time): a
// check that finds room (a recursion 1000 levels deep on the thread's stack, each level through
// `growStack`, against the same recursion calling itself), and a call that crosses into a fresh
// segment and back, made from the floor of the stack before it, into the first to the eighth
// segment (1000 such calls, against 1000 plain calls of the same function): what a recursion whose
// depth hovers at a segment's edge pays at each crossing.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include <platform/core/stack.hpp>

#include "bench_compare.hpp"
#include "../tests/stack_edge.hpp"

namespace foundry {
namespace {

using platform::growStack;

[[gnu::noinline, gnu::aligned(64)]] long checked(long n) {
  if (n == 0) return 0;
  long r = growStack([n] { return checked(n - 1); });
  benchmark::DoNotOptimize(r);
  return r + 1;
}

[[gnu::noinline, gnu::aligned(64)]] long plain(long n) {
  if (n == 0) return 0;
  long r = plain(n - 1);
  benchmark::DoNotOptimize(r);
  return r + 1;
}

void InPlaceCheck(benchmark::State& state) {
  bench::compare(
      state, [] { benchmark::DoNotOptimize(checked(1000)); },
      [] { benchmark::DoNotOptimize(plain(1000)); });
}
BENCHMARK(InPlaceCheck);

[[gnu::noinline]] long leaf(long x) {
  benchmark::DoNotOptimize(x);
  return x + 1;
}

// A thousand calls of leaf through growStack, from a frame of their own below the caller's (so
// that the check finds the caller's floor passed, whichever address it compares).
[[gnu::noinline]] void crossings() {
  long s = 0;
  for (long i = 0; i < 1000; ++i) s += growStack([i] { return leaf(i); });
  benchmark::DoNotOptimize(s);
}

void Crossing(benchmark::State& state) {
  auto run = [&] {
    bench::compare(
        state, [] { crossings(); },
        [] {
          long s = 0;
          for (long i = 0; i < 1000; ++i) s += leaf(i);
          benchmark::DoNotOptimize(s);
        });
  };
  platform::testing::atTheEdgeOf(static_cast<int>(state.range(0)) - 1, run);
}
BENCHMARK(Crossing)->ArgName("into_segment")->DenseRange(1, 8);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
