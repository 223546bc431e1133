// System.OsString.Windows.Hidden
//
// The conversions of `WindowsString`: from and to character strings with strict UTF-16LE, with a
// caller's codec or with UTF-16 for file names; from raw bytes, checked to be whole units;
// packing and unpacking its units; single units; and the literal `U"..."_pstr`. Offered by
// System.OsString.Windows.
//
//   #include "System/OsString/Windows.hpp"
//   namespace w = foundry::system_osstring_windows;
//   namespace platform = foundry::platform;
//   using w::operator""_pstr;
//   w::WindowsString s = U"\U0001F600"_pstr;            // bytes 3D D8 00 DE
//   w::unpack(s);                                       // {0xD83D, 0xDE00} as WindowsChar
//   w::fromBytes(platform::ByteString::fromString("abc"));   // throws EncodingException
//
// Failures as for System.OsString.Posix.Hidden; `unpack` of an odd byte count raises the
// `assertEven` failure. `encodeWith` keeps the bytes as the codec wrote them, without checking
// their count.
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
#include "System/OsPath/Data/ByteString/Short/Internal/Hidden.hpp"
#include "System/OsPath/Encoding/Internal/Hidden.hpp"
#include "System/OsString/Internal/Types/Hidden.hpp"
#include "System/OsString/detail/Literal.hpp"

namespace foundry::system_osstring_windows_hidden {

namespace detail {
namespace t = system_osstring_internal_types_hidden;
namespace e = system_ospath_encoding_internal_hidden;
constexpr platform::SrcLoc windowsCommon(int line, int from, int to) {
  return {"locator", "System.OsString.Windows.Hidden", "System/OsString/Windows/../Common", line, from, line, to};
}
// The call sites the raising conversions pass to `throwM`.
inline constexpr platform::CallSite kEncodeUtf{U"throwM", windowsCommon(108, 20, 26)};
inline constexpr platform::CallSite kDecodeUtf{U"throwM", windowsCommon(166, 20, 26)};
inline constexpr platform::CallSite kFromBytes{U"throwM", windowsCommon(236, 13, 19)};
// The failure of `fromBytes` (the "UCS-2LE" check of the bytes), if any.
std::optional<e::EncodingException> checkUnits(const platform::ShortByteString& b);
}  // namespace detail

[[nodiscard]] platform::Either<detail::e::EncodingException, detail::t::WindowsString> encodeWith(
    const platform::TextEncoding& codec, std::u32string_view s);
[[nodiscard]] platform::Either<detail::e::EncodingException, platform::String> decodeWith(
    const platform::TextEncoding& codec, const detail::t::WindowsString& s);

// s in strict UTF-16LE, raised through K's `throwM` when a character has no UTF-16 form.
template <class K>
[[nodiscard]] platform::Of<K, detail::t::WindowsString> encodeUtf(std::u32string_view s) {
  auto r = encodeWith(platform::utf16leEncoding(), s);
  if (r.isLeft()) {
    return control_monad_catch::MonadThrow<K>::template throwM<detail::t::WindowsString>(
        platform::CallSiteStack().push(detail::kEncodeUtf), r.fromLeft());
  }
  return platform::pure<K>(r.fromRight());
}
[[nodiscard]] detail::t::WindowsString encodeUtf(std::u32string_view s);
// s's units in strict UTF-16LE.
template <class K>
[[nodiscard]] platform::Of<K, platform::String> decodeUtf(const detail::t::WindowsString& s) {
  auto r = decodeWith(platform::utf16leEncoding(), s);
  if (r.isLeft()) {
    return control_monad_catch::MonadThrow<K>::template throwM<platform::String>(
        platform::CallSiteStack().push(detail::kDecodeUtf), r.fromLeft());
  }
  return platform::pure<K>(r.fromRight());
}
[[nodiscard]] platform::String decodeUtf(const detail::t::WindowsString& s);

// s's UTF-16 units (surrogate pairs above U+FFFF; lone surrogates as they are).
[[nodiscard]] detail::t::WindowsString encodeFS(std::u32string_view s);
// The characters of s's units, pairs joined. Failure: the `assertEven` failure for an odd count.
[[nodiscard]] platform::String decodeFS(const detail::t::WindowsString& s);

// A copy of the bytes, checked with "UCS-2LE": an odd count raises through K's `throwM`.
template <class K>
[[nodiscard]] platform::Of<K, detail::t::WindowsString> fromBytes(const platform::ByteString& b) {
  platform::ShortByteString s(b.data(), b.size());
  if (auto failure = detail::checkUnits(s)) {
    return control_monad_catch::MonadThrow<K>::template throwM<detail::t::WindowsString>(
        platform::CallSiteStack().push(detail::kFromBytes), *failure);
  }
  return platform::pure<K>(detail::t::WindowsString{std::move(s)});
}
[[nodiscard]] detail::t::WindowsString fromBytes(const platform::ByteString& b);

// The string of the units, two bytes each, low byte first.
template <class R>
  requires std::ranges::input_range<R> &&
           std::convertible_to<std::ranges::range_reference_t<R>, detail::t::WindowsChar>
[[nodiscard]] detail::t::WindowsString pack(R&& units) {
  std::vector<platform::Word16> us;
  if constexpr (std::ranges::sized_range<R>) us.reserve(std::ranges::size(units));
  for (detail::t::WindowsChar c : units) us.push_back(c.getWindowsChar);
  return detail::t::WindowsString{system_ospath_data_bytestring_short_internal_hidden::packWord16(us)};
}
[[nodiscard]] inline detail::t::WindowsString pack(std::initializer_list<detail::t::WindowsChar> units) {
  return pack(std::vector<detail::t::WindowsChar>(units));
}
// The units. Failure: the `assertEven` failure for an odd byte count.
[[nodiscard]] std::vector<detail::t::WindowsChar> unpack(const detail::t::WindowsString& s);
// The character whose code is the unit.
[[nodiscard]] constexpr platform::Char toChar(detail::t::WindowsChar c) noexcept { return c.getWindowsChar; }
// The low 16 bits of the character's code.
[[nodiscard]] constexpr detail::t::WindowsChar unsafeFromChar(platform::Char c) noexcept {
  return detail::t::WindowsChar{static_cast<platform::Word16>(c & 0xFFFF)};
}

// The literal constructor `pstr` of the reflection model: as an expression, the literal's text
// encoded as a `WindowsString` in strict UTF-16LE and lifted (failing with the display of the `EncodingException` when a
// character has no form); as a pattern, a type or declarations, it fails with "illegal
// QuasiQuote (allowed as expression only, used as a pattern)" (type, declaration).
[[nodiscard]] const platform::QuasiQuoter& pstr();

// The literal in strict UTF-16LE, a constant. A surrogate code point or a code above U+10FFFF
// fails the compilation.
template <system_osstring_detail::LiteralText T>
consteval detail::t::WindowsString operator""_pstr() {
  static_assert(system_osstring_detail::allScalars(T),
                "Cannot decode input: pstr: the literal holds a character that UTF-16LE cannot "
                "encode (a surrogate code point or a code above U+10FFFF)");
  return detail::t::WindowsString{platform::ShortByteString::fromStatic(
      system_osstring_detail::Utf16leBytes<T>::bytes.data(),
      system_osstring_detail::Utf16leBytes<T>::bytes.size())};
}

}  // namespace foundry::system_osstring_windows_hidden
