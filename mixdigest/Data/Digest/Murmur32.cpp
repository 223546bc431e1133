/*
 * Mixes big integers and byte strings into a running 32-bit hash word by word, and renders a hash
 * as text. Order matters: a sign or tag word goes in before the contents.
 */
#include "Data/Digest/Murmur32.hpp"

#include <vector>

namespace foundry {
namespace data_digest_murmur32 {

using platform::Word32;

Hash32 Hashable32<platform::Integer>::hash32Add(const platform::Integer& n, Hash32 h) {
  if (n.fitsInt()) return hash32AddInt(n.toInt(), h);
  h = hash32AddWord32(n.sign() > 0 ? 2u : 1u, h);
  std::vector<platform::Word8> bytes = n.magnitudeLE();
  // Rounds up, so 5 bytes need 2 digits; byte 4 then becomes the low byte of digit 1.
  std::vector<Word32> digits((bytes.size() + 3) / 4, 0u);
  for (std::size_t i = 0; i < bytes.size(); ++i) digits[i / 4] |= Word32{bytes[i]} << (8 * (i % 4));
  while (!digits.empty() && digits.back() == 0) digits.pop_back();
  // Zero digits at the top are gone by now, so padding in the magnitude cannot change the hash.
  for (Word32 d : digits) h = hash32AddWord32(d, h);
  return h;
}

namespace {
Hash32 addBytes(const platform::Word8* p, std::size_t n, Hash32 h) {
  for (std::size_t i = 0; i < n; ++i) h = hash32AddWord32(p[i], h);
  return h;
}
}  // namespace

Hash32 Hashable32<platform::ByteString>::hash32Add(const platform::ByteString& b, Hash32 h) {
  return addBytes(b.data(), b.size(), hash32AddWord32(8u, h));
}

Hash32 Hashable32<platform::LazyByteString>::hash32Add(const platform::LazyByteString& b,
                                                       Hash32 h) {
  h = hash32AddWord32(9u, h);
  // Chunk borders add nothing, so the same bytes cut differently hash alike.
  for (const platform::ByteString& c : b.chunks()) h = addBytes(c.data(), c.size(), h);
  return h;
}

}  // namespace data_digest_murmur32

namespace platform {

void Show<data_digest_murmur32::Hash32>::showsPrec(int, data_digest_murmur32::Hash32 h,
                                                   String& out) {
  out += U"Hash32 0x";
  Word32 w = h.word();
  char32_t digits[8];
  int n = 0;
  // Runs at least once, so zero prints as "0".
  do {
    digits[n++] = U"0123456789abcdef"[w & 0xF];
    w >>= 4;
  } while (w != 0);
  while (n > 0) out += digits[--n];
}

}  // namespace platform
}  // namespace foundry
