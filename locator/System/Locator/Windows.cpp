/*
 * Holds the non-constexpr Windows operations: a name table kept after first use and an uncached
 * environment read.
 */
#include "System/Locator/Windows.hpp"

#include <platform/system/environment.hpp>

namespace foundry::system_locator_windows {

const std::vector<Locator>& badElements() {
  // Built once, on the first call, even with several threads; callers share this one vector by
  // reference.
  static const std::vector<Locator> names = detail::R::badElements();
  return names;
}

std::vector<Locator> getSearchPath() { return splitSearchPath(platform::getEnv(U"PATH")); }

}  // namespace foundry::system_locator_windows
