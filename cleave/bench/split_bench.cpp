// Splitting speed, each row against a peer in the same run (the ratio is ours over the peer's
// time):
//   SplitOnVsFind, SplitOnVsAbsl: `splitOn(",")` over 64 MiB of comma-separated text in a
//       std::string_view, fields and bytes counted, against a plain string_view::find loop and
//       against absl::StrSplit;
//   EndlessVsLoop: the first 10^6 fields of an endless generator (a field ends at each multiple
//       of 7), against a loop over the same generator.
#include <benchmark/benchmark.h>

#include <random>
#include <ranges>
#include <string>
#include <string_view>

#if __has_include(<absl/strings/str_split.h>)
#include <absl/strings/str_split.h>
#define HAVE_ABSL 1
#endif

#include "Data/List/Split.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace dls = data_list_split;

namespace {

const std::string& text() {
  static const std::string t = [] {
    std::mt19937 rng(7);
    std::string s;
    s.reserve((64u << 20) + 32);
    while (s.size() < (64u << 20)) {
      std::size_t n = rng() % 16;
      for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + rng() % 26);
      s += ',';
    }
    return s;
  }();
  return t;
}

struct Count {
  std::size_t fields = 0, bytes = 0;
};

Count ours(std::string_view s) {
  Count c;
  for (auto f : dls::splitOn(",", s)) {
    ++c.fields;
    c.bytes += f.size();
  }
  return c;
}

Count findLoop(std::string_view s) {
  Count c;
  std::size_t pos = 0;
  for (;;) {
    std::size_t next = s.find(',', pos);
    ++c.fields;
    if (next == std::string_view::npos) {
      c.bytes += s.size() - pos;
      return c;
    }
    c.bytes += next - pos;
    pos = next + 1;
  }
}

void SplitOnVsFind(benchmark::State& state) {
  std::string_view s = text();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(ours(s)); },
      [&] { benchmark::DoNotOptimize(findLoop(s)); });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(SplitOnVsFind)->Unit(benchmark::kMillisecond);

#ifdef HAVE_ABSL
Count abslSplit(std::string_view s) {
  Count c;
  for (absl::string_view f : absl::StrSplit(absl::string_view(s.data(), s.size()), ',')) {
    ++c.fields;
    c.bytes += f.size();
  }
  return c;
}
void SplitOnVsAbsl(benchmark::State& state) {
  std::string_view s = text();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(ours(s)); },
      [&] { benchmark::DoNotOptimize(abslSplit(s)); });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(SplitOnVsAbsl)->Unit(benchmark::kMillisecond);
#endif

void EndlessVsLoop(benchmark::State& state) {
  constexpr std::size_t kFields = 1'000'000;
  auto isSeventh = [](long x) { return x % 7 == 0; };
  bench::compare(
      state,
      [&] {
        std::size_t n = 0, elems = 0;
        for (auto f : dls::splitWhen(isSeventh, std::views::iota(1L)) | std::views::take(kFields)) {
          ++n;
          for (long x : f) elems += static_cast<std::size_t>(x & 1);
        }
        benchmark::DoNotOptimize(n + elems);
      },
      [&] {
        std::size_t n = 0, elems = 0;
        for (long x = 1;; ++x) {
          if (isSeventh(x)) {
            if (++n == kFields) break;
            continue;
          }
          elems += static_cast<std::size_t>(x & 1);
        }
        benchmark::DoNotOptimize(n + elems);
      });
}
BENCHMARK(EndlessVsLoop)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
