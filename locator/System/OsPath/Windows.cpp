/*
 * Builds the `pstr` quoter once from three functions: encode as UTF-16LE, check with `isValid`,
 * and turn a path into characters.
 */
#include "System/OsPath/Windows.hpp"

#include <platform/text/codec.hpp>

#include "System/OsString/Windows.hpp"

namespace foundry::system_ospath_windows {

const platform::QuasiQuoter& pstr() {
  static const auto* const q = new platform::QuasiQuoter(locator::detail::pathQuoter<WindowsPath>(
      [](const platform::String& text) {
        return system_osstring_windows::encodeWith(platform::utf16leEncoding(), text);
      },
      [](const WindowsPath& p) { return isValid(p); },
      [](const WindowsPath& p) {
        const platform::ShortByteString& b = p.getWindowsString;
        platform::String units;
        // Joins each pair low byte first: 3D D8 gives 0xD83D. A surrogate pair stays two
        // characters.
        for (std::size_t i = 0; i + 1 < b.size(); i += 2) units.push_back(b[i] | (b[i + 1] << 8));
        return units;
      }));
  return *q;
}

}  // namespace foundry::system_ospath_windows
