// System.Posix.Directory.PosixPath
//
// Directories by `PosixPath`, beside everything of System.Posix.Directory.Common: the operations
// of System.Posix.Directory with the path's bytes handed to the C library as they are (a NUL
// byte raises the "checkForInteriorNuls" record before any call), failures naming the path in its
// message form, and names read as new `PosixString` values. There is no `readDirStreamMaybe`
// here: the empty name ends the stream. Directory operations create, remove and list directories
// and read the working directory through this module.
//
//   namespace d = foundry::system_posix_directory_posixpath;
//   #include "System/OsString/Posix.hpp"
//   using foundry::system_osstring_posix::operator""_pstr;
//   d::DirStream s = d::openDirStream(U"/tmp"_pstr);
//   while (!d::readDirStream(s).getPosixString.empty()) {}   // every name; the empty one ends
//   d::closeDirStream(s);
//
// Thread-safety: the operations may run on any number of threads at once, one stream being read
// by one thread at a time; the working directory is one for the whole process.
#pragma once

#include "System/OsString/Internal/Types.hpp"
#include "System/Posix/Directory/Common.hpp"
#include "System/Posix/Directory/detail/ops.hpp"
#include "System/Posix/PosixPath/Locator.hpp"

namespace foundry::system_posix_directory_posixpath {

using namespace system_posix_directory_common;
using system_posix_posixpath_locator::PosixPath;

#define POSIXCALL_PATH PosixPath
#define POSIXCALL_FLAVOUR posixcall::detail::PosixFlavour
#include "System/Posix/Directory/detail/rows.hpp"

}  // namespace foundry::system_posix_directory_posixpath
