// System.Posix.Terminal
//
// Terminals by character-string names: the names of the terminal on a descriptor, of the
// controlling terminal and of a pseudo-terminal's slave, decoded with the file-system encoding
// (fetched anew for each call; its failures pass unchanged), `openPseudoTerminal`, and
// everything of System.Posix.Terminal.Common (attributes, speeds, the device calls).
// System.Posix.Terminal.ByteString and System.Posix.Terminal.PosixString give the names as
// bytes.
//
//   namespace t = foundry::system_posix_terminal;
//   auto [master, slave] = t::openPseudoTerminal();
//   t::getSlaveTerminalName(master);                    // U"/dev/pts/3"
//   t::getTerminalName(slave);                          // the same
//   t::queryTerminal(master);                           // true
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <utility>

#include <platform/core/base.hpp>

#include "System/Posix/Terminal/Common.hpp"
#include "System/Posix/Terminal/detail/ops.hpp"

namespace foundry::system_posix_terminal {

using namespace system_posix_terminal_common;

#define POSIXCALL_PATH platform::String
#define POSIXCALL_FLAVOUR posixcall::detail::CharFlavour
#include "System/Posix/Terminal/detail/rows.hpp"

}  // namespace foundry::system_posix_terminal
