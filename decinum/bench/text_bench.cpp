// The text and binary forms on 10^6 values (coefficients of up to 17 digits, exponents within
// +-300): parsing with scientificP (the whole reading) against std::from_chars into double;
// formatting with scientificBuilder into a lazy byte string and with formatScientific against
// std::to_chars (shortest) of the doubles; encode and decode of the list against a hand loop
// writing and reading the same bytes. Each benchmark reports the ratio of our time to its
// baseline's.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <platform/bytes/builder.hpp>

#include "Data/Binary.hpp"
#include "Data/ByteString/Builder/Scientific.hpp"
#include "Data/Scientific/Binary.hpp"
#include "Data/Scientific/Text.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace ds = data_scientific;
using platform::Int;

namespace {

constexpr std::size_t count = 1000000;

// Index i describes one number in every vector: its text, the parsed value, its double and the
// value's two integers; encoded holds the whole list.
struct Data {
  std::vector<std::string> texts;
  std::vector<std::u32string> wide;
  std::vector<ds::Scientific> values;
  std::vector<double> doubles;
  std::vector<Int> coefficients, exponents;
  platform::LazyByteString encoded;
};

const Data& data() {
  static const Data* d = [] {
    auto* out = new Data();
    std::mt19937_64 rng(21);
    for (std::size_t i = 0; i < count; ++i) {
      int n = 1 + static_cast<int>(rng() % 17);
      std::string digits;
      // The first digit is 1 to 9, so the number never starts with a zero and really has n digits.
      for (int k = 0; k < n; ++k) digits += static_cast<char>('0' + (k == 0 ? 1 + rng() % 9 : rng() % 10));
      // Index of the last digit before the point: digits 12345 with point 1 give "12.345", and
      // point 4 gives "12345" without a dot.
      int point = static_cast<int>(rng() % static_cast<unsigned>(n));
      int e = static_cast<int>(rng() % 601) - 300;
      std::string t = (rng() % 2 ? "-" : "") + digits.substr(0, point + 1);
      if (point + 1 < n) t += "." + digits.substr(point + 1);
      t += "e" + std::to_string(e);
      out->texts.push_back(t);
      out->wide.emplace_back(t.begin(), t.end());
      auto rs = ds::scientificP()(0, out->wide.back());
      out->values.push_back(rs.back().first);
      // from_chars leaves x untouched when the value is out of range, as with 17 digits before the
      // point and e300, so 0 is stored then.
      double x = 0;
      std::from_chars(t.data(), t.data() + t.size(), x);
      out->doubles.push_back(x);
      out->coefficients.push_back(rs.back().first.coefficient().toInt());
      out->exponents.push_back(rs.back().first.base10Exponent());
    }
    out->encoded = data_binary::encode(out->values);
    return out;
  }();
  return *d;
}

void BM_Parse(benchmark::State& state) {
  const Data& d = data();
  platform::ReadPrec<ds::Scientific> p = ds::scientificP();
  platform::ReadResults<ds::Scientific> out;
  bench::compare(
      state,
      [&] {
        for (const auto& t : d.wide) {
          // Cleared for each text so that back() is a reading of this one; the container itself is
          // reused.
          out.clear();
          p.run(0, t, out);
          benchmark::DoNotOptimize(out.back().first);
        }
      },
      [&] {
        for (const auto& t : d.texts) {
          double x;
          std::from_chars(t.data(), t.data() + t.size(), x);
          benchmark::DoNotOptimize(x);
        }
      });
}

// Output buffers of the baselines, allocated once: the plain way writes into memory it has.
std::vector<char>& charBuffer() {
  // The shortest text of a double has at most 24 characters, so 26 bytes per value are enough.
  static auto* b = new std::vector<char>(count * 26);
  return *b;
}
std::vector<uint8_t>& byteBuffer() {
  // Per value two integers of at most 18 bytes each: 10 bytes of header and up to 8 of magnitude.
  // The 8 extra bytes stand before the first value.
  static auto* b = new std::vector<uint8_t>(8 + count * 36);
  return *b;
}

void toChars(const Data& d) {
  char* p = charBuffer().data();
  for (double x : d.doubles) p = std::to_chars(p, p + 26, x).ptr;
  benchmark::DoNotOptimize(p);
}

void BM_FormatBuilder(benchmark::State& state) {
  const Data& d = data();
  bench::compare(
      state,
      [&] {
        platform::Builder b = platform::concatBuilders(
            d.values, [](const ds::Scientific& x) {
              return data_bytestring_builder_scientific::scientificBuilder(x);
            });
        std::size_t n = 0;
        for (const auto& c : platform::toLazyByteString(b).toChunks()) n += c.size();
        benchmark::DoNotOptimize(n);
      },
      [&] { toChars(d); });
}

void BM_FormatScientific(benchmark::State& state) {
  const Data& d = data();
  bench::compare(
      state,
      [&] {
        std::size_t n = 0;
        for (const auto& x : d.values)
          n += ds::formatScientific(platform::FloatFormat::Generic, std::nullopt, x).size();
        benchmark::DoNotOptimize(n);
      },
      [&] { toChars(d); });
}

// The Integer form of v, by hand.
uint8_t* putInteger(Int v, uint8_t* p) {
  // Values in the signed 32-bit range take five bytes: a 0 tag, then two's complement, high byte
  // first. 258 becomes 00 00 00 01 02, and -1 becomes 00 FF FF FF FF.
  if (v >= -2147483648LL && v <= 2147483647LL) {
    auto u = static_cast<uint32_t>(v);
    p[0] = 0;
    p[1] = static_cast<uint8_t>(u >> 24);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 8);
    p[4] = static_cast<uint8_t>(u);
    return p + 5;
  }
  // Negated as unsigned, because negating the smallest Int would overflow; here it gives 2^63.
  uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  int k = 0;
  uint8_t mag[8];
  // Magnitude low byte first, without high zero bytes: 2^32 gives 00 00 00 00 01 and k = 5, so 15
  // bytes in all.
  for (; m != 0; m >>= 8) mag[k++] = static_cast<uint8_t>(m);
  p[0] = 1;
  p[1] = v > 0 ? 1 : 0xFF;
  for (int i = 0; i < 8; ++i) p[2 + i] = static_cast<uint8_t>(static_cast<uint64_t>(k) >> (56 - 8 * i));
  std::memcpy(p + 10, mag, static_cast<std::size_t>(k));
  return p + 10 + k;
}

// Reverses putInteger and returns the position after the integer. p must point at a complete one
// whose magnitude has at most 8 bytes, since the high bytes of a longer one would be shifted out
// of m.
const uint8_t* getInteger(const uint8_t* p, Int& v) {
  if (p[0] == 0) {
    // The cast through int32_t restores the sign before widening: FF FF FF FF becomes -1, not
    // 4294967295.
    v = static_cast<int32_t>((uint32_t{p[1]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 8) | p[4]);
    return p + 5;
  }
  uint64_t k = 0;
  for (int i = 0; i < 8; ++i) k = (k << 8) | p[2 + i];
  uint64_t m = 0;
  // Runs from the last byte down, as the highest byte is stored last.
  for (uint64_t i = k; i > 0; --i) m = (m << 8) | p[10 + i - 1];
  v = static_cast<Int>(p[1] == 1 ? m : 0 - m);
  return p + 10 + k;
}

void BM_Encode(benchmark::State& state) {
  const Data& d = data();
  bench::compare(
      state,
      [&] {
        std::size_t n = 0;
        for (const auto& c : data_binary::encode(d.values).toChunks()) n += c.size();
        benchmark::DoNotOptimize(n);
      },
      [&] {
        // Skips the 8 bytes that precede the values in the encoded list; the loop does not write
        // them.
        uint8_t* p = byteBuffer().data() + 8;
        // The inner call runs first, so the coefficient precedes the exponent.
        for (std::size_t i = 0; i < count; ++i)
          p = putInteger(d.exponents[i], putInteger(d.coefficients[i], p));
        benchmark::DoNotOptimize(p);
      });
}

void handDecode(const platform::ByteString& flat) {
  // Allocated on the first call and reused, so later calls allocate nothing; flat must hold at
  // least count values.
  static auto* xs = new std::vector<std::pair<Int, Int>>(count);
  const uint8_t* p = flat.data() + 8;
  for (std::size_t i = 0; i < count; ++i) p = getInteger(getInteger(p, (*xs)[i].first), (*xs)[i].second);
  benchmark::DoNotOptimize(xs->data());
}

// `decode` of the whole list (the wire form's list reader around the value's reader).
void BM_Decode(benchmark::State& state) {
  const Data& d = data();
  // Flattened ahead of the comparison, as the hand loop needs contiguous bytes; decode gets the
  // lazy string itself.
  platform::ByteString flat = d.encoded.toStrict();
  bench::compare(
      state,
      [&] {
        auto xs = data_binary::decode<std::vector<ds::Scientific>>(d.encoded);
        benchmark::DoNotOptimize(xs.data());
      },
      [&] { handDecode(flat); });
}

// The value's reader alone, in place over the bytes, into a vector it fills.
void BM_DecodeInPlace(benchmark::State& state) {
  const Data& d = data();
  platform::ByteString flat = d.encoded.toStrict();
  bench::compare(
      state,
      [&] {
        std::vector<ds::Scientific> xs;
        xs.reserve(count);
        const platform::Word8* p = flat.data() + 8;
        const platform::Word8* end = flat.data() + flat.size();
        // Refilled by getInPlace for each value and then moved from; the loop ends when the call
        // returns false.
        std::optional<ds::Scientific> v;
        while (data_binary_class::Binary<ds::Scientific>::getInPlace(p, end, v)) xs.push_back(std::move(*v));
        benchmark::DoNotOptimize(xs.data());
      },
      [&] { handDecode(flat); });
}

}  // namespace

BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FormatBuilder)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_FormatScientific)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DecodeInPlace)->Unit(benchmark::kMillisecond)->MinTime(1.0);
}  // namespace foundry

BENCHMARK_MAIN();
