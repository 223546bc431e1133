// The standard wire forms of maps and records against the plain C++ way of writing and reading
// the same bytes, in the same run (`ratio` = wire form / baseline): a hand loop over one buffer
// writing exactly the wire bytes; encodings_bench.cpp takes vectors and strings. Encoding runs
// `encode` and consumes the chunks; decoding runs `decode` over the bytes cut into 32 KiB chunks.
// Peers, when their headers are installed, run as their own rows: cereal's binary archive
// (libcereal-dev) and msgpack-cxx (libmsgpack-cxx-dev), giving their own time to compare with the
// wire form's rows.
#include <map>
#include <string>
#include <vector>

#include "encodings_bench.hpp"

namespace foundry {
namespace {

using namespace encodings;

// Times maps and vectors of 2^20 entries being encoded and decoded; each ratio row builds its data
// first, then hands bench::compare two callables, the codec's and a hand loop's. The hand loops
// lean on facts the builders fix: keys rise, strings are short ASCII and no double is zero, so
// changing a builder means rechecking buffer sizes and pointer steps. Encoding loops write into
// the shared buffer, replaced on each run, while decoding loops walk in one piece the same bytes
// that the codec reads in chunks.
std::map<Int, Int> intMap() {
  std::map<Int, Int> m;
  for (Int i = 0; i < (1 << 20); ++i) m.emplace_hint(m.end(), i * 3, i);
  return m;
}
// Values run from "v0" to "v999" and repeat every 1000 keys, so each is 2 to 4 ASCII bytes long.
// The string row's buffer size depends on that limit.
std::map<Int, std::string> strMap8() {
  std::map<Int, std::string> m;
  for (Int i = 0; i < (1 << 20); ++i) m.emplace_hint(m.end(), i, "v" + std::to_string(i % 1000));
  return m;
}
// Widens each char of strMap8 to one element of platform::String, which is a correct conversion
// only because the text is ASCII.
std::map<Int, platform::String> strMap() {
  std::map<Int, platform::String> m;
  for (const auto& [k, v] : strMap8()) m.emplace_hint(m.end(), k, platform::String(v.begin(), v.end()));
  return m;
}
// The added 0.5 keeps every y non-zero, even at i = 0, so each double takes the 25-byte form and
// no point takes the short one.
std::vector<Point> points() {
  std::vector<Point> v(1 << 20);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = Point{static_cast<Int>(i), static_cast<double>(i) + 0.5};
  return v;
}

// The hand loop of a map from Int to Int: count, then key and value.
void handMap(const std::map<Int, Int>& m) {
  // Must come before data(), since resize replaces the whole vector and an older pointer would
  // dangle.
  buffer.resize(8 + 16 * m.size());
  Word8* p = be64(m.size(), buffer.data());
  // The inner call runs first and returns the position after the key, so the key lands before its
  // value.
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
        // Skips the 8-byte count; the loop takes the number of entries from m instead.
        const Word8* p = b.data() + 8;
        // Entries arrive in ascending key order, so the end hint is right each time and spares a
        // tree search.
        for (std::size_t i = 0; i < m.size(); ++i, p += 16) out.emplace_hint(out.end(), rd64(p), rd64(p + 8));
        benchmark::DoNotOptimize(out.size());
      });
}
void MapIntString_Encode(benchmark::State& state) {
  auto m = strMap();
  bench::compare(state, [&] { benchmark::DoNotOptimize(consume(data_binary::encode(m))); },
                 [&] {
                   // Room per entry is 8 bytes of key, 8 of length and up to 8 of text. The
                   // longest value, "v999", uses 4, so an entry fills at most 20 of its 24 bytes;
                   // handUtf8 checks no bound.
                   buffer.resize(8 + 24 * m.size());
                   Word8* p = be64(m.size(), buffer.data());
                   for (const auto& [k, v] : m) {
                     // The length prefix counts characters, not UTF-8 bytes; the two agree here
                     // only for ASCII.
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
          // Steps over key and length to the text. For "v12" n is 3, so the entry spans 16 + 3 =
          // 19 bytes and the next key starts right after it.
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
                   // A point is 8 bytes of x and 25 of y, 33 in all, after the 8-byte count.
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
        // Sized up front so that the loop fills elements in place and never reallocates.
        std::vector<Point> out(v.size());
        const Word8* p = b.data() + 8;
        for (Point& q : out) {
          q.x = static_cast<Int>(rd64(p));
          p += 8;
          // Takes p by reference and moves it past the double itself, so only x needs an explicit
          // step.
          q.y = handReadDouble(p);
        }
        benchmark::DoNotOptimize(out.data());
      });
}

// Iterations(3) fixes the count, so the library does not search for one by running these slow rows
// repeatedly.
BENCHMARK(MapIntInt_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MapIntInt_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MapIntString_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MapIntString_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VecPoint_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(VecPoint_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);

#if WIRECODEC_BENCH_CEREAL
// The last argument picks the timed direction: false encodes, true decodes. The string rows use
// strMap8, whose std::string values the included cereal headers cover.
void Cereal_MapIntInt_Encode(benchmark::State& s) { cerealRows(s, intMap(), false); }
void Cereal_MapIntInt_Decode(benchmark::State& s) { cerealRows(s, intMap(), true); }
void Cereal_MapIntString_Encode(benchmark::State& s) { cerealRows(s, strMap8(), false); }
void Cereal_MapIntString_Decode(benchmark::State& s) { cerealRows(s, strMap8(), true); }
void Cereal_VecPoint_Encode(benchmark::State& s) { cerealRows(s, points(), false); }
void Cereal_VecPoint_Decode(benchmark::State& s) { cerealRows(s, points(), true); }
BENCHMARK(Cereal_MapIntInt_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_MapIntInt_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_MapIntString_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_MapIntString_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecPoint_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Cereal_VecPoint_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

#if WIRECODEC_BENCH_MSGPACK
// The same data and flag as the cereal rows; Point is packed through its MSGPACK_DEFINE.
void Msgpack_MapIntInt_Encode(benchmark::State& s) { msgpackRows(s, intMap(), false); }
void Msgpack_MapIntInt_Decode(benchmark::State& s) { msgpackRows(s, intMap(), true); }
void Msgpack_MapIntString_Encode(benchmark::State& s) { msgpackRows(s, strMap8(), false); }
void Msgpack_MapIntString_Decode(benchmark::State& s) { msgpackRows(s, strMap8(), true); }
void Msgpack_VecPoint_Encode(benchmark::State& s) { msgpackRows(s, points(), false); }
void Msgpack_VecPoint_Decode(benchmark::State& s) { msgpackRows(s, points(), true); }
BENCHMARK(Msgpack_MapIntInt_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_MapIntInt_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_MapIntString_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_MapIntString_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecPoint_Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Msgpack_VecPoint_Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace
}  // namespace foundry

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
