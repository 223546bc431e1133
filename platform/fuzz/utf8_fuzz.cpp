// The strict UTF-8 decoder on any bytes: it succeeds or raises UnicodeException, a success
// re-encodes to the same bytes, and a failure names the first byte that no well-formed prefix
// reaches.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <platform/text/text.hpp>

#define FUZZ_CHECK(cond)                                                            \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                 \
    }                                                                               \
  } while (0)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::ByteString b = platform::ByteString::copy(data, size);
  std::size_t ok = platform::validUtf8Prefix(data, size);
  FUZZ_CHECK(ok <= size);
  try {
    platform::Text t = platform::decodeUtf8(b);
    FUZZ_CHECK(ok == size);
    platform::Text again = platform::Text::pack(t.unpack());
    FUZZ_CHECK(again.utf8() == b);
    FUZZ_CHECK(t.length() == static_cast<platform::Int>(t.unpack().size()));
  } catch (const platform::UnicodeException& e) {
    FUZZ_CHECK(ok < size);
    FUZZ_CHECK(e.offset() == static_cast<platform::Int64>(ok) && e.byte() == data[ok]);
    // The well-formed prefix decodes, and round-trips.
    platform::Text prefix = platform::decodeUtf8(b.take(static_cast<platform::Int>(ok)));
    FUZZ_CHECK(platform::Text::pack(prefix.unpack()).utf8() ==
               b.take(static_cast<platform::Int>(ok)));
  }
  return 0;
}
