// The rule-110 store automaton against the plain array loop, and extend over a non-empty list
// against hand loops, in one run: ratios of ours to the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include <platform/core/nonempty.hpp>

#include "Control/Comonad.hpp"
#include "bench_compare.hpp"
#include "tests/rule110.hpp"

namespace foundry {
namespace {

using platform::Int;
using platform::NonEmpty;

// 1,000 cells for 100 generations, each generation of the store held in an array.
void Rule110StoreVsArray(benchmark::State& state) {
  constexpr Int n = 1000;
  std::mt19937_64 gen(110);
  rule110::Row start(n);
  for (char& c : start) c = static_cast<char>(gen() % 2);
  bench::compare(
      state,
      [&] {
        rule110::Cells cells = rule110::fromRow(std::make_shared<const rule110::Row>(start), 0);
        for (int g = 0; g < 100; ++g) cells = rule110::stepCells(cells, n);
        benchmark::DoNotOptimize(control_comonad::extract(cells));
      },
      [&] {
        rule110::Row row = start;
        for (int g = 0; g < 100; ++g) row = rule110::stepRow(row);
        benchmark::DoNotOptimize(row.data());
      });
}
BENCHMARK(Rule110StoreVsArray)->Unit(benchmark::kMillisecond);

NonEmpty<Int> numbers(std::size_t n) {
  std::vector<Int> xs(n);
  for (std::size_t i = 0; i < n; ++i) xs[i] = static_cast<Int>(i % 7);
  return NonEmpty<Int>::fromList(xs, platform::SrcLoc{});
}

// extend of the sum of each suffix, against the same sums by a nested hand loop.
void ExtendSuffixSumsVsNestedLoop(benchmark::State& state) {
  NonEmpty<Int> xs = numbers(static_cast<std::size_t>(state.range(0)));
  std::vector<Int> plain = xs.toList();
  bench::compare(
      state,
      [&] {
        auto sums = control_comonad::extend(
            [](const NonEmpty<Int>& s) {
              Int t = 0;
              for (Int x : s) t += x;
              return t;
            },
            xs);
        benchmark::DoNotOptimize(sums.head());
      },
      [&] {
        std::vector<Int> sums(plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
          Int t = 0;
          for (std::size_t j = i; j < plain.size(); ++j) t += plain[j];
          sums[i] = t;
        }
        benchmark::DoNotOptimize(sums.data());
      });
}
BENCHMARK(ExtendSuffixSumsVsNestedLoop)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same extend against the one backward pass that a hand loop of suffix sums is.
void ExtendSuffixSumsVsRunningSum(benchmark::State& state) {
  NonEmpty<Int> xs = numbers(static_cast<std::size_t>(state.range(0)));
  std::vector<Int> plain = xs.toList();
  bench::compare(
      state,
      [&] {
        auto sums = control_comonad::extend(
            [](const NonEmpty<Int>& s) {
              Int t = 0;
              for (Int x : s) t += x;
              return t;
            },
            xs);
        benchmark::DoNotOptimize(sums.head());
      },
      [&] {
        std::vector<Int> sums(plain.size());
        Int t = 0;
        for (std::size_t i = plain.size(); i-- > 0;) sums[i] = t += plain[i];
        benchmark::DoNotOptimize(sums.data());
      });
}
BENCHMARK(ExtendSuffixSumsVsRunningSum)->Arg(100000)->Unit(benchmark::kMillisecond);

// extend of a window of three (a moving sum), against the hand loop: what a position costs.
void ExtendWindowVsLoop(benchmark::State& state) {
  NonEmpty<Int> xs = numbers(static_cast<std::size_t>(state.range(0)));
  std::vector<Int> plain = xs.toList();
  bench::compare(
      state,
      [&] {
        auto sums = control_comonad::extend(
            [](const NonEmpty<Int>& s) {
              Int t = s.head();
              auto rest = s.tail();
              for (std::size_t k = 0; k < 2 && k < rest.size(); ++k) t += rest[k];
              return t;
            },
            xs);
        benchmark::DoNotOptimize(sums.head());
      },
      [&] {
        std::vector<Int> sums(plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
          Int t = plain[i];
          for (std::size_t k = i + 1; k < i + 3 && k < plain.size(); ++k) t += plain[k];
          sums[i] = t;
        }
        benchmark::DoNotOptimize(sums.data());
      });
}
BENCHMARK(ExtendWindowVsLoop)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
