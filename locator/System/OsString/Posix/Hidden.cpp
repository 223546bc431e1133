/*
 * Converts between character strings and strings of single-byte units. Both codec functions return
 * failure as a value; the plain UTF-8 pair and the quoter's encoder go through them, so a change
 * there reaches all of these, while the file-system pair calls the base encoder and decoder
 * directly.
 */
#include "System/OsString/Posix/Hidden.hpp"

#include "System/OsString/detail/Quoter.hpp"

namespace foundry {
namespace system_osstring_posix_hidden {

using detail::t::PosixString;

platform::Either<detail::e::EncodingException, PosixString> encodeWith(const platform::TextEncoding& codec,
                                                                      std::u32string_view s) {
  auto r = detail::e::encodeWithTE(codec, s);
  // The Left is rebuilt because the codec call's Right holds bare bytes, not a PosixString.
  if (r.isLeft()) return platform::Left(r.fromLeft());
  return platform::Right(PosixString{r.fromRight()});
}

platform::Either<detail::e::EncodingException, platform::String> decodeWith(
    const platform::TextEncoding& codec, const PosixString& s) {
  return detail::e::decodeWithTE(codec, s.getPosixString);
}

PosixString encodeUtf(std::u32string_view s) {
  auto r = encodeWith(platform::utf8Encoding(), s);
  if (r.isLeft()) throw r.fromLeft();
  return r.fromRight();
}

platform::String decodeUtf(const PosixString& s) {
  auto r = decodeWith(platform::utf8Encoding(), s);
  if (r.isLeft()) throw r.fromLeft();
  return r.fromRight();
}

PosixString encodeFS(std::u32string_view s) { return PosixString{detail::e::encodeWithBasePosix(s)}; }

platform::String decodeFS(const PosixString& s) { return detail::e::decodeWithBasePosix(s.getPosixString); }

PosixString fromBytes(const platform::ByteString& b) {
  // Passing the size keeps zero bytes inside the input from ending the copy.
  return PosixString{platform::ShortByteString(b.data(), b.size())};
}

std::vector<detail::t::PosixChar> unpack(const PosixString& s) {
  std::vector<detail::t::PosixChar> out;
  out.reserve(s.getPosixString.size());
  // One unit per byte, not per character: C3 A9 gives 0xC3 and 0xA9.
  for (std::size_t i = 0; i < s.getPosixString.size(); ++i) out.push_back({s.getPosixString[i]});
  return out;
}

}  // namespace system_osstring_posix_hidden

namespace system_osstring_posix_hidden {
const platform::QuasiQuoter& pstr() {
  // Built on the first call and never deleted, so the reference stays valid during static
  // destruction.
  static const auto* const q = new platform::QuasiQuoter(system_osstring_detail::expressionOnly<PosixString>(
      [](const platform::String& text) { return encodeWith(platform::utf8Encoding(), text); }));
  return *q;
}
}  // namespace system_osstring_posix_hidden
}  // namespace foundry
