// Parse speed: read of a list of integers and of a list of pairs against a strtoll loop over
// the same text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <platform/read.hpp>
#include <platform/show.hpp>

using platform::Int;

namespace {

constexpr std::size_t kValues = 100000;

// Runs work and then the baseline once per iteration, so that both meet the same conditions
// (page cache, write-back), and reports the baseline's mean time and the ratio to it.
template <class Work, class Baseline>
void compare(benchmark::State& state, Work&& work, Baseline&& baseline) {
  using Clock = std::chrono::steady_clock;
  double total = 0, base = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    work();
    auto t1 = Clock::now();
    state.PauseTiming();
    baseline();
    base += std::chrono::duration<double>(Clock::now() - t1).count();
    state.ResumeTiming();
    total += std::chrono::duration<double>(t1 - t0).count();
  }
  auto n = static_cast<double>(state.iterations());
  state.counters["baseline_ms"] = base / n * 1e3;
  state.counters["ratio"] = total / base;
}

// "[a,b,...]" by hand: strtoll and the separators.
std::vector<Int> handInts(const std::string& text) {
  std::vector<Int> out;
  const char* p = text.c_str() + 1;
  char* end;
  while (*p != ']') {
    out.push_back(std::strtoll(p, &end, 10));
    p = end;
    if (*p == ',') ++p;
  }
  return out;
}

// "[(a,True),...]" by hand.
std::vector<std::pair<Int, bool>> handPairs(const std::string& text) {
  std::vector<std::pair<Int, bool>> out;
  const char* p = text.c_str() + 1;
  char* end;
  while (*p == '(') {
    Int a = std::strtoll(p + 1, &end, 10);
    p = end + 1;
    bool b = std::strncmp(p, "True", 4) == 0;
    p += b ? 4 : 5;
    out.emplace_back(a, b);
    p += 1;  // ')'
    if (*p == ',') ++p;
  }
  return out;
}

void BM_ReadIntList(benchmark::State& state) {
  std::vector<Int> v(kValues);
  for (std::size_t i = 0; i < kValues; ++i) v[i] = static_cast<Int>(i * 7919 % 100000) - 50000;
  platform::String text = platform::show(v);
  std::string bytes = platform::utf8(text);
  if (platform::read<std::vector<Int>>(text) != v || handInts(bytes) != v)
    state.SkipWithError("mismatch");
  compare(
      state, [&] { benchmark::DoNotOptimize(platform::read<std::vector<Int>>(text)); },
      [&] { benchmark::DoNotOptimize(handInts(bytes)); });
}

void BM_ReadPairList(benchmark::State& state) {
  std::vector<std::pair<Int, bool>> v(kValues);
  for (std::size_t i = 0; i < kValues; ++i) v[i] = {static_cast<Int>(i), i % 3 == 0};
  platform::String text = platform::show(v);
  std::string bytes = platform::utf8(text);
  if (platform::read<std::vector<std::pair<Int, bool>>>(text) != v || handPairs(bytes) != v) {
    state.SkipWithError("mismatch");
  }
  compare(
      state,
      [&] { benchmark::DoNotOptimize(platform::read<std::vector<std::pair<Int, bool>>>(text)); },
      [&] { benchmark::DoNotOptimize(handPairs(bytes)); });
}

}  // namespace

BENCHMARK(BM_ReadIntList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPairList)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
