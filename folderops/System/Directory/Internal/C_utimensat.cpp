/*
 * Connects the library's own time record to utimensat(2), with compile-time checks that the
 * record's layout and the header's constant agree with the C library's.
 */
#include "System/Directory/Internal/C_utimensat.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>

#include "System/Posix/Files/Common.hpp"

namespace foundry::system_directory_internal_c_utimensat {

static_assert(sizeof(CTimeSpec) == sizeof(struct timespec) && alignof(CTimeSpec) == 8);
static_assert(offsetof(struct timespec, tv_sec) == 0 && offsetof(struct timespec, tv_nsec) == 8);
static_assert(UTIME_OMIT == 1073741822);

CTimeSpec toCTimeSpec(platform::POSIXTime t) noexcept {
  // posixcall's record of a time is the same floor and truncated nanoseconds.
  system_posix_files_common::CTimeSpec c = system_posix_files_common::toCTimeSpec(t);
  return CTimeSpec{c.seconds, c.nanoseconds};
}

int c_utimensat(int dirfd, const char* path, const CTimeSpec* times, int flags) {
  // Both elements are read before the call is made, so times must point to two records and may not
  // be null.
  struct timespec ts[2] = {{times[0].seconds, times[0].nanoseconds},
                           {times[1].seconds, times[1].nanoseconds}};
  return ::utimensat(dirfd, path, ts, flags);
}

}  // namespace foundry::system_directory_internal_c_utimensat
