// Decoding speed of decoders that nest one walker (label, <|>, lookAhead, lookAheadM, lookAheadE,
// isolate) per input byte, against the bind chain of the same depth over the same chunks: the
// ratio stays the same as the depth grows tenfold, also when the deepest level fails and the
// failure passes every level (each label adds a line to its message). (A program of its own, so that these decoders
// change nothing in how the compiler treats the bind chain of get_bench.cpp.)
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "Data/Binary/Get.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace g = data_binary_get;
using platform::ByteString;
using platform::Int;

namespace {

const ByteString& input() {
  static const ByteString b = ByteString::create(1'000'000, [](platform::Word8* p) {
    for (Int i = 0; i < 1'000'000; ++i) p[i] = static_cast<platform::Word8>(i * 31 + 7);
  });
  return b;
}

// A decoder that nests one walker per input byte: level d reads byte d, then runs level d + 1
// inside the walker; with fail, the deepest level fails. Compared with the bind chain of the same
// depth over the same chunks, ending alike.

enum Walker { kLabel, kAlt, kLookAhead, kLookAheadM, kLookAheadE, kIsolate };

g::Get<int> deepest(bool fail) { return fail ? g::failG<int>(U"deepest") : g::pureG(0); }

g::Get<int> nested(Walker w, Int depth, Int d, bool fail) {
  if (d == depth) return deepest(fail);
  g::Get<int> inner = g::bindG(g::getWord8(), [w, depth, d, fail](platform::Word8) {
    return nested(w, depth, d + 1, fail);
  });
  switch (w) {
    case kLabel:
      return g::label(U"level", inner);
    case kAlt:
      return g::altG(inner, g::emptyG<int>());
    case kLookAhead:
      return g::lookAhead(inner);
    case kLookAheadM: {
      auto just = g::fmapG([](int x) { return std::optional<int>(x); }, inner);
      return g::fmapG([](std::optional<int> m) { return *m; }, g::lookAheadM(just));
    }
    case kLookAheadE: {
      auto right = g::fmapG([](int x) { return platform::Either<int, int>(platform::Right(x)); },
                            inner);
      return g::fmapG([](platform::Either<int, int> e) { return e.fromRight(); },
                      g::lookAheadE(right));
    }
    case kIsolate:
      return g::isolate(depth - d, inner);
  }
  return inner;
}

g::Get<int> bytesChain(Int depth, Int d, bool fail) {
  if (d == depth) return deepest(fail);
  return g::bindG(g::getWord8(),
                  [depth, d, fail](platform::Word8) { return bytesChain(depth, d + 1, fail); });
}

int runOver(const g::Get<int>& dec, const std::vector<ByteString>& chunks) {
  auto d = g::runGetIncremental(dec);
  for (const auto& c : chunks) {
    if (!d.isPartial()) break;
    auto next = d.partial().k(c);
    d = std::move(next);
  }
  if (d.isPartial()) d = d.partial().k(std::nullopt);
  if (d.isFail()) return static_cast<int>(d.fail().offset + d.fail().message.size());
  return d.isDone() ? static_cast<int>(d.done().offset) : -1;
}

// Arguments: walker, depth, chunk size (0: one chunk), whether the deepest level fails.
void BM_NestedWalker(benchmark::State& state) {
  auto w = static_cast<Walker>(state.range(0));
  Int depth = state.range(1);
  bool fail = state.range(3) != 0;
  std::size_t size = state.range(2) == 0 ? static_cast<std::size_t>(depth)
                                         : static_cast<std::size_t>(state.range(2));
  std::vector<ByteString> chunks;
  ByteString all = input().take(depth);
  for (Int i = 0; i < depth; i += static_cast<Int>(size))
    chunks.push_back(all.drop(i).take(static_cast<Int>(size)));
  g::Get<int> walkers = nested(w, depth, 0, fail);
  g::Get<int> binds = bytesChain(depth, 0, fail);
  // A failure ends at the deepest level, its message "deepest" and a line per label.
  Int expect = fail ? depth + 7 + 6 * depth : w == kLookAhead ? 0 : depth;
  if (runOver(walkers, chunks) != expect) state.SkipWithError("nested walkers end elsewhere");
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(runOver(walkers, chunks)); },
      [&] { benchmark::DoNotOptimize(runOver(binds, chunks)); });
  state.counters["depth"] = static_cast<double>(depth);
}

void nestedArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"walker", "depth", "chunk", "fail"});
  for (int w = kLabel; w <= kIsolate; ++w) {
    for (Int depth : {Int{100'000}, Int{1'000'000}}) b->Args({w, depth, 0, 0});
    for (Int depth : {Int{100'000}, Int{1'000'000}}) b->Args({w, depth, 7, 0});
  }
  for (Int chunk : {0, 7})
    for (Int depth : {Int{100'000}, Int{1'000'000}}) b->Args({kLabel, depth, chunk, 1});
}

}  // namespace

BENCHMARK(BM_NestedWalker)->Apply(nestedArgs)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace foundry

BENCHMARK_MAIN();
