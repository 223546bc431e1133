// System.Posix.PosixString
//
// The POSIX calls over `PosixPath` values in one module: every name of
// System.Posix.PosixPath.Locator, System.Posix.Files.PosixString, System.Posix.IO.PosixString,
// System.Posix.Process.PosixString, and of the modules without paths (System.Posix.Signals,
// .Resource, .Unistd, .Time).
//
//   namespace px = system_posix_posixstring;
//   using system_osstring_posix::operator""_pstr;
//   px::fileExist(U"/tmp"_pstr);                        // true
#pragma once

#include "System/Posix/Files/PosixString.hpp"
#include "System/Posix/IO/PosixString.hpp"
#include "System/Posix/PosixPath/Locator.hpp"
#include "System/Posix/Process/PosixString.hpp"
#include "System/Posix/Resource.hpp"
#include "System/Posix/Signals.hpp"
#include "System/Posix/Time.hpp"
#include "System/Posix/Unistd.hpp"

namespace system_posix_posixstring {
using namespace system_posix_posixpath_locator;
using namespace system_posix_files_posixstring;
using namespace system_posix_io_posixstring;
using namespace system_posix_process_posixstring;
using namespace system_posix_signals;
using namespace system_posix_resource;
using namespace system_posix_unistd;
using namespace system_posix_time;
}  // namespace system_posix_posixstring
