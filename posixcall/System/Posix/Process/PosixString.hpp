// System.Posix.Process.PosixString
//
// The process operations over `PosixString` values: `executeFile` as in
// System.Posix.Process.ByteString, with its strings, arguments and environment entries held as
// platform short byte strings, beside everything of System.Posix.Process.Common.
//
//   #include "System/OsString/Posix.hpp"
//   namespace pr = foundry::system_posix_process_posixstring;
//   using foundry::system_osstring_posix::operator""_pstr;
//   pr::executeFile(U"/bin/echo"_pstr, false, {U"hi"_pstr}, std::nullopt);   // now echo hi runs
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "System/OsString/Internal/Types.hpp"
#include "System/Posix/Process/Common.hpp"
#include "System/Posix/Process/detail/ops.hpp"

namespace foundry::system_posix_process_posixstring {

using namespace system_posix_process_common;

#define POSIXCALL_PATH system_osstring_internal_types::PosixString
#define POSIXCALL_FLAVOUR posixcall::detail::PosixFlavour
#include "System/Posix/Process/detail/rows.hpp"

}  // namespace foundry::system_posix_process_posixstring
