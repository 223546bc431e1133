#include "System/Posix/IO/detail/ops.hpp"

#include <platform/system/thread.hpp>

namespace posixcall::detail {

// The open may block (a FIFO waiting for its other end, a device): it is an interruptible call,
// so that an asynchronous exception reaches a thread waiting in it.
template <class Fl>
platform::Fd OpenOps<Fl>::openFdAt(platform::Maybe<platform::Fd> dir, const Path& path,
                                   system_posix_io_common::OpenMode mode,
                                   const system_posix_io_common::OpenFileFlags& flags) {
  return withPath<Fl>(path, [&](const char* c) {
    int fd = errnoPathIfRetry<Fl>(IsMinus1{}, U"openFdAt", path, [&] {
      return static_cast<int>(platform::interruptibleCall(
          [&]() -> long { return system_posix_io_common::openat_(dir, c, mode, flags); }));
    });
    return platform::Fd{fd};
  });
}

template struct OpenOps<CharFlavour>;
template struct OpenOps<BytesFlavour>;
template struct OpenOps<PosixFlavour>;

}  // namespace posixcall::detail
