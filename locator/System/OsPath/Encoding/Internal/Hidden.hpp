// System.OsPath.Encoding.Internal.Hidden
//
// The failure of every path-string conversion (`EncodingException`), the conversions between
// characters and UTF-16 units, the two 16-bit codecs "UTF-16LE_b" (UTF-16 little-endian letting
// unpaired surrogates through both ways) and "UCS-2LE" (one unit a character, nothing above
// U+FFFF), and the marshalling of strings: with a caller's codec, purely (`encodeWithTE`,
// `decodeWithTE`: failures are values), with the file-system encoding for POSIX
// (`withLocatorPosix` ...) and with UTF-16 for Windows (`withLocatorWin` ...). Offered by
// System.OsPath.Encoding.Internal and System.OsPath.Encoding.
//
//   #include "System/OsPath/Encoding/Internal.hpp"
//   namespace e = foundry::system_ospath_encoding_internal;
//   namespace platform = foundry::platform;
//   e::encodeWithTE(e::utf16le_b(), U"\U0001F600");     // Right: bytes 3D D8 00 DE
//   e::encodeWithTE(e::ucs2le(), U"\U00010000");        // Left: "Cannot decode input: ..."
//   e::decodeWithBasePosix(platform::ShortByteString::pack({0x61, 0xFF}));   // U"a\xDCFF"
//   e::showEncodingException(e::EncodingError(U"bad", platform::Word8{10}));
//                                                       // "Cannot decode byte '\xa': bad"
//
// The pure conversions make their own codec for each call and close it on every exit; every
// exception they meet becomes a `Left` `EncodingError` with its display text and no byte, except
// asynchronous exceptions and thread cancellation, which pass on. The file-system conversions
// read the platform's file-system encoding (platform/text/fsencoding.hpp) anew at each call and
// let its coding errors pass unchanged. Temporary buffers live in memory that does not move and
// are released when the call ends. Everything here may run on any number of threads at once.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>
#include <platform/reflect/generic.hpp>
#include <platform/reflect/typeable.hpp>
#include <platform/text/codec.hpp>
#include <platform/text/fsencoding.hpp>

#include "System/OsPath/Data/ByteString/Short/Internal/Hidden.hpp"

namespace foundry {
namespace system_ospath_encoding_internal_hidden {

// ---- EncodingException ----------------------------------------------------------------------

// The failure of a conversion (constructor `EncodingError`): a description and the offending
// byte, when the failure is tied to one. Displayed by `showEncodingException`.
class EncodingException : public platform::Exception {
 public:
  EncodingException(platform::String description, std::optional<platform::Word8> byte)
      : description_(std::move(description)), byte_(byte) {}
  [[nodiscard]] const platform::String& description() const noexcept { return description_; }
  [[nodiscard]] std::optional<platform::Word8> byte() const noexcept { return byte_; }
  void showsPrec(int d, platform::String& out) const override;
  [[nodiscard]] platform::String displayException() const override;
  friend bool operator==(const EncodingException& a, const EncodingException& b) {
    return a.description_ == b.description_ && a.byte_ == b.byte_;
  }

 private:
  platform::String description_;
  std::optional<platform::Word8> byte_;
};

[[nodiscard]] inline EncodingException EncodingError(platform::String description,
                                                     std::optional<platform::Word8> byte) {
  return EncodingException(std::move(description), byte);
}

// "Cannot decode input: " and the description; with a byte b, "Cannot decode byte '\x", b in
// lower-case hexadecimal without padding, "': " and the description.
[[nodiscard]] platform::String showEncodingException(const EncodingException& e);
// The exception as the root type, and back (nothing when it is of another type).
[[nodiscard]] platform::SomeException toException(const EncodingException& e);
[[nodiscard]] std::optional<EncodingException> fromException(const platform::SomeException& e);

// ---- UTF-16 units ---------------------------------------------------------------------------

// The unit 0.
inline constexpr platform::Word16 wNUL = 0;

// The UTF-16 units of s: one for a character below 0x10000 (surrogates included), a pair above.
[[nodiscard]] std::vector<platform::Word16> charsToCWchars(std::u32string_view s);
// The characters of the units, surrogate pairs joined, any other unit as itself.
[[nodiscard]] platform::String cWcharsToChars(std::span<const platform::Word16> us);
// One character a unit, pairs not joined.
[[nodiscard]] platform::String cWcharsToChars_UCS2(std::span<const platform::Word16> us);

// ---- The 16-bit codecs ----------------------------------------------------------------------

// "UTF-16LE_b" in the raise-an-error mode, and recovering in the given mode (the name has no
// suffix). The decoder joins a surrogate pair only when both units are in the buffer it is
// given: a pair cut between two buffers decodes as two lone surrogates (callers convert whole
// buffers).
[[nodiscard]] const platform::TextEncoding& utf16le_b();
[[nodiscard]] platform::TextEncoding mkUTF16le_b(platform::CodingFailureMode mode);
[[nodiscard]] platform::TextEncoder utf16le_b_EF(platform::CodingFailureMode mode);
[[nodiscard]] platform::TextDecoder utf16le_b_DF(platform::CodingFailureMode mode);
// The steps: every character up to 0xFFFF is one unit, above it a pair; never invalid. Decoding
// stops with a single byte left pending.
platform::CodingProgress utf16le_b_encode(platform::CodecBuffer<platform::Char>& in,
                                          platform::CodecBuffer<platform::Word8>& out);
platform::CodingProgress utf16le_b_decode(platform::CodecBuffer<platform::Word8>& in,
                                          platform::CodecBuffer<platform::Char>& out);

// "UCS-2LE": characters above 0xFFFF are invalid when encoding; every unit decodes to itself.
[[nodiscard]] const platform::TextEncoding& ucs2le();
[[nodiscard]] platform::TextEncoding mkUcs2le(platform::CodingFailureMode mode);
[[nodiscard]] platform::TextEncoder ucs2le_EF(platform::CodingFailureMode mode);
[[nodiscard]] platform::TextDecoder ucs2le_DF(platform::CodingFailureMode mode);
platform::CodingProgress ucs2le_encode(platform::CodecBuffer<platform::Char>& in,
                                       platform::CodecBuffer<platform::Word8>& out);
platform::CodingProgress ucs2le_decode(platform::CodecBuffer<platform::Word8>& in,
                                       platform::CodecBuffer<platform::Char>& out);

// ---- Marshalling ----------------------------------------------------------------------------

// A C string with its byte count.
using CStringLen = std::pair<const char*, platform::Int>;

namespace detail {
// The bytes of s encoded with e into a buffer that starts at n + 1 bytes for n characters and is
// redone, twice as large, while the encoder reports it full; the encoder is made and closed here,
// its state restored before each retry.
struct Encoded {
  std::vector<platform::Word8> buffer;
  std::size_t length;
};
Encoded encodeAll(const platform::TextEncoding& e, std::u32string_view s);
// The k bytes at p decoded with e, through an output buffer of max(k, 1) characters.
platform::String decodeAll(const platform::TextEncoding& e, const platform::Word8* p, std::size_t k);
}  // namespace detail

// s encoded with e, or the failure (any exception met, as its display text; no byte).
[[nodiscard]] platform::Either<EncodingException, platform::ShortByteString> encodeWithTE(
    const platform::TextEncoding& e, std::u32string_view s);
// b decoded with e, every character computed, or the failure.
[[nodiscard]] platform::Either<EncodingException, platform::String> decodeWithTE(
    const platform::TextEncoding& e, const platform::ShortByteString& b);

// Runs act(CStringLen) once on s encoded with the current file-system encoding: the exact byte
// count, no terminating zero. The encoding's own errors pass to the caller.
template <class F>
decltype(auto) withLocatorPosix(std::u32string_view s, F&& act) {
  detail::Encoded enc = detail::encodeAll(*platform::getFileSystemEncoding(), s);
  return std::forward<F>(act)(CStringLen(reinterpret_cast<const char*>(enc.buffer.data()),
                                         static_cast<platform::Int>(enc.length)));
}
// s encoded with the file-system encoding, as a short byte string.
[[nodiscard]] platform::ShortByteString encodeWithBasePosix(std::u32string_view s);
// The bytes decoded with the current file-system encoding, zero bytes included.
[[nodiscard]] platform::String peekLocatorPosix(CStringLen p);
// All bytes of b decoded with the file-system encoding.
[[nodiscard]] platform::String decodeWithBasePosix(const platform::ShortByteString& b);

// Runs act(n, units) on the n UTF-16 units of s (no terminating unit) in a temporary buffer.
template <class F>
decltype(auto) withLocatorWin(std::u32string_view s, F&& act) {
  std::vector<platform::Word16> us = charsToCWchars(s);
  return std::forward<F>(act)(static_cast<platform::Int>(us.size()), us.data());
}
// The UTF-16 units of s, low byte first.
[[nodiscard]] platform::ShortByteString encodeWithBaseWindows(std::u32string_view s);
// The characters of the n units at p, pairs joined; nothing is read for n of 0 or less.
[[nodiscard]] platform::String peekLocatorWin(const platform::Word16* p, platform::Int n);
// The characters of the units of b. Failure: an odd byte count raises the `assertEven` failure.
[[nodiscard]] platform::String decodeWithBaseWindows(const platform::ShortByteString& b);

}  // namespace system_ospath_encoding_internal_hidden

namespace platform {
// Reflected as "EncodingException" in module System.OsPath.Encoding.Internal.Hidden of
// locator; `dataCon()` is "'EncodingError".
template <>
struct Typeable<system_ospath_encoding_internal_hidden::EncodingException> {
  static SomeTypeRep typeRep();
  static TyCon dataCon();
};
}  // namespace platform

namespace control_fullforce {
// The full-evaluation interface of Control.Fullforce, declared here so that the implementations
// below cost their users nothing; `rnf` and `force` come with Control/Fullforce.hpp.
template <class T>
struct NFData;
// The description and the byte are computed when the value is built.
template <>
struct NFData<system_ospath_encoding_internal_hidden::EncodingException> {
  static void rnf(const system_ospath_encoding_internal_hidden::EncodingException&) {}
};
}  // namespace control_fullforce
}  // namespace foundry
