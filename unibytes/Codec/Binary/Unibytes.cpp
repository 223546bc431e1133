/*
 * Packs one character's UTF-8 bytes into an owned vector.
 */
#include "Codec/Binary/Unibytes.hpp"

namespace foundry::codec_binary_unibytes {

using platform::Char;
using platform::Word8;

std::vector<Word8> encodeChar(Char c) {
  Word8 buf[4];
  int n = detail::encodeCharTo(c, buf);
  // Beyond n, buf stays uninitialized.
  return std::vector<Word8>(buf, buf + n);
}

}  // namespace foundry::codec_binary_unibytes
