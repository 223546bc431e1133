// UTF-8 speed on 64 MiB of generated mixed-script text (ASCII, Latin, Greek, CJK and emoji words
// in lines of about 80 bytes, fixed seed), held strict and as a lazy byte string of 32 KiB
// chunks, each row against a peer in the same run (the ratio is ours over the peer's time):
//   ToString:   decoding into a String, against utfcpp's utf8::utf8to32;
//   Length:     counting characters, against utf8::distance and against a plain loop that
//               counts the bytes that are not continuation bytes;
//   Lines:      splitting into lines (each line's length summed), against a memchr loop;
//   FromString: encoding a String, against utf8::utf32to8.
// Both sides get the same room reserved where they build a string.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#if __has_include(<utf8.h>)
#include <utf8.h>
// Without this header the three utfcpp peers compile to empty bodies, and only the rows against
// the plain loops keep a working peer.
#define HAVE_UTFCPP 1
#endif

#include "Data/ByteString/Lazy/UTF8.hpp"
#include "Data/ByteString/UTF8.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace bsu = data_bytestring_utf8;
namespace lu = data_bytestring_lazy_utf8;
using platform::ByteString;
using platform::Char;
using platform::LazyByteString;
using platform::String;

namespace {

constexpr std::size_t kBytes = 64u << 20;
// The corpus is cut every 32768 bytes wherever that falls, so a character of two or more bytes can
// straddle two chunks. 64 MiB makes at least 2048 chunks.
constexpr std::size_t kChunk = 32u << 10;

// One text in three forms, so both sides of a row work on the same characters.
struct Corpus {
  String text;
  ByteString strict;
  LazyByteString lazy;
};

// Built on the first call and kept until the program ends, so pointers taken from it stay valid.
// Each word draws one script and 2 to 8 characters of it, then a space or a line feed.
const Corpus& corpus() {
  static const Corpus c = [] {
    // The engine's sequence is fixed by the C++ standard but the distributions are not, so the
    // text repeats with one standard library and may differ with another.
    std::mt19937 rng(42);
    auto pick = [&](Char lo, Char hi) {
      return static_cast<Char>(std::uniform_int_distribution<unsigned>(lo, hi)(rng));
    };
    String text;
    std::size_t bytes = 0, line = 0;
    // Tested between words only, so the text can pass kBytes by up to 32 bytes: from kBytes - 1,
    // eight 4-byte emoji and a separator add 33.
    while (bytes < kBytes) {
      int script = std::uniform_int_distribution<int>(0, 9)(rng);
      int len = std::uniform_int_distribution<int>(2, 8)(rng);
      for (int i = 0; i < len; ++i) {
        // Out of ten values, four give ASCII, two Latin, two Greek, one CJK and one emoji: script
        // 7 fails the first two tests and picks Greek.
        Char ch = script < 4   ? pick(U'a', U'z')
                  : script < 6 ? pick(U'\u00C0', U'\u00FF')
                  : script < 8 ? pick(U'\u03B1', U'\u03C9')
                  : script < 9 ? pick(U'\u4E00', U'\u9FFF')
                               : pick(U'\U0001F600', U'\U0001F64F');
        text += ch;
        // The encoded length of the character, so that the size and line limits count UTF-8 bytes
        // and not characters: U+00E9 adds 2, U+4E00 adds 3, U+1F600 adds 4.
        std::size_t n = ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
        bytes += n;
        line += n;
      }
      // Checked after a whole word, so no word is split. At 80 with its last space, a line can
      // still take a 32-byte word and end at 112.
      if (line >= 80) {
        text += U'\n';
        line = 0;
      } else {
        text += U' ';
      }
      bytes += 1;
      // After a line feed this leaves the count at 1, so later lines can close with 79 bytes of
      // their own where the first needs 80.
      line += 1;
    }
    ByteString strict = bsu::fromString(text);
    std::vector<ByteString> chunks;
    // The bound keeps an empty chunk from being made; the last chunk holds what is left.
    for (std::size_t i = 0; i < strict.size(); i += kChunk)
      chunks.push_back(strict.drop(static_cast<platform::Int64>(i)).take(kChunk));
    return Corpus{std::move(text), strict, LazyByteString::fromChunks(chunks)};
  }();
  return c;
}

const char* first() { return reinterpret_cast<const char*>(corpus().strict.data()); }
const char* last() { return first() + corpus().strict.size(); }

void utfcppToString() {
#ifdef HAVE_UTFCPP
  std::u32string out;
  // One slot per byte is an upper limit on the characters, so the appends never reallocate.
  out.reserve(corpus().strict.size());
  utf8::utf8to32(first(), last(), std::back_inserter(out));
  benchmark::DoNotOptimize(out.data());
#endif
}

// Our side is the first function and the peer the second, as in each row below.
void ToString_Strict(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        String s = platform::collect<String>(bsu::toString(corpus().strict));
        benchmark::DoNotOptimize(s.data());
      },
      utfcppToString);
}

void ToString_Lazy(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        String s;
        s.reserve(corpus().strict.size());
        // The list decodes as it is walked, so this loop times the decoding together with the
        // appends.
        for (Char c : lu::toString(corpus().lazy)) s.push_back(c);
        benchmark::DoNotOptimize(s.data());
      },
      utfcppToString);
}

void utfcppDistance() {
#ifdef HAVE_UTFCPP
  benchmark::DoNotOptimize(utf8::distance(first(), last()));
#endif
}

// A continuation byte has 10 as its top bits. For E2 82 AC the masked values are C0, 80 and 80, so
// only the lead counts and n grows by 1. This equals the character count only for well-formed
// text, as the corpus is.
void plainCount() {
  std::size_t n = 0;
  for (const platform::Word8* p = corpus().strict.begin(); p != corpus().strict.end(); ++p)
    n += (*p & 0xC0) != 0x80;
  benchmark::DoNotOptimize(n);
}

void Length_Strict_vs_utfcpp(benchmark::State& state) {
  bench::compare(
      state, [] { benchmark::DoNotOptimize(bsu::length(corpus().strict)); }, utfcppDistance);
}
void Length_Strict_vs_plainLoop(benchmark::State& state) {
  bench::compare(state, [] { benchmark::DoNotOptimize(bsu::length(corpus().strict)); }, plainCount);
}
void Length_Lazy_vs_utfcpp(benchmark::State& state) {
  bench::compare(
      state, [] { benchmark::DoNotOptimize(lu::length(corpus().lazy)); }, utfcppDistance);
}
void Length_Lazy_vs_plainLoop(benchmark::State& state) {
  bench::compare(state, [] { benchmark::DoNotOptimize(lu::length(corpus().lazy)); }, plainCount);
}

// Sums the line lengths without their feeds. When no feed is found, the rest up to e is the last
// line; a feed as the very last byte leaves p equal to e, so no empty line follows it.
void memchrLines() {
  std::size_t total = 0;
  const char* p = first();
  const char* e = last();
  while (p < e) {
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(e - p)));
    const char* end = nl ? nl : e;
    total += static_cast<std::size_t>(end - p);
    p = end + 1;
  }
  benchmark::DoNotOptimize(total);
}

void Lines_Strict(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        std::size_t total = 0;
        for (const ByteString& l : bsu::lines(corpus().strict)) total += l.size();
        benchmark::DoNotOptimize(total);
      },
      memchrLines);
}

void Lines_Lazy(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        std::size_t total = 0;
        // A line that crosses a chunk boundary lies in more than one chunk, so its length is the
        // sum over them.
        for (const LazyByteString& l : lu::lines(corpus().lazy))
          for (const ByteString& c : l.chunks()) total += c.size();
        benchmark::DoNotOptimize(total);
      },
      memchrLines);
}

void utfcppFromString() {
#ifdef HAVE_UTFCPP
  std::string out;
  // The exact size of the result, since strict is the encoding of this same text.
  out.reserve(corpus().strict.size());
  utf8::utf32to8(corpus().text.begin(), corpus().text.end(), std::back_inserter(out));
  benchmark::DoNotOptimize(out.data());
#endif
}

void FromString_Strict(benchmark::State& state) {
  bench::compare(
      state, [] { benchmark::DoNotOptimize(bsu::fromString(corpus().text).data()); },
      utfcppFromString);
}

void FromString_Lazy(benchmark::State& state) {
  bench::compare(
      state,
      [] {
        std::size_t total = 0;
        LazyByteString s = lu::fromString(corpus().text);
        // Walking every chunk makes the whole encoding happen inside the timed function. Replacing
        // s by its rest means the loop does not hold on to the chunks it has passed.
        while (auto step = s.uncons()) {
          total += step->first.size();
          s = std::move(step->second);
        }
        benchmark::DoNotOptimize(total);
      },
      utfcppFromString);
}

}  // namespace

BENCHMARK(ToString_Strict)->Unit(benchmark::kMillisecond);
BENCHMARK(ToString_Lazy)->Unit(benchmark::kMillisecond);
BENCHMARK(Length_Strict_vs_utfcpp)->Unit(benchmark::kMillisecond);
BENCHMARK(Length_Strict_vs_plainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Length_Lazy_vs_utfcpp)->Unit(benchmark::kMillisecond);
BENCHMARK(Length_Lazy_vs_plainLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(Lines_Strict)->Unit(benchmark::kMillisecond);
BENCHMARK(Lines_Lazy)->Unit(benchmark::kMillisecond);
BENCHMARK(FromString_Strict)->Unit(benchmark::kMillisecond);
BENCHMARK(FromString_Lazy)->Unit(benchmark::kMillisecond);
}  // namespace foundry
int main(int argc, char** argv) {
  using namespace foundry;
  corpus();  // built once, before any timing
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
