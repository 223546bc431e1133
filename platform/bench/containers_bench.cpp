// The persistent ordered map and hash map against std::map and std::unordered_map, 10^6 keys in a
// fixed random order (the ratio is ours over the standard container's time): building by
// insertion, looking every key up (in another random order, so that no container gains from
// meeting its nodes in the order they were allocated), and the union of two maps of 10^6 keys
// each (ours persistent; the standard way copies one map and inserts the other). Half of the
// union's keys are shared. And the boxed vector's reads against a std::vector's: 10^6 elements
// generated and read once each (every read the first, which claims the element and calls the
// generator; the baseline fills a std::vector by the same function and sums it), and read again
// once evaluated (through each slot's state) or built from values (no state looked at).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <unordered_map>
#include <vector>

#include <platform/data/hashmap.hpp>
#include <platform/data/map.hpp>
#include <platform/data/vector.hpp>

#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;
constexpr Int kN = 1000000;

const std::vector<Int>& keys() {
  static const std::vector<Int> ks = [] {
    std::vector<Int> v(kN);
    for (Int i = 0; i < kN; ++i) v[static_cast<std::size_t>(i)] = i * 2;
    std::shuffle(v.begin(), v.end(), std::mt19937_64(7));
    return v;
  }();
  return ks;
}
// The same keys in another order.
const std::vector<Int>& probes() {
  static const std::vector<Int> ks = [] {
    std::vector<Int> v = keys();
    std::shuffle(v.begin(), v.end(), std::mt19937_64(9));
    return v;
  }();
  return ks;
}
// Keys kN .. 3 kN in steps of 2: half of them among `keys()`.
const std::vector<Int>& otherKeys() {
  static const std::vector<Int> ks = [] {
    std::vector<Int> v(kN);
    for (Int i = 0; i < kN; ++i) v[static_cast<std::size_t>(i)] = kN + i * 2;
    std::shuffle(v.begin(), v.end(), std::mt19937_64(8));
    return v;
  }();
  return ks;
}

template <class M>
M ours(const std::vector<Int>& ks) {
  M m;
  for (Int k : ks) m = m.insert(k, k);
  return m;
}
template <class M>
M theirs(const std::vector<Int>& ks) {
  M m;
  for (Int k : ks) m.emplace(k, k);
  return m;
}

using Map = platform::Map<Int, Int>;
using HashMap = platform::HashMap<Int, Int>;
using StdMap = std::map<Int, Int>;
using StdHash = std::unordered_map<Int, Int>;

void mapInsert(benchmark::State& state) {
  bench::compare(state, [] { benchmark::DoNotOptimize(ours<Map>(keys()).size()); },
                 [] { benchmark::DoNotOptimize(theirs<StdMap>(keys()).size()); });
}
BENCHMARK(mapInsert)->Name("Map insert")->Unit(benchmark::kMillisecond);

void mapLookup(benchmark::State& state) {
  static const Map m = ours<Map>(keys());
  static const StdMap s = theirs<StdMap>(keys());
  bench::compare(
      state,
      [] {
        Int hits = 0;
        for (Int k : probes()) hits += m.find(k) != nullptr;
        benchmark::DoNotOptimize(hits);
      },
      [] {
        Int hits = 0;
        for (Int k : probes()) hits += s.find(k) != s.end();
        benchmark::DoNotOptimize(hits);
      });
}
BENCHMARK(mapLookup)->Name("Map lookup")->Unit(benchmark::kMillisecond);

// The same look-ups in a map built from the ascending list of the same entries: its nodes are
// made once, in key order, where 10^6 persistent insertions leave the live nodes spread over the
// memory of the some 2 x 10^7 nodes made and dropped on the way.
void mapLookupCompact(benchmark::State& state) {
  static const StdMap s = theirs<StdMap>(keys());
  static const Map m = Map::fromDistinctAscList(std::vector<std::pair<Int, Int>>(s.begin(), s.end()));
  bench::compare(
      state,
      [] {
        Int hits = 0;
        for (Int k : probes()) hits += m.find(k) != nullptr;
        benchmark::DoNotOptimize(hits);
      },
      [] {
        Int hits = 0;
        for (Int k : probes()) hits += s.find(k) != s.end();
        benchmark::DoNotOptimize(hits);
      });
}
BENCHMARK(mapLookupCompact)->Name("Map lookup, built from a list")->Unit(benchmark::kMillisecond);

void mapUnion(benchmark::State& state) {
  static const Map a = ours<Map>(keys()), b = ours<Map>(otherKeys());
  static const StdMap sa = theirs<StdMap>(keys()), sb = theirs<StdMap>(otherKeys());
  bench::compare(
      state, [] { benchmark::DoNotOptimize(platform::union_(a, b).size()); },
      [] {
        StdMap u = sa;
        u.insert(sb.begin(), sb.end());
        benchmark::DoNotOptimize(u.size());
      });
}
BENCHMARK(mapUnion)->Name("Map union")->Unit(benchmark::kMillisecond);

void hashLookup(benchmark::State& state) {
  static const HashMap m = ours<HashMap>(keys());
  static const StdHash s = theirs<StdHash>(keys());
  bench::compare(
      state,
      [] {
        Int hits = 0;
        for (Int k : probes()) hits += m.find(k) != nullptr;
        benchmark::DoNotOptimize(hits);
      },
      [] {
        Int hits = 0;
        for (Int k : probes()) hits += s.find(k) != s.end();
        benchmark::DoNotOptimize(hits);
      });
}
BENCHMARK(hashLookup)->Name("HashMap lookup")->Unit(benchmark::kMillisecond);

void hashInsert(benchmark::State& state) {
  bench::compare(state, [] { benchmark::DoNotOptimize(ours<HashMap>(keys()).size()); },
                 [] { benchmark::DoNotOptimize(theirs<StdHash>(keys()).size()); });
}
BENCHMARK(hashInsert)->Name("HashMap insert")->Unit(benchmark::kMillisecond);

void hashUnion(benchmark::State& state) {
  static const HashMap a = ours<HashMap>(keys()), b = ours<HashMap>(otherKeys());
  static const StdHash sa = theirs<StdHash>(keys()), sb = theirs<StdHash>(otherKeys());
  bench::compare(
      state, [] { benchmark::DoNotOptimize(platform::union_(a, b).size()); },
      [] {
        StdHash u = sa;
        u.insert(sb.begin(), sb.end());
        benchmark::DoNotOptimize(u.size());
      });
}
BENCHMARK(hashUnion)->Name("HashMap union")->Unit(benchmark::kMillisecond);

using Vector = platform::Vector<Int>;
Int element(Int i) { return i * 3 + 1; }
Int sumOf(const std::vector<Int>& xs) {
  Int s = 0;
  for (Int x : xs) s += x;
  return s;
}
const std::vector<Int>& plainElements() {
  static const std::vector<Int> xs = [] {
    std::vector<Int> v(static_cast<std::size_t>(kN));
    for (Int i = 0; i < kN; ++i) v[static_cast<std::size_t>(i)] = element(i);
    return v;
  }();
  return xs;
}
Int sumOf(const Vector& v) {
  Int s = 0;
  for (Int i = 0; i < v.size(); ++i) s += v[i];
  return s;
}

void vectorFirstRead(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        benchmark::DoNotOptimize(sumOf(Vector::generate(kN, [](Int i) { return element(i); })));
      },
      [] {
        std::vector<Int> v(static_cast<std::size_t>(kN));
        for (Int i = 0; i < kN; ++i) v[static_cast<std::size_t>(i)] = element(i);
        benchmark::DoNotOptimize(sumOf(v));
      });
}
BENCHMARK(vectorFirstRead)->Name("Vector generate then read")->Unit(benchmark::kMillisecond);

void vectorEvaluatedRead(benchmark::State& state) {
  static const Vector v = [] {
    Vector g = Vector::generate(kN, [](Int i) { return element(i); });
    (void)sumOf(g);
    return g;
  }();
  (void)plainElements();
  bench::compare(
      state, [] { benchmark::DoNotOptimize(sumOf(v)); },
      [] { benchmark::DoNotOptimize(sumOf(plainElements())); });
}
BENCHMARK(vectorEvaluatedRead)->Name("Vector read, evaluated")->Unit(benchmark::kMillisecond);

void vectorPlainRead(benchmark::State& state) {
  static const Vector v = Vector::fromList(plainElements());
  bench::compare(
      state, [] { benchmark::DoNotOptimize(sumOf(v)); },
      [] { benchmark::DoNotOptimize(sumOf(plainElements())); });
}
BENCHMARK(vectorPlainRead)->Name("Vector read, built from values")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
