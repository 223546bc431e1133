// Network.Pctescape
//
// Percent-encoding of URI components for character strings, the platform's text and strict byte
// strings. The plain
// operations keep the unreserved characters (`isAllowed`: ASCII letters, digits, "-", ".", "_",
// "~") and escape every other one as the "%XX" escapes (upper-case hexadecimal) of its UTF-8
// bytes; the `...With` forms take the keep-predicate first. Decoding reads each run of escapes
// (either case) as UTF-8, an ill-formed part of it becoming U+FFFD, and copies everything else,
// a "%" without two hexadecimal digits included; "+" is not a blank.
//
//   namespace np = foundry::network_pctescape;
//   namespace platform = foundry::platform;
//   np::encode(U"a b/\u00e9");                                  // U"a%20b%2F%C3%A9"
//   np::decode(U"a%20b+c");                                     // U"a b+c"
//   np::encodeByteString(platform::ByteString::fromString("\xc3\xa9"));   // "%C3%A9"
//   np::decodeText(platform::Text::pack(U"%C3%A9 \u00e8"));             // text "\u00e9 \u00e8"
//
// Byte strings: `encodeByteString` reads its input as UTF-8 (a malformed sequence escapes as
// U+FFFD, %EF%BF%BD), `encodeByteStringWith` reads one character per byte (byte E9 escapes as
// %C3%A9) and writes the low 8 bits of each output character; `decodeByteString` reads one
// character per byte (a raw byte of 0x80 or more is that character) and writes UTF-8.
// Text: `encodeText`, `encodeTextWith` and `decodeText` read and write the text's characters;
// `encodeTextToBS` and `encodeTextToBSWith` write the low 8 bits of each output character (a
// kept character above U+00FF loses its high bits); `decodeBSToText` reads one character per
// byte, as `decodeByteString` does.
//
// Thread-safety: pure functions.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/uri.hpp>
#include <platform/text/text.hpp>

namespace foundry::network_pctescape {

namespace detail {
// Appends the "%XX" escapes of the n bytes at p.
void appendEscapes(std::string& out, const platform::Word8* p, std::size_t n);
// A byte string (a text) of the bytes of out.
[[nodiscard]] platform::ByteString packBytes(const std::string& out);
}  // namespace detail

// Whether the plain operations keep c unescaped: the unreserved characters.
[[nodiscard]] constexpr bool isAllowed(platform::Char c) noexcept {
  return platform::isUnreserved(c);
}

template <class P>
[[nodiscard]] platform::String encodeWith(P&& keep, std::u32string_view s) {
  return platform::uriEscape(keep, s);
}
[[nodiscard]] platform::String encode(std::u32string_view s);
[[nodiscard]] platform::String decode(std::u32string_view s);

[[nodiscard]] platform::ByteString encodeByteString(const platform::ByteString& b);
template <class P>
[[nodiscard]] platform::ByteString encodeByteStringWith(P&& keep, const platform::ByteString& b) {
  std::string out;
  out.reserve(b.size() + b.size() / 2);
  platform::uriEscapeTo(
      std::span<const platform::Word8>(b.data(), b.size()), keep,
      [&](platform::Char c) { out += static_cast<char>(static_cast<unsigned char>(c)); });
  return platform::ByteString::copy(out.data(), out.size());
}
[[nodiscard]] platform::ByteString decodeByteString(const platform::ByteString& b);

[[nodiscard]] platform::Text encodeText(const platform::Text& t);
// Kept characters are copied, every other one escaped.
template <class P>
[[nodiscard]] platform::Text encodeTextWith(P&& keep, const platform::Text& t) {
  std::string out;
  out.reserve(static_cast<std::size_t>(t.lengthBytes()) * 3 / 2);
  for (auto it = t.begin(), e = t.end(); it != e; ++it) {
    const platform::Word8* p = it.position();
    auto k = static_cast<std::size_t>(platform::Text::const_iterator::sequenceLength(*p));
    if (keep(*it)) {
      out.append(reinterpret_cast<const char*>(p), k);
    } else {
      detail::appendEscapes(out, p, k);
    }
  }
  // The characters are the text's own and ASCII escapes: well-formed.
  return platform::Text::unsafeFromUtf8(detail::packBytes(out));
}
[[nodiscard]] platform::ByteString encodeTextToBS(const platform::Text& t);
// As `encodeTextWith`, each output character written as its low 8 bits: a kept character above
// U+00FF loses its high bits (U+0101 kept gives the byte 01).
template <class P>
[[nodiscard]] platform::ByteString encodeTextToBSWith(P&& keep, const platform::Text& t) {
  std::string out;
  out.reserve(static_cast<std::size_t>(t.lengthBytes()) * 3 / 2);
  for (auto it = t.begin(), e = t.end(); it != e; ++it) {
    platform::Char c = *it;
    if (keep(c)) {
      out += static_cast<char>(static_cast<unsigned char>(c));
    } else {
      const platform::Word8* p = it.position();
      detail::appendEscapes(
          out, p, static_cast<std::size_t>(platform::Text::const_iterator::sequenceLength(*p)));
    }
  }
  return detail::packBytes(out);
}
[[nodiscard]] platform::Text decodeText(const platform::Text& t);
[[nodiscard]] platform::Text decodeBSToText(const platform::ByteString& b);

}  // namespace foundry::network_pctescape
