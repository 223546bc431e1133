// System.Posix.SharedMem
//
// Named POSIX shared-memory objects: open (or create) one as a descriptor, for the descriptor
// operations (size it, map it, close it), and remove its name.
//
//   #include <unistd.h>
//   namespace m = foundry::system_posix_sharedmem;
//   namespace platform = foundry::platform;
//   platform::Fd fd = m::shmOpen(U"/cache", m::ShmOpenFlags{true, true, false, false}, 0600);
//   ::ftruncate(fd.value, 4096);                        // then mmap it
//   m::shmUnlink(U"/cache");
//
// Names are character strings of one byte a character; one holding a NUL or a character above
// U+00FF is refused with the errno record of EINVAL before any call. Failures are the platform's
// I/O error record for errno, located at the operation's name, with no file name.
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>

namespace foundry::system_posix_sharedmem {

using platform::Fd;
using platform::FileMode;

// How `shmOpen` opens: for reading and writing (O_RDWR; else read only), creating a missing
// object (O_CREAT), failing when it exists (O_EXCL), emptying it (O_TRUNC).
struct ShmOpenFlags {
  bool shmReadWrite;
  bool shmCreate;
  bool shmExclusive;
  bool shmTrunc;
};
[[nodiscard]] constexpr bool shmReadWrite(const ShmOpenFlags& f) noexcept { return f.shmReadWrite; }
[[nodiscard]] constexpr bool shmCreate(const ShmOpenFlags& f) noexcept { return f.shmCreate; }
[[nodiscard]] constexpr bool shmExclusive(const ShmOpenFlags& f) noexcept { return f.shmExclusive; }
[[nodiscard]] constexpr bool shmTrunc(const ShmOpenFlags& f) noexcept { return f.shmTrunc; }

// shm_open with the flags and the mode (for a new object); the descriptor belongs to the
// caller. Location "shmOpen".
[[nodiscard]] Fd shmOpen(const platform::String& name, ShmOpenFlags flags, FileMode mode);
// shm_unlink. Location "shmUnlink".
void shmUnlink(const platform::String& name);

}  // namespace foundry::system_posix_sharedmem
