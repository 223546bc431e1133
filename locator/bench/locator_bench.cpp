// Path-string speed, each row against the plain C++ way in the same run (the ratio is ours over
// the baseline's time):
//   EncodeUtf, DecodeUtf: the POSIX strict UTF-8 conversions of 1 MiB of ASCII and of mixed-script
//     text (Latin, Greek, CJK and emoji words, fixed seed), against a hand loop that validates and
//     converts into a buffer reserved once;
//   Compare: ordering two 4 KiB strings that differ in their last byte, against memcmp;
//   Split: cutting 1 MiB of 16-bit units at 0x5C (path components of 1 to 16 units), against a
//     loop over a std::u16string_view that collects the pieces as views.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "System/OsPath/Data/ByteString/Short/Word16.hpp"
#include "System/OsString/Posix.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace px = system_osstring_posix;
namespace w = system_ospath_data_bytestring_short_word16;
using platform::Char;
using platform::String;
using platform::Word8;

namespace {

// Lower bound on the input size, 1,048,576 bytes. The ASCII text counts characters against it, the
// mixed text counts encoded UTF-8 bytes, and the split input counts two bytes per unit.
constexpr std::size_t kBytes = 1u << 20;

// Draws from 0x20 to 0x7E, so each character encodes to one byte and the text is exactly kBytes
// long in both forms. The constant seed gives the same text on each call.
String asciiText() {
  std::mt19937 rng(7);
  String s;
  while (s.size() < kBytes) s += static_cast<Char>(std::uniform_int_distribution<int>(0x20, 0x7E)(rng));
  return s;
}

// Builds words of 2 to 9 characters, one script per word, each followed by a space. The ranges
// stay clear of the surrogates, so strict encoding accepts the text. The size is tested only
// between words: a last word of nine emoji adds 37 bytes with its space, so the total can pass
// kBytes by up to 36.
String mixedText() {
  std::mt19937 rng(42);
  auto pick = [&](Char lo, Char hi) { return static_cast<Char>(std::uniform_int_distribution<unsigned>(lo, hi)(rng)); };
  String s;
  std::size_t bytes = 0;
  while (bytes < kBytes) {
    int script = std::uniform_int_distribution<int>(0, 4)(rng);
    int len = std::uniform_int_distribution<int>(2, 9)(rng);
    for (int i = 0; i < len; ++i) {
      Char c = script == 0 ? pick('a', 'z') : script == 1 ? pick(0xE0, 0xFF) : script == 2 ? pick(0x3B1, 0x3C9)
               : script == 3 ? pick(0x4E00, 0x9FFF) : pick(0x1F600, 0x1F64F);
      s += c;
      // Adds the UTF-8 length rather than one per character: 0xE9 counts 2, 0x4E00 counts 3 and
      // 0x1F600 counts 4.
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    s += U' ';
    ++bytes;
  }
  return s;
}

// The hand loops: strict UTF-8 both ways, into a buffer reserved once.
bool handEncode(const String& s, std::string& out) {
  // Clearing keeps the capacity, so once the caller's buffer has grown, later calls with the same
  // text do not allocate.
  out.clear();
  // Four bytes is the longest encoding of a character, so no push_back below has to reallocate.
  out.reserve(s.size() * 4);
  for (Char c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // Surrogates fall inside the three-byte range and need their own refusal. On failure `out`
      // keeps what was encoded so far.
      if (c >= 0xD800 && c <= 0xDFFF) return false;
      // For 0x20AC the three bytes are 0xE0 | 2 = E2, 0x80 | 2 = 82 and 0x80 | 0x2C = AC.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      if (c > 0x10FFFF) return false;
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

// Returns false at the first malformed sequence, with the characters decoded before it left in
// `out`.
bool handDecode(const std::string& b, String& out) {
  out.clear();
  // Each character uses up at least one byte, so the byte count bounds the number of characters.
  out.reserve(b.size());
  const auto* p = reinterpret_cast<const unsigned char*>(b.data());
  std::size_t i = 0, n = b.size();
  while (i < n) {
    unsigned c = p[i];
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int len;
    // The range allowed for the next continuation byte. Some lead bytes narrow it for the second
    // byte only.
    unsigned lo = 0x80, hi = 0xBF;
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      c &= 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      // After E0, a second byte below A0 would be an overlong form of a value under 0x800; after
      // ED, one above 9F would give a surrogate.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
      c &= 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      // After F0, a second byte below 90 would encode a value under 0x10000; after F4, one above
      // 8F would pass 0x10FFFF.
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
      c &= 0x07;
    } else {
      return false;
    }
    // Has to come before the loop, which reads up to p[i + len - 1] with no bound check of its
    // own.
    if (i + len > n) return false;
    for (int k = 1; k < len; ++k) {
      unsigned x = p[i + k];
      if (x < lo || x > hi) return false;
      // From the third byte on, the full continuation range applies again.
      lo = 0x80;
      hi = 0xBF;
      // Shifts in six bits per byte: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
      c = (c << 6) | (x & 0x3F);
    }
    out.push_back(c);
    i += len;
  }
  return true;
}

// `out` lives outside the measured lambdas, so the hand loop reuses one buffer across calls.
void encodeRow(benchmark::State& state, const String& text) {
  std::string out;
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(px::encodeUtf(text)); },
      [&] { benchmark::DoNotOptimize(handEncode(text, out)); });
  // Exact for ASCII; the mixed text may be up to 36 bytes longer than the size counted here.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kBytes));
}

// Encodes the text once up front and copies the result into a std::string, so both sides decode
// identical bytes.
void decodeRow(benchmark::State& state, const String& text) {
  px::PosixString p = px::encodeUtf(text);
  std::string bytes(reinterpret_cast<const char*>(p.getPosixString.data()), p.getPosixString.size());
  String out;
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(px::decodeUtf(p)); },
      [&] { benchmark::DoNotOptimize(handDecode(bytes, out)); });
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}

void EncodeUtfAscii(benchmark::State& state) { encodeRow(state, asciiText()); }
void EncodeUtfMixed(benchmark::State& state) { encodeRow(state, mixedText()); }
void DecodeUtfAscii(benchmark::State& state) { decodeRow(state, asciiText()); }
void DecodeUtfMixed(benchmark::State& state) { decodeRow(state, mixedText()); }

// The first 4095 bytes are equal, so neither side can settle the order before the last byte.
void Compare4KiB(benchmark::State& state) {
  std::vector<Word8> a(4096, 'x');
  std::vector<Word8> b = a;
  b.back() = 'y';
  px::PosixString pa = px::PS(platform::ShortByteString(a.data(), a.size()));
  px::PosixString pb = px::PS(platform::ShortByteString(b.data(), b.size()));
  bench::compare(
      state,
      [&] {
        // One call covers 1000 comparisons, so the time reported is for the thousand, not for one.
        for (int i = 0; i < 1000; ++i) {
          benchmark::DoNotOptimize(pa < pb);
          // Makes the compiler assume memory has changed, so it cannot compute the comparison once
          // and reuse it for the whole loop.
          benchmark::ClobberMemory();
        }
      },
      [&] {
        for (int i = 0; i < 1000; ++i) {
          benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size()) < 0);
          benchmark::ClobberMemory();
        }
      });
}

// Each component is followed by a backslash, the last one too, so the input ends in a separator
// and the final piece is empty.
void SplitBackslash(benchmark::State& state) {
  std::mt19937 rng(3);
  std::u16string units;
  while (units.size() * 2 < kBytes) {
    int len = std::uniform_int_distribution<int>(1, 16)(rng);
    for (int i = 0; i < len; ++i) units.push_back(static_cast<char16_t>(std::uniform_int_distribution<int>(0x61, 0x7A)(rng)));
    units.push_back(u'\\');
  }
  std::vector<platform::Word16> v(units.begin(), units.end());
  platform::ShortByteString s = w::pack(v);
  // Refers to the storage of `units`, which must stay alive and unchanged while the baseline runs.
  std::u16string_view view(units);
  std::vector<std::u16string_view> pieces;
  bench::compare(
      state, [&] { benchmark::DoNotOptimize(w::split(0x5C, s)); },
      [&] {
        pieces.clear();
        std::size_t start = 0;
        while (true) {
          // For "ab\cd\" the pieces are "ab", "cd" and "". After the last separator `start` equals
          // the size, find gives npos, and substr at the size is a valid empty view.
          std::size_t at = view.find(u'\\', start);
          if (at == std::u16string_view::npos) {
            pieces.push_back(view.substr(start));
            break;
          }
          pieces.push_back(view.substr(start, at - start));
          start = at + 1;
        }
        benchmark::DoNotOptimize(pieces.data());
      });
}

}  // namespace

BENCHMARK(EncodeUtfAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeUtfMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeUtfAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeUtfMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(Compare4KiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(SplitBackslash)->Unit(benchmark::kMillisecond);
}  // namespace foundry
BENCHMARK_MAIN();
