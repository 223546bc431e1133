// System.Posix.PosixString
//
// The POSIX calls over `PosixPath` values in one module: every name of
// System.Posix.PosixPath.Locator, System.Posix.Files.PosixString and System.Posix.IO.PosixString.
//
//   namespace px = system_posix_posixstring;
//   using system_osstring_posix::operator""_pstr;
//   px::fileExist(U"/tmp"_pstr);                        // true
#pragma once

#include "System/Posix/Files/PosixString.hpp"
#include "System/Posix/IO/PosixString.hpp"
#include "System/Posix/PosixPath/Locator.hpp"

namespace system_posix_posixstring {
using namespace system_posix_posixpath_locator;
using namespace system_posix_files_posixstring;
using namespace system_posix_io_posixstring;
}  // namespace system_posix_posixstring
