// System.Posix.Fcntl
//
// Two operations on a region of an open file: `fileAdvise` tells the kernel how the region will
// be read (posix_fadvise) and `fileAllocate` reserves disk space for it (posix_fallocate). Both
// calls report their outcome in their return value, never through errno: 0 returns, any other
// number r raises the platform's I/O error record for r, located at the operation's name, with
// no file name. An interruption comes back as EINTR and is raised like any other.
//
//   #include "System/Posix/IO.hpp"
//   namespace c = foundry::system_posix_fcntl;
//   namespace platform = foundry::platform;
//   platform::Fd fd = foundry::system_posix_io::createFile(U"/tmp/notes.txt", 0644);
//   c::fileAdvise(fd, 0, 0, c::AdviceSequential);     // the whole file, read in order
//   c::fileAllocate(platform::Fd{-1}, 0, 4096);
//           // IOException "fileAllocate: invalid argument (Bad file descriptor)"
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>

namespace foundry::system_posix_fcntl {

// The access pattern of a region, passed as Linux's POSIX_FADV_* number (in this order, 0 to
// 5). Equality only.
enum class Advice {
  AdviceNormal,
  AdviceRandom,
  AdviceSequential,
  AdviceWillNeed,
  AdviceDontNeed,
  AdviceNoReuse,
};
using enum Advice;

// posix_fadvise(fd, offset, length, advice). Location "fileAdvise".
void fileAdvise(platform::Fd fd, platform::FileOffset offset, platform::FileOffset length, Advice advice);
// posix_fallocate(fd, offset, length). Location "fileAllocate".
void fileAllocate(platform::Fd fd, platform::FileOffset offset, platform::FileOffset length);

}  // namespace foundry::system_posix_fcntl
