// Network.Pctescape
//
// Percent-encoding of URI components for character strings and strict byte strings. The plain
// operations keep the unreserved characters (`isAllowed`: ASCII letters, digits, "-", ".", "_",
// "~") and escape every other one as the "%XX" escapes (upper-case hexadecimal) of its UTF-8
// bytes; the `...With` forms take the keep-predicate first. Decoding reads each run of escapes
// (either case) as UTF-8, an ill-formed part of it becoming U+FFFD, and copies everything else,
// a "%" without two hexadecimal digits included; "+" is not a blank.
//
//   namespace np = network_pctescape;
//   np::encode(U"a b/\u00e9");                                  // U"a%20b%2F%C3%A9"
//   np::decode(U"a%20b+c");                                     // U"a b+c"
//   np::encodeByteString(platform::ByteString::fromString("\xc3\xa9"));   // "%C3%A9"
//
// Byte strings: `encodeByteString` reads its input as UTF-8 (a malformed sequence escapes as
// U+FFFD, %EF%BF%BD), `encodeByteStringWith` reads one character per byte (byte E9 escapes as
// %C3%A9) and writes the low 8 bits of each output character; `decodeByteString` reads one
// character per byte (a raw byte of 0x80 or more is that character) and writes UTF-8.
// The forms over the platform's text come with the text type.
//
// Thread-safety: pure functions.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/uri.hpp>

namespace network_pctescape {

using platform::ByteString;
using platform::Char;
using platform::String;

// Whether the plain operations keep c unescaped: the unreserved characters.
[[nodiscard]] constexpr bool isAllowed(Char c) noexcept { return platform::isUnreserved(c); }

template <class P>
[[nodiscard]] String encodeWith(P&& keep, std::u32string_view s) {
  return platform::uriEscape(keep, s);
}
[[nodiscard]] String encode(std::u32string_view s);
[[nodiscard]] String decode(std::u32string_view s);

[[nodiscard]] ByteString encodeByteString(const ByteString& b);
template <class P>
[[nodiscard]] ByteString encodeByteStringWith(P&& keep, const ByteString& b) {
  std::string out;
  out.reserve(b.size() + b.size() / 2);
  platform::uriEscapeTo(std::span<const platform::Word8>(b.data(), b.size()), keep,
                        [&](Char c) { out += static_cast<char>(static_cast<unsigned char>(c)); });
  return ByteString::copy(out.data(), out.size());
}
[[nodiscard]] ByteString decodeByteString(const ByteString& b);

}  // namespace network_pctescape
