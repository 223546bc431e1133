// UUID speed on 10^6 random values (fixed seed), each row against a peer in the same run (the
// ratio is ours over the peer's time):
//   FromASCIIBytes: reading 36-byte texts, against libuuid's uuid_parse;
//   ToASCIIBytes:   writing them, against libuuid's uuid_unparse;
//   FromString / ToString: the same over character strings, against libuuid on the same texts;
//   Encode / Decode: the binary form of the list, against a loop of memcpy and byte swaps into
//                    (or out of) one buffer.
#include <benchmark/benchmark.h>

#include <uuid/uuid.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Data/Binary/Get.hpp"
#include "Data/Binary/Put.hpp"
#include "Data/Idstamp/Internal.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace u = data_idstamp_internal;
namespace dbc = data_binary_class;
using platform::ByteString;
using platform::Word64;
using platform::Word8;
using u::UUID;

namespace {

// Both sides of a row walk this many items, and the Decode peer uses it as its element count, so
// changing it scales each row evenly.
constexpr std::size_t kCount = 1000000;

// The same values in five parallel forms: index i is one UUID in each vector. The peer thus works
// on the same data as ours, already in the form it reads, with no conversion inside the timed
// loops.
struct Corpus {
  std::vector<UUID> values;
  std::vector<ByteString> texts;
  std::vector<platform::String> strings;
  // Held as std::string because uuid_parse needs a NUL-terminated text, which c_str() supplies.
  std::vector<std::string> cTexts;
  // The 16 bytes in text order, the layout uuid_unparse reads from a uuid_t.
  std::vector<std::array<Word8, 16>> raw;
  Corpus() {
    std::mt19937_64 rng(20261217);
    for (std::size_t i = 0; i < kCount; ++i) {
      UUID x(rng(), rng());
      values.push_back(x);
      texts.push_back(u::toASCIIBytes(x));
      strings.push_back(u::toString(x));
      cTexts.push_back(texts.back().toString());
      std::array<Word8, 16> b;
      auto l = u::toList(x);
      std::copy(l.begin(), l.end(), b.begin());
      raw.push_back(b);
    }
  }
};
// Built once, on the first call. Each row calls this before bench::compare, so making the corpus
// stays outside both lambdas.
const Corpus& corpus() {
  static const Corpus c;
  return c;
}

// The peer's side of the text rows: libuuid parsing and printing the same corpus.
void libuuidParse(const Corpus& c) {
  uuid_t out;
  unsigned acc = 0;
  for (const auto& t : c.cTexts) {
    uuid_parse(t.c_str(), out);
    // Summing the last byte of each result keeps the parse in use. The return code is not looked
    // at, since the texts were written by toASCIIBytes.
    acc += out[15];
  }
  benchmark::DoNotOptimize(acc);
}
void libuuidUnparse(const Corpus& c) {
  // 36 characters and the terminating NUL that uuid_unparse writes.
  char out[37];
  std::size_t acc = 0;
  for (const auto& r : c.raw) {
    uuid_unparse(r.data(), out);
    acc += static_cast<unsigned char>(out[35]);
  }
  benchmark::DoNotOptimize(acc);
}

void FromASCIIBytes(benchmark::State& state) {
  const Corpus& c = corpus();
  bench::compare(
      state,
      [&] {
        Word64 acc = 0;
        // The result is dereferenced without a test, which holds only because each text came from
        // toASCIIBytes. The unsigned sum may wrap; only its dependence on every result matters.
        for (const auto& t : c.texts) acc += u::fromASCIIBytes(t)->low();
        benchmark::DoNotOptimize(acc);
      },
      [&] { libuuidParse(c); });
}

void ToASCIIBytes(benchmark::State& state) {
  const Corpus& c = corpus();
  bench::compare(
      state,
      [&] {
        std::size_t acc = 0;
        // Index 35 is the last of the 36 characters, the same one the peer reads.
        for (const auto& x : c.values) acc += u::toASCIIBytes(x)[35];
        benchmark::DoNotOptimize(acc);
      },
      [&] { libuuidUnparse(c); });
}

void FromString(benchmark::State& state) {
  const Corpus& c = corpus();
  bench::compare(
      state,
      [&] {
        Word64 acc = 0;
        for (const auto& s : c.strings) acc += u::fromString(s)->low();
        benchmark::DoNotOptimize(acc);
      },
      [&] { libuuidParse(c); });
}

void ToString(benchmark::State& state) {
  const Corpus& c = corpus();
  bench::compare(
      state,
      [&] {
        std::size_t acc = 0;
        for (const auto& x : c.values) acc += u::toString(x)[35];
        benchmark::DoNotOptimize(acc);
      },
      [&] { libuuidUnparse(c); });
}

void Encode(benchmark::State& state) {
  const Corpus& c = corpus();
  // An 8-byte count and 16 bytes a value: 16,000,008 in all. It is allocated once, outside the
  // lambda, so the peer only overwrites it.
  std::vector<Word8> buf(8 + 16 * kCount);
  bench::compare(
      state,
      [&] {
        auto out = data_binary_put::runPut(dbc::put(c.values));
        std::size_t n = 0;
        // Adding up the sizes walks the output to its last chunk.
        for (const auto& chunk : out.chunks()) n += chunk.size();
        benchmark::DoNotOptimize(n);
      },
      [&] {
        // On a little-endian host the swap gives big-endian order: 1000000 is 0xF4240, stored as
        // 00 00 00 00 00 0F 42 40.
        Word64 count = __builtin_bswap64(static_cast<Word64>(kCount));
        std::memcpy(buf.data(), &count, 8);
        Word8* p = buf.data() + 8;
        for (const auto& x : c.values) {
          Word64 h = __builtin_bswap64(x.high()), l = __builtin_bswap64(x.low());
          std::memcpy(p, &h, 8);
          std::memcpy(p + 8, &l, 8);
          p += 16;
        }
        benchmark::DoNotOptimize(buf.data());
      });
}

void Decode(benchmark::State& state) {
  const Corpus& c = corpus();
  platform::LazyByteString encoded = data_binary_put::runPut(dbc::put(c.values));
  // The peer reads through one moving pointer, so it needs the encoding in one contiguous piece.
  ByteString flat = encoded.toStrict();
  std::vector<UUID> out(kCount);
  bench::compare(
      state,
      [&] {
        auto xs = data_binary_get::runGet(dbc::get<std::vector<UUID>>(), encoded);
        benchmark::DoNotOptimize(xs.data());
      },
      [&] {
        std::vector<UUID> xs;
        xs.reserve(kCount);
        // Steps over the count, which the peer takes from kCount instead of reading it.
        const Word8* p = flat.data() + 8;
        for (std::size_t i = 0; i < kCount; ++i, p += 16) {
          Word64 h, l;
          std::memcpy(&h, p, 8);
          std::memcpy(&l, p + 8, 8);
          xs.emplace_back(__builtin_bswap64(h), __builtin_bswap64(l));
        }
        benchmark::DoNotOptimize(xs.data());
      });
}

}  // namespace

BENCHMARK(FromASCIIBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(ToASCIIBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(FromString)->Unit(benchmark::kMillisecond);
BENCHMARK(ToString)->Unit(benchmark::kMillisecond);
BENCHMARK(Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(Decode)->Unit(benchmark::kMillisecond);
}  // namespace foundry
BENCHMARK_MAIN();
