// System.Posix.Process.Common
//
// The process operations that every path flavour of the process modules shares: the caller's
// identity, process groups and sessions. System.Posix.Process, System.Posix.Process.ByteString
// and System.Posix.Process.PosixString offer all of it.
//
//   namespace pc = system_posix_process_common;
//   platform::ProcessID me = pc::getProcessID();
//   pc::getProcessGroupIDOf(0) == pc::getProcessGroupID();   // true: 0 is the caller
//   pc::getProcessGroupIDOf(-5);
//           // IOException "getProcessGroupIDOf: does not exist (No such process)"
//
// Each operation is one C call made directly by the calling thread; none is retried when a
// signal interrupts it, none blocks. A failure is the errno record with the operation's name as
// location and no file name.
//
// Thread-safety: every operation may run on any number of threads.
#pragma once

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>

namespace system_posix_process_common {

// ---- Identity, groups and sessions -------------------------------------------------------------

// The caller's process id (getpid); never fails.
[[nodiscard]] platform::ProcessID getProcessID() noexcept;
// The parent's process id (getppid); never fails.
[[nodiscard]] platform::ProcessID getParentProcessID() noexcept;
// The caller's process-group id (getpgrp); never fails.
[[nodiscard]] platform::ProcessGroupID getProcessGroupID() noexcept;
// The process-group id of pid (getpgid; 0 is the caller). Failure: "getProcessGroupIDOf".
[[nodiscard]] platform::ProcessGroupID getProcessGroupIDOf(platform::ProcessID pid);
// Makes pid the leader of a new group (setpgid(pid, 0)) and returns pid as it was given (0 stays
// 0, not the caller's id). Failure: "createProcessGroupFor".
platform::ProcessGroupID createProcessGroupFor(platform::ProcessID pid);
// Moves the caller into the group pgid (setpgid(0, pgid)). Failure: "joinProcessGroup".
void joinProcessGroup(platform::ProcessGroupID pgid);
// Moves pid into the group pgid (setpgid). Failure: "setProcessGroupIDOf".
void setProcessGroupIDOf(platform::ProcessID pid, platform::ProcessGroupID pgid);
// Starts a new session led by the caller (setsid) and returns its process-group id. Failure:
// "createSession" (EPERM for a process-group leader).
platform::ProcessGroupID createSession();
// The older names of `createProcessGroupFor` and `setProcessGroupIDOf`, each failing with its
// own name ("createProcessGroup", "setProcessGroupID").
platform::ProcessGroupID createProcessGroup(platform::ProcessID pid);
void setProcessGroupID(platform::ProcessID pid, platform::ProcessGroupID pgid);

}  // namespace system_posix_process_common
