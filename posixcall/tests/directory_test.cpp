// Directories in all three flavours: creating and removing them, the working directory (deeper
// than the first buffer holds), and directory streams, listed against python3's os.listdir and
// `ls -f` on a directory of odd names, with the read loop's failures driven by fakes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "System/Posix/Directory/Fd.hpp"
#include "System/Posix/Directory/Internals.hpp"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

namespace foundry::directory_test {

using namespace posix_fixture;
namespace dc = system_posix_directory_common;
using platform::Fd;
using platform::IOException;
using platform::String;

// Every name the stream gives until the empty one, as bytes.
template <class M>
std::vector<std::string> readAll(dc::DirStream d) {
  std::vector<std::string> names;
  for (;;) {
    auto name = M::readDirStream(d);
    std::string b = pathBytes(name);
    if (b.empty()) return names;
    names.push_back(b);
  }
}

TEST(CreateDirectory, CreateRemoveAndTheirFailures) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    const std::string sub = dir / "sub";
    M::createDirectory(M::path(sub), 0750);
    struct stat st {};
    ASSERT_EQ(::stat(sub.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0750 & ~mask);
    expectErrnoRecord(ioErrorOf([&] { M::createDirectory(M::path(sub), 0700); }), EEXIST, U"createDirectory",
                      platform::fromUtf8(sub));
    writeFile(sub + "/f", "");
    expectErrnoRecord(ioErrorOf([&] { M::removeDirectory(M::path(sub)); }), ENOTEMPTY, U"removeDirectory",
                      platform::fromUtf8(sub));
    ASSERT_EQ(::unlink((sub + "/f").c_str()), 0);
    M::removeDirectory(M::path(sub));
    EXPECT_NE(::stat(sub.c_str(), &st), 0);
    expectErrnoRecord(ioErrorOf([&] { M::removeDirectory(M::path(sub)); }), ENOENT, U"removeDirectory",
                      platform::fromUtf8(sub));
    expectErrnoRecord(ioErrorOf([&] { M::changeWorkingDirectory(M::path(sub)); }), ENOENT,
                      U"changeWorkingDirectory", platform::fromUtf8(sub));
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::openDirStream(M::path(sub))); }), ENOENT,
                      U"openDirStream", platform::fromUtf8(sub));
    // A NUL byte never reaches the C library (the directory "a" would be made).
    IOException e = ioErrorOf([&] { M::createDirectory(M::path(std::string(dir / "a") + '\0' + "b"), 0700); });
    EXPECT_EQ(e.ioe_location(), U"checkForInteriorNuls");
    EXPECT_NE(::stat((dir / "a").c_str(), &st), 0);
  });
}

TEST(DirStream, AnEmptyDirectoryGivesTheDotsThenTheEnd) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    dc::DirStream d = M::openDirStream(M::path(dir.path()));
    std::vector<std::string> names = readAll<M>(d);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{".", ".."}));
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(pathBytes(M::readDirStream(d)), "");  // still the end
    dc::closeDirStream(d);
  });
  // The two flavours with a Maybe form end with nothing.
  TempDir dir;
  dc::DirStream d = system_posix_directory::openDirStream(platform::fromUtf8(dir.path()));
  int count = 0;
  while (system_posix_directory::readDirStreamMaybe(d)) ++count;
  EXPECT_EQ(count, 2);
  EXPECT_EQ(system_posix_directory::readDirStreamMaybe(d), std::nullopt);
  dc::closeDirStream(d);
  d = system_posix_directory_bytestring::openDirStream(bytePath(dir.path()));
  for (count = 0; system_posix_directory_bytestring::readDirStreamMaybe(d); ++count) {
  }
  EXPECT_EQ(count, 2);
  dc::closeDirStream(d);
}

// Name k of the odd directory: spaces, newlines, tabs, backslashes, leading dashes, non-ASCII
// and bytes that are not UTF-8, in turn.
std::string oddName(int k) {
  static const std::vector<std::string> forms = {
      "plain ", "with space ", "new\nline ", "\ttab ", "-dash ", "back\\slash ", "caf\xc3\xa9 ",
      "\xff\xfe bytes ", "\xc3 cut ", "\xed\xa0\x80 surrogate ", "quote' \" ", "* glob ? ",
  };
  return forms[static_cast<std::size_t>(k) % forms.size()] + std::to_string(k);
}

TEST(DirStream, TheListingIsPythonsAndLssInTheirOrder) {
  TempDir dir;
  const std::string odd = dir / "odd";
  ASSERT_EQ(::mkdir(odd.c_str(), 0700), 0);
  constexpr int kNames = 10000;
  for (int k = 0; k < kNames; ++k) {
    int fd = ::open((odd + "/" + oddName(k)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << k;
    ::close(fd);
  }
  // Both list in the directory's own order: `ls -f` with the dots, os.listdir without.
  std::optional<std::string> ls = commandOutput("ls -f --zero '" + odd + "'");
  ASSERT_TRUE(ls);
  std::vector<std::string> lsNames;
  for (std::size_t at = 0; at < ls->size();) {
    std::size_t end = ls->find('\0', at);
    lsNames.push_back(ls->substr(at, end - at));
    at = end + 1;
  }
  std::optional<std::string> py = commandOutput(
      "/usr/bin/python3 -c 'import os, sys\nfor n in os.listdir(sys.argv[1].encode()): print(n.hex())' '" + odd +
      "'");
  ASSERT_TRUE(py);
  std::vector<std::string> pyNames;
  for (const std::string& hex : words(*py)) {
    std::string b;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) b.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    pyNames.push_back(b);
  }
  ASSERT_EQ(pyNames.size(), static_cast<std::size_t>(kNames));
  forEachFlavour([&]<class M>() {
    dc::DirStream d = M::openDirStream(M::path(odd));
    std::vector<std::string> names = readAll<M>(d);
    dc::closeDirStream(d);
    EXPECT_EQ(names, lsNames);
    std::vector<std::string> noDots;
    for (const std::string& n : names) {
      if (n != "." && n != "..") noDots.push_back(n);
    }
    EXPECT_EQ(noDots, pyNames);
  });
}

TEST(DirStream, RewindSeekAndTell) {
  TempDir dir;
  for (const char* n : {"a", "b", "c", "d"}) writeFile(dir / n, "");
  using M = BytesModule;
  dc::DirStream d = M::openDirStream(M::path(dir.path()));
  std::vector<std::string> all = readAll<M>(d);
  ASSERT_EQ(all.size(), 6u);
  dc::rewindDirStream(d);
  EXPECT_EQ(readAll<M>(d), all);
  dc::rewindDirStream(d);
  static_cast<void>(M::readDirStream(d));
  static_cast<void>(M::readDirStream(d));
  const dc::DirStreamOffset here = dc::tellDirStream(d);
  std::vector<std::string> rest = readAll<M>(d);
  EXPECT_EQ(rest, std::vector<std::string>(all.begin() + 2, all.end()));
  dc::seekDirStream(d, here);
  EXPECT_EQ(readAll<M>(d), rest);
  dc::closeDirStream(d);
}

TEST(DirStream, AFailedReadRaisesNeverAShortListing) {
  // The stream's descriptor closed behind its back: the read fails with EBADF, as does the close.
  TempDir dir;
  writeFile(dir / "f", "");
  dc::DirStream d = system_posix_directory_bytestring::openDirStream(bytePath(dir.path()));
  ASSERT_EQ(::close(::dirfd(d.ptr)), 0);
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(system_posix_directory::readDirStream(d)); }), EBADF,
                    U"readDirStream", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { dc::closeDirStream(d); }), EBADF, U"closeDirStream", std::nullopt);
}

// A directory entry as foundry_posix_readdir hands one out (the caller frees it).
struct ::dirent* entryNamed(const char* name) {
  auto* e = static_cast<struct ::dirent*>(std::malloc(sizeof(struct ::dirent)));
  std::memset(e, 0, sizeof(struct ::dirent));
  std::strcpy(e->d_name, name);
  return e;
}

TEST(ReadEntry, TheReadHelpersAnswersTable) {
  // Each step answers as foundry_posix_readdir may: (result, errno left, entry).
  struct Step {
    int result;
    int err;
    const char* name;
  };
  struct Row {
    const char* what;
    std::vector<Step> steps;
    std::optional<std::string> name;  // nothing: the end
    std::optional<int> raises;
  };
  const std::vector<Row> rows = {
      {"an entry", {{0, 0, "x"}}, "x", std::nullopt},
      {"the end", {{0, 0, nullptr}}, std::nullopt, std::nullopt},
      // Mended: the error number is the answer; errno is left 0 by the helper, and taking that
      // for the end listed a directory short.
      {"an error number with errno 0", {{EIO, 0, nullptr}}, std::nullopt, EIO},
      {"interrupted twice, then an entry", {{EINTR, 0, nullptr}, {-1, EINTR, nullptr}, {0, 0, "y"}}, "y",
       std::nullopt},
      {"no memory", {{-1, ENOMEM, nullptr}}, std::nullopt, ENOMEM},
      {"-1 with errno 0", {{-1, 0, nullptr}}, std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::size_t at = 0;
    auto read = [&](struct ::dirent** slot) {
      const Step& s = row.steps.at(at++);
      *slot = s.name != nullptr ? entryNamed(s.name) : nullptr;
      errno = s.err;
      return s.result;
    };
    std::optional<std::string> got;
    auto take = [&](const char* p, std::size_t n) { got = std::string(p, n); };
    if (row.raises) {
      expectErrnoRecord(ioErrorOf([&] { static_cast<void>(posixcall::detail::readEntry(read, take)); }),
                        *row.raises, U"readDirStream", std::nullopt);
    } else {
      EXPECT_EQ(posixcall::detail::readEntry(read, take), row.name.has_value());
      EXPECT_EQ(got, row.name);
    }
    EXPECT_EQ(at, row.steps.size());
  }
}

TEST(UnsafeOpenDirStreamFd, TheStreamOwnsTheDescriptor) {
  TempDir dir;
  writeFile(dir / "f", "");
  Fd fd{::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY)};
  dc::DirStream d = system_posix_directory_fd::unsafeOpenDirStreamFd(fd);
  EXPECT_EQ(readAll<PosixModule>(d).size(), 3u);
  system_posix_directory_internals::DirStream same{d.ptr};
  EXPECT_EQ(same, d);
  dc::closeDirStream(d);
  EXPECT_EQ(::fcntl(fd.value, F_GETFD), -1);  // closed with the stream
  // A descriptor that is no directory is closed before the failure is raised.
  Fd file{::open((dir / "f").c_str(), O_RDONLY)};
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(dc::unsafeOpenDirStreamFd(file)); }), ENOTDIR,
                    U"openDirStreamFd", std::nullopt);
  EXPECT_EQ(::fcntl(file.value, F_GETFD), -1);
}

TEST(WorkingDirectory, ChangeByDescriptorAndItsFailures) {
  TempDir dir;
  writeFile(dir / "f", "");
  // The working directory is the process's: changed only in a child.
  EXPECT_EQ(inChild([&] {
              Fd d{::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY)};
              system_posix_directory_fd::changeWorkingDirectoryFd(d);
              return pathBytes(system_posix_directory_bytestring::getWorkingDirectory()) == dir.path() ? 0 : 1;
            }),
            0);
  expectErrnoRecord(ioErrorOf([] { dc::changeWorkingDirectoryFd(Fd{-1}); }), EBADF, U"changeWorkingDirectoryFd",
                    std::nullopt);
  Fd file{::open((dir / "f").c_str(), O_RDONLY)};
  expectErrnoRecord(ioErrorOf([&] { dc::changeWorkingDirectoryFd(file); }), ENOTDIR,
                    U"changeWorkingDirectoryFd", std::nullopt);
  ::close(file.value);
}

TEST(WorkingDirectory, DeeperThanTheFirstBufferComesBackWhole) {
  TempDir dir;
  const std::string step(200, 'd');
  forEachFlavour([&]<class M>() {
    // In a child: down more than 9000 bytes by relative steps (two doublings past 4096), then
    // each flavour's answer against the path built and python3's os.getcwd(); then back up,
    // removing each step (the whole path is too long for one call).
    std::pair<int, std::string> r = childOutput([&] {
      M::changeWorkingDirectory(M::path(dir.path()));
      std::string expected = dir.path();
      int depth = 0;
      while (expected.size() <= 9000) {
        M::createDirectory(M::path(step), 0700);
        M::changeWorkingDirectory(M::path(step));
        expected += "/" + step;
        ++depth;
      }
      int code = 0;
      if (pathBytes(M::getWorkingDirectory()) != expected) code = 1;
      std::optional<std::string> py = commandOutput("/usr/bin/python3 -c 'import os; print(os.getcwd())'");
      if (!py || *py != expected + "\n") code = code == 0 ? 2 : code;
      for (; depth > 0; --depth) {
        M::changeWorkingDirectory(M::path(".."));
        M::removeDirectory(M::path(step));
      }
      return code;
    });
    EXPECT_EQ(r.first, 0);
  });
  // A removed working directory: ENOENT, no file name.
  EXPECT_EQ(inChild([&] {
              const std::string gone = dir / "gone";
              if (::mkdir(gone.c_str(), 0700) != 0 || ::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) {
                return 1;
              }
              try {
                static_cast<void>(system_posix_directory::getWorkingDirectory());
                return 2;
              } catch (const IOException& e) {
                return e.ioe_errno() == ENOENT && e.ioe_location() == U"getWorkingDirectory" && !e.ioe_filename()
                           ? 0
                           : 3;
              }
            }),
            0);
}

}  // namespace foundry::directory_test
