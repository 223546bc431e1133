// Traversals of boxed vectors and hash maps over 10^5 and 10^6 elements, each against a hand loop
// over a std::vector of the same elements (the ratio is ours over the loop's time): imapAccumL
// and the writer pair (Sum, x) over a vector, itraverse with Maybe over a hash map, and the
// platform's traverseWithKey with Maybe over the same map.
#include <benchmark/benchmark.h>

#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include <platform/core/wrappers.hpp>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "Data/Traversable/WithIndex.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;

std::vector<Int> numbers(benchmark::State& state) {
  std::vector<Int> v(static_cast<std::size_t>(state.range(0)));
  std::iota(v.begin(), v.end(), Int{1});
  return v;
}

void imapAccumLVectorRow(benchmark::State& state) {
  auto xs = numbers(state);
  auto v = platform::Vector<Int>::fromList(xs);
  bench::compare(
      state,
      [&] {
        auto r = data_traversable_withindex::imapAccumL(
            [](Int i, Int s, Int x) { return std::pair<Int, Int>(s + x, s + i); }, Int{0}, v);
        benchmark::DoNotOptimize(r.second.size());
      },
      [&] {
        std::vector<Int> out(xs.size());
        Int s = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
          out[i] = s + static_cast<Int>(i);
          s += xs[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(s);
      });
}
BENCHMARK(imapAccumLVectorRow)->Name("imapAccumL vector")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void itraverseWriterVectorRow(benchmark::State& state) {
  auto xs = numbers(state);
  auto v = platform::Vector<Int>::fromList(xs);
  bench::compare(
      state,
      [&] {
        auto r = withindex::itraverse(
            [](Int i, Int x) { return std::pair<platform::Sum<Int>, Int>(platform::Sum<Int>{x}, i + x); }, v);
        benchmark::DoNotOptimize(r.second.size());
      },
      [&] {
        std::vector<Int> out(xs.size());
        Int total = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
          total += xs[i];
          out[i] = static_cast<Int>(i) + xs[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(total);
      });
}
BENCHMARK(itraverseWriterVectorRow)->Name("itraverse vector writer")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A traversal of a map of n keys with Maybe, against a loop filling a vector of the same sums.
template <class Traverse>
void hashMapRow(benchmark::State& state, Traverse traverse) {
  auto xs = numbers(state);
  std::vector<std::pair<Int, Int>> pairs;
  for (Int x : xs) pairs.emplace_back(x, x);
  auto m = platform::HashMap<Int, Int>::fromList(pairs);
  bench::compare(
      state,
      [&] {
        auto r = traverse([](Int k, Int x) { return std::optional<Int>(k + x); }, m);
        benchmark::DoNotOptimize(r->size());
      },
      [&] {
        std::vector<Int> out(pairs.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) out[i] = pairs[i].first + pairs[i].second;
        benchmark::DoNotOptimize(out.data());
      });
}

void itraverseHashMapRow(benchmark::State& state) {
  hashMapRow(state, [](auto f, const auto& m) { return withindex::itraverse(f, m); });
}
BENCHMARK(itraverseHashMapRow)->Name("itraverse HashMap Maybe")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The platform's own traversal of the same map with Maybe (one pass, building the map of the
// values in the source's shape), against the same loop.
void traverseWithKeyHashMapRow(benchmark::State& state) {
  hashMapRow(state, [](auto f, const auto& m) { return platform::traverseWithKey(f, m); });
}
BENCHMARK(traverseWithKeyHashMapRow)->Name("traverseWithKey HashMap Maybe")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
