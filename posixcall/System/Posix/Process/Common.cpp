#include "System/Posix/Process/Common.hpp"

#include <unistd.h>

#include <cerrno>

#include <platform/core/exception.hpp>

namespace system_posix_process_common {

using platform::ProcessGroupID;
using platform::ProcessID;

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

}  // namespace system_posix_process_common
