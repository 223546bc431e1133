/*
 * Keeps the rules' reserved-name list from the first call, so later calls share one vector.
 */
#include "System/OsPath/Windows/Internal.hpp"

namespace foundry::system_ospath_windows_internal {

const std::vector<platform::ShortByteString>& badElements() {
  static const std::vector<platform::ShortByteString> names = detail::R::badElements();
  return names;
}

}  // namespace foundry::system_ospath_windows_internal
