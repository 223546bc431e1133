/*
 * Builds the `pstr` quoter once from three functions: encode as strict UTF-8, check with
 * `isValid`, and turn a path into characters.
 */
#include "System/OsPath/Posix.hpp"

#include <platform/text/codec.hpp>

#include "System/OsString/Posix.hpp"

namespace foundry::system_ospath_posix {

const platform::QuasiQuoter& pstr() {
  static const auto* const q = new platform::QuasiQuoter(locator::detail::pathQuoter<PosixPath>(
      [](const platform::String& text) {
        return system_osstring_posix::encodeWith(platform::utf8Encoding(), text);
      },
      [](const PosixPath& p) { return isValid(p); },
      [](const PosixPath& p) {
        // One character per byte, undecoded: é, held as C3 A9, gives two.
        const platform::ShortByteString& b = p.getPosixString;
        return platform::String(b.data(), b.data() + b.size());
      }));
  return *q;
}

}  // namespace foundry::system_ospath_posix
