// The lazy right folds of `Seq`, `Vector` and `Map` against a hand loop over a `std::vector` of
// the same elements (the ratio is ours over the loop's time): a step that stops early (at the
// 20th element: one step per element, the shallow case; 1000 folds an iteration), a step that
// hands its rest back unforced and a loop forcing the rests in turn (10^6 shallow steps), and a
// step forcing every rest (the deep case: 10^4 and 10^6 forces nested one inside another, on
// the growing stack past the thread's own), beside deferred values nested without a fold (what
// a level of the deep case costs at least).
#include <benchmark/benchmark.h>

#include <optional>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/stack.hpp>
#include <platform/data/map.hpp>
#include <platform/data/seq.hpp>
#include <platform/data/vector.hpp>

#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;
using L = platform::Lazy<Int>;

std::vector<Int> values(Int n) {
  std::vector<Int> v(static_cast<std::size_t>(n));
  for (Int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i * 7 % 1000;
  return v;
}

// The three containers over the same values; each gives its fold with a step (x, rest).
struct Seqs {
  platform::Seq<Int> s;
  explicit Seqs(const std::vector<Int>& v) : s(platform::Seq<Int>::fromList(v)) {}
  template <class B, class F>
  B fold(F f, B z) const {
    return platform::foldrWithIndex(
        [&f](Int, const Int& x, const platform::Lazy<B>& r) { return f(x, r); }, std::move(z), s);
  }
};
struct Vectors {
  platform::Vector<Int> v;
  explicit Vectors(const std::vector<Int>& xs) : v(platform::Vector<Int>::fromList(xs)) {}
  template <class B, class F>
  B fold(F f, B z) const {
    return v.ifoldr([&f](Int, const Int& x, const platform::Lazy<B>& r) { return f(x, r); },
                    std::move(z));
  }
};
struct Maps {
  platform::Map<Int, Int> m;
  explicit Maps(const std::vector<Int>& xs) {
    std::vector<std::pair<Int, Int>> kv;
    for (std::size_t i = 0; i < xs.size(); ++i) kv.emplace_back(static_cast<Int>(i), xs[i]);
    m = platform::Map<Int, Int>::fromDistinctAscList(kv);
  }
  template <class B, class F>
  B fold(F f, B z) const {
    return platform::foldrWithKey(
        [&f](const Int&, const Int& x, const platform::Lazy<B>& r) { return f(x, r); },
        std::move(z), m);
  }
};

// A value and the rest of the fold, unforced.
struct Cell {
  Int x = -1;
  std::optional<platform::Lazy<Cell>> rest;
};

// The container C's fold work(c) against the loop baseline(v), over the same n values.
template <class C, class Work, class Baseline>
void againstTheLoop(benchmark::State& state, Int n, Work work, Baseline baseline) {
  std::vector<Int> v = values(n);
  C c(v);
  bench::compare(state, [&] { work(c); }, [&] { baseline(v); });
}

template <class C>
void stopsEarly(benchmark::State& state) {
  againstTheLoop<C>(
      state, 1'000'000,
      [](const C& c) {
        for (int rep = 0; rep < 1000; ++rep) {
          Int k = 0;
          Int r = c.template fold<Int>(
              [&k](Int x, const L& rest) { return ++k == 20 ? x : x + rest.force(); }, Int{0});
          benchmark::DoNotOptimize(r);
        }
      },
      [](const std::vector<Int>& v) {
        for (int rep = 0; rep < 1000; ++rep) {
          Int r = 0;
          for (std::size_t i = 0; i < 20; ++i) {
            r += v[i];
            benchmark::DoNotOptimize(r);
          }
        }
      });
}
template <class C>
void restsForcedInALoop(benchmark::State& state) {
  againstTheLoop<C>(
      state, 1'000'000,
      [](const C& c) {
        Cell cell = c.template fold<Cell>(
            [](Int x, const platform::Lazy<Cell>& rest) { return Cell{x, rest}; }, Cell{});
        Int sum = 0;
        while (cell.rest) {
          sum += cell.x;
          Cell next = cell.rest->force();
          cell = std::move(next);
        }
        benchmark::DoNotOptimize(sum);
      },
      [](const std::vector<Int>& v) {
        Int sum = 0;
        for (Int x : v) {
          sum += x;
          benchmark::DoNotOptimize(sum);
        }
      });
}
template <class C>
void forcesEveryRest(benchmark::State& state) {
  againstTheLoop<C>(
      state, state.range(0),
      [](const C& c) {
        benchmark::DoNotOptimize(
            c.template fold<Int>([](Int x, const L& rest) { return x + rest.force(); }, Int{0}));
      },
      [](const std::vector<Int>& v) {
        Int r = 0;
        for (std::size_t i = v.size(); i-- > 0;) {
          r += v[i];
          benchmark::DoNotOptimize(r);
        }
      });
}

// The floor of the deep case: deferred values nested without a fold, each computation forcing
// the next one's (a value and a cell a level, on the growing stack).
Int chainFrom(Int i, const std::vector<Int>& v) {
  if (i == static_cast<Int>(v.size())) return 0;
  L next([i, &v] { return chainFrom(i + 1, v); });
  const Int after = platform::growStack([&next]() -> Int { return next.force(); });
  return v[static_cast<std::size_t>(i)] + after;
}
void deferredChain(benchmark::State& state) {
  std::vector<Int> v = values(state.range(0));
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(chainFrom(0, v)); },
      [&] {
        Int r = 0;
        for (std::size_t i = v.size(); i-- > 0;) {
          r += v[i];
          benchmark::DoNotOptimize(r);
        }
      });
}

BENCHMARK(stopsEarly<Seqs>)->Name("Seq, stops at the 20th")->Unit(benchmark::kMillisecond);
BENCHMARK(stopsEarly<Vectors>)->Name("Vector, stops at the 20th")->Unit(benchmark::kMillisecond);
BENCHMARK(stopsEarly<Maps>)->Name("Map, stops at the 20th")->Unit(benchmark::kMillisecond);
BENCHMARK(restsForcedInALoop<Seqs>)
    ->Name("Seq, 10^6 rests forced in a loop")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(restsForcedInALoop<Vectors>)
    ->Name("Vector, 10^6 rests forced in a loop")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(restsForcedInALoop<Maps>)
    ->Name("Map, 10^6 rests forced in a loop")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(forcesEveryRest<Seqs>)
    ->Name("Seq, forcing every rest")
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(forcesEveryRest<Vectors>)
    ->Name("Vector, forcing every rest")
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(forcesEveryRest<Maps>)
    ->Name("Map, forcing every rest")
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(deferredChain)
    ->Name("deferred values forcing the next, no fold")
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
