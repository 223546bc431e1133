// Digest speed over 64 MiB of bytes, held strict and as a lazy byte string of 4 KiB chunks, for
// both widths, each against a plain C loop of the same step and finalisation over the same bytes
// (the ratio is ours over the loop's time).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include <platform/bytes/bytestring.hpp>

#include "Data/Digest/Murmur32.hpp"
#include "Data/Digest/Murmur64.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace m32 = data_digest_murmur32;
namespace m64 = data_digest_murmur64;
using platform::ByteString;
using platform::LazyByteString;

namespace {

struct Input {
  ByteString strict;
  LazyByteString lazy;
};

// Built on the first call and then shared by the benchmarks. Each one fetches it before calling
// compare, which keeps the construction out of the measured lambdas. The fixed generator seed
// gives the same bytes on every run.
const Input& input() {
  static const Input in = [] {
    std::mt19937_64 rng(3);
    std::vector<std::uint8_t> bytes(64u << 20);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    ByteString s = ByteString::copy(bytes.data(), bytes.size());
    std::vector<ByteString> chunks;
    // The size must stay a multiple of 4096, because each copy takes a full chunk: 64 MiB gives
    // exactly 16384 of them.
    for (std::size_t i = 0; i < bytes.size(); i += 4096)
      chunks.push_back(ByteString::copy(bytes.data() + i, 4096));
    return Input{s, LazyByteString::fromChunks(chunks)};
  }();
  return in;
}

// The tag is mixed in before the bytes, as the library does for byte strings, so both sides of the
// comparison take n + 1 steps.
std::uint32_t plain32(const std::uint8_t* p, std::size_t n, std::uint32_t tag) {
  const std::uint32_t m = 0x5BD1E995u;
  std::uint32_t h = 0xDEADBEEFu;
  auto step = [&](std::uint32_t k) {
    k *= m;
    k ^= k >> 24;
    k *= m;
    h = (h * m) ^ k;
  };
  step(tag);
  for (std::size_t i = 0; i < n; ++i) step(p[i]);
  h ^= h >> 13;
  h *= m;
  h ^= h >> 15;
  return h;
}

// Each byte is widened to its own 64-bit word rather than packed eight to a word, matching
// addBytes in the library.
std::uint64_t plain64(const std::uint8_t* p, std::size_t n, std::uint64_t tag) {
  const std::uint64_t m = 0xC6A4A7935BD1E995ull;
  std::uint64_t h = 0xDEADBEEFull;
  auto step = [&](std::uint64_t k) {
    k *= m;
    k ^= k >> 47;
    k *= m;
    h = (h * m) ^ k;
  };
  step(tag);
  for (std::size_t i = 0; i < n; ++i) step(p[i]);
  h ^= h >> 47;
  h *= m;
  h ^= h >> 47;
  return h;
}

// DoNotOptimize makes each digest count as used; without it the compiler could drop the hashing
// altogether.
void Hash32Strict(benchmark::State& state) {
  const Input& in = input();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(m32::hash32(in.strict)); },
      [&] { benchmark::DoNotOptimize(plain32(in.strict.data(), in.strict.size(), 8)); });
}
void Hash32Lazy(benchmark::State& state) {
  const Input& in = input();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(m32::hash32(in.lazy)); },
      [&] { benchmark::DoNotOptimize(plain32(in.strict.data(), in.strict.size(), 9)); });
}
void Hash64Strict(benchmark::State& state) {
  const Input& in = input();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(m64::hash64(in.strict)); },
      [&] { benchmark::DoNotOptimize(plain64(in.strict.data(), in.strict.size(), 8)); });
}
// The plain loop reads the contiguous strict copy with the lazy tag 9. Both sides therefore mix
// the same words, and the ratio includes the cost of walking the chunks.
void Hash64Lazy(benchmark::State& state) {
  const Input& in = input();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(m64::hash64(in.lazy)); },
      [&] { benchmark::DoNotOptimize(plain64(in.strict.data(), in.strict.size(), 9)); });
}
BENCHMARK(Hash32Strict)->Unit(benchmark::kMillisecond);
BENCHMARK(Hash32Lazy)->Unit(benchmark::kMillisecond);
BENCHMARK(Hash64Strict)->Unit(benchmark::kMillisecond);
BENCHMARK(Hash64Lazy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
