// System.Posix.Process.Common
//
// The process operations that every path flavour of the process modules shares: the caller's
// identity, process groups and sessions; forking, waiting for children and ending at once;
// process times and scheduling priorities. System.Posix.Process, System.Posix.Process.ByteString
// and System.Posix.Process.PosixString offer all of it.
//
//   namespace pc = foundry::system_posix_process_common;
//   namespace platform = foundry::platform;
//   platform::ProcessID me = pc::getProcessID();
//   pc::getProcessGroupIDOf(0) == pc::getProcessGroupID();   // true: 0 is the caller
//   auto child = pc::forkProcess([] { pc::exitImmediately(platform::ExitFailure(3)); });
//   pc::getProcessStatus(true, false, child);            // Exited (ExitFailure 3)
//   pc::getProcessGroupIDOf(-5);
//           // IOException "getProcessGroupIDOf: does not exist (No such process)"
//
// A failure is the errno record with the operation's name as location and no file name. The
// identity, time and priority operations are one C call each, made directly by the calling
// thread and not retried when a signal interrupts them; the blocking waits are interruptible
// points of the runtime.
//
// Thread-safety: every operation may run on any number of threads.
#pragma once

#include <cerrno>
#include <optional>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/ctypes.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/system/exit.hpp>
#include <platform/system/process.hpp>
#include <platform/system/thread.hpp>

#include "System/Posix/Process/Internals.hpp"

namespace foundry::system_posix_process_common {

using system_posix_process_internals::Exited;
using system_posix_process_internals::ProcessStatus;
using system_posix_process_internals::Stopped;
using system_posix_process_internals::Terminated;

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

// ---- Forking, waiting and ending ---------------------------------------------------------------

// Forks the process; the child runs action() in the caller's masking state (unmasked, masked
// interruptibly or masked uninterruptibly) on a runtime reset to its one thread
// (platform/system/process.hpp) and ends with status 0 when it returns; an exception that leaves
// it is shown on standard error as "<program>: <display>" and ends the child with status 1.
// Returns the child's id. Failure: "forkProcess" (EAGAIN when the system has no process to give).
template <class F>
platform::ProcessID forkProcess(F action);
// As `forkProcess` of f(unmask), where `unmask(g)` runs g() unmasked: a child forked masked can
// unmask parts of its work.
template <class F>
platform::ProcessID forkProcessWithUnmask(F f);

// The status of the child pid (waitpid with pid as given: -1 any child, 0 any child of the
// caller's group, -g any child of group g): nothing when `block` is false and nothing changed;
// stopped children too when `stopped`. A blocking wait is an interruptible point; EINTR is
// retried. Failure: "getProcessStatus" (ECHILD for no such child); an undecodable status raises
// "waitStatus".
[[nodiscard]] std::optional<ProcessStatus> getProcessStatus(bool block, bool stopped,
                                                            platform::ProcessID pid);
// As `getProcessStatus` for any child in the group pgid (0: the caller's group), with the id of
// the child reported. Failure: "getGroupProcessStatus".
[[nodiscard]] std::optional<std::pair<platform::ProcessID, ProcessStatus>> getGroupProcessStatus(
    bool block, bool stopped, platform::ProcessGroupID pgid);
// As `getGroupProcessStatus` for any child at all. Failure: "getGroupProcessStatus".
[[nodiscard]] std::optional<std::pair<platform::ProcessID, ProcessStatus>> getAnyProcessStatus(
    bool block, bool stopped);

// Ends the process at once through the C library's exit (its exit handlers run, its streams are
// flushed; the runtime's own shutdown does not): 0 for `ExitSuccess`, the code's low 8 bits for
// `ExitFailure`, except that a failure whose code has low 8 bits of 0 (256, 512, 0) ends with 255,
// never with the status of success.
[[noreturn]] void exitImmediately(const platform::ExitCode& code);

// ---- Process times and priorities -------------------------------------------------------------

// The time accounts of the caller and of its children that have been waited for, each a count
// of clock ticks of times(2): `getSysVar(ClockTick)` of System.Posix.Unistd of them make a
// second (100 here), not `clocksPerSec`.
struct ProcessTimes {
  platform::CClock elapsedTime;      // ticks since a fixed point in the past
  platform::CClock userTime;         // the caller's CPU time in user mode
  platform::CClock systemTime;       // and in the kernel
  platform::CClock childUserTime;    // the waited-for children's, in user mode
  platform::CClock childSystemTime;  // and in the kernel
};
[[nodiscard]] constexpr platform::CClock elapsedTime(const ProcessTimes& t) noexcept {
  return t.elapsedTime;
}
[[nodiscard]] constexpr platform::CClock userTime(const ProcessTimes& t) noexcept {
  return t.userTime;
}
[[nodiscard]] constexpr platform::CClock systemTime(const ProcessTimes& t) noexcept {
  return t.systemTime;
}
[[nodiscard]] constexpr platform::CClock childUserTime(const ProcessTimes& t) noexcept {
  return t.childUserTime;
}
[[nodiscard]] constexpr platform::CClock childSystemTime(const ProcessTimes& t) noexcept {
  return t.childSystemTime;
}

// The times (times(2)). Failure: "getProcessTimes".
[[nodiscard]] ProcessTimes getProcessTimes();
// The rate of the C library's clock(): CLOCKS_PER_SEC, 1000000, whatever the tick rate of
// `ProcessTimes`. Made once.
[[nodiscard]] platform::CClock clocksPerSec();

// The nice value of a process, a process group or a user's processes (0: the caller, its group,
// its real user). A value of -1 is a value, not a failure. Failure: "getProcessPriority" (also
// for a group), "getUserPriority" (ESRCH when nothing matches).
[[nodiscard]] platform::Int getProcessPriority(platform::ProcessID pid);
[[nodiscard]] platform::Int getProcessGroupPriority(platform::ProcessGroupID pgid);
[[nodiscard]] platform::Int getUserPriority(platform::UserID uid);
// Sets the nice value (the value's low 32 bits). Failure: "setProcessPriority" (also for a
// group), "setUserPriority" (EACCES or EPERM when the caller may not).
void setProcessPriority(platform::ProcessID pid, platform::Int value);
void setProcessGroupPriority(platform::ProcessGroupID pgid, platform::Int value);
void setUserPriority(platform::UserID uid, platform::Int value);
// Adds the increment to the caller's nice value; the new value is dropped. Failure: "nice"
// (EPERM for a negative increment without the privilege).
void nice(platform::Int increment);

namespace detail {
[[noreturn]] void raiseForkFailure(int err);
}  // namespace detail

template <class F>
platform::ProcessID forkProcess(F action) {
  platform::MaskingState state = platform::getMaskingState();
  auto body = [state, action = std::move(action)]() mutable {
    // Masked interruptibly, the action runs as the fork facility starts it: in that state too.
    if (state == platform::MaskingState::MaskedInterruptible) {
      static_cast<void>(action());
    } else {
      platform::withMaskingStateDirect(state, [&] { static_cast<void>(action()); });
    }
  };
  pid_t pid = platform::forkProcess(std::move(body));
  if (pid == -1) detail::raiseForkFailure(errno);
  return pid;
}

template <class F>
platform::ProcessID forkProcessWithUnmask(F f) {
  return forkProcess([f = std::move(f)]() mutable { static_cast<void>(f(platform::Unmask{})); });
}

}  // namespace foundry::system_posix_process_common
