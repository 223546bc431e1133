// System.Posix.Temp.PosixString
//
// Temporary files and directories by `PosixPath`: the operations of System.Posix.Temp with the
// bytes of the prefix and suffix handed to the C library as they are and the name made given
// back byte for byte.
//
//   #include "System/OsString/Posix.hpp"
//   namespace t = foundry::system_posix_temp_posixstring;
//   using foundry::system_osstring_posix::operator""_pstr;
//   auto [path, h] = t::mkstemp(U"/tmp/scratch-"_pstr);
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <utility>

#include <platform/system/handle.hpp>

#include "System/OsString/Internal/Types.hpp"
#include "System/Posix/PosixPath/Locator.hpp"
#include "System/Posix/Temp/detail/ops.hpp"

namespace foundry::system_posix_temp_posixstring {

using system_posix_posixpath_locator::PosixPath;

#define POSIXCALL_PATH PosixPath
#define POSIXCALL_FLAVOUR posixcall::detail::PosixFlavour
#include "System/Posix/Temp/detail/rows.hpp"

}  // namespace foundry::system_posix_temp_posixstring
