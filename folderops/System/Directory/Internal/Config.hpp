// System.Directory.Internal.Config
//
// What the platform fixes for the directory operations: the extension of executable files, which
// the executable searches add to the name they look for. Empty on this platform, so a search
// looks for the name as it is.
//
//   namespace c = foundry::system_directory_internal_config;
//   c::exeExtension();                                 // the empty OsString
#pragma once

#include "System/Directory/Internal/Common.hpp"

namespace foundry::system_directory_internal_config {

// The executable-file extension: the empty string, made from "" with `os` on first use and kept
// for the life of the process.
[[nodiscard]] inline const system_directory_internal_common::OsString& exeExtension() {
  static const system_directory_internal_common::OsString e = system_directory_internal_common::os(U"");
  return e;
}

}  // namespace foundry::system_directory_internal_config
