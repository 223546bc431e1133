/*
 * Wraps uname, sysconf, the sleep calls and the file flushes, whose reported failures become
 * exceptions built from errno. usleep goes through nanosleep, which resumes after a signal, while
 * sleep does not.
 */
#include "System/Posix/Unistd.hpp"

#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string_view>

#include <platform/core/exception.hpp>
#include <platform/system/environment.hpp>

namespace foundry::system_posix_unistd {

SystemID getSystemID() {
  utsname u{};
  if (::uname(&u) == -1) platform::throwErrnoWith(errno, U"getSystemID");
  return SystemID{platform::localeDecode(u.sysname), platform::localeDecode(u.nodename),
                  platform::localeDecode(u.release), platform::localeDecode(u.version),
                  platform::localeDecode(u.machine)};
}

platform::Int sleep(platform::Int seconds) {
  if (seconds <= 0) return 0;
  // Clamped before the cast, which would wrap: 2^32 + 5 would otherwise sleep 5 seconds.
  constexpr platform::Int most = std::numeric_limits<unsigned>::max();
  return static_cast<platform::Int>(
      ::sleep(static_cast<unsigned>(seconds < most ? seconds : most)));
}

void nanosleep(const platform::Integer& nanoseconds) {
  if (nanoseconds == 0) return;
  // Floor division keeps the remainder within 0 to 999999999, as timespec requires: 1500000000
  // gives 1 and 500000000; -1 gives -1 and 999999999, refused for its negative seconds.
  auto [q, r] = platform::divMod(nanoseconds, platform::Integer(1'000'000'000));
  timespec request{static_cast<time_t>(q.toInt()), static_cast<long>(r.toInt())};
  timespec remainder{};
  for (;;) {
    if (::nanosleep(&request, &remainder) == 0) return;
    int err = errno;
    if (err != EINTR) platform::throwErrnoWith(err, U"nanosleep");
    // Repeating the original request would restart the whole interval after each signal.
    request = remainder;
  }
}

void usleep(platform::Int microseconds) {
  nanosleep(platform::Integer(microseconds) * platform::Integer(1000));
}

platform::Integer getSysVar(SysVar v) {
  // Indexed by the enumerator's value, so the order must match SysVar.
  static constexpr int selectors[] = {_SC_ARG_MAX,  _SC_CHILD_MAX, _SC_CLK_TCK,   _SC_NGROUPS_MAX,
                                      _SC_OPEN_MAX, _SC_VERSION,   _SC_SAVED_IDS, _SC_JOB_CONTROL};
  // sysconf leaves errno alone when there is no limit, so a stale value would turn that -1 into an
  // error.
  errno = 0;
  long r = ::sysconf(selectors[static_cast<int>(v)]);
  int err = errno;
  if (r == -1 && err != 0) platform::throwErrnoWith(err, U"getSysVar");
  return platform::Integer(r);
}

void fileSynchronise(platform::Fd fd) {
  if (::fsync(fd.value) == -1) platform::throwErrnoWith(errno, U"fileSynchronise");
}

void fileSynchroniseDataOnly(platform::Fd fd) {
  if (::fdatasync(fd.value) == -1) platform::throwErrnoWith(errno, U"fileSynchroniseDataOnly");
}

static_assert(_SC_ARG_MAX == 0 && _SC_CHILD_MAX == 1 && _SC_CLK_TCK == 2 && _SC_NGROUPS_MAX == 3);
static_assert(_SC_OPEN_MAX == 4 && _SC_VERSION == 29 && _SC_SAVED_IDS == 8 && _SC_JOB_CONTROL == 7);

}  // namespace foundry::system_posix_unistd
