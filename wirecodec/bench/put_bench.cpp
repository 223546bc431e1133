// Encoder speed against the plain C++ way of producing the same bytes, in the same run:
//   Word64be:      10^7 `putWord64be` writers run to a lazy byte string, against a hand loop
//                  that stores the same big-endian words into one buffer;
//   ThenChain:     the same writers sequenced one by one with `then` before running (also as a
//                  ratio to the `mconcat` form, Word64be_Encoder);
//   ByteString1M:  `putByteString` of 1 MiB pieces (inserted as chunks, not copied), against
//                  memcpy of the same pieces into one buffer.
// The output is consumed chunk by chunk and each chunk dropped, as a writer to a file would.
// After the table, each encoder row is given as a ratio to its baseline.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <ranges>
#include <string>
#include <vector>

#include "Data/Binary/Put.hpp"
#include "chunks.hpp"

namespace foundry {
namespace dbp = data_binary_put;
using platform::ByteString;
using platform::Word64;
using platform::Word8;

namespace {

constexpr Word64 kWords = 10'000'000;
constexpr std::size_t kPiece = 1 << 20;
constexpr std::size_t kPieces = 64;

using bench_chunks::consume;

void Word64be_Encoder(benchmark::State& state) {
  for (auto _ : state) {
    auto writers = std::views::iota(Word64{0}, kWords) |
                   std::views::transform([](Word64 i) { return dbp::putWord64be(i); });
    std::size_t n = consume(dbp::runPut(platform::mconcat(writers)));
    if (n != kWords * 8) state.SkipWithError("wrong length");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWords * 8));
}

void Word64be_HandLoop(benchmark::State& state) {
  std::vector<Word8> out(kWords * 8);
  for (auto _ : state) {
    Word8* p = out.data();
    for (Word64 i = 0; i < kWords; ++i) {
      Word64 v = __builtin_bswap64(i);
      std::memcpy(p, &v, 8);
      p += 8;
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWords * 8));
}

void ThenChain_Encoder(benchmark::State& state) {
  for (auto _ : state) {
    dbp::Put p = platform::mempty<dbp::Put>();
    for (Word64 i = 0; i < kWords; ++i) p = platform::then(p, dbp::putWord64be(i));
    std::size_t n = consume(dbp::runPut(p));
    if (n != kWords * 8) state.SkipWithError("wrong length");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWords * 8));
}

std::vector<ByteString> pieces() {
  std::vector<ByteString> out;
  for (std::size_t i = 0; i < kPieces; ++i) {
    out.push_back(
        ByteString::create(kPiece, [i](Word8* p) { std::memset(p, static_cast<int>(i), kPiece); }));
  }
  return out;
}

void ByteString1M_Encoder(benchmark::State& state) {
  std::vector<ByteString> in = pieces();
  for (auto _ : state) {
    auto writers =
        in | std::views::transform([](const ByteString& b) { return dbp::putByteString(b); });
    std::size_t n = consume(dbp::runPut(platform::mconcat(writers)));
    if (n != kPiece * kPieces) state.SkipWithError("wrong length");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPiece * kPieces));
}

void ByteString1M_Memcpy(benchmark::State& state) {
  std::vector<ByteString> in = pieces();
  std::vector<Word8> out(kPiece * kPieces);
  for (auto _ : state) {
    Word8* p = out.data();
    for (const ByteString& b : in) {
      std::memcpy(p, b.data(), b.size());
      p += b.size();
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPiece * kPieces));
}

BENCHMARK(Word64be_Encoder)->Unit(benchmark::kMillisecond);
BENCHMARK(Word64be_HandLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(ThenChain_Encoder)->Unit(benchmark::kMillisecond);
BENCHMARK(ByteString1M_Encoder)->Unit(benchmark::kMillisecond);
BENCHMARK(ByteString1M_Memcpy)->Unit(benchmark::kMillisecond);

// Prints, after the usual table, each encoder row's time as a ratio to its baseline.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::pair<const char*, const char*> pairs[] = {
        {"Word64be_Encoder", "Word64be_HandLoop"},
        {"ThenChain_Encoder", "Word64be_HandLoop"},
        {"ThenChain_Encoder", "Word64be_Encoder"},
        {"ByteString1M_Encoder", "ByteString1M_Memcpy"}};
    for (const auto& [mine, base] : pairs) {
      auto a = times_.find(mine), b = times_.find(base);
      if (a == times_.end() || b == times_.end() || b->second == 0) continue;
      std::printf("ratio %-22s / %-20s = %.2f\n", mine, base, a->second / b->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace
}  // namespace foundry

int main(int argc, char** argv) {
  using namespace foundry;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
