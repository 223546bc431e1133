// Decoding speed: a chain of getWord64be binds against a hand-written loop over the same bytes.
// (get_nesting_bench.cpp: decoders that nest a walker per byte against the bind chain.)
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Data/Binary/Get.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace g = data_binary_get;
using platform::ByteString;
using platform::Int;
using platform::Word64;

namespace {

// Sums ten million big-endian words, 80,000,000 bytes, once through a chain of decoder binds and
// once by hand. One fixed input is cut into chunks, both ways must give the same sum, and then
// bench::compare times them over the same chunks.
constexpr Int kValues = 10'000'000;

const ByteString& input() {
  static const ByteString b = ByteString::create(kValues * 8, [](platform::Word8* p) {
    for (Int i = 0; i < kValues * 8; ++i) p[i] = static_cast<platform::Word8>(i * 31 + 7);
  });
  return b;
}

std::vector<ByteString> chunksOf(std::size_t size) {
  std::vector<ByteString> out;
  const ByteString& all = input();
  // A size of 0 would loop forever. The last chunk may be short: with size 7 it holds 3 bytes.
  for (std::size_t i = 0; i < all.size(); i += size)
    out.push_back(all.drop(static_cast<Int>(i)).take(static_cast<Int>(size)));
  return out;
}

// Each continuation builds the next step only once its word is known, so the chain is never built
// whole. The sum wraps modulo 2^64, as in handLoop.
g::Get<Word64> sumWords(Int n, Word64 acc) {
  if (n == 0) return g::pureG(acc);
  return g::bindG(g::getWord64be(), [n, acc](Word64 x) { return sumWords(n - 1, acc + x); });
}

Word64 decode(const std::vector<ByteString>& chunks) {
  auto d = g::runGetIncremental(sumWords(kValues, 0));
  for (const auto& c : chunks) {
    if (!d.isPartial()) break;
    auto next = d.partial().k(c);
    d = std::move(next);
  }
  // An empty optional tells a decoder still waiting that the input has ended.
  if (d.isPartial()) d = d.partial().k(std::nullopt);
  return d.done().value;
}

// The same work by hand: big-endian words assembled across chunk boundaries.
Word64 handLoop(const std::vector<ByteString>& chunks) {
  Word64 acc = 0, cur = 0;
  int have = 0;
  for (const auto& c : chunks) {
    const platform::Word8* p = c.data();
    std::size_t n = c.size();
    std::size_t i = 0;
    // Whole words can be loaded only when no partial word is pending; otherwise the rest of the
    // chunk goes byte by byte. With 7-byte chunks, have is 7 after the first, and the second's
    // first byte completes the word.
    if (have == 0) {
      for (; i + 8 <= n; i += 8) {
        Word64 v;
        std::memcpy(&v, p + i, 8);
        acc += __builtin_bswap64(v);
      }
    }
    for (; i < n; ++i) {
      cur = (cur << 8) | p[i];
      if (++have == 8) {
        acc += cur;
        cur = 0;
        have = 0;
      }
    }
  }
  return acc;
}

void BM_GetWord64beChain(benchmark::State& state) {
  auto chunks = chunksOf(static_cast<std::size_t>(state.range(0)));
  if (decode(chunks) != handLoop(chunks)) state.SkipWithError("decoded sum differs");
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(decode(chunks)); },
      [&] { benchmark::DoNotOptimize(handLoop(chunks)); });
}

}  // namespace

// Chunks of 32 KiB hold whole words, while with 7 every word straddles two chunks.
BENCHMARK(BM_GetWord64beChain)
    ->Arg(32 * 1024)
    ->Arg(7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
}  // namespace foundry

BENCHMARK_MAIN();
