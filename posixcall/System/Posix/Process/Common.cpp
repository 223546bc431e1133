/*
 * Wraps POSIX process calls so that a reported failure becomes an exception carrying errno and the
 * operation's name. The wait operations all meet in waitFor, which picks the options, waits once
 * and hands the raw status to decipherWaitStatus. The priority operations likewise meet in two
 * helpers that take the kind of target as an argument. Apart from a clock rate cached on first
 * use, the code holds no state of its own; what the calls change is kept by the kernel or the C
 * library.
 */
#include "System/Posix/Process/Common.hpp"

#include <sys/resource.h>
#include <sys/times.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <platform/core/exception.hpp>

#include "cbits/posix_helpers.h"

namespace foundry::system_posix_process_common {

using platform::ProcessGroupID;
using platform::ProcessID;
using system_posix_process_internals::ProcessStatus;

namespace {
// Raises the errno record of a C call that returned -1 (err read right after it).
[[noreturn]] void raise(int err, const char32_t* location) {
  platform::throwErrnoWith(err, location);
}
}  // namespace

// ---- Identity, groups and sessions -------------------------------------------------------------

ProcessID getProcessID() noexcept { return ::getpid(); }
ProcessID getParentProcessID() noexcept { return ::getppid(); }
ProcessGroupID getProcessGroupID() noexcept { return ::getpgrp(); }

ProcessGroupID getProcessGroupIDOf(ProcessID pid) {
  pid_t r = ::getpgid(pid);
  if (r == -1) raise(errno, U"getProcessGroupIDOf");
  return r;
}

ProcessGroupID createProcessGroupFor(ProcessID pid) {
  if (::setpgid(pid, 0) == -1) raise(errno, U"createProcessGroupFor");
  return pid;
}

void joinProcessGroup(ProcessGroupID pgid) {
  if (::setpgid(0, pgid) == -1) raise(errno, U"joinProcessGroup");
}

void setProcessGroupIDOf(ProcessID pid, ProcessGroupID pgid) {
  if (::setpgid(pid, pgid) == -1) raise(errno, U"setProcessGroupIDOf");
}

ProcessGroupID createSession() {
  pid_t r = ::setsid();
  if (r == -1) raise(errno, U"createSession");
  return r;
}

ProcessGroupID createProcessGroup(ProcessID pid) {
  if (::setpgid(pid, 0) == -1) raise(errno, U"createProcessGroup");
  return pid;
}

void setProcessGroupID(ProcessID pid, ProcessGroupID pgid) {
  if (::setpgid(pid, pgid) == -1) raise(errno, U"setProcessGroupID");
}

// ---- Forking, waiting and ending ---------------------------------------------------------------

namespace detail {
// Has external linkage because the forkProcess template in the header is instantiated in other
// translation units, which cannot reach the file-local raise.
void raiseForkFailure(int err) { platform::throwErrnoWith(err, U"forkProcess"); }
}  // namespace detail

namespace {
// Blocking is the absence of WNOHANG, so the flag is inverted: block false with stopped true gives
// 1 | 2 = 3, and block true with stopped false gives 0.
int waitOptions(bool block, bool stopped) noexcept {
  return (block ? 0 : WNOHANG) | (stopped ? WUNTRACED : 0);
}

// One wait: nothing, or the child and its decoded status. The blocking form is the runtime's
// interruptible wait; both retry EINTR.
std::optional<std::pair<platform::ProcessID, ProcessStatus>> waitFor(pid_t which, bool block,
                                                                     bool stopped,
                                                                     const char32_t* location) {
  int status = 0;
  pid_t r = platform::waitProcess(which, status, waitOptions(block, stopped));
  if (r == -1) raise(errno, location);
  // Zero means that WNOHANG was set and no matching child has changed state. It has to be handled
  // before decoding, because the untouched status of 0 would read as a child that exited
  // successfully.
  if (r == 0) return std::nullopt;
  return std::pair<platform::ProcessID, ProcessStatus>(
      r, system_posix_process_internals::decipherWaitStatus(status));
}
}  // namespace

std::optional<ProcessStatus> getProcessStatus(bool block, bool stopped, ProcessID pid) {
  auto r = waitFor(pid, block, stopped, U"getProcessStatus");
  // The child's id is dropped here, so a caller that passes -1, 0 or a negated group learns a
  // status but not whose it is.
  if (!r) return std::nullopt;
  return std::move(r->second);
}

std::optional<std::pair<ProcessID, ProcessStatus>> getGroupProcessStatus(bool block, bool stopped,
                                                                         ProcessGroupID pgid) {
  // The group negated (in unsigned arithmetic: the least id has no negation).
  auto which = static_cast<pid_t>(0u - static_cast<unsigned>(pgid));
  // A pgid of 5 becomes 4294967291 unsigned and -5 as pid_t, which waitpid reads as group 5; 0
  // stays 0, the caller's own group. A pgid of 1 becomes -1, which selects any child rather than
  // group 1.
  return waitFor(which, block, stopped, U"getGroupProcessStatus");
}

std::optional<std::pair<ProcessID, ProcessStatus>> getAnyProcessStatus(bool block, bool stopped) {
  // Group 1 is negated to -1, the value by which waitpid means any child. This depends on
  // getGroupProcessStatus passing the negated id on unchanged, and it is why failures carry that
  // function's name.
  return getGroupProcessStatus(block, stopped, 1);
}

void exitImmediately(const platform::ExitCode& code) {
  if (code.isSuccess()) std::exit(0);
  // The full int goes to exit and the system does the truncation: 259 reaches the parent as 3,
  // while 512 has low bits of 0 and is replaced by 255.
  int n = static_cast<int>(code.code());
  // Only the low 8 bits reach the parent: a failure must not read as success there.
  std::exit((n & 0xff) == 0 ? 255 : n);
}

// ---- Process times and priorities -------------------------------------------------------------

ProcessTimes getProcessTimes() {
  struct tms t {};
  clock_t elapsed = ::times(&t);
  // The error value is cast to clock_t so that the comparison holds whatever the width or
  // signedness of that type.
  if (elapsed == static_cast<clock_t>(-1)) raise(errno, U"getProcessTimes");
  return ProcessTimes{elapsed, t.tms_utime, t.tms_stime, t.tms_cutime, t.tms_cstime};
}

platform::CClock clocksPerSec() {
  // A function-local static is initialised by the first caller, and C++ makes concurrent first
  // calls wait for it, so no lock is needed.
  static const platform::CClock rate = foundry_posix_clocks_per_second();
  return rate;
}

namespace {
// getpriority may return -1 as a nice value: errno, cleared before the call, tells a failure.
platform::Int priorityOf(int which, id_t who, const char32_t* location) {
  errno = 0;
  int r = ::getpriority(static_cast<__priority_which_t>(which), who);
  // errno is copied before anything else can change it. A result of -1 with err still 0 is a real
  // nice value and is returned as such.
  int err = errno;
  if (r == -1 && err != 0) raise(err, location);
  return r;
}
void setPriority(int which, id_t who, platform::Int value, const char32_t* location) {
  // Unlike getpriority, setpriority returns only 0 or -1, so -1 alone proves a failure and errno
  // need not be cleared first.
  if (::setpriority(static_cast<__priority_which_t>(which), who, static_cast<int>(value)) == -1)
    raise(errno, location);
}
}  // namespace

platform::Int getProcessPriority(ProcessID pid) {
  return priorityOf(PRIO_PROCESS, static_cast<id_t>(pid), U"getProcessPriority");
}
platform::Int getProcessGroupPriority(ProcessGroupID pgid) {
  return priorityOf(PRIO_PGRP, static_cast<id_t>(pgid), U"getProcessPriority");
}
platform::Int getUserPriority(platform::UserID uid) {
  return priorityOf(PRIO_USER, uid, U"getUserPriority");
}
void setProcessPriority(ProcessID pid, platform::Int value) {
  setPriority(PRIO_PROCESS, static_cast<id_t>(pid), value, U"setProcessPriority");
}
void setProcessGroupPriority(ProcessGroupID pgid, platform::Int value) {
  setPriority(PRIO_PGRP, static_cast<id_t>(pgid), value, U"setProcessPriority");
}
void setUserPriority(platform::UserID uid, platform::Int value) {
  setPriority(PRIO_USER, uid, value, U"setUserPriority");
}

void nice(platform::Int increment) {
  errno = 0;
  // The leading :: is required, since a plain nice would find this function and recurse. The C
  // call returns the new nice value, so going from 0 by -1 yields a legitimate -1; only a nonzero
  // errno marks a failure.
  int r = ::nice(static_cast<int>(increment));
  int err = errno;
  if (r == -1 && err != 0) raise(err, U"nice");
}

// The build stops on a platform where these constants have other values.
static_assert(PRIO_PROCESS == 0 && PRIO_PGRP == 1 && PRIO_USER == 2);
static_assert(WNOHANG == 1 && WUNTRACED == 2);

}  // namespace foundry::system_posix_process_common
