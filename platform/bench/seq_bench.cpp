// Growing a `Seq` one element at a time at the back, 10^4 to 10^6 elements, against
// `std::vector::push_back` (the ratio is ours over the vector's time): the persistent spelling
// (`s = s.snoc(x)`, every earlier version kept valid) and the moved one
// (`s = std::move(s).snoc(x)`), of an `Int` and of an element with a destructor (whose block
// keeps a count per place, so that an element goes once no version holds it).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <utility>
#include <vector>

#include <platform/data/seq.hpp>

#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;

// An Int with a destructor: an element that may own something.
struct Owned {
  explicit Owned(Int x) : v(x) {}
  Owned(const Owned&) = default;
  Owned& operator=(const Owned&) = default;
  ~Owned() {}  // NOLINT: a destructor of its own is the point
  Int v;
};

template <class E>
std::size_t pushBacks(Int n) {
  std::vector<E> v;
  for (Int i = 0; i < n; ++i) v.push_back(E(i));
  return v.size();
}

// n snocs of E, the persistent spelling or the moved one, against n push_backs.
template <class E, bool Moved>
void snocs(benchmark::State& state) {
  Int n = state.range(0);
  bench::compare(
      state,
      [n] {
        platform::Seq<E> s;
        for (Int i = 0; i < n; ++i) {
          if constexpr (Moved) {
            s = std::move(s).snoc(E(i));
          } else {
            s = s.snoc(E(i));
          }
        }
        benchmark::DoNotOptimize(s.size());
      },
      [n] { benchmark::DoNotOptimize(pushBacks<E>(n)); });
}

BENCHMARK(snocs<Int, false>)
    ->Name("Seq snoc, persistent")
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(snocs<Int, true>)
    ->Name("Seq snoc, moved")
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(snocs<Owned, false>)
    ->Name("Seq snoc of an element with a destructor, persistent")
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(snocs<Owned, true>)
    ->Name("Seq snoc of an element with a destructor, moved")
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
