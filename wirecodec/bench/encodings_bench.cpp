// The standard wire forms against the plain C++ way of writing and reading the same bytes, in the
// same run (`ratio` = wire form / baseline): for fixed-width vectors the limit, memcpy with a
// byte swap; for strings, doubles, maps and records a hand loop over one buffer writing exactly
// the wire bytes. Encoding runs `encode` and consumes the chunks; decoding runs `decode` over the
// bytes cut into 32 KiB chunks. Peers, when their headers are installed, run as their own rows:
// cereal's binary archive (libcereal-dev) and msgpack-cxx (libmsgpack-cxx-dev), giving their own
// time to compare with the wire form's rows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Data/Binary.hpp"
#include "bench_compare.hpp"

#if __has_include(<cereal/archives/binary.hpp>)
#define WIRECODEC_BENCH_CEREAL 1
#include <cereal/archives/binary.hpp>
#include <cereal/types/map.hpp>
#include <cereal/types/string.hpp>
#include <cereal/types/vector.hpp>
#include <sstream>
#endif
#if __has_include(<msgpack.hpp>)
#define WIRECODEC_BENCH_MSGPACK 1
#ifndef MSGPACK_NO_BOOST
#define MSGPACK_NO_BOOST
#endif
#include <msgpack.hpp>
#endif

namespace bapp {
struct Point {
  platform::Int x;
  double y;
  friend bool operator==(const Point&, const Point&) = default;
#if WIRECODEC_BENCH_CEREAL
  template <class A>
  void serialize(A& a) {
    a(x, y);
  }
#endif
#if WIRECODEC_BENCH_MSGPACK
  MSGPACK_DEFINE(x, y)
#endif
};
PLATFORM_GENERIC(Point, x, y);
}  // namespace bapp

namespace {

using bapp::Point;
using platform::ByteString;
using platform::Int;
using platform::LazyByteString;
using platform::Word64;
using platform::Word8;

// Walks the chunks, letting each go once counted, as a writer to a file would.
std::size_t consume(LazyByteString s) {
  std::size_t total = 0;
  while (auto step = s.uncons()) {
    total += step->first.size();
    benchmark::DoNotOptimize(step->first.data());
    s = std::move(step->second);
  }
  return total;
}

LazyByteString chunked(const ByteString& b) {
  std::vector<ByteString> cs;
  for (std::size_t i = 0; i < b.size(); i += 32768) cs.push_back(b.drop(i).take(32768));
  return LazyByteString::fromChunks(cs);
}

// ---- Hand loops writing and reading the wire bytes ----

inline Word8* be64(Word64 v, Word8* p) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
  return p + 8;
}
inline Word64 rd64(const Word8* p) {
  Word64 v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// The 25-byte form of a non-zero double (13 for zero).
inline Word8* handDouble(double x, Word8* p) {
  Word64 bits;
  std::memcpy(&bits, &x, 8);
  Word64 ef = (bits >> 52) & 0x7FF, f = bits & ((Word64{1} << 52) - 1);
  if (ef == 0 && f == 0) {
    std::memset(p, 0, 13);
    return p + 13;
  }
  Word64 m = (Word64{1} << 52) | f;
  *p++ = 1;
  *p++ = (bits >> 63) ? 0xFF : 1;
  p = be64(7, p);
  for (int i = 0; i < 7; ++i) *p++ = static_cast<Word8>(m >> (8 * i));
  return be64(static_cast<Word64>(static_cast<Int>(ef) - 1075), p);
}
inline double handReadDouble(const Word8*& p) {
  if (*p == 0) {
    p += 13;
    return 0.0;
  }
  bool neg = p[1] != 1;
  Word64 m = 0;
  for (int i = 0; i < 7; ++i) m |= Word64{p[10 + i]} << (8 * i);
  auto e = static_cast<Int>(rd64(p + 17));
  p += 25;
  double d = std::ldexp(static_cast<double>(m), static_cast<int>(e));
  return neg ? -d : d;
}

inline Word8* handUtf8(char32_t c, Word8* p) {
  if (c < 0x80) {
    *p++ = static_cast<Word8>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<Word8>(0xC0 | (c >> 6));
    *p++ = static_cast<Word8>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = static_cast<Word8>(0xE0 | (c >> 12));
    *p++ = static_cast<Word8>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<Word8>(0x80 | (c & 0x3F));
  } else {
    *p++ = static_cast<Word8>(0xF0 | (c >> 18));
    *p++ = static_cast<Word8>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<Word8>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<Word8>(0x80 | (c & 0x3F));
  }
  return p;
}

template <class T>
std::vector<T> fixedData(std::size_t n) {
  std::vector<T> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<T>(i * 2654435761u);
  return v;
}

// The hand loops' output, allocated afresh for each run as a hand encoder's would be.
struct Fresh {
  std::vector<Word8> bytes;
  void resize(std::size_t n) { bytes = std::vector<Word8>(n); }
  Word8* data() { return bytes.data(); }
};
Fresh buffer;

template <class T>
void fixedEncode(benchmark::State& state, std::size_t n) {
  auto v = fixedData<T>(n);
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(consume(data_binary::encode(v))); },
      [&] {
        buffer.resize(8 + n * sizeof(T));
        Word8* p = be64(n, buffer.data());
        for (T x : v) {
          auto s = data_binary_class::detail::byteSwap(x);
          std::memcpy(p, &s, sizeof(T));
          p += sizeof(T);
        }
        benchmark::DoNotOptimize(buffer.data());
      });
}

template <class T>
void fixedDecode(benchmark::State& state, std::size_t n) {
  auto v = fixedData<T>(n);
  ByteString b = data_binary::encode(v).toStrict();
  LazyByteString in = chunked(b);
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(data_binary::decode<std::vector<T>>(in).size()); },
      [&] {
        std::vector<T> out(n);
        const Word8* p = b.data() + 8;
        for (std::size_t i = 0; i < n; ++i, p += sizeof(T)) {
          T x;
          std::memcpy(&x, p, sizeof(T));
          out[i] = data_binary_class::detail::byteSwap(x);
        }
        benchmark::DoNotOptimize(out.data());
      });
}

void VecWord64_Encode(benchmark::State& s) { fixedEncode<Word64>(s, 8 << 20); }
void VecWord64_Decode(benchmark::State& s) { fixedDecode<Word64>(s, 8 << 20); }
void VecInt32_Encode(benchmark::State& s) { fixedEncode<platform::Int32>(s, 16 << 20); }
void VecInt32_Decode(benchmark::State& s) { fixedDecode<platform::Int32>(s, 16 << 20); }

std::vector<double> doubles() {
  std::vector<double> v(1 << 20);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>(i) * 1.37 - 5e5;
  return v;
}

void VecDouble_Encode(benchmark::State& state) {
  auto v = doubles();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(consume(data_binary::encode(v))); },
      [&] {
        buffer.resize(8 + 25 * v.size());
        Word8* p = be64(v.size(), buffer.data());
        for (double x : v) p = handDouble(x, p);
        benchmark::DoNotOptimize(p);
      });
}

void VecDouble_Decode(benchmark::State& state) {
  auto v = doubles();
  ByteString b = data_binary::encode(v).toStrict();
  LazyByteString in = chunked(b);
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(data_binary::decode<std::vector<double>>(in).size()); },
      [&] {
        std::vector<double> out(v.size());
        const Word8* p = b.data() + 8;
        for (double& x : out) x = handReadDouble(p);
        benchmark::DoNotOptimize(out.data());
      });
}

platform::String text() {
  platform::String s(16 << 20, U'a');
  for (std::size_t i = 0; i < s.size(); i += 7) s[i] = static_cast<char32_t>(0x41 + (i % 0x3000));
  return s;
}

void String_Encode(benchmark::State& state) {
  auto s = text();
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(consume(data_binary::encode(s))); },
      [&] {
        buffer.resize(8 + 4 * s.size());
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
        out = platform::String();
        out.reserve(s.size());
        const Word8* p = b.data() + 8;
        const Word8* end = b.data() + b.size();
        while (p < end) {
          Word8 w = *p;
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
            out.push_back(((w & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) |
                          (p[3] & 0x3F));
            p += 4;
          }
        }
        benchmark::DoNotOptimize(out.data());
      });
}

std::map<Int, Int> intMap() {
  std::map<Int, Int> m;
  for (Int i = 0; i < (1 << 20); ++i) m.emplace_hint(m.end(), i * 3, i);
  return m;
}
std::map<Int, std::string> strMap8() {
  std::map<Int, std::string> m;
  for (Int i = 0; i < (1 << 20); ++i) m.emplace_hint(m.end(), i, "v" + std::to_string(i % 1000));
  return m;
}
std::map<Int, platform::String> strMap() {
  std::map<Int, platform::String> m;
  for (const auto& [k, v] : strMap8()) m.emplace_hint(m.end(), k, platform::String(v.begin(), v.end()));
  return m;
}
std::vector<Point> points() {
  std::vector<Point> v(1 << 20);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = Point{static_cast<Int>(i), static_cast<double>(i) + 0.5};
  return v;
}

// The hand loop of a map from Int to Int: count, then key and value.
void handMap(const std::map<Int, Int>& m) {
  buffer.resize(8 + 16 * m.size());
  Word8* p = be64(m.size(), buffer.data());
  for (const auto& [k, v] : m) p = be64(v, be64(k, p));
  benchmark::DoNotOptimize(p);
}

void MapIntInt_Encode(benchmark::State& state) {
  auto m = intMap();
  bench::compare(state, [&] { benchmark::DoNotOptimize(consume(data_binary::encode(m))); },
                 [&] { handMap(m); });
}
void MapIntInt_Decode(benchmark::State& state) {
  auto m = intMap();
  ByteString b = data_binary::encode(m).toStrict();
  LazyByteString in = chunked(b);
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(data_binary::decode<std::map<Int, Int>>(in).size()); },
      [&] {
        std::map<Int, Int> out;
        const Word8* p = b.data() + 8;
        for (std::size_t i = 0; i < m.size(); ++i, p += 16) out.emplace_hint(out.end(), rd64(p), rd64(p + 8));
        benchmark::DoNotOptimize(out.size());
      });
}
void MapIntString_Encode(benchmark::State& state) {
  auto m = strMap();
  bench::compare(state, [&] { benchmark::DoNotOptimize(consume(data_binary::encode(m))); },
                 [&] {
                   buffer.resize(8 + 24 * m.size());
                   Word8* p = be64(m.size(), buffer.data());
                   for (const auto& [k, v] : m) {
                     p = be64(v.size(), be64(k, p));
                     for (char32_t c : v) p = handUtf8(c, p);
                   }
                   benchmark::DoNotOptimize(p);
                 });
}
void MapIntString_Decode(benchmark::State& state) {
  auto m = strMap();
  ByteString b = data_binary::encode(m).toStrict();
  LazyByteString in = chunked(b);
  bench::compare(
      state,
      [&] { benchmark::DoNotOptimize(data_binary::decode<std::map<Int, platform::String>>(in).size()); },
      [&] {
        std::map<Int, platform::String> out;
        const Word8* p = b.data() + 8;
        for (std::size_t i = 0; i < m.size(); ++i) {
          Int k = static_cast<Int>(rd64(p));
          Word64 n = rd64(p + 8);
          p += 16;
          platform::String s(p, p + n);  // the keys' strings are ASCII
          p += n;
          out.emplace_hint(out.end(), k, std::move(s));
        }
        benchmark::DoNotOptimize(out.size());
      });
}
void VecPoint_Encode(benchmark::State& state) {
  auto v = points();
  bench::compare(state, [&] { benchmark::DoNotOptimize(consume(data_binary::encode(v))); },
                 [&] {
                   buffer.resize(8 + 33 * v.size());
                   Word8* p = be64(v.size(), buffer.data());
                   for (const Point& q : v) p = handDouble(q.y, be64(q.x, p));
                   benchmark::DoNotOptimize(p);
                 });
}
void VecPoint_Decode(benchmark::State& state) {
  auto v = points();
  ByteString b = data_binary::encode(v).toStrict();
  LazyByteString in = chunked(b);
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(data_binary::decode<std::vector<Point>>(in).size()); },
      [&] {
        std::vector<Point> out(v.size());
        const Word8* p = b.data() + 8;
        for (Point& q : out) {
          q.x = static_cast<Int>(rd64(p));
          p += 8;
          q.y = handReadDouble(p);
        }
        benchmark::DoNotOptimize(out.data());
      });
}

BENCHMARK(VecWord64_Encode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VecWord64_Decode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VecInt32_Encode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VecInt32_Decode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VecDouble_Encode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(VecDouble_Decode)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(String_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(String_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MapIntInt_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MapIntInt_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MapIntString_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MapIntString_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VecPoint_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VecPoint_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);

#if WIRECODEC_BENCH_CEREAL
template <class T>
void cerealRows(benchmark::State& state, const T& value, bool decodeRow) {
  std::string bytes;
  {
    std::ostringstream os;
    cereal::BinaryOutputArchive a(os);
    a(value);
    bytes = os.str();
  }
  for (auto _ : state) {
        if (decodeRow) {
          std::istringstream is(bytes);
          cereal::BinaryInputArchive a(is);
          T out;
          a(out);
          benchmark::DoNotOptimize(&out);
        } else {
          std::ostringstream os;
          cereal::BinaryOutputArchive a(os);
          a(value);
          benchmark::DoNotOptimize(os.str().size());
        }
  }
}
void Cereal_VecWord64_Encode(benchmark::State& s) { cerealRows(s, fixedData<Word64>(8 << 20), false); }
void Cereal_VecWord64_Decode(benchmark::State& s) { cerealRows(s, fixedData<Word64>(8 << 20), true); }
void Cereal_VecInt32_Encode(benchmark::State& s) { cerealRows(s, fixedData<platform::Int32>(16 << 20), false); }
void Cereal_VecInt32_Decode(benchmark::State& s) { cerealRows(s, fixedData<platform::Int32>(16 << 20), true); }
void Cereal_VecDouble_Encode(benchmark::State& s) { cerealRows(s, doubles(), false); }
void Cereal_VecDouble_Decode(benchmark::State& s) { cerealRows(s, doubles(), true); }
void Cereal_MapIntInt_Encode(benchmark::State& s) { cerealRows(s, intMap(), false); }
void Cereal_MapIntInt_Decode(benchmark::State& s) { cerealRows(s, intMap(), true); }
void Cereal_MapIntString_Encode(benchmark::State& s) { cerealRows(s, strMap8(), false); }
void Cereal_MapIntString_Decode(benchmark::State& s) { cerealRows(s, strMap8(), true); }
void Cereal_VecPoint_Encode(benchmark::State& s) { cerealRows(s, points(), false); }
void Cereal_VecPoint_Decode(benchmark::State& s) { cerealRows(s, points(), true); }
BENCHMARK(Cereal_VecWord64_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecWord64_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecInt32_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecInt32_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecDouble_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecDouble_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_MapIntInt_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_MapIntInt_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_MapIntString_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_MapIntString_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecPoint_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecPoint_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

#if WIRECODEC_BENCH_MSGPACK
template <class T>
void msgpackRows(benchmark::State& state, const T& value, bool decodeRow) {
  msgpack::sbuffer packed;
  msgpack::pack(packed, value);
  for (auto _ : state) {
        if (decodeRow) {
          msgpack::object_handle h = msgpack::unpack(packed.data(), packed.size());
          T out = h.get().as<T>();
          benchmark::DoNotOptimize(&out);
        } else {
          msgpack::sbuffer b;
          msgpack::pack(b, value);
          benchmark::DoNotOptimize(b.size());
        }
  }
}
void Msgpack_VecWord64_Encode(benchmark::State& s) { msgpackRows(s, fixedData<Word64>(8 << 20), false); }
void Msgpack_VecWord64_Decode(benchmark::State& s) { msgpackRows(s, fixedData<Word64>(8 << 20), true); }
void Msgpack_VecInt32_Encode(benchmark::State& s) { msgpackRows(s, fixedData<platform::Int32>(16 << 20), false); }
void Msgpack_VecInt32_Decode(benchmark::State& s) { msgpackRows(s, fixedData<platform::Int32>(16 << 20), true); }
void Msgpack_VecDouble_Encode(benchmark::State& s) { msgpackRows(s, doubles(), false); }
void Msgpack_VecDouble_Decode(benchmark::State& s) { msgpackRows(s, doubles(), true); }
void Msgpack_MapIntInt_Encode(benchmark::State& s) { msgpackRows(s, intMap(), false); }
void Msgpack_MapIntInt_Decode(benchmark::State& s) { msgpackRows(s, intMap(), true); }
void Msgpack_MapIntString_Encode(benchmark::State& s) { msgpackRows(s, strMap8(), false); }
void Msgpack_MapIntString_Decode(benchmark::State& s) { msgpackRows(s, strMap8(), true); }
void Msgpack_VecPoint_Encode(benchmark::State& s) { msgpackRows(s, points(), false); }
void Msgpack_VecPoint_Decode(benchmark::State& s) { msgpackRows(s, points(), true); }
BENCHMARK(Msgpack_VecWord64_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecWord64_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecInt32_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecInt32_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecDouble_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecDouble_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_MapIntInt_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_MapIntInt_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_MapIntString_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_MapIntString_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecPoint_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecPoint_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace

BENCHMARK_MAIN();
