// System.Posix.Files.PosixString
//
// The path-based file operations over `PosixPath` values (a `PosixString` of bytes, the native
// path), beside everything of System.Posix.Files.Common: the operations of System.Posix.Files,
// with the path's bytes handed to the C library as they are (one with a NUL byte raises the
// "checkForInteriorNuls" record before any call), failures naming the path in its message form
// (System.Posix.PosixPath.Locator), and `readSymbolicLink` giving a new `PosixString`. Directory
// operations build on this flavour: its argument orders, location texts and retries are theirs.
//
//   #include "System/OsString/Posix.hpp"
//   namespace f = foundry::system_posix_files_posixstring;
//   using foundry::system_osstring_posix::operator""_pstr;
//   f::fileMode(f::getFileStatus(U"/tmp"_pstr)) & f::fileTypeModes;   // directoryMode
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include "System/OsString/Internal/Types.hpp"
#include "System/Posix/Files/Common.hpp"
#include "System/Posix/Files/detail/ops.hpp"
#include "System/Posix/PosixPath/Locator.hpp"

namespace foundry::system_posix_files_posixstring {

using namespace system_posix_files_common;
using system_posix_posixpath_locator::PosixPath;

#define POSIXCALL_PATH PosixPath
#define POSIXCALL_FLAVOUR posixcall::detail::PosixFlavour
#include "System/Posix/Files/detail/rows.hpp"

}  // namespace foundry::system_posix_files_posixstring
