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

// Calls f once the recursion has crossed into `segments` segments (a level that finds more stack
// left below it than the one before is on a new one) and is at the floor of the last one, so
// that a check in f crosses into the next.
template <class F>
void atTheEdgeOf(int segments, F& f, int crossed = 0, std::size_t leftBefore = SIZE_MAX) {
  volatile char pad[2048];
  pad[0] = 0;
  const std::size_t leftHere = platform::remainingStack();
  if (leftHere > leftBefore) ++crossed;
  if (crossed == segments && !platform::stackHasRoom()) {
    f();
    return;
  }
  growStack([&] { atTheEdgeOf(segments, f, crossed, leftHere); });
  pad[1] = pad[0];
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
  atTheEdgeOf(static_cast<int>(state.range(0)) - 1, run);
}
BENCHMARK(Crossing)->ArgName("into_segment")->DenseRange(1, 8);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
