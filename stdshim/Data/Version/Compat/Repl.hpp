// Data.Version.Compat.Repl
//
// The names of Data.Version.Compat, under a second module name.
#pragma once

#include "Data/Version/Compat.hpp"

namespace foundry::data_version_compat_repl {

using data_version_compat::makeVersion;
using data_version_compat::showVersion;
using data_version_compat::Version;

}  // namespace foundry::data_version_compat_repl
