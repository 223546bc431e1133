// The strict UTF-8 decoder on any bytes: it succeeds or raises UnicodeException, a success
// re-encodes to the same bytes, and a failure names the first byte that no well-formed prefix
// reaches. A reference decoder written from the definition of UTF-8 (the code point of a sequence
// is computed, then rejected when overlong, a surrogate or above U+10FFFF) decides which inputs
// are well formed and how many characters they hold. The file-system encoding reads any bytes
// (well-formed ones as the strict decoder does) and encodes its reading back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <platform/text/fsencoding.hpp>
#include <platform/text/text.hpp>

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

namespace foundry {
namespace {

// The length of the longest well-formed prefix of p, and the number of characters in it.
std::pair<std::size_t, std::size_t> referencePrefix(const std::uint8_t* p, std::size_t n) {
  std::size_t i = 0, chars = 0;
  while (i < n) {
    const std::uint8_t b = p[i];
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + len > n) break;
    std::uint32_t c = len == 1 ? b : b & (0x7F >> len);
    bool ok = true;
    for (std::size_t k = 1; k < len; ++k) {
      ok = ok && (p[i + k] >> 6) == 2;
      c = c << 6 | (p[i + k] & 0x3F);
    }
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!ok || c < kLeast[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) break;
    i += len;
    ++chars;
  }
  return {i, chars};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::ByteString b = platform::ByteString::copy(data, size);
  std::size_t ok = platform::validUtf8Prefix(data, size);
  FUZZ_CHECK(ok <= size);
  const auto [refOk, refChars] = referencePrefix(data, size);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const platform::String name = platform::decodeFilePath(bytes);
  FUZZ_CHECK(platform::encodeFilePath(name) == bytes);
  try {
    platform::Text t = platform::decodeUtf8(b);
    FUZZ_CHECK(name == t.unpack());
    FUZZ_CHECK(ok == size && refOk == size);
    FUZZ_CHECK(t.length() == static_cast<platform::Int>(refChars));
    platform::Text again = platform::Text::pack(t.unpack());
    FUZZ_CHECK(again.utf8() == b);
    FUZZ_CHECK(t.length() == static_cast<platform::Int>(t.unpack().size()));
  } catch (const platform::UnicodeException& e) {
    FUZZ_CHECK(ok < size && refOk == ok);
    FUZZ_CHECK(e.offset() == static_cast<platform::Int64>(ok) && e.byte() == data[ok]);
    // The well-formed prefix decodes, and round-trips.
    platform::Text prefix = platform::decodeUtf8(b.take(static_cast<platform::Int>(ok)));
    FUZZ_CHECK(platform::Text::pack(prefix.unpack()).utf8() ==
               b.take(static_cast<platform::Int>(ok)));
  }
  return 0;
}
}  // namespace foundry
