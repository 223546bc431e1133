/*
 * Opens and unlinks named shared-memory objects, turning the name into a C string first and a
 * failed call into an I/O error record.
 */
#include "System/Posix/SharedMem.hpp"

#include <fcntl.h>
#include <sys/mman.h>

#include <cerrno>

#include <platform/core/exception.hpp>

#include "System/Posix/detail/names.hpp"

namespace foundry::system_posix_sharedmem {

static_assert(O_RDONLY == 0 && O_RDWR == 2 && O_CREAT == 0x40 && O_EXCL == 0x80 && O_TRUNC == 0x200);

Fd shmOpen(const platform::String& name, ShmOpenFlags flags, FileMode mode) {
  posixcall::detail::CPath c;
  posixcall::detail::marshalName(name, U"shmOpen", std::nullopt, c);
  // ShmOpenFlags{true, true, false, false} gives O_RDWR | O_CREAT, which is 0x42.
  int oflag = (flags.shmReadWrite ? O_RDWR : O_RDONLY) | (flags.shmCreate ? O_CREAT : 0) |
              (flags.shmExclusive ? O_EXCL : 0) | (flags.shmTrunc ? O_TRUNC : 0);
  int fd = ::shm_open(c.get(), oflag, static_cast<mode_t>(mode));
  if (fd == -1) {
    // errno is saved before the record is built, since building it could overwrite errno.
    int err = errno;
    throw platform::errnoToIOError(U"shmOpen", err);
  }
  return Fd{fd};
}

void shmUnlink(const platform::String& name) {
  posixcall::detail::CPath c;
  posixcall::detail::marshalName(name, U"shmUnlink", std::nullopt, c);
  if (::shm_unlink(c.get()) == -1) {
    int err = errno;
    throw platform::errnoToIOError(U"shmUnlink", err);
  }
}

}  // namespace foundry::system_posix_sharedmem
