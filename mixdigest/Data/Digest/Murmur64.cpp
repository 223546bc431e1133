/*
 * Feeds integers and byte strings into a running 64-bit hash one word at a time, and writes a hash
 * out as hexadecimal text. The hashing functions return an unfinalised hash, so calls can be
 * chained and their order affects the digest. Strict and lazy bytes share one loop and differ in
 * the tag mixed in first.
 */
#include "Data/Digest/Murmur64.hpp"

#include <vector>

namespace foundry {
namespace data_digest_murmur64 {

using platform::Word64;

Hash64 Hashable64<platform::Integer>::hash64Add(const platform::Integer& n, Hash64 h) {
  if (n.fitsInt()) return hash64AddInt(n.toInt(), h);
  h = hash64AddWord64(n.sign() > 0 ? 2ull : 1ull, h);
  std::vector<platform::Word8> bytes = n.magnitudeLE();
  // Rounds up to whole digits: 2^64 has nine magnitude bytes, so (9 + 7) / 8 = 2 digits, 0 then 1.
  std::vector<Word64> digits((bytes.size() + 7) / 8, 0ull);
  for (std::size_t i = 0; i < bytes.size(); ++i) digits[i / 8] |= Word64{bytes[i]} << (8 * (i % 8));
  while (!digits.empty() && digits.back() == 0) digits.pop_back();
  for (Word64 d : digits) h = hash64AddWord64(d, h);
  return h;
}

namespace {
Hash64 addBytes(const platform::Word8* p, std::size_t n, Hash64 h) {
  for (std::size_t i = 0; i < n; ++i) h = hash64AddWord64(p[i], h);
  return h;
}
}  // namespace

Hash64 Hashable64<platform::ByteString>::hash64Add(const platform::ByteString& b, Hash64 h) {
  return addBytes(b.data(), b.size(), hash64AddWord64(8ull, h));
}

Hash64 Hashable64<platform::LazyByteString>::hash64Add(const platform::LazyByteString& b,
                                                       Hash64 h) {
  h = hash64AddWord64(9ull, h);
  // Chunk boundaries add nothing, so "ab","cd" and "a","bcd" hash alike.
  for (const platform::ByteString& c : b.chunks()) h = addBytes(c.data(), c.size(), h);
  return h;
}

}  // namespace data_digest_murmur64

namespace platform {

void Show<data_digest_murmur64::Hash64>::showsPrec(int, data_digest_murmur64::Hash64 h,
                                                   String& out) {
  out += U"Hash64 0x";
  Word64 w = h.word();
  char32_t digits[16];
  int n = 0;
  // Tests after the first digit so that zero still prints as 0.
  do {
    digits[n++] = U"0123456789abcdef"[w & 0xF];
    w >>= 4;
  } while (w != 0);
  while (n > 0) out += digits[--n];
}

}  // namespace platform
}  // namespace foundry
