// System.Posix.IO.PosixString
//
// Opening and creating files by `PosixPath`, beside everything of System.Posix.IO.Common: the
// operations of System.Posix.IO with the path's bytes handed to the C library as they are (a
// NUL byte raises the "checkForInteriorNuls" record before any call) and failures naming the
// path in its message form. Directory operations open their files with `openat_` and report
// through this module's location "openFdAt" and predicate `isMinusOne`.
//
//   #include "System/OsString/Posix.hpp"
//   namespace io = foundry::system_posix_io_posixstring;
//   namespace platform = foundry::platform;
//   using foundry::system_osstring_posix::operator""_pstr;
//   platform::Fd fd = io::openFd(U"/etc/hostname"_pstr, io::ReadOnly, io::defaultFileFlags);
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <optional>

#include "System/OsString/Internal/Types.hpp"
#include "System/Posix/IO/Common.hpp"
#include "System/Posix/IO/detail/ops.hpp"
#include "System/Posix/PosixPath/Locator.hpp"

namespace foundry::system_posix_io_posixstring {

using namespace system_posix_io_common;
using system_posix_posixpath_locator::isMinusOne;
using system_posix_posixpath_locator::PosixPath;

#define POSIXCALL_PATH PosixPath
#define POSIXCALL_FLAVOUR posixcall::detail::PosixFlavour
#include "System/Posix/IO/detail/rows.hpp"

}  // namespace foundry::system_posix_io_posixstring
