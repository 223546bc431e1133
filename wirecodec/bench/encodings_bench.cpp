// The standard wire forms of vectors and strings against the plain C++ way of writing and reading
// the same bytes, in the same run (`ratio` = wire form / baseline): for fixed-width vectors the
// limit, memcpy with a byte swap; for doubles and strings a hand loop over one buffer writing
// exactly the wire bytes; encodings_records_bench.cpp takes maps and records. Encoding runs
// `encode` and consumes the chunks; decoding runs `decode` over the bytes cut into 32 KiB chunks.
// Peers, when their headers are installed, run as their own rows: cereal's binary archive
// (libcereal-dev) and msgpack-cxx (libmsgpack-cxx-dev), giving their own time to compare with the
// wire form's rows.
#include <cstddef>
#include <vector>

#include "encodings_bench.hpp"

namespace foundry {
namespace {

using namespace encodings;

// The values depend only on the index, so each run and each peer library gets the same data. The
// product is cut to T's width: index 1 gives 2654435761 as a Word64 and -1640531535 as an Int32.
template <class T>
std::vector<T> fixedData(std::size_t n) {
  std::vector<T> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<T>(i * 2654435761u);
  return v;
}

// The baseline is timed first, five times, and its fastest run is kept. The buffer outlives the
// lambda, so later runs find it already at the right size and the cost of growing it stays out of
// the ratio.
template <class T>
void fixedEncode(benchmark::State& state, std::size_t n) {
  auto v = fixedData<T>(n);
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(consume(data_binary::encode(v))); },
      [&] {
        // Eight bytes of count, then the elements: 8 + 8388608 * 8 = 67108872 bytes for the Word64
        // row.
        buffer.resize(8 + n * sizeof(T));
        Word8* p = be64(n, buffer.data());
        for (T x : v) {
          // The wire is big-endian, so each element is swapped, then copied with memcpy so that
          // the byte buffer is never accessed as an array of T.
          auto s = data_binary_class::detail::byteSwap(x);
          std::memcpy(p, &s, sizeof(T));
          p += sizeof(T);
        }
        benchmark::DoNotOptimize(buffer.data());
      });
}

// Encoding and cutting into chunks happen before any timing. The first chunk holds the 8-byte
// count and 32760 bytes of elements, exactly 4095 Word64s or 8190 Int32s, so no element of these
// rows straddles two chunks.
template <class T>
void fixedDecode(benchmark::State& state, std::size_t n) {
  auto v = fixedData<T>(n);
  ByteString b = data_binary::encode(v).toStrict();
  LazyByteString in = chunked(b);
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(data_binary::decode<std::vector<T>>(in).size()); },
      [&] {
        // The output vector is made inside the timed code because decode also has to produce a new
        // vector on each call.
        std::vector<T> out(n);
        // Skips the count, since the baseline already knows n.
        const Word8* p = b.data() + 8;
        for (std::size_t i = 0; i < n; ++i, p += sizeof(T)) {
          T x;
          std::memcpy(&x, p, sizeof(T));
          out[i] = data_binary_class::detail::byteSwap(x);
        }
        benchmark::DoNotOptimize(out.data());
      });
}

// The Word64 and Int32 rows both carry 64 MiB of elements (8 Mi * 8 and 16 Mi * 4), so their times
// can be compared directly.
void VecWord64_Encode(benchmark::State& s) { fixedEncode<Word64>(s, 8 << 20); }
void VecWord64_Decode(benchmark::State& s) { fixedDecode<Word64>(s, 8 << 20); }
void VecInt32_Encode(benchmark::State& s) { fixedEncode<platform::Int32>(s, 16 << 20); }
void VecInt32_Decode(benchmark::State& s) { fixedDecode<platform::Int32>(s, 16 << 20); }

std::vector<double> doubles() {
  std::vector<double> v(1 << 20);
  // Runs from -500000 to about 936548 and steps over zero (index 364963 gives about -0.69, the
  // next about 0.68). No element takes the shorter 13-byte form of a zero.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i) * 1.37 - 5e5;
  return v;
}

void VecDouble_Encode(benchmark::State& state) {
  auto v = doubles();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(consume(data_binary::encode(v))); },
      [&] {
        // 25 bytes is the longest form of a double, and each value from doubles() needs all of it,
        // so the buffer is filled exactly.
        buffer.resize(8 + 25 * v.size());
        Word8* p = be64(v.size(), buffer.data());
        for (double x : v) p = handDouble(x, p);
        benchmark::DoNotOptimize(p);
      });
}

void VecDouble_Decode(benchmark::State& state) {
  auto v = doubles();
  ByteString b = data_binary::encode(v).toStrict();
  // Here elements do cross chunks: after the count, 1310 doubles fill 32750 of the first chunk's
  // remaining 32760 bytes, and the next one has 10 bytes there and 15 in the following chunk.
  LazyByteString in = chunked(b);
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(data_binary::decode<std::vector<double>>(in).size()); },
      [&] {
        std::vector<double> out(v.size());
        const Word8* p = b.data() + 8;
        // The loop itself never steps p; it relies on handReadDouble to move it past each value.
        for (double& x : out) x = handReadDouble(p);
        benchmark::DoNotOptimize(out.data());
      });
}

platform::String text() {
  platform::String s(16 << 20, U'a');
  // Every seventh character becomes a code from 0x41 to 0x3040, the rest stay 'a'. This mixes
  // UTF-8 lengths: index 7 gives 0x48 (one byte), 70 gives 0x87 (two) and 2002 gives 0x813
  // (three). The range ends well below the surrogates.
  for (std::size_t i = 0; i < s.size(); i += 7) s[i] = static_cast<char32_t>(0x41 + (i % 0x3000));
  return s;
}

void String_Encode(benchmark::State& state) {
  auto s = text();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(consume(data_binary::encode(s))); },
      [&] {
        // Four bytes per character is the UTF-8 maximum, so this is an upper bound; the final p
        // marks where the text really ends.
        buffer.resize(8 + 4 * s.size());
        // The prefix counts characters, not encoded bytes.
        Word8* p = be64(s.size(), buffer.data());
        for (char32_t c : s) p = handUtf8(c, p);
        benchmark::DoNotOptimize(p);
      });
}

void String_Decode(benchmark::State& state) {
  auto s = text();
  ByteString b = data_binary::encode(s).toStrict();
  LazyByteString in = chunked(b);
  platform::String out;
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(data_binary::decode<platform::String>(in).size()); },
      [&] {
        // Each run starts from an empty string and reserves room for all the characters, so the
        // appends below need not grow it.
        out = platform::String();
        out.reserve(s.size());
        const Word8* p = b.data() + 8;
        const Word8* end = b.data() + b.size();
        while (p < end) {
          Word8 w = *p;
          // The lead byte alone gives the length of the sequence. C2 87 becomes (2 << 6) | 7 =
          // 0x87, and E3 81 80 becomes (3 << 12) | (1 << 6) | 0 = 0x3040.
          if (w < 0x80) {
            out.push_back(w);
            ++p;
          } else if (w < 0xE0) {
            out.push_back(((w & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
          } else if (w < 0xF0) {
            out.push_back(((w & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
          } else {
            // Not taken with this input, because text() makes nothing above 0x3040.
            out.push_back(((w & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                          (p[3] & 0x3F));
            p += 4;
          }
        }
        benchmark::DoNotOptimize(out.data());
      });
}

// The fixed iteration count replaces the library's own search for one, which keeps these large
// inputs to a short run. The ratio therefore sets the mean of five iterations against the best of
// five baseline runs.
BENCHMARK(VecWord64_Encode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VecWord64_Decode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VecInt32_Encode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VecInt32_Decode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VecDouble_Encode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VecDouble_Decode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(String_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(String_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);

#if WIRECODEC_BENCH_CEREAL
// The peers get the same data as the rows above, built as an argument before cerealRows starts, so
// the times can be set side by side. The flag is false in the encoding rows and true in the
// decoding rows.
void Cereal_VecWord64_Encode(benchmark::State& s) { cerealRows(s, fixedData<Word64>(8 << 20), false); }
void Cereal_VecWord64_Decode(benchmark::State& s) { cerealRows(s, fixedData<Word64>(8 << 20), true); }
void Cereal_VecInt32_Encode(benchmark::State& s) { cerealRows(s, fixedData<platform::Int32>(16 << 20), false); }
void Cereal_VecInt32_Decode(benchmark::State& s) { cerealRows(s, fixedData<platform::Int32>(16 << 20), true); }
void Cereal_VecDouble_Encode(benchmark::State& s) { cerealRows(s, doubles(), false); }
void Cereal_VecDouble_Decode(benchmark::State& s) { cerealRows(s, doubles(), true); }
BENCHMARK(Cereal_VecWord64_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecWord64_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecInt32_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecInt32_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecDouble_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecDouble_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

#if WIRECODEC_BENCH_MSGPACK
// The same six cases and flag as for cereal, compiled only when this library is enabled.
void Msgpack_VecWord64_Encode(benchmark::State& s) { msgpackRows(s, fixedData<Word64>(8 << 20), false); }
void Msgpack_VecWord64_Decode(benchmark::State& s) { msgpackRows(s, fixedData<Word64>(8 << 20), true); }
void Msgpack_VecInt32_Encode(benchmark::State& s) { msgpackRows(s, fixedData<platform::Int32>(16 << 20), false); }
void Msgpack_VecInt32_Decode(benchmark::State& s) { msgpackRows(s, fixedData<platform::Int32>(16 << 20), true); }
void Msgpack_VecDouble_Encode(benchmark::State& s) { msgpackRows(s, doubles(), false); }
void Msgpack_VecDouble_Decode(benchmark::State& s) { msgpackRows(s, doubles(), true); }
BENCHMARK(Msgpack_VecWord64_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecWord64_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecInt32_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecInt32_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecDouble_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecDouble_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
}  // namespace foundry

// Defines main, which must be at global scope, so it stands after both namespaces have closed.
BENCHMARK_MAIN();
