// System.Posix.Terminal.PosixString
//
// The terminal names of System.Posix.Terminal as `PosixString` values (the native string of
// bytes), copies of the C library's bytes up to the NUL, beside `openPseudoTerminal` and
// everything of System.Posix.Terminal.Common.
//
//   namespace t = foundry::system_posix_terminal_posixstring;
//   auto [master, slave] = t::openPseudoTerminal();
//   t::getSlaveTerminalName(master);                    // "/dev/pts/3" as a PosixString
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <utility>

#include "System/OsString/Internal/Types.hpp"
#include "System/Posix/Terminal/Common.hpp"
#include "System/Posix/Terminal/detail/ops.hpp"

namespace foundry::system_posix_terminal_posixstring {

using namespace system_posix_terminal_common;
#define POSIXCALL_PATH system_osstring_internal_types::PosixString
#define POSIXCALL_FLAVOUR posixcall::detail::PosixFlavour
#include "System/Posix/Terminal/detail/rows.hpp"

}  // namespace foundry::system_posix_terminal_posixstring
