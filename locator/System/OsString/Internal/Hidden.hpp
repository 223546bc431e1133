// System.OsString.Internal.Hidden
//
// The conversions of `OsString`, the native string: on this platform each is the POSIX
// conversion (System.OsString.Posix.Hidden) on the wrapped `PosixString`; the Windows codec that
// `encodeWith` and `decodeWith` take is not used. Offered by System.OsString.Internal and
// System.OsString.
//
//   #include "System/OsString.hpp"
//   namespace os = foundry::system_osstring;
//   namespace platform = foundry::platform;
//   using os::operator""_osstr;
//   os::OsString p = U"/tmp/caf\u00e9"_osstr;            // strict UTF-8, a constant
//   os::decodeUtf(p);                                     // U"/tmp/caf\u00e9"
//   os::encodeWith(platform::utf8Encoding(), platform::utf16leEncoding(), U"a");   // Right "a"
//
// Failures as for the POSIX conversions, with their call-site entries.
#pragma once

#include <initializer_list>
#include <ranges>
#include <string_view>
#include <vector>

#include "System/OsString/Posix/Hidden.hpp"

namespace foundry::system_osstring_internal_hidden {

namespace detail {
namespace t = system_osstring_internal_types_hidden;
namespace e = system_ospath_encoding_internal_hidden;
namespace posix = system_osstring_posix_hidden;
}  // namespace detail

template <class K>
[[nodiscard]] platform::Of<K, detail::t::OsString> encodeUtf(std::u32string_view s) {
  return platform::fmap([](const detail::t::PosixString& p) { return detail::t::OsString{p}; },
                        detail::posix::encodeUtf<K>(s));
}
[[nodiscard]] detail::t::OsString encodeUtf(std::u32string_view s);
[[nodiscard]] platform::Either<detail::e::EncodingException, detail::t::OsString> encodeWith(
    const platform::TextEncoding& posixCodec, const platform::TextEncoding& windowsCodec,
    std::u32string_view s);
[[nodiscard]] detail::t::OsString encodeFS(std::u32string_view s);

template <class K>
[[nodiscard]] platform::Of<K, platform::String> decodeUtf(const detail::t::OsString& s) {
  return detail::posix::decodeUtf<K>(s.getOsString);
}
[[nodiscard]] platform::String decodeUtf(const detail::t::OsString& s);
[[nodiscard]] platform::Either<detail::e::EncodingException, platform::String> decodeWith(
    const platform::TextEncoding& posixCodec, const platform::TextEncoding& windowsCodec,
    const detail::t::OsString& s);
[[nodiscard]] platform::String decodeFS(const detail::t::OsString& s);

template <class K>
[[nodiscard]] platform::Of<K, detail::t::OsString> fromBytes(const platform::ByteString& b) {
  return platform::fmap([](const detail::t::PosixString& p) { return detail::t::OsString{p}; },
                        detail::posix::fromBytes<K>(b));
}
[[nodiscard]] detail::t::OsString fromBytes(const platform::ByteString& b);

template <class R>
  requires std::ranges::input_range<R> &&
           std::convertible_to<std::ranges::range_reference_t<R>, detail::t::OsChar>
[[nodiscard]] detail::t::OsString pack(R&& units) {
  std::vector<detail::t::PosixChar> cs;
  for (detail::t::OsChar c : units) cs.push_back(c.getOsChar);
  return detail::t::OsString{detail::posix::pack(cs)};
}
[[nodiscard]] inline detail::t::OsString pack(std::initializer_list<detail::t::OsChar> units) {
  return pack(std::vector<detail::t::OsChar>(units));
}
[[nodiscard]] std::vector<detail::t::OsChar> unpack(const detail::t::OsString& s);
[[nodiscard]] constexpr platform::Char toChar(detail::t::OsChar c) noexcept { return c.getOsChar.getPosixChar; }
[[nodiscard]] constexpr detail::t::OsChar unsafeFromChar(platform::Char c) noexcept {
  return detail::t::OsChar{detail::posix::unsafeFromChar(c)};
}

// The literal constructor `osstr` of the reflection model: as an expression, the literal's text
// encoded as an `OsString` in strict UTF-8 and lifted (failing with the display of the `EncodingException` when a
// character has no form); as a pattern, a type or declarations, it fails with "illegal
// QuasiQuote (allowed as expression only, used as a pattern)" (type, declaration).
[[nodiscard]] const platform::QuasiQuoter& osstr();

// The literal in strict UTF-8, a constant; an unencodable character fails the compilation.
template <system_osstring_detail::LiteralText T>
consteval detail::t::OsString operator""_osstr() {
  static_assert(system_osstring_detail::allScalars(T),
                "Cannot decode input: osstr: the literal holds a character that UTF-8 cannot "
                "encode (a surrogate code point or a code above U+10FFFF)");
  return detail::t::OsString{detail::t::PosixString{platform::ShortByteString::fromStatic(
      system_osstring_detail::Utf8Bytes<T>::bytes.data(), system_osstring_detail::Utf8Bytes<T>::bytes.size())}};
}

}  // namespace foundry::system_osstring_internal_hidden
