/*
 * Builds the `osp` quoter from three callbacks given to pathQuoter: one encodes the text, one
 * checks the path, one turns it into text.
 */
#include "System/OsPath/Internal.hpp"

#include <platform/text/codec.hpp>

#include "System/OsPath/Encoding.hpp"
#include "System/OsPath/Posix/Internal.hpp"
#include "System/OsString/Posix.hpp"

namespace foundry::system_ospath_internal {

const platform::QuasiQuoter& osp() {
  static const auto* const q = new platform::QuasiQuoter(locator::detail::pathQuoter<OsPath>(
      [](const platform::String& text) {
        auto r = system_osstring_posix::encodeWith(platform::utf8Encoding(), text);
        using Result = platform::Either<system_ospath_encoding::EncodingException, OsPath>;
        // Rewrapped because the two Either types differ in their right side; the failure passes on
        // unchanged.
        if (r.isLeft()) return Result(platform::Left(r.fromLeft()));
        return Result(platform::Right(OsPath{r.fromRight()}));
      },
      [](const OsPath& p) {
        return system_ospath_posix_internal::isValid(p.getOsString.getPosixString);
      },
      [](const OsPath& p) {
        const platform::ShortByteString& b = p.getOsString.getPosixString;
        // Each byte becomes one character, with no UTF-8 decoding: the bytes C3 A9 give two
        // characters.
        return platform::String(b.data(), b.data() + b.size());
      }));
  return *q;
}

}  // namespace foundry::system_ospath_internal
