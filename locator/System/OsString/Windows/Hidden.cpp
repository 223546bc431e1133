/*
 * Converts between character strings and strings of 16-bit units stored as bytes, low byte first.
 * The codec functions return failures as values, and the plain UTF-16LE pair throws what they
 * return. Whole units are checked only where raw bytes enter or units are read back, so a string
 * made with another codec can hold an odd byte count.
 */
#include "System/OsString/Windows/Hidden.hpp"

#include "System/OsString/detail/Quoter.hpp"

namespace foundry {
namespace system_osstring_windows_hidden {

using detail::t::WindowsString;

namespace detail {
// Decodes only to learn whether it fails, dropping the text. Three bytes leave one without a
// partner, so the exception comes back; nullopt means the bytes are accepted.
std::optional<e::EncodingException> checkUnits(const platform::ShortByteString& b) {
  auto r = e::decodeWithTE(e::ucs2le(), b);
  if (r.isLeft()) return r.fromLeft();
  return std::nullopt;
}
}  // namespace detail

platform::Either<detail::e::EncodingException, WindowsString> encodeWith(const platform::TextEncoding& codec,
                                                                        std::u32string_view s) {
  auto r = detail::e::encodeWithTE(codec, s);
  if (r.isLeft()) return platform::Left(r.fromLeft());
  return platform::Right(WindowsString{r.fromRight()});
}

platform::Either<detail::e::EncodingException, platform::String> decodeWith(
    const platform::TextEncoding& codec, const WindowsString& s) {
  return detail::e::decodeWithTE(codec, s.getWindowsString);
}

WindowsString encodeUtf(std::u32string_view s) {
  auto r = encodeWith(platform::utf16leEncoding(), s);
  if (r.isLeft()) throw r.fromLeft();
  return r.fromRight();
}

platform::String decodeUtf(const WindowsString& s) {
  auto r = decodeWith(platform::utf16leEncoding(), s);
  // A lone 0xD800 unit ends here, though decodeFS lets it through.
  if (r.isLeft()) throw r.fromLeft();
  return r.fromRight();
}

WindowsString encodeFS(std::u32string_view s) { return WindowsString{detail::e::encodeWithBaseWindows(s)}; }

platform::String decodeFS(const WindowsString& s) {
  return detail::e::decodeWithBaseWindows(s.getWindowsString);
}

WindowsString fromBytes(const platform::ByteString& b) {
  platform::ShortByteString s(b.data(), b.size());
  // The check must read the copy before the move below empties it.
  if (auto failure = detail::checkUnits(s)) throw *failure;
  return WindowsString{std::move(s)};
}

std::vector<detail::t::WindowsChar> unpack(const WindowsString& s) {
  // Raises on an odd count before any output is built; 61 00 62 00 gives 0x0061 and 0x0062.
  std::vector<platform::Word16> us = system_ospath_data_bytestring_short_internal_hidden::unpackWord16(s.getWindowsString);
  std::vector<detail::t::WindowsChar> out;
  out.reserve(us.size());
  for (platform::Word16 u : us) out.push_back({u});
  return out;
}

}  // namespace system_osstring_windows_hidden

namespace system_osstring_windows_hidden {
const platform::QuasiQuoter& pstr() {
  static const auto* const q = new platform::QuasiQuoter(system_osstring_detail::expressionOnly<WindowsString>(
      [](const platform::String& text) { return encodeWith(platform::utf16leEncoding(), text); }));
  return *q;
}
}  // namespace system_osstring_windows_hidden
}  // namespace foundry
