// zip of two lists of 10^6 elements (std::vectors read in place, the zip an on-demand view),
// the pairs summed as they are produced, against range-v3's zip view over the same vectors and
// against a hand loop (the ratio is ours over the baseline's time). range-v3 is optional
// (librange-v3-dev): without it only the hand loop runs.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#if __has_include(<range/v3/view/zip.hpp>)
#include <range/v3/view/zip.hpp>
#define PAIRMESH_HAVE_RANGE_V3 1
#endif

#include "Data/Pairmesh/Internal.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;
constexpr Int kN = 1000000;

const std::vector<Int>& xs() {
  static const std::vector<Int> v = [] {
    std::vector<Int> out(kN);
    std::iota(out.begin(), out.end(), Int{1});
    return out;
  }();
  return v;
}
const std::vector<Int>& ys() {
  static const std::vector<Int> v = [] {
    std::vector<Int> out(kN);
    std::iota(out.begin(), out.end(), Int{5});
    return out;
  }();
  return v;
}

void ours() {
  Int s = 0;
  for (const auto& [x, y] : data_pairmesh_internal::zip(xs(), ys())) s += x * 3 + y;
  benchmark::DoNotOptimize(s);
}
#ifdef PAIRMESH_HAVE_RANGE_V3
void rangeV3() {
  Int s = 0;
  for (const auto& [x, y] : ranges::views::zip(xs(), ys())) s += x * 3 + y;
  benchmark::DoNotOptimize(s);
}
#endif
void handLoop() {
  const std::vector<Int>& a = xs();
  const std::vector<Int>& b = ys();
  Int s = 0;
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) s += a[i] * 3 + b[i];
  benchmark::DoNotOptimize(s);
}

// The inputs are built before the first timed run.
#ifdef PAIRMESH_HAVE_RANGE_V3
void zipVsRangeV3(benchmark::State& state) {
  (void)xs();
  (void)ys();
  bench::compare(state, ours, rangeV3);
}
BENCHMARK(zipVsRangeV3)->Name("zip vs range-v3 zip")->Unit(benchmark::kMillisecond);
#endif
void zipVsHandLoop(benchmark::State& state) {
  (void)xs();
  (void)ys();
  bench::compare(state, ours, handLoop);
}
BENCHMARK(zipVsHandLoop)->Name("zip vs hand loop")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
