// File advice and space allocation (System.Posix.Fcntl).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "System/Posix/Fcntl.hpp"
#include "posix_fixture.hpp"

namespace foundry::fcntl_test {

using namespace posix_fixture;
namespace c = system_posix_fcntl;
using platform::Fd;

// In posix_fadvise, length 0 means up to the end of the file, so offset 0 with length 0 covers all
// 100000 bytes.
TEST(FileAdvise, EveryAdviceOnAnOpenFile) {
  TempDir dir;
  writeFile(dir / "f", std::string(100000, 'a'));
  int fd = ::open((dir / "f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const c::Advice all[] = {c::AdviceNormal,   c::AdviceRandom,   c::AdviceSequential,
                           c::AdviceWillNeed, c::AdviceDontNeed, c::AdviceNoReuse};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(static_cast<int>(all[k]), k);  // the number passed
    // A zero result returns, whatever errno held before.
    errno = ENOENT;
    c::fileAdvise(Fd{fd}, 0, 0, all[k]);
  }
  EXPECT_EQ(c::AdviceRandom, c::AdviceRandom);
  EXPECT_NE(c::AdviceRandom, c::AdviceSequential);
  ::close(fd);
  // Nothing is opened after the close, so the old number names no open file and the call gets
  // EBADF.
  expectErrnoRecord(ioErrorOf([&] { c::fileAdvise(Fd{fd}, 0, 0, c::AdviceNormal); }), EBADF, U"fileAdvise",
                    std::nullopt);
}

TEST(FileAllocate, ReservesSpaceOrReportsTheReturnedError) {
  TempDir dir;
  int fd = ::open((dir / "f").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // posix_fallocate returns its error number and does not set errno, so the EBADF planted here
  // must not make a successful call raise.
  errno = EBADF;
  c::fileAllocate(Fd{fd}, 4096, 1 << 20);
  struct stat st {};
  ASSERT_EQ(::fstat(fd, &st), 0);
  // The range ends past the empty file's size, so the size moves to 4096 + 1048576 = 1052672.
  EXPECT_EQ(st.st_size, 4096 + (1 << 20));
  // st_blocks counts 512-byte units: at least 2048 of them must be reserved, which a merely
  // extended, sparse file would not have.
  EXPECT_GE(st.st_blocks * 512, 1 << 20);
  // The error number is the call's result; a negative length is EINVAL.
  expectErrnoRecord(ioErrorOf([&] { c::fileAllocate(Fd{fd}, 0, -1); }), EINVAL, U"fileAllocate", std::nullopt);
  ::close(fd);
  expectErrnoRecord(ioErrorOf([&] { c::fileAllocate(Fd{fd}, 0, 10); }), EBADF, U"fileAllocate", std::nullopt);
}

}  // namespace foundry::fcntl_test
