// Traversals, accumulating maps and folds into the list monoid over 10^5 and 10^6 elements, each
// against a hand loop over a std::vector of the same elements (the ratio is ours over the loop's
// time): the state threaded by imapAccumL/R, the writer pair (Sum, x) of itraverse and of the
// platform's traverse, itraverse over Seq with Maybe, ifoldMap into a std::vector and a String
// (the loop makes the same pieces and appends them).
#include <benchmark/benchmark.h>

#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include <platform/core/wrappers.hpp>

#include "Data/Foldable/WithIndex.hpp"
#include "Data/Traversable/WithIndex.hpp"
#include "WithIndex.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace {

using platform::Int;

// Gives the elements 1 to n, where n is the row's Arg, so the element at position i is i + 1 and i
// + x is 2i + 1. Each row calls this once, before bench::compare, and both of its lambdas read
// that one vector.
std::vector<Int> numbers(benchmark::State& state) {
  std::vector<Int> v(static_cast<std::size_t>(state.range(0)));
  std::iota(v.begin(), v.end(), Int{1});
  return v;
}

void imapAccumLRow(benchmark::State& state) {
  auto xs = numbers(state);
  bench::compare(
      state,
      [&] {
        // The step returns the new state first and the output second. Over 1, 2, 3 the state goes
        // 0, 1, 3, 6 and the outputs are 0 + 0, 1 + 1 and 3 + 2, so 0, 2, 5.
        auto r = data_traversable_withindex::imapAccumL(
            [](Int i, Int s, Int x) { return std::pair<Int, Int>(s + x, s + i); }, Int{0}, xs);
        benchmark::DoNotOptimize(r.second.data());
      },
      [&] {
        std::vector<Int> out(xs.size());
        Int s = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
          // The output must read s before this element is added; with the two lines swapped, each
          // output would hold the later state.
          out[i] = s + static_cast<Int>(i);
          s += xs[i];
        }
        benchmark::DoNotOptimize(out.data());
        // The final state is part of imapAccumL's result, so the loop has to keep its own s from
        // being optimised away too.
        benchmark::DoNotOptimize(s);
      });
}
BENCHMARK(imapAccumLRow)->Name("imapAccumL list")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void imapAccumRRow(benchmark::State& state) {
  auto xs = numbers(state);
  bench::compare(
      state,
      [&] {
        auto r = data_traversable_withindex::imapAccumR(
            [](Int i, Int s, Int x) { return std::pair<Int, Int>(s + x, s + i); }, Int{0}, xs);
        benchmark::DoNotOptimize(r.second.data());
      },
      [&] {
        std::vector<Int> out(xs.size());
        Int s = 0;
        // The test compares before it decrements, so the body sees size - 1 down to 0 and an empty
        // vector ends at once without the unsigned index wrapping. Over 1, 2, 3 the outputs are 5,
        // 4, 2 and the state ends at 6.
        for (std::size_t i = xs.size(); i-- > 0;) {
          out[i] = s + static_cast<Int>(i);
          s += xs[i];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(s);
      });
}
BENCHMARK(imapAccumRRow)->Name("imapAccumR list")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The writer pair: each f value logs its element (Sum) and gives i + x.
void writerBaseline(const std::vector<Int>& xs) {
  // For 1, 2, 3 this gives the total 6 and the values 1, 3, 5.
  std::vector<Int> out(xs.size());
  Int total = 0;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    total += xs[i];
    out[i] = static_cast<Int>(i) + xs[i];
  }
  benchmark::DoNotOptimize(out.data());
  benchmark::DoNotOptimize(total);
}
void itraverseWriterRow(benchmark::State& state) {
  auto xs = numbers(state);
  bench::compare(
      state,
      [&] {
        auto r = withindex::itraverse(
            [](Int i, Int x) { return std::pair<platform::Sum<Int>, Int>(platform::Sum<Int>{x}, i + x); }, xs);
        benchmark::DoNotOptimize(r.second.data());
      },
      [&] { writerBaseline(xs); });
}
BENCHMARK(itraverseWriterRow)->Name("itraverse list writer")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void traverseWriterRow(benchmark::State& state) {
  auto xs = numbers(state);
  Int i = 0;
  bench::compare(
      state,
      [&] {
        // This traverse hands over the element alone, so the position comes from a counter
        // captured by reference, read before its increment. It counts on the calls coming in
        // element order.
        auto r = platform::traverse(
            [&i](Int x) { return std::pair<platform::Sum<Int>, Int>(platform::Sum<Int>{x}, i++ + x); }, xs);
        benchmark::DoNotOptimize(r.second.data());
      },
      [&] { writerBaseline(xs); });
}
BENCHMARK(traverseWriterRow)->Name("platform traverse list writer")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void itraverseSeqRow(benchmark::State& state) {
  auto xs = numbers(state);
  auto s = platform::Seq<Int>::fromList(xs);
  bench::compare(
      state,
      [&] {
        // The function never returns an empty optional, so each element is visited and r can be
        // dereferenced without a test.
        auto r = withindex::itraverse([](Int i, Int x) { return std::optional<Int>(i + x); }, s);
        benchmark::DoNotOptimize(r->size());
      },
      [&] {
        std::vector<Int> out(xs.size());
        for (std::size_t i = 0; i < xs.size(); ++i) out[i] = static_cast<Int>(i) + xs[i];
        benchmark::DoNotOptimize(out.data());
      });
}
BENCHMARK(itraverseSeqRow)->Name("itraverse Seq Maybe")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ifoldMapVectorRow(benchmark::State& state) {
  auto xs = numbers(state);
  // Both sides call this same lambda, so each pays for one single-element vector per element.
  auto piece = [](Int i, Int x) { return std::vector<Int>{i + x}; };
  bench::compare(
      state,
      [&] {
        auto r = withindex::ifoldMap(piece, xs);
        benchmark::DoNotOptimize(r.data());
      },
      [&] {
        std::vector<Int> out;
        for (std::size_t i = 0; i < xs.size(); ++i) {
          std::vector<Int> p = piece(static_cast<Int>(i), xs[i]);
          out.insert(out.end(), p.begin(), p.end());
        }
        benchmark::DoNotOptimize(out.data());
      });
}
BENCHMARK(ifoldMapVectorRow)->Name("ifoldMap list into vector")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ifoldMapStringRow(benchmark::State& state) {
  auto xs = numbers(state);
  // Since i + x is 2i + 1 and never negative, the result stays within a to z: position 0 gives 1,
  // so b; position 1 gives 3, so d; position 13 gives 27 % 26 = 1, so b again.
  auto letter = [](Int i, Int x) { return static_cast<char32_t>(U'a' + (i + x) % 26); };
  bench::compare(
      state,
      [&] {
        auto r = withindex::ifoldMap([&](Int i, Int x) { return platform::String(1, letter(i, x)); }, xs);
        benchmark::DoNotOptimize(r.data());
      },
      [&] {
        platform::String out;
        for (std::size_t i = 0; i < xs.size(); ++i) out += platform::String(1, letter(static_cast<Int>(i), xs[i]));
        benchmark::DoNotOptimize(out.data());
      });
}
BENCHMARK(ifoldMapStringRow)->Name("ifoldMap list into String")->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
