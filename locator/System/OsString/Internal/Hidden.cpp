/*
 * Converts between text, bytes and `OsString` by unwrapping or wrapping the inner `PosixString`
 * and leaving the work to the POSIX conversions, whose failures pass through. The quoter `osstr`
 * takes its encoder from `encodeWith`.
 */
#include "System/OsString/Internal/Hidden.hpp"

#include "System/OsString/detail/Quoter.hpp"

namespace foundry {
namespace system_osstring_internal_hidden {

using detail::t::OsString;

OsString encodeUtf(std::u32string_view s) { return OsString{detail::posix::encodeUtf(s)}; }

// The second codec is unnamed because it is never read; it only fills the place of the Windows
// codec in the signature.
platform::Either<detail::e::EncodingException, OsString> encodeWith(const platform::TextEncoding& posixCodec,
                                                                    const platform::TextEncoding&,
                                                                    std::u32string_view s) {
  auto r = detail::posix::encodeWith(posixCodec, s);
  // The Left is rebuilt because the Right type changes from `PosixString` to `OsString`; the
  // exception itself is passed on.
  if (r.isLeft()) return platform::Left(r.fromLeft());
  return platform::Right(OsString{r.fromRight()});
}

OsString encodeFS(std::u32string_view s) { return OsString{detail::posix::encodeFS(s)}; }

platform::String decodeUtf(const OsString& s) { return detail::posix::decodeUtf(s.getOsString); }

platform::Either<detail::e::EncodingException, platform::String> decodeWith(
    const platform::TextEncoding& posixCodec, const platform::TextEncoding&, const OsString& s) {
  return detail::posix::decodeWith(posixCodec, s.getOsString);
}

platform::String decodeFS(const OsString& s) { return detail::posix::decodeFS(s.getOsString); }

OsString fromBytes(const platform::ByteString& b) { return OsString{detail::posix::fromBytes(b)}; }

std::vector<detail::t::OsChar> unpack(const OsString& s) {
  std::vector<detail::t::OsChar> out;
  // `{c}` wraps each unit as an `OsChar`, keeping count and order.
  for (detail::t::PosixChar c : detail::posix::unpack(s.getOsString)) out.push_back({c});
  return out;
}

}  // namespace system_osstring_internal_hidden

namespace system_osstring_internal_hidden {
const platform::QuasiQuoter& osstr() {
  static const auto* const q = new platform::QuasiQuoter(system_osstring_detail::expressionOnly<OsString>(
      [](const platform::String& text) {
        // Unlike the plain `encodeUtf`, `encodeWith` returns a failure as a value. The second
        // codec is ignored.
        return encodeWith(platform::utf8Encoding(), platform::utf8Encoding(), text);
      }));
  return *q;
}
}  // namespace system_osstring_internal_hidden
}  // namespace foundry
