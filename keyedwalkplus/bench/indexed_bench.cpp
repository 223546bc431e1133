// Indexed mapping and folding over a boxed vector of 10^6 evaluated elements, each against a
// plain indexed loop over a std::vector of the same elements (the ratio is ours over the loop's
// time). imap builds a vector of deferred slots: "imap" is that alone, "imap then read" also
// computes every element through the slots (the loop computes each into a std::vector);
// "ifoldr" and "ifoldl'" read evaluated slots, one state test each.
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;
constexpr Int kN = 1000000;

const std::vector<Int>& plain() {
  static const std::vector<Int> xs = [] {
    std::vector<Int> v(kN);
    std::iota(v.begin(), v.end(), Int{1});
    return v;
  }();
  return xs;
}
const platform::Vector<Int>& boxed() {
  static const platform::Vector<Int> v = platform::Vector<Int>::fromList(plain());
  return v;
}
auto step = [](Int i, Int x) { return i * 3 + x; };

void imapAlone(benchmark::State& state) {
  bench::compare(
      state,
      [] { benchmark::DoNotOptimize(withindex::imap(step, boxed()).size()); },
      [] {
        std::vector<Int> out(plain().size());
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = step(static_cast<Int>(i), plain()[i]);
        benchmark::DoNotOptimize(out.data());
      });
}
BENCHMARK(imapAlone)->Name("imap")->Unit(benchmark::kMillisecond);

void imapThenRead(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        auto m = withindex::imap(step, boxed());
        Int s = 0;
        for (Int i = 0; i < m.size(); ++i) s += m[i];
        benchmark::DoNotOptimize(s);
      },
      [] {
        std::vector<Int> out(plain().size());
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = step(static_cast<Int>(i), plain()[i]);
        Int s = 0;
        for (Int x : out) s += x;
        benchmark::DoNotOptimize(s);
      });
}
BENCHMARK(imapThenRead)->Name("imap then read")->Unit(benchmark::kMillisecond);

void ifoldrSum(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        benchmark::DoNotOptimize(
            withindex::ifoldr([](Int i, Int x, Int acc) { return acc + i * x; }, Int{0}, boxed()));
      },
      [] {
        Int acc = 0;
        const auto& xs = plain();
        for (std::size_t i = xs.size(); i-- > 0;) acc = acc + static_cast<Int>(i) * xs[i];
        benchmark::DoNotOptimize(acc);
      });
}
BENCHMARK(ifoldrSum)->Name("ifoldr")->Unit(benchmark::kMillisecond);

void ifoldlSum(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        benchmark::DoNotOptimize(
            withindex::ifoldlPrime([](Int i, Int acc, Int x) { return acc + i * x; }, Int{0}, boxed()));
      },
      [] {
        Int acc = 0;
        const auto& xs = plain();
        for (std::size_t i = 0; i < xs.size(); ++i) acc = acc + static_cast<Int>(i) * xs[i];
        benchmark::DoNotOptimize(acc);
      });
}
BENCHMARK(ifoldlSum)->Name("ifoldl'")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
