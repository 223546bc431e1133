// System.OsString.Posix.Hidden
//
// The conversions of `PosixString`: from and to character strings with strict UTF-8, with a
// caller's codec or with the file-system encoding; from raw bytes; packing and unpacking its
// bytes; single units; and the literal `U"..."_pstr`. Offered by System.OsString.Posix.
//
//   #include "System/OsString/Posix.hpp"
//   namespace p = foundry::system_osstring_posix;
//   namespace platform = foundry::platform;
//   using p::operator""_pstr;
//   p::PosixString s = U"caf\u00e9"_pstr;                 // bytes 63 61 66 C3 A9, a constant
//   p::decodeUtf(s);                                      // U"caf\u00e9"
//   p::encodeUtf<platform::MaybeK>(U"\xD800");            // nullopt: no UTF-8 form
//   p::decodeWith(platform::utf8Encoding(), p::pack({p::PW(0xC3), p::PW(0x28)}));   // Left
//
// `encodeWith` and `decodeWith` never raise: every failure (any exception met but asynchronous
// ones and cancellation) is a `Left` `EncodingException` with the exception's display text.
// `encodeUtf`, `decodeUtf` and `fromBytes` come twice: generic over a computation tag with
// `MonadThrow` (control_monad_catch), raising through its `throwM` with the call-site entry
// "throwM", and as plain functions that throw the `EncodingException`. `encodeFS` and `decodeFS`
// use the platform's file-system encoding and let its errors pass. A literal is encoded by the
// compiler: one holding a character UTF-8 cannot carry does not compile.
#pragma once

#include <initializer_list>
#include <ranges>
#include <string_view>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>
#include <platform/core/callsite.hpp>
#include <platform/reflect/lift.hpp>
#include <platform/text/codec.hpp>

#include "Control/Monad/Catch.hpp"
#include "System/OsPath/Encoding/Internal/Hidden.hpp"
#include "System/OsString/Internal/Types/Hidden.hpp"
#include "System/OsString/detail/Literal.hpp"

namespace foundry::system_osstring_posix_hidden {

namespace detail {
namespace t = system_osstring_internal_types_hidden;
namespace e = system_ospath_encoding_internal_hidden;
constexpr platform::SrcLoc posixCommon(int line) {
  return {"locator", "System.OsString.Posix.Hidden", "System/OsString/Posix/../Common", line, 20, line, 26};
}
// The call sites the raising conversions pass to `throwM`.
inline constexpr platform::CallSite kEncodeUtf{U"throwM", posixCommon(110)};
inline constexpr platform::CallSite kDecodeUtf{U"throwM", posixCommon(168)};
}  // namespace detail

// s in strict UTF-8.
[[nodiscard]] platform::Either<detail::e::EncodingException, detail::t::PosixString> encodeWith(
    const platform::TextEncoding& codec, std::u32string_view s);
// The bytes of s decoded with the codec, every character computed.
[[nodiscard]] platform::Either<detail::e::EncodingException, platform::String> decodeWith(
    const platform::TextEncoding& codec, const detail::t::PosixString& s);

// s in strict UTF-8, raised through K's `throwM` when a character has no UTF-8 form.
template <class K>
[[nodiscard]] platform::Of<K, detail::t::PosixString> encodeUtf(std::u32string_view s) {
  auto r = encodeWith(platform::utf8Encoding(), s);
  if (r.isLeft()) {
    return control_monad_catch::MonadThrow<K>::template throwM<detail::t::PosixString>(
        platform::CallSiteStack().push(detail::kEncodeUtf), r.fromLeft());
  }
  return platform::pure<K>(r.fromRight());
}
// The same, throwing the `EncodingException`.
[[nodiscard]] detail::t::PosixString encodeUtf(std::u32string_view s);
// s's bytes in strict UTF-8, raised through K's `throwM` when they are not UTF-8.
template <class K>
[[nodiscard]] platform::Of<K, platform::String> decodeUtf(const detail::t::PosixString& s) {
  auto r = decodeWith(platform::utf8Encoding(), s);
  if (r.isLeft()) {
    return control_monad_catch::MonadThrow<K>::template throwM<platform::String>(
        platform::CallSiteStack().push(detail::kDecodeUtf), r.fromLeft());
  }
  return platform::pure<K>(r.fromRight());
}
[[nodiscard]] platform::String decodeUtf(const detail::t::PosixString& s);

// s in the file-system encoding (an I/O action: reads the current setting).
[[nodiscard]] detail::t::PosixString encodeFS(std::u32string_view s);
// s decoded with the file-system encoding.
[[nodiscard]] platform::String decodeFS(const detail::t::PosixString& s);

// A copy of the bytes; never fails.
template <class K>
[[nodiscard]] platform::Of<K, detail::t::PosixString> fromBytes(const platform::ByteString& b) {
  return platform::pure<K>(detail::t::PosixString{platform::ShortByteString(b.data(), b.size())});
}
[[nodiscard]] detail::t::PosixString fromBytes(const platform::ByteString& b);

// The string of the units, in order.
template <class R>
  requires std::ranges::input_range<R> &&
           std::convertible_to<std::ranges::range_reference_t<R>, detail::t::PosixChar>
[[nodiscard]] detail::t::PosixString pack(R&& units) {
  std::vector<platform::Word8> b;
  if constexpr (std::ranges::sized_range<R>) b.reserve(std::ranges::size(units));
  for (detail::t::PosixChar c : units) b.push_back(c.getPosixChar);
  return detail::t::PosixString{platform::ShortByteString(b.data(), b.size())};
}
[[nodiscard]] inline detail::t::PosixString pack(std::initializer_list<detail::t::PosixChar> units) {
  return pack(std::vector<detail::t::PosixChar>(units));
}
// The units, in order.
[[nodiscard]] std::vector<detail::t::PosixChar> unpack(const detail::t::PosixString& s);
// The character whose code is the byte.
[[nodiscard]] constexpr platform::Char toChar(detail::t::PosixChar c) noexcept { return c.getPosixChar; }
// The low 8 bits of the character's code.
[[nodiscard]] constexpr detail::t::PosixChar unsafeFromChar(platform::Char c) noexcept {
  return detail::t::PosixChar{static_cast<platform::Word8>(c & 0xFF)};
}

// The literal constructor `pstr` of the reflection model: as an expression, the literal's text
// encoded as a `PosixString` in strict UTF-8 and lifted (failing with the display of the `EncodingException` when a
// character has no form); as a pattern, a type or declarations, it fails with "illegal
// QuasiQuote (allowed as expression only, used as a pattern)" (type, declaration).
[[nodiscard]] const platform::QuasiQuoter& pstr();

// The literal in strict UTF-8, a constant. A surrogate code point or a code above U+10FFFF fails
// the compilation.
template <system_osstring_detail::LiteralText T>
consteval detail::t::PosixString operator""_pstr() {
  static_assert(system_osstring_detail::allScalars(T),
                "Cannot decode input: pstr: the literal holds a character that UTF-8 cannot "
                "encode (a surrogate code point or a code above U+10FFFF)");
  return detail::t::PosixString{platform::ShortByteString::fromStatic(
      system_osstring_detail::Utf8Bytes<T>::bytes.data(), system_osstring_detail::Utf8Bytes<T>::bytes.size())};
}

}  // namespace foundry::system_osstring_posix_hidden
