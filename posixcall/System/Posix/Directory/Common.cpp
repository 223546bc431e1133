/*
 * Carries out the stream and descriptor operations that need no path, each a thin layer over one C
 * library call. Closing, changing directory and opening turn a failure into a raised errno record,
 * while rewinding, seeking and telling report nothing. Opening takes over the descriptor, so the
 * caller must not close it afterwards.
 */
#include "System/Posix/Directory/Common.hpp"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

#include <platform/control/mask.hpp>
#include <platform/core/exception.hpp>

#include "System/Posix/detail/flavour.hpp"

namespace foundry::system_posix_directory_common {

void closeDirStream(DirStream d) {
  if (int err = posixcall::detail::errnoOf([&] { return ::closedir(d.ptr); })) {
    posixcall::detail::throwErrnoAt(err, U"closeDirStream");
  }
}

void rewindDirStream(DirStream d) noexcept { ::rewinddir(d.ptr); }

void seekDirStream(DirStream d, DirStreamOffset off) noexcept { ::seekdir(d.ptr, off.value); }

DirStreamOffset tellDirStream(DirStream d) noexcept { return {::telldir(d.ptr)}; }

void changeWorkingDirectoryFd(Fd fd) {
  if (int err = posixcall::detail::errnoOfRetry([&] { return ::fchdir(fd.value); })) {
    posixcall::detail::throwErrnoAt(err, U"changeWorkingDirectoryFd");
  }
}

namespace {
// The stream over fd, or the errno of fdopendir once fd is closed.
int openFd(Fd fd, CDir*& d) {
  d = ::fdopendir(fd.value);
  if (d != nullptr) return 0;
  // Saved before close, which may overwrite errno with its own result.
  int err = errno;
  static_cast<void>(::close(fd.value));
  return err;
}
}  // namespace

DirStream unsafeOpenDirStreamFd(Fd fd) {
  CDir* d = nullptr;
  int err;
  // A caller that is already masked keeps its own state, so a stronger mask is not loosened to
  // MaskedInterruptible here.
  if (platform::getMaskingState() != platform::MaskingState::Unmasked) {
    err = openFd(fd, d);
  } else {
    err = platform::withMaskingStateDirect(platform::MaskingState::MaskedInterruptible,
                                           [&] { return openFd(fd, d); });
  }
  if (err != 0) posixcall::detail::throwErrnoAt(err, U"openDirStreamFd");
  return DirStream{d};
}

}  // namespace foundry::system_posix_directory_common
