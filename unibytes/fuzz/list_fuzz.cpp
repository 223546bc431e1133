// The list codec: decode, decodeString and isUTF8Encoded on any bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Codec/Binary/Unibytes.hpp"
#include "fuzz_input.hpp"

namespace foundry {
namespace cbu = codec_binary_unibytes;
using fuzz::str;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<platform::Word8> bytes(data, data + size);
  platform::String asChars(data, data + size);
  platform::String decoded = str(cbu::decode(bytes));
  FUZZ_CHECK(decoded.size() <= size);
  FUZZ_CHECK(str(cbu::decodeString(asChars)) == decoded);
  bool wellFormed = cbu::isUTF8Encoded(asChars);
  // Well-formed bytes are the encoding of what they decode to, and only those hold no U+FFFD
  // but for encoded U+FFFD itself.
  if (wellFormed) {
    FUZZ_CHECK(platform::collect<std::vector<platform::Word8>>(cbu::encode(decoded)) == bytes);
    FUZZ_CHECK(cbu::utf8Encode(asChars) == asChars);
  }
  if (!wellFormed) FUZZ_CHECK(decoded.find(U'\uFFFD') != platform::String::npos);
  platform::String s = fuzz::scalarString(data, size);
  FUZZ_CHECK(str(cbu::decode(cbu::encode(s))) == s);
  FUZZ_CHECK(cbu::isUTF8Encoded(str(cbu::encodeString(s))));
  return 0;
}
}  // namespace foundry
