// System.Posix.Unistd
//
// The system's identity (uname), sleeping, a handful of system variables (sysconf) and
// flushing a file to stable storage.
//
//   namespace un = foundry::system_posix_unistd;
//   namespace platform = foundry::platform;
//   un::getSystemID().systemName;                  // U"Linux"
//   un::getSysVar(un::ClockTick);                  // 100: the tick rate of process times
//   un::nanosleep(platform::Integer(1'500'000'000));   // 1.5 s, however often a signal comes
//
// A failure is the errno record with the operation's name as location and no file name.
// `sleep`, `nanosleep`, `usleep` and the two synchronisations are blocking calls, not
// interruptible points: an asynchronous exception waits until they return.
//
// Thread-safety: every operation may run on any number of threads.
#pragma once

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/numeric/integer.hpp>

namespace foundry::system_posix_unistd {

// The system's identity: the fields of uname(2), decoded with the locale encoding (the domain
// name is not read).
struct SystemID {
  platform::String systemName;  // sysname, "Linux"
  platform::String nodeName;    // nodename, the host's name
  platform::String release;     // the kernel's release
  platform::String version;     // the kernel's version
  platform::String machine;     // the hardware, "x86_64"
};
[[nodiscard]] inline const platform::String& systemName(const SystemID& s) noexcept {
  return s.systemName;
}
[[nodiscard]] inline const platform::String& nodeName(const SystemID& s) noexcept {
  return s.nodeName;
}
[[nodiscard]] inline const platform::String& release(const SystemID& s) noexcept {
  return s.release;
}
[[nodiscard]] inline const platform::String& version(const SystemID& s) noexcept {
  return s.version;
}
[[nodiscard]] inline const platform::String& machine(const SystemID& s) noexcept {
  return s.machine;
}

// The identity (uname). Failure: "getSystemID".
[[nodiscard]] SystemID getSystemID();

// Sleeps for the seconds and returns those not slept when a signal ended the sleep early (0
// when it did not); it is not resumed. 0 or less returns 0 at once; more than 2^32 - 1 seconds
// sleeps 2^32 - 1. Never fails.
platform::Int sleep(platform::Int seconds);
// Sleeps for the nanoseconds (their floor division by 10^9 giving seconds and nanoseconds),
// resumed with the time the C library says is left after each signal, so the total is the
// interval asked for. 0 returns at once. Failure: "nanosleep" (EINVAL for a negative interval).
void nanosleep(const platform::Integer& nanoseconds);
// `nanosleep` of the microseconds times 1000, computed exactly.
void usleep(platform::Int microseconds);

// The system variables, each read with its sysconf selector.
enum class SysVar {
  ArgumentLimit,  // _SC_ARG_MAX
  ChildLimit,     // _SC_CHILD_MAX
  ClockTick,      // _SC_CLK_TCK
  GroupLimit,     // _SC_NGROUPS_MAX
  OpenFileLimit,  // _SC_OPEN_MAX
  PosixVersion,   // _SC_VERSION
  HasSavedIDs,    // _SC_SAVED_IDS
  HasJobControl,  // _SC_JOB_CONTROL
};
using enum SysVar;

// The variable's value. errno is cleared before the call: a variable without a determinate
// limit (the child limit of a process whose process count is unlimited) is -1, not an error.
// Failure: "getSysVar", when sysconf sets errno.
[[nodiscard]] platform::Integer getSysVar(SysVar v);

// Flushes the file's data and metadata (fsync), or its data (fdatasync), to stable storage.
// Failure: "fileSynchronise", "fileSynchroniseDataOnly" (EBADF, EINTR: not retried).
void fileSynchronise(platform::Fd fd);
void fileSynchroniseDataOnly(platform::Fd fd);

}  // namespace foundry::system_posix_unistd
