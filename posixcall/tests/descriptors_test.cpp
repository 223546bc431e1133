// The descriptors handed to the caller keep the flags their calls give: close-on-exec only where
// the caller asks for it (openFd's `cloexec`); dup, dupTo, createPipe, mkstemp, mkstemps and
// openPseudoTerminal give descriptors that a child inherits, as their C calls do; openDirStream's
// and shmOpen's are close-on-exec, as the C library opens them. Read from the kernel's own
// account (/proc/self/fdinfo) and checked against fcntl.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <platform/system/handle.hpp>

#include "System/Posix/Directory.hpp"
#include "System/Posix/IO.hpp"
#include "System/Posix/SharedMem.hpp"
#include "System/Posix/Temp.hpp"
#include "System/Posix/Terminal.hpp"
#include "posix_fixture.hpp"

namespace foundry::descriptors_test {

namespace c = system_posix_io_common;
using platform::Fd;

// The O_CLOEXEC bit of the descriptor's flags as /proc/self/fdinfo shows them (octal); nothing
// when the kernel has no such descriptor.
std::optional<bool> closeOnExec(int fd) {
  std::ifstream in("/proc/self/fdinfo/" + std::to_string(fd));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("flags:", 0) == 0) return (std::stoul(line.substr(6), nullptr, 8) & 02000000) != 0;
  }
  return std::nullopt;
}

TEST(HandedDescriptors, KeepTheFlagsTheirCallsGive) {
  posix_fixture::TempDir dir;
  struct Case {
    std::string what;
    int fd;
    bool cloexec;
  };
  std::vector<Case> cases;
  auto [readEnd, writeEnd] = c::createPipe();
  cases.push_back({"createPipe read end", readEnd.value, false});
  cases.push_back({"createPipe write end", writeEnd.value, false});
  Fd copy = c::dup(readEnd);
  cases.push_back({"dup", copy.value, false});
  // A descriptor that is close-on-exec as the source of the copies.
  const Fd marked{::fcntl(writeEnd.value, F_DUPFD_CLOEXEC, 0)};
  ASSERT_GE(marked.value, 0);
  cases.push_back({"dup of a close-on-exec descriptor", c::dup(marked).value, false});
  const Fd free{::fcntl(marked.value, F_DUPFD_CLOEXEC, 200)};
  ASSERT_GE(free.value, 200);
  ASSERT_EQ(::close(free.value), 0);
  cases.push_back({"dupTo", c::dupTo(marked, free).value, false});
  system_posix_io::OpenFileFlags flags = system_posix_io::defaultFileFlags;
  const Fd plain = system_posix_io::openFd(platform::fromUtf8(dir.path()), system_posix_io::ReadOnly, flags);
  cases.push_back({"openFd", plain.value, false});
  flags.cloexec = true;
  const Fd asked = system_posix_io::openFd(platform::fromUtf8(dir.path()), system_posix_io::ReadOnly, flags);
  cases.push_back({"openFd with cloexec", asked.value, true});
  auto [path1, h1] = system_posix_temp::mkstemp(platform::fromUtf8(dir / "a-"));
  const Fd temp1 = c::handleToFd(h1);
  cases.push_back({"mkstemp", temp1.value, false});
  auto [path2, h2] = system_posix_temp::mkstemps(platform::fromUtf8(dir / "b-"), U".txt");
  const Fd temp2 = c::handleToFd(h2);
  cases.push_back({"mkstemps", temp2.value, false});
  auto [master, slave] = system_posix_terminal::openPseudoTerminal();
  cases.push_back({"openPseudoTerminal master", master.value, false});
  cases.push_back({"openPseudoTerminal slave", slave.value, false});
  system_posix_directory::DirStream stream =
      system_posix_directory::openDirStream(platform::fromUtf8(dir.path()));
  cases.push_back({"openDirStream", ::dirfd(stream.ptr), true});
  const platform::String shm = platform::fromUtf8("/posixcall-test-" + std::to_string(::getpid()) + "-fd");
  const Fd shared = system_posix_sharedmem::shmOpen(shm, {true, true, true, false}, 0600);
  system_posix_sharedmem::shmUnlink(shm);
  cases.push_back({"shmOpen", shared.value, true});

  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(closeOnExec(k.fd), std::optional<bool>(k.cloexec));
    EXPECT_EQ((::fcntl(k.fd, F_GETFD) & FD_CLOEXEC) != 0, k.cloexec);
  }
  system_posix_directory::closeDirStream(stream);  // with its descriptor
  for (const Case& k : cases) {
    if (k.what != "openDirStream") ::close(k.fd);
  }
  ::close(marked.value);
}

}  // namespace foundry::descriptors_test
