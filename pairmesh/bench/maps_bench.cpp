// align of two ordered maps of 10^6 keys each (evaluated values), the keys disjoint (the evens
// and the odds: every key of one lies between keys of the other) or overlapping (half of each
// map's keys in the other), against a linear merge of the two maps' entries held as sorted
// std::vectors into a std::vector of (key, These) pairs, and against building a std::map of the
// alignment by insertion (the left map's entries, then each right entry looked up and joined or
// inserted). The ratio is ours over the baseline's time; the result map is destroyed in the
// timed part, as the baselines' are.
#include <benchmark/benchmark.h>

#include <map>
#include <utility>
#include <vector>

#include "Data/Pairmesh/Internal.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;
using M = platform::Map<Int, Int>;
using Entries = std::vector<std::pair<Int, Int>>;
using T = platform::These<Int, Int>;
constexpr Int kN = 1000000;

// Keys start, start + step, ... (kN of them).
Entries entries(Int start, Int step) {
  Entries out;
  out.reserve(kN);
  for (Int i = 0; i < kN; ++i) out.emplace_back(start + i * step, i);
  return out;
}
struct Case {
  Entries a, b;
  M ma, mb;
};
const Case& disjoint() {
  static const Case c = [] {
    Case k{entries(0, 2), entries(1, 2), {}, {}};
    k.ma = M::fromDistinctAscList(k.a);
    k.mb = M::fromDistinctAscList(k.b);
    return k;
  }();
  return c;
}
const Case& overlapping() {
  static const Case c = [] {
    // a: the even keys below 2kN; b: the even keys from kN below 3kN. They share [kN, 2kN).
    Case k{entries(0, 2), entries(kN, 2), {}, {}};
    k.ma = M::fromDistinctAscList(k.a);
    k.mb = M::fromDistinctAscList(k.b);
    return k;
  }();
  return c;
}

void linearMerge(const Case& c) {
  std::vector<std::pair<Int, T>> out;
  out.reserve(c.a.size() + c.b.size());
  std::size_t i = 0, j = 0;
  while (i < c.a.size() && j < c.b.size()) {
    if (c.a[i].first < c.b[j].first) {
      out.emplace_back(c.a[i].first, T::This(c.a[i].second));
      ++i;
    } else if (c.b[j].first < c.a[i].first) {
      out.emplace_back(c.b[j].first, T::That(c.b[j].second));
      ++j;
    } else {
      out.emplace_back(c.a[i].first, T(c.a[i].second, c.b[j].second));
      ++i;
      ++j;
    }
  }
  for (; i < c.a.size(); ++i) out.emplace_back(c.a[i].first, T::This(c.a[i].second));
  for (; j < c.b.size(); ++j) out.emplace_back(c.b[j].first, T::That(c.b[j].second));
  benchmark::DoNotOptimize(out.data());
}
void insertionLoop(const Case& c) {
  std::map<Int, T> out;
  for (const auto& [k, v] : c.a) out.emplace_hint(out.end(), k, T::This(v));
  for (const auto& [k, w] : c.b) {
    auto it = out.find(k);
    if (it == out.end()) {
      out.emplace(k, T::That(w));
    } else {
      it->second = T(it->second.here(), w);
    }
  }
  benchmark::DoNotOptimize(out.size());
}
void ours(const Case& c) { benchmark::DoNotOptimize(data_pairmesh_internal::align(c.ma, c.mb).size()); }

// The inputs are built before the first timed run.
void disjointMerge(benchmark::State& state) {
  (void)disjoint();
  bench::compare(state, [] { ours(disjoint()); }, [] { linearMerge(disjoint()); });
}
void disjointInsert(benchmark::State& state) {
  (void)disjoint();
  bench::compare(state, [] { ours(disjoint()); }, [] { insertionLoop(disjoint()); });
}
void overlappingMerge(benchmark::State& state) {
  (void)overlapping();
  bench::compare(state, [] { ours(overlapping()); }, [] { linearMerge(overlapping()); });
}
void overlappingInsert(benchmark::State& state) {
  (void)overlapping();
  bench::compare(state, [] { ours(overlapping()); }, [] { insertionLoop(overlapping()); });
}
BENCHMARK(disjointMerge)->Name("align disjoint vs linear merge")->Unit(benchmark::kMillisecond);
BENCHMARK(disjointInsert)->Name("align disjoint vs std::map insertion")->Unit(benchmark::kMillisecond);
BENCHMARK(overlappingMerge)->Name("align overlapping vs linear merge")->Unit(benchmark::kMillisecond);
BENCHMARK(overlappingInsert)->Name("align overlapping vs std::map insertion")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
