/*
 * Reads the environment afresh on every call, so a changed PATH is seen next time.
 */
#include "System/Locator/Posix.hpp"

#include <platform/system/environment.hpp>

namespace foundry::system_locator_posix {

std::vector<Locator> getSearchPath() { return splitSearchPath(platform::getEnv(U"PATH")); }

}  // namespace foundry::system_locator_posix
