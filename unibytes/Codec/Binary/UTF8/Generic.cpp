/*
 * Supplies the byte-container operations that the character algorithms use for byte lists, along
 * with the empty-container error for all three container kinds. List cuts clamp their count first
 * and then copy the bytes into new vectors. Each tail checks for an empty input before cutting,
 * and the three share one call stack for the error they raise.
 */
#include "Codec/Binary/UTF8/Generic.hpp"

namespace foundry::codec_binary_utf8_generic {

using platform::ByteString;
using platform::Int64;
using platform::LazyByteString;
using platform::Word8;

namespace {

// Where `tail` raises the empty-container error: the call in `raiseEmptyTail` below.
constexpr platform::SrcLoc kTailSite{
    "unibytes", "Codec.Binary.UTF8.Generic", "Codec/Binary/UTF8/Generic", 12, 3, 12, 62};

[[noreturn]] void raiseEmptyTail(std::u32string_view container) {
  platform::errorEmpty(U"tail", container, tailCallStack());
}

using Bytes = std::vector<Word8>;

// Tests the sign before the cast, since a negative count would turn into a huge unsigned one. For
// size 3, -1 gives 0, 2 gives 2 and 9 gives 3.
std::size_t clampTo(Int64 n, std::size_t size) {
  return n <= 0 ? 0 : static_cast<std::size_t>(n) > size ? size : static_cast<std::size_t>(n);
}

}  // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for callers.
const platform::CallStack& tailCallStack() {
  static const platform::CallStack cs{{U"tail", kTailSite}};
  return cs;
}

std::pair<Bytes, Bytes> UTF8Bytes<Bytes>::bsplit(Int64 n, const Bytes& b) {
  std::size_t k = clampTo(n, b.size());
  return {Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(k)),
          Bytes(b.begin() + static_cast<std::ptrdiff_t>(k), b.end())};
}

Bytes UTF8Bytes<Bytes>::bdrop(Int64 n, const Bytes& b) {
  return Bytes(b.begin() + static_cast<std::ptrdiff_t>(clampTo(n, b.size())), b.end());
}

std::optional<std::pair<Word8, Bytes>> UTF8Bytes<Bytes>::buncons(const Bytes& b) {
  if (b.empty()) return std::nullopt;
  return std::pair<Word8, Bytes>{b[0], Bytes(b.begin() + 1, b.end())};
}

std::optional<Int64> UTF8Bytes<Bytes>::elemIndex(Word8 x, const Bytes& b) {
  // An empty vector's data() may be null, which memchr must not be given even for a length of 0.
  if (b.empty()) return std::nullopt;
  const void* hit = std::memchr(b.data(), x, b.size());
  if (!hit) return std::nullopt;
  return static_cast<Int64>(static_cast<const Word8*>(hit) - b.data());
}

Bytes UTF8Bytes<Bytes>::tail(const Bytes& b) {
  if (b.empty()) raiseEmptyTail(U"list");
  return Bytes(b.begin() + 1, b.end());
}

ByteString UTF8Bytes<ByteString>::tail(const ByteString& b) {
  if (b.empty()) raiseEmptyTail(U"ByteString");
  return b.tail();
}

std::optional<std::pair<Word8, LazyByteString>> UTF8Bytes<LazyByteString>::buncons(
    const LazyByteString& b) {
  auto first = b.uncons();
  if (!first) return std::nullopt;
  // The first half of the uncons result is indexed, not a single byte, so the rest comes from
  // b.tail(), which drops exactly one byte.
  return std::pair<Word8, LazyByteString>{first->first[0], b.tail()};
}

LazyByteString UTF8Bytes<LazyByteString>::tail(const LazyByteString& b) {
  if (b.null()) raiseEmptyTail(U"LazyByteString");
  return b.tail();
}

}  // namespace foundry::codec_binary_utf8_generic
