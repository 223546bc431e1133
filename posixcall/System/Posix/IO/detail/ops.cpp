#include "System/Posix/IO/detail/ops.hpp"

#include <platform/core/exception.hpp>
#include <platform/system/thread.hpp>

namespace foundry::posixcall::detail {

// The open may block (a FIFO waiting for its other end, a device): it is an interruptible call,
// so that an asynchronous exception reaches a thread waiting in it.
template <class Fl>
platform::Fd OpenOps<Fl>::openFdAt(platform::Maybe<platform::Fd> dir, const Path& path,
                                   system_posix_io_common::OpenMode mode,
                                   const system_posix_io_common::OpenFileFlags& flags) {
  int fd = -1;
  int err = withPath<Fl>(path, [&](const char* c) {
    return errnoOfRetry([&] {
      fd = static_cast<int>(platform::interruptibleCall(
          [&]() -> long { return system_posix_io_common::openat_(dir, c, mode, flags); }));
      return fd;
    });
  });
  if (err != 0) Fl::raise(err, U"openFdAt", path);
  return platform::Fd{fd};
}

void throwReadEOF() {
  throw platform::IOException(std::nullopt, platform::IOErrorType::EOF_, U"fdRead", U"EOF",
                              std::nullopt, std::nullopt);
}

template struct OpenOps<CharFlavour>;
template struct OpenOps<BytesFlavour>;
template struct OpenOps<PosixFlavour>;

}  // namespace foundry::posixcall::detail
