// System.Posix.Terminal.ByteString
//
// The terminal names of System.Posix.Terminal as byte strings, copies of the C library's bytes
// up to the NUL (a name not valid in the file-system encoding comes back as it is), beside
// `openPseudoTerminal` and everything of System.Posix.Terminal.Common.
//
//   namespace t = foundry::system_posix_terminal_bytestring;
//   t::getControllingTerminalName();                    // "/dev/tty"
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <utility>

#include <platform/bytes/bytestring.hpp>

#include "System/Posix/Terminal/Common.hpp"
#include "System/Posix/Terminal/detail/ops.hpp"

namespace foundry::system_posix_terminal_bytestring {

using namespace system_posix_terminal_common;

#define POSIXCALL_PATH platform::ByteString
#define POSIXCALL_FLAVOUR posixcall::detail::BytesFlavour
#include "System/Posix/Terminal/detail/rows.hpp"

}  // namespace foundry::system_posix_terminal_bytestring
