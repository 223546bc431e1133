// System.Posix.Process
//
// The process operations over character strings: `executeFile` with a program path, arguments
// and environment of characters (each encoded with the file-system encoding, fetched anew for
// each string), beside everything of System.Posix.Process.Common. System.Posix.Process.ByteString
// and System.Posix.Process.PosixString are the same over byte strings.
//
//   namespace pr = foundry::system_posix_process;
//   namespace platform = foundry::platform;
//   platform::ProcessID child = pr::forkProcess([] {
//     pr::executeFile(U"/bin/sh", false, {U"-c", U"exit 7"}, std::nullopt);
//   });
//   pr::getProcessStatus(true, false, child);    // Exited (ExitFailure 7)
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

#include "System/Posix/Process/Common.hpp"
#include "System/Posix/Process/detail/ops.hpp"

namespace foundry::system_posix_process {

using namespace system_posix_process_common;

#define POSIXCALL_PATH platform::String
#define POSIXCALL_FLAVOUR posixcall::detail::CharFlavour
#include "System/Posix/Process/detail/rows.hpp"

}  // namespace foundry::system_posix_process
