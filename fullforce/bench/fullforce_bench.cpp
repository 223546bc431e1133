// Full evaluation against the plain C++ way of doing the same work, in the same run
// (`bench::compare`: counters `baseline_ms` and `ratio`):
// - rnf of 10^6 forced `Lazy<Int>` in a vector, and of 10^6 generic records with two `Lazy`
//   fields, each against a hand loop that tests every cell with `isEvaluated()`;
// - rnf of a `std::vector<Int>` of 10^8, which has nothing to compute, against one read;
// - stdshim's `permutations` of 10 elements against `std::next_permutation` plus a copy of each;
// - stdshim's `sortOn` against `std::stable_sort` on precomputed keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/reflect/generic.hpp>

#include "Control/Fullforce.hpp"
#include "Data/List/NonEmpty/Compat.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace p = platform;
namespace ff = control_fullforce;
using p::Int;
using p::Lazy;

namespace {

struct Record {
  Lazy<Int> a;
  Int plain;
  Lazy<Int> b;
};
FOUNDRY_GENERIC(Record, a, plain, b);

template <class Cell>
void handLoop(const std::vector<Cell>& xs, auto&& each) {
  for (const Cell& x : xs) each(x);
}

void BM_RnfLazyVector(benchmark::State& state) {
  std::vector<Lazy<Int>> xs;
  for (Int i = 0; i < 1'000'000; ++i) xs.push_back(Lazy<Int>::ready(i));
  bench::compare(
      state, [&] { ff::rnf(xs); },
      [&] {
        handLoop(xs, [](const Lazy<Int>& x) {
          if (!x.isEvaluated()) (void)x.force();
          benchmark::DoNotOptimize(&x);
        });
      });
}
BENCHMARK(BM_RnfLazyVector)->Unit(benchmark::kMillisecond);

void BM_RnfGenericRecords(benchmark::State& state) {
  std::vector<Record> xs;
  for (Int i = 0; i < 1'000'000; ++i) xs.push_back({Lazy<Int>::ready(i), i, Lazy<Int>::ready(i)});
  bench::compare(
      state, [&] { ff::rnf(xs); },
      [&] {
        handLoop(xs, [](const Record& r) {
          if (!r.a.isEvaluated()) (void)r.a.force();
          if (!r.b.isEvaluated()) (void)r.b.force();
          benchmark::DoNotOptimize(&r);
        });
      });
}
BENCHMARK(BM_RnfGenericRecords)->Unit(benchmark::kMillisecond);

void BM_RnfEvaluatedVector(benchmark::State& state) {
  std::vector<Int> xs(100'000'000, 1);
  bench::compare(
      state,
      [&] {
        ff::rnf(xs);
        benchmark::DoNotOptimize(xs.data());
      },
      [&] { benchmark::DoNotOptimize(xs.size()); });
}
BENCHMARK(BM_RnfEvaluatedVector)->Unit(benchmark::kMicrosecond);

void BM_Permutations10(benchmark::State& state) {
  std::vector<Int> xs(10);
  std::iota(xs.begin(), xs.end(), 0);
  bench::compare(
      state,
      [&] {
        Int count = 0;
        for (const auto& perm : data_list_nonempty_compat::permutations(xs)) {
          benchmark::DoNotOptimize(perm.data());
          ++count;
        }
        if (count != 3'628'800) state.SkipWithError("wrong count");
      },
      [&] {
        std::vector<Int> v = xs;
        do {
          std::vector<Int> copy = v;
          benchmark::DoNotOptimize(copy.data());
        } while (std::next_permutation(v.begin(), v.end()));
      });
}
BENCHMARK(BM_Permutations10)->Unit(benchmark::kMillisecond);

void BM_SortOn(benchmark::State& state) {
  std::mt19937_64 rng(7);
  std::vector<Int> xs(1'000'000);
  for (Int& x : xs) x = static_cast<Int>(rng() % 100000);
  auto key = [](Int x) { return x % 1000; };
  auto ne = p::NonEmpty<Int>::fromList(xs, p::SrcLoc{});
  std::vector<std::pair<Int, Int>> keyed;
  for (Int x : xs) keyed.emplace_back(key(x), x);
  bench::compare(
      state,
      [&] {
        auto sorted = data_list_nonempty_compat::sortOn(key, ne);
        benchmark::DoNotOptimize(&sorted.head());
      },
      [&] {
        auto copy = keyed;
        std::stable_sort(copy.begin(), copy.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(copy.data());
      });
}
BENCHMARK(BM_SortOn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
