// Everything a descriptor gives until its end (a pipe from a forked child), read again when a
// signal interrupts the read; the descriptor is closed after.
//
//   std::string out = platform::testing::readAllAndClose(fds[0]);
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace foundry::platform::testing {

inline std::string readAllAndClose(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return out;
}

}  // namespace foundry::platform::testing
