/*
 * Forwards access advice and space allocation for a range of a file to the C library, raising an
 * errno record on failure.
 */
#include "System/Posix/Fcntl.hpp"

#include <fcntl.h>

#include <platform/core/exception.hpp>

namespace foundry::system_posix_fcntl {

// The enum reaches posix_fadvise by a plain cast, so the platform's numbers are pinned at compile
// time.
static_assert(POSIX_FADV_NORMAL == 0 && POSIX_FADV_RANDOM == 1 && POSIX_FADV_SEQUENTIAL == 2);
static_assert(POSIX_FADV_WILLNEED == 3 && POSIX_FADV_DONTNEED == 4 && POSIX_FADV_NOREUSE == 5);

void fileAdvise(platform::Fd fd, platform::FileOffset offset, platform::FileOffset length, Advice advice) {
  int r = ::posix_fadvise(fd.value, offset, length, static_cast<int>(advice));
  // The posix_ calls return the error number and leave errno alone, so r itself is raised, here
  // and in fileAllocate.
  if (r != 0) platform::throwErrnoWith(r, U"fileAdvise");
}

void fileAllocate(platform::Fd fd, platform::FileOffset offset, platform::FileOffset length) {
  int r = ::posix_fallocate(fd.value, offset, length);
  if (r != 0) platform::throwErrnoWith(r, U"fileAllocate");
}

}  // namespace foundry::system_posix_fcntl
