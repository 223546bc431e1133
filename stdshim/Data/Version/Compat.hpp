// Data.Version.Compat
//
// The platform names that stand for Data.Version; no code of its own.
#pragma once

#include <platform/core/version.hpp>

namespace foundry::data_version_compat {

using platform::makeVersion;
using platform::showVersion;
using platform::Version;

}  // namespace foundry::data_version_compat
