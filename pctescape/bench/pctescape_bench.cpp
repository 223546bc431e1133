// Percent-encoding speed over 16 MiB of text, ASCII-heavy (words, blanks and punctuation) and
// non-ASCII (Latin, Greek and CJK words), each against a plain loop over a 256-entry table into
// a std::string in the same run (the ratio is ours over the loop's time):
//   Encode*: `encodeByteString` against a loop that copies the unreserved bytes and escapes the
//            others;
//   Decode*: `decodeByteString` of the encoded text against a loop that turns "%XX" into the byte.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include <platform/bytes/bytestring.hpp>

#include "Network/Pctescape.hpp"
#include "bench_compare.hpp"

namespace foundry {
namespace np = network_pctescape;
using platform::ByteString;

namespace {

constexpr std::size_t kBytes = 16u << 20;

// Appends random pieces until the text holds kBytes. The last round starts below kBytes and adds
// at most 10 bytes (9 letters and a separator), so the 32 spare bytes reserved rule out a
// reallocation.
std::string words(bool ascii) {
  // Fixed seeds give the same text in every run, so ratios from different runs compare the same
  // work.
  std::mt19937 rng(ascii ? 1 : 2);
  // The euro piece is two literals because a hex escape takes every hex digit that follows: in one
  // literal, the 5 would join \xac.
  const char* pieces[] = {"caf\xc3\xa9", "\xce\xb1\xce\xb2\xce\xb3", "\xe6\x97\xa5\xe6\x9c\xac",
                          "na\xc3\xafve",
                          "\xe2\x82\xac"
                          "5"};
  std::string s;
  s.reserve(kBytes + 32);
  while (s.size() < kBytes) {
    if (ascii) {
      std::size_t n = 2 + rng() % 8;
      for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + rng() % 26);
      // Six of these eight get escaped; '.' and '-' are unreserved.
      s += " ,/.?-&="[rng() % 8];
    } else {
      s += pieces[rng() % 5];
      s += ' ';
    }
  }
  return s;
}

struct Corpus {
  ByteString ascii, other, asciiEncoded, otherEncoded;
};
// Built on the first call. The benchmarks evaluate `corpus()` as an argument of `run`, before the
// timed loop, so neither building nor pre-encoding is measured.
const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus k;
    k.ascii = ByteString::fromString(words(true));
    k.other = ByteString::fromString(words(false));
    k.asciiEncoded = np::encodeByteString(k.ascii);
    k.otherEncoded = np::encodeByteString(k.other);
    return k;
  }();
  return c;
}

struct Tables {
  bool keep[256];
  int hex[256];
  Tables() {
    for (int b = 0; b < 256; ++b) {
      keep[b] = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                b == '-' || b == '.' || b == '_' || b == '~';
      hex[b] = b >= '0' && b <= '9'   ? b - '0'
               : b >= 'a' && b <= 'f' ? b - 'a' + 10
               : b >= 'A' && b <= 'F' ? b - 'A' + 10
                                      : -1;
    }
  }
};
const Tables tables;

std::string plainEncode(const ByteString& in) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Half as much again covers the ASCII text; the non-ASCII one encodes to about 2.5 times its
  // size, so there the string grows on the way.
  out.reserve(in.size() + in.size() / 2);
  for (std::size_t i = 0; i < in.size(); ++i) {
    unsigned char b = in.data()[i];
    if (tables.keep[b]) {
      out += static_cast<char>(b);
    } else {
      char e[3] = {'%', digits[b >> 4], digits[b & 0xF]};
      out.append(e, 3);
    }
  }
  return out;
}

// Writes raw bytes without checking UTF-8, whereas `decodeByteString` turns %FF into U+FFFD. The
// encoded corpora hold only well-formed UTF-8, so both give the same bytes here.
std::string plainDecode(const ByteString& in) {
  std::string out;
  out.reserve(in.size());
  const unsigned char* p = in.data();
  std::size_t n = in.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The test i + 2 < n keeps both digit reads inside the input; a '%' without two hex digits
    // after it is copied as it is. For "%2F", 2 * 16 + 15 = 47, which is '/'.
    if (p[i] == '%' && i + 2 < n && tables.hex[p[i + 1]] >= 0 && tables.hex[p[i + 2]] >= 0) {
      out += static_cast<char>(tables.hex[p[i + 1]] * 16 + tables.hex[p[i + 2]]);
      i += 2;
    } else {
      out += static_cast<char>(p[i]);
    }
  }
  return out;
}

void run(benchmark::State& state, bool encode, const ByteString& in) {
  if (encode) {
    bench::compare(
        state, [&] { benchmark::DoNotOptimize(np::encodeByteString(in)); },
        [&] { benchmark::DoNotOptimize(plainEncode(in)); });
  } else {
    bench::compare(
        state, [&] { benchmark::DoNotOptimize(np::decodeByteString(in)); },
        [&] { benchmark::DoNotOptimize(plainDecode(in)); });
  }
  // Counts input bytes, so the decoders' rate is over the longer, encoded text.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}

void EncodeAscii(benchmark::State& s) { run(s, true, corpus().ascii); }
void EncodeNonAscii(benchmark::State& s) { run(s, true, corpus().other); }
void DecodeAscii(benchmark::State& s) { run(s, false, corpus().asciiEncoded); }
void DecodeNonAscii(benchmark::State& s) { run(s, false, corpus().otherEncoded); }
BENCHMARK(EncodeAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeNonAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAscii)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeNonAscii)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace foundry

BENCHMARK_MAIN();
