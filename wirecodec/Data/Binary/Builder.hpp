// Data.Binary.Builder
//
// The byte forms of the encoder's writers as output builders rather than encoder values:
// fixed-width numbers in big-endian, little-endian and host order, strict, lazy and short byte
// strings, and characters in UTF-8. Each fixed-width function is one bounded write through a
// constant record (room, store), so it costs one room test and one store when it runs. Combine
// builders with `append`; run them with `platform::toLazyByteString`.
//
//   namespace bb = foundry::data_binary_builder;
//   namespace platform = foundry::platform;
//   auto b = bb::append(bb::putWord16be(258), bb::singleton(0xFF));
//   platform::toLazyByteString(b).toStrict().unpack();               // {0x01, 0x02, 0xFF}
//   platform::toLazyByteString(bb::putInt16le(-2)).toStrict().unpack();   // {0xFE, 0xFF}
//   platform::toLazyByteString(bb::putCharUtf8(U'\u20AC')).length();       // 3: E2 82 AC
//
// Builders are immutable values and may be shared between threads.
#pragma once

#include <concepts>
#include <cstddef>
#include <ranges>
#include <type_traits>
#include <utility>

#include <platform/bytes/builder.hpp>
#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>

namespace foundry::data_binary_builder {

using platform::Builder;

// Strict byte strings and chunks of at most this many bytes are copied into the output
// buffers; longer ones become chunks of the output of their own, sharing their storage.
inline constexpr std::size_t copyThreshold = 8160;

namespace detail {
// The constant write records: one per distinct store. `...Host` records store the machine's
// own representation.
extern const platform::BoundedWrite word8;
extern const platform::BoundedWrite word16BE;
extern const platform::BoundedWrite word16LE;
extern const platform::BoundedWrite word16Host;
extern const platform::BoundedWrite word32BE;
extern const platform::BoundedWrite word32LE;
extern const platform::BoundedWrite word32Host;
extern const platform::BoundedWrite word64BE;
extern const platform::BoundedWrite word64LE;
extern const platform::BoundedWrite word64Host;
// Room 4; stores a code point through `platform::encodeCharUtf8`.
extern const platform::BoundedWrite charUtf8;
}  // namespace detail

// The builder that writes nothing.
[[nodiscard]] inline Builder empty() noexcept { return {}; }

// a's output, then b's.
[[nodiscard]] inline Builder append(const Builder& a, const Builder& b) {
  return platform::appendBuilders(a, b);
}

// The one byte x.
[[nodiscard]] inline Builder singleton(platform::Word8 x) noexcept {
  return platform::primBounded(detail::word8, x);
}

// The bytes of bs: copied when it has at most `copyThreshold` bytes (across buffers if need
// be), else inserted as a chunk of its own, ending the chunk before it.
[[nodiscard]] Builder fromByteString(const platform::ByteString& bs);
// The chunks of lbs in order, each copied or inserted as `fromByteString` decides; a chunk is
// produced when the output reaches it.
[[nodiscard]] Builder fromLazyByteString(const platform::LazyByteString& lbs);
// The bytes of s, always copied.
[[nodiscard]] Builder fromShortByteString(const platform::ShortByteString& s);

// Fixed-width numbers: big-endian (`be`), little-endian (`le`) and host order (`host`);
// signed values as their two's-complement pattern.
[[nodiscard]] inline Builder putWord16be(platform::Word16 x) noexcept {
  return platform::primBounded(detail::word16BE, x);
}
[[nodiscard]] inline Builder putWord16le(platform::Word16 x) noexcept {
  return platform::primBounded(detail::word16LE, x);
}
[[nodiscard]] inline Builder putWord32be(platform::Word32 x) noexcept {
  return platform::primBounded(detail::word32BE, x);
}
[[nodiscard]] inline Builder putWord32le(platform::Word32 x) noexcept {
  return platform::primBounded(detail::word32LE, x);
}
[[nodiscard]] inline Builder putWord64be(platform::Word64 x) noexcept {
  return platform::primBounded(detail::word64BE, x);
}
[[nodiscard]] inline Builder putWord64le(platform::Word64 x) noexcept {
  return platform::primBounded(detail::word64LE, x);
}
[[nodiscard]] inline Builder putInt16be(platform::Int16 x) noexcept {
  return putWord16be(static_cast<platform::Word16>(x));
}
[[nodiscard]] inline Builder putInt16le(platform::Int16 x) noexcept {
  return putWord16le(static_cast<platform::Word16>(x));
}
[[nodiscard]] inline Builder putInt32be(platform::Int32 x) noexcept {
  return putWord32be(static_cast<platform::Word32>(x));
}
[[nodiscard]] inline Builder putInt32le(platform::Int32 x) noexcept {
  return putWord32le(static_cast<platform::Word32>(x));
}
[[nodiscard]] inline Builder putInt64be(platform::Int64 x) noexcept {
  return putWord64be(static_cast<platform::Word64>(x));
}
[[nodiscard]] inline Builder putInt64le(platform::Int64 x) noexcept {
  return putWord64le(static_cast<platform::Word64>(x));
}
// The machine word, 8 bytes.
[[nodiscard]] inline Builder putWordhost(platform::Word x) noexcept {
  return platform::primBounded(detail::word64Host, x);
}
// The unsigned host writers share the little-endian records.
[[nodiscard]] inline Builder putWord16host(platform::Word16 x) noexcept { return putWord16le(x); }
[[nodiscard]] inline Builder putWord32host(platform::Word32 x) noexcept { return putWord32le(x); }
[[nodiscard]] inline Builder putWord64host(platform::Word64 x) noexcept { return putWord64le(x); }
// The signed machine word, 8 bytes.
[[nodiscard]] inline Builder putInthost(platform::Int x) noexcept {
  return platform::primBounded(detail::word64Host, static_cast<platform::Word64>(x));
}
[[nodiscard]] inline Builder putInt16host(platform::Int16 x) noexcept {
  return platform::primBounded(detail::word16Host, static_cast<platform::Word16>(x));
}
[[nodiscard]] inline Builder putInt32host(platform::Int32 x) noexcept {
  return platform::primBounded(detail::word32Host, static_cast<platform::Word32>(x));
}
[[nodiscard]] inline Builder putInt64host(platform::Int64 x) noexcept {
  return platform::primBounded(detail::word64Host, static_cast<platform::Word64>(x));
}

// The UTF-8 encoding of c, 1 to 4 bytes; 4 free bytes are asked for whatever its length. The
// code point is not checked: surrogates are written in the three-byte form.
[[nodiscard]] inline Builder putCharUtf8(platform::Char c) noexcept {
  return platform::primBounded(detail::charUtf8, static_cast<platform::Word64>(c));
}

// The UTF-8 encodings of the characters of s in order, with the room test of 4 bytes before
// each. Any input range of characters will do; it is walked when the output runs.
[[nodiscard]] Builder putStringUtf8(const platform::String& s);
template <std::ranges::input_range R>
  requires std::convertible_to<std::ranges::range_reference_t<R>, platform::Char> &&
           (!std::is_array_v<std::remove_cvref_t<R>>)
[[nodiscard]] Builder putStringUtf8(R&& chars) {
  return platform::primMapListBounded(detail::charUtf8, std::forward<R>(chars));
}

}  // namespace foundry::data_binary_builder
