// crosswalk into Maybe over a list and a Seq, and sequenceL of a list of two-element lists (a
// transposition), over 10^5 and 10^6 elements, each against a hand loop over the same
// std::vector (the ratio is ours over the loop's time).
#include <benchmark/benchmark.h>

#include <numeric>
#include <optional>
#include <vector>

#include "Data/Crosswalk.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;

std::vector<Int> numbers(benchmark::State& state) {
  std::vector<Int> v(static_cast<std::size_t>(state.range(0)));
  std::iota(v.begin(), v.end(), Int{1});
  return v;
}
// Odd elements have an image; the others have none.
auto image = [](Int x) { return x % 2 != 0 ? std::optional<Int>(x * 3) : std::nullopt; };
void imageBaseline(const std::vector<Int>& xs) {
  std::optional<std::vector<Int>> out;
  for (Int x : xs)
    if (auto y = image(x)) {
      if (!out) out.emplace();
      out->push_back(*y);
    }
  benchmark::DoNotOptimize(out->data());
}

void crosswalkListRow(benchmark::State& state) {
  auto xs = numbers(state);
  bench::compare(
      state,
      [&] {
        auto r = data_crosswalk::crosswalk(image, xs);
        benchmark::DoNotOptimize(r->data());
      },
      [&] { imageBaseline(xs); });
}
BENCHMARK(crosswalkListRow)->Name("crosswalk list into Maybe")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void crosswalkSeqRow(benchmark::State& state) {
  auto xs = numbers(state);
  auto s = platform::Seq<Int>::fromList(xs);
  bench::compare(
      state,
      [&] {
        auto r = data_crosswalk::crosswalk(image, s);
        benchmark::DoNotOptimize(r->size());
      },
      [&] { imageBaseline(xs); });
}
BENCHMARK(crosswalkSeqRow)->Name("crosswalk Seq into Maybe")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void sequenceLRow(benchmark::State& state) {
  auto xs = numbers(state);
  std::vector<std::vector<Int>> rows;
  rows.reserve(xs.size() / 2);
  for (std::size_t i = 0; i + 1 < xs.size(); i += 2) rows.push_back({xs[i], xs[i + 1]});
  bench::compare(
      state,
      [&] {
        auto r = data_crosswalk::sequenceL(rows);
        benchmark::DoNotOptimize(r.data());
      },
      [&] {
        std::vector<std::vector<Int>> out;
        for (const auto& row : rows)
          for (std::size_t p = 0; p < row.size(); ++p) {
            if (out.size() <= p) out.emplace_back();
            out[p].push_back(row[p]);
          }
        benchmark::DoNotOptimize(out.data());
      });
}
BENCHMARK(sequenceLRow)->Name("sequenceL list of pairs")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
