// Shared pieces of the unibytes fuzzers: a check that aborts, and the inputs made from the
// fuzzer's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/list.hpp>

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace foundry::fuzz {

using platform::ByteString;
using platform::Char;
using platform::LazyByteString;
using platform::String;
using platform::Word8;

// Scalar values other than U+FFFE and U+FFFF, three input bytes each: the strings that both
// rule sets read back as they were encoded.
inline String scalarString(const std::uint8_t* p, std::size_t n) {
  String s;
  for (std::size_t i = 0; i + 3 <= n; i += 3) {
    Char c = static_cast<Char>((p[i] << 16 | p[i + 1] << 8 | p[i + 2]) % 0x110000);
    if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) c = U'?';
    s += c;
  }
  return s;
}

// The bytes cut into chunks at the positions that `cuts` chooses (each byte of `cuts` is the
// length of the next chunk, 1 to 16; the last chunk takes what is left).
inline LazyByteString chunked(const ByteString& b, const std::uint8_t* cuts, std::size_t ncuts) {
  std::vector<ByteString> chunks;
  std::size_t pos = 0;
  for (std::size_t i = 0; i < ncuts && pos < b.size(); ++i) {
    std::size_t len = 1 + cuts[i] % 16;
    chunks.push_back(
        b.drop(static_cast<platform::Int64>(pos)).take(static_cast<platform::Int64>(len)));
    pos += len;
  }
  if (pos < b.size()) chunks.push_back(b.drop(static_cast<platform::Int64>(pos)));
  return LazyByteString::fromChunks(chunks);
}

template <class R>
String str(R&& r) {
  return platform::collect<String>(std::forward<R>(r));
}

}  // namespace foundry::fuzz
