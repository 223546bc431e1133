// zipWith of two boxed vectors of 10^6 evaluated elements against std::transform over two
// std::vectors into a third (the ratio is ours over std::transform's time). zipWith builds one
// block of deferred slots whose generator computes an element when it is examined: "zipWith"
// is that alone, "zipWith then read" also computes and reads every element (the baseline then
// sums its output too).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "Data/Pairmesh/Internal.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;
constexpr Int kN = 1000000;

const std::vector<Int>& plainA() {
  static const std::vector<Int> xs = [] {
    std::vector<Int> v(kN);
    std::iota(v.begin(), v.end(), Int{1});
    return v;
  }();
  return xs;
}
const std::vector<Int>& plainB() {
  static const std::vector<Int> xs = [] {
    std::vector<Int> v(kN);
    std::iota(v.begin(), v.end(), Int{7});
    return v;
  }();
  return xs;
}
const platform::Vector<Int>& boxedA() {
  static const platform::Vector<Int> v = platform::Vector<Int>::fromList(plainA());
  return v;
}
const platform::Vector<Int>& boxedB() {
  static const platform::Vector<Int> v = platform::Vector<Int>::fromList(plainB());
  return v;
}
auto combine = [](Int x, Int y) { return x * 3 + y; };

void transformInto(bool sum) {
  std::vector<Int> out(plainA().size());
  std::transform(plainA().begin(), plainA().end(), plainB().begin(), out.begin(), combine);
  if (sum) {
    Int s = 0;
    for (Int x : out) s += x;
    benchmark::DoNotOptimize(s);
  }
  benchmark::DoNotOptimize(out.data());
}

// The inputs are built before the first timed run.
void warm() {
  (void)boxedA();
  (void)boxedB();
}

void zipWithAlone(benchmark::State& state) {
  warm();
  bench::compare(
      state, [] { benchmark::DoNotOptimize(data_pairmesh_internal::zipWith(combine, boxedA(), boxedB()).size()); },
      [] { transformInto(false); });
}
BENCHMARK(zipWithAlone)->Name("zipWith")->Unit(benchmark::kMillisecond);

void zipWithThenRead(benchmark::State& state) {
  warm();
  bench::compare(
      state,
      [] {
        auto z = data_pairmesh_internal::zipWith(combine, boxedA(), boxedB());
        Int s = 0;
        for (Int i = 0; i < z.size(); ++i) s += z[i];
        benchmark::DoNotOptimize(s);
      },
      [] { transformInto(true); });
}
BENCHMARK(zipWithThenRead)->Name("zipWith then read")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
