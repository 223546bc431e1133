/*
 * Supplies the write records and the larger builders that the header's inline functions rely on. A
 * record pairs the room to reserve with a store function, which takes the value widened to 64
 * bits, writes it at the given pointer and returns the pointer just past the last byte. That
 * returned pointer, not the room, tells how much was written, so numbers and variable-length
 * characters can share one record type.
 */
#include "Data/Binary/Builder.hpp"

#include <bit>
#include <cstring>

namespace foundry::data_binary_builder {

using platform::ByteString;
using platform::Char;
using platform::Int;
using platform::Int16;
using platform::Int32;
using platform::Int64;
using platform::LazyByteString;
using platform::ShortByteString;
using platform::String;
using platform::Word;
using platform::Word16;
using platform::Word32;
using platform::Word64;
using platform::Word8;

namespace {

template <class W>
constexpr W byteSwap(W x) noexcept {
  if constexpr (sizeof(W) == 1)
    return x;
  else if constexpr (sizeof(W) == 2)
    return __builtin_bswap16(x);
  else if constexpr (sizeof(W) == 4)
    return __builtin_bswap32(x);
  else
    return __builtin_bswap64(x);
}

// Stores the low sizeof(W) bytes of v in the given byte order.
template <class W, std::endian Order>
Word8* store(Word64 v, Word8* p) {
  auto x = static_cast<W>(v);
  // On a little-endian machine, 258 (0x0102) bound for big-endian order is swapped to 0x0201,
  // whose bytes lie in memory as 01 02.
  if constexpr (Order != std::endian::native) x = byteSwap(x);
  // The output position need not be aligned for W; memcpy is valid at any address.
  std::memcpy(p, &x, sizeof x);
  return p + sizeof x;
}

// The encoder calls the lambda that fits the code point's length: U+20AC reaches the three-byte
// one, which returns p + 3 and leaves the fourth reserved byte unused.
Word8* storeCharUtf8(Word64 v, Word8* p) {
  return platform::encodeCharUtf8(
      [p](Word8 a) {
        p[0] = a;
        return p + 1;
      },
      [p](Word8 a, Word8 b) {
        p[0] = a;
        p[1] = b;
        return p + 2;
      },
      [p](Word8 a, Word8 b, Word8 c) {
        p[0] = a;
        p[1] = b;
        p[2] = c;
        return p + 3;
      },
      [p](Word8 a, Word8 b, Word8 c, Word8 d) {
        p[0] = a;
        p[1] = b;
        p[2] = c;
        p[3] = d;
        return p + 4;
      },
      static_cast<Char>(v));
}

}  // namespace

namespace detail {
// Each room must cover the most bytes its store can write, because the stores make no bounds check
// themselves.
const platform::BoundedWrite word8{1, store<Word8, std::endian::native>};
const platform::BoundedWrite word16BE{2, store<Word16, std::endian::big>};
const platform::BoundedWrite word16LE{2, store<Word16, std::endian::little>};
const platform::BoundedWrite word16Host{2, store<Word16, std::endian::native>};
const platform::BoundedWrite word32BE{4, store<Word32, std::endian::big>};
const platform::BoundedWrite word32LE{4, store<Word32, std::endian::little>};
const platform::BoundedWrite word32Host{4, store<Word32, std::endian::native>};
const platform::BoundedWrite word64BE{8, store<Word64, std::endian::big>};
const platform::BoundedWrite word64LE{8, store<Word64, std::endian::little>};
const platform::BoundedWrite word64Host{8, store<Word64, std::endian::native>};
const platform::BoundedWrite charUtf8{4, storeCharUtf8};
}  // namespace detail

Builder fromByteString(const ByteString& bs) {
  return platform::byteStringThreshold(copyThreshold, bs);
}

Builder fromLazyByteString(const LazyByteString& lbs) {
  return platform::lazyByteStringThreshold(copyThreshold, lbs);
}

Builder fromShortByteString(const ShortByteString& s) { return platform::shortByteString(s); }

Builder putStringUtf8(const String& s) { return platform::primMapListBounded(detail::charUtf8, s); }

}  // namespace foundry::data_binary_builder
