// Opening, owners and realpath (the backend), and copying: atomically with `copyFile`, in place
// with `copyFileWithMetadata`, the permission bits with `copyPermissions`. The copies are
// checked against cp(1) and cmp(1); what a copy leaves while it runs is looked at from outside,
// the copy waiting in a child on a FIFO the test feeds, or killed at random points.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/statvfs.h>

#include <chrono>
#include <random>
#include <thread>

#include "System/Directory/Internal/Posix.hpp"
#include "System/Directory/OsPath.hpp"
#include "System/Posix/Files/PosixString.hpp"
#include "folder_fixture.hpp"

namespace foundry::copy_test {

namespace b = system_directory_internal_posix;
namespace d = system_directory_ospath;
using folder_fixture::expectErrno;
using folder_fixture::inChild;
using folder_fixture::ioErrorOf;
using folder_fixture::modeOf;
using folder_fixture::osp;
using folder_fixture::readFile;
using folder_fixture::runProgram;
using folder_fixture::TempDir;
using folder_fixture::writeFile;

std::u32string u(const std::string& s) { return platform::fromUtf8(s); }

// The names of the copies' temporary files in a directory.
std::vector<std::string> tempFiles(const std::string& dir) {
  std::vector<std::string> out;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return out;
  while (dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n.rfind(".copyFile", 0) == 0 && n.size() >= 4 && n.substr(n.size() - 4) == ".tmp") out.push_back(n);
  }
  ::closedir(d);
  return out;
}

// n bytes of a pattern that changes with the seed.
std::string pattern(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  std::mt19937 gen(seed);
  for (std::size_t i = 0; i < n; i += 4) {
    unsigned w = gen();
    for (std::size_t k = 0; k < 4 && i + k < n; ++k) s[i + k] = static_cast<char>(w >> (8 * k));
  }
  return s;
}

// ---- The backend ------------------------------------------------------------------------------

TEST(Opening, ReadAndWriteOpens) {
  TempDir dir;
  expectErrno(ioErrorOf([&] { (void)b::openFileForRead(dir.at("missing")); }), ENOENT, U"openFdAt",
              dir / "missing");
  // A missing file is created 0o666 less the umask (in a child: the umask is the process's); an
  // existing one keeps its mode and is emptied.
  EXPECT_EQ(inChild([&] {
              ::umask(022);
              platform::hClose(b::openFileForWrite(dir.at("new")));
              return modeOf(dir / "new") == 0644 ? 0 : 1;
            }),
            0);
  writeFile(dir / "old", "content");
  ::chmod((dir / "old").c_str(), 0751);
  platform::Handle h = b::openFileForWrite(dir.at("old"));
  EXPECT_EQ(readFile(dir / "old"), "");
  platform::hPutBuf(h, "xy", 2);
  platform::hClose(h);
  EXPECT_EQ(readFile(dir / "old"), "xy");
  EXPECT_EQ(modeOf(dir / "old"), 0751);
  platform::Handle r = b::openFileForRead(dir.at("old"));
  char buf[4];
  EXPECT_EQ(platform::hGetBuf(r, buf, 4), 2);
  platform::hClose(r);
}

TEST(Opening, WriteModeBits) {
  struct Case {
    platform::FileMode mode;
    bool on;
    platform::FileMode expected;
  };
  for (const Case& c : {Case{0755, false, 0555}, Case{0444, true, 0666}, Case{04755, false, 04555},
                        Case{0, true, 0222}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(b::setWriteMode(c.on, c.mode), c.expected);
  }
  EXPECT_TRUE(b::hasWriteMode(0020));
  EXPECT_FALSE(b::hasWriteMode(0555));
  EXPECT_EQ(b::allWriteMode, 0222u);
}

// As uid 65534 in group 100: the owner of a root file cannot be copied, its group can, and the
// first failure does not keep the second step from running.
TEST(Opening, OwnerAndGroupAreTriedSeparately) {
  TempDir dir;
  writeFile(dir / "theirs", "");
  ASSERT_EQ(::chown((dir / "theirs").c_str(), 0, 100), 0);
  ::chmod(dir.str().c_str(), 0777);
  int code = inChild([&] {
    gid_t groups[] = {100};
    if (::setgroups(1, groups) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) return 77;
    writeFile(dir / "mine", "");
    auto st = system_posix_files_posixstring::getFileStatus(osp(dir / "theirs").getOsString);
    try {
      b::copyOwnerFromStatus(st, dir.at("mine"));
      return 1;
    } catch (const platform::IOException& e) {
      if (e.ioe_location() != U"setOwnerAndGroup" || e.ioe_errno() != std::optional<int>(EPERM)) return 2;
    }
    b::tryCopyOwnerAndGroupFromStatus(st, dir.at("mine"));
    struct stat mine;
    ::stat((dir / "mine").c_str(), &mine);
    return mine.st_uid == 65534 && mine.st_gid == 100 ? 0 : 3;
  });
  if (code == 77) GTEST_SKIP() << "cannot drop to uid 65534";
  EXPECT_EQ(code, 0);
}

TEST(Realpath, ResolvesOrFailsWithoutLocationOrFileName) {
  TempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  ::symlink("sub", (dir / "link").c_str());
  std::string real = folder_fixture::bytesOf(b::realPath(dir.at("link/../link/.")));
  char expected[4097];
  ASSERT_NE(::realpath((dir / "sub").c_str(), expected), nullptr);
  EXPECT_EQ(real, expected);
  expectErrno(ioErrorOf([&] { (void)b::realPath(dir.at("missing/x")); }), ENOENT, U"", std::nullopt);
  // canonicalizePathWith hands the attempt this realpath.
  EXPECT_EQ(folder_fixture::bytesOf(b::canonicalizePathWith(
                [](d::OsPath (*rp)(const d::OsPath&), const d::OsPath& p) { return rp(p); }, dir.at("link"))),
            expected);
}

TEST(RemovePrimitives, DirectoryOrLink) {
  TempDir dir;
  ::mkdir((dir / "full").c_str(), 0755);
  writeFile(dir / "full/f", "");
  expectErrno(ioErrorOf([&] { b::removePathInternal(true, dir.at("full")); }), ENOTEMPTY, U"removeDirectory",
              dir / "full");
  expectErrno(ioErrorOf([&] { b::removePathInternal(false, dir.at("full")); }), EISDIR, U"removeLink",
              dir / "full");
  b::removePathInternal(false, dir.at("full/f"));
  b::removePathInternal(true, dir.at("full"));
  EXPECT_FALSE(d::doesPathExist(dir.at("full")));
  b::renamePathInternal(dir.path(), dir.path());  // rename onto itself does nothing
}

// ---- copyFile --------------------------------------------------------------------------------

// Every size around the buffer's, against cp (its mode copy too) and cmp.
TEST(CopyFile, AgreesWithCpAndCmp) {
  TempDir dir;
  for (std::size_t n : {0u, 1u, 131071u, 131072u, 131073u, 1000000u}) {
    SCOPED_TRACE(n);
    std::string src = dir / ("src" + std::to_string(n));
    writeFile(src, pattern(n, static_cast<unsigned>(n)));
    ::chmod(src.c_str(), 0640);
    std::string mine = src + ".ours", theirs = src + ".cp";
    d::copyFile(osp(src), osp(mine));
    ASSERT_EQ(runProgram({"cp", "--preserve=mode", src, theirs}).status, 0);
    EXPECT_EQ(runProgram({"cmp", src, mine}).status, 0);
    EXPECT_EQ(runProgram({"cmp", theirs, mine}).status, 0);
    EXPECT_EQ(modeOf(mine), modeOf(theirs));
    EXPECT_EQ(modeOf(mine), 0640);
  }
  EXPECT_TRUE(tempFiles(dir.str()).empty());
}

// A sparse file of 1 GiB: the copy reads its holes as zeros and writes them (1 GiB of disk while
// the test runs); skipped where the disk has less than 4 GiB free.
TEST(CopyFile, OneGibiByteSparseFileAgreesWithCp) {
  TempDir dir;
  struct statvfs vfs;
  if (::statvfs(dir.str().c_str(), &vfs) != 0 || vfs.f_bavail * vfs.f_frsize < (4ULL << 30))
    GTEST_SKIP() << "less than 4 GiB free under /tmp";
  std::string src = dir / "sparse";
  {
    int fd = ::open(src.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "head", 4, 0), 4);
    ASSERT_EQ(::pwrite(fd, "middle", 6, 1LL << 29), 6);
    ASSERT_EQ(::ftruncate(fd, 1LL << 30), 0);
    ::close(fd);
  }
  d::copyFile(osp(src), dir.at("ours"));
  EXPECT_EQ(d::getFileSize(dir.at("ours")), platform::Integer(1LL << 30));
  // One comparison of 1 GiB (cp's copy, sparse, against ours): reading holes takes time too.
  ASSERT_EQ(runProgram({"cp", src, dir / "cp"}).status, 0);
  EXPECT_EQ(runProgram({"cmp", dir / "cp", dir / "ours"}).status, 0);
}

TEST(CopyFile, OntoItselfAndThroughLinks) {
  TempDir dir;
  writeFile(dir / "f", "same bytes");
  ::chmod((dir / "f").c_str(), 0604);
  d::copyFile(dir.at("f"), dir.at("f"));
  EXPECT_EQ(readFile(dir / "f"), "same bytes");
  EXPECT_EQ(modeOf(dir / "f"), 0604);
  // A link as source gives its target's contents and mode; a link as destination is replaced.
  ::symlink("f", (dir / "link").c_str());
  d::copyFile(dir.at("link"), dir.at("copy"));
  EXPECT_EQ(readFile(dir / "copy"), "same bytes");
  EXPECT_EQ(modeOf(dir / "copy"), 0604);
  writeFile(dir / "other", "other");
  d::copyFile(dir.at("other"), dir.at("link"));
  EXPECT_FALSE(d::pathIsSymbolicLink(dir.at("link")));
  EXPECT_EQ(readFile(dir / "f"), "same bytes");
  EXPECT_TRUE(tempFiles(dir.str()).empty());
}

// A bare destination name puts the temporary file in the working directory (in a child, which
// may change it).
TEST(CopyFile, BareDestinationUsesTheWorkingDirectory) {
  TempDir dir;
  writeFile(dir / "src", "abc");
  EXPECT_EQ(inChild([&] {
              if (::chdir(dir.str().c_str()) != 0) return 1;
              d::copyFile(osp("src"), osp("dst"));
              return readFile(dir / "dst") == "abc" && tempFiles(dir.str()).empty() ? 0 : 2;
            }),
            0);
}

TEST(CopyFile, FailuresLeaveNoTemporaryFileAndTheDestinationAlone) {
  TempDir dir;
  writeFile(dir / "src", "new");
  writeFile(dir / "dst", "old");
  const std::u32string prefix = U"copyFile:atomicCopyFileContents:withReplacementFile:";
  // A missing source.
  expectErrno(ioErrorOf([&] { d::copyFile(dir.at("missing"), dir.at("dst")); }), ENOENT,
              prefix + U"copyFileToHandle:openFdAt", dir / "missing");
  EXPECT_EQ(readFile(dir / "dst"), "old");
  // A source that is a directory fails at its first read.
  ::mkdir((dir / "sub").c_str(), 0755);
  platform::IOException read = ioErrorOf([&] { d::copyFile(dir.at("sub"), dir.at("dst")); });
  EXPECT_EQ(read.ioe_errno(), std::optional<int>(EISDIR));
  EXPECT_EQ(read.ioe_location(), prefix + U"copyFileToHandle:copyData:hGetBuf");
  EXPECT_EQ(readFile(dir / "dst"), "old");
  // A destination that is a directory: the rename fails, the check names it.
  platform::IOException isDir = ioErrorOf([&] { d::copyFile(dir.at("src"), dir.at("sub")); });
  EXPECT_EQ(platform::utf8(platform::show(isDir)),
            dir / "sub" + ": " + platform::utf8(prefix) + "renameFile: inappropriate type (is a directory)");
  // A destination whose directory is missing.
  expectErrno(ioErrorOf([&] { d::copyFile(dir.at("src"), dir.at("nodir/dst")); }), ENOENT,
              prefix + U"openBinaryTempFile", dir / "nodir");
  EXPECT_TRUE(tempFiles(dir.str()).empty());
  EXPECT_TRUE(tempFiles(dir / "sub").empty());
  // A path that cannot be converted for the system: nothing is created.
  platform::IOException nul = ioErrorOf([&] { d::copyFile(osp(std::string("s\0rc", 4)), dir.at("dst")); });
  EXPECT_EQ(nul.ioe_location(), prefix + U"copyFileToHandle:checkForInteriorNuls");
  EXPECT_TRUE(tempFiles(dir.str()).empty());
}

// A directory whose name is not UTF-8 gets its copy by its bytes.
TEST(CopyFile, DirectoryOfAnyBytes) {
  TempDir dir;
  std::string sub = dir / "caf\xe9\xff";
  ::mkdir(sub.c_str(), 0755);
  writeFile(dir / "src", "bytes");
  d::copyFile(dir.at("src"), osp(sub + "/dst"));
  EXPECT_EQ(readFile(sub + "/dst"), "bytes");
  EXPECT_TRUE(tempFiles(sub).empty());
}

// Runs copy(fifo, dst) in a child while the test holds the FIFO's writing end: the child waits
// in its first read, and `watch` sees the files as they are then. Then the test writes the data
// and closes its end, and the copy ends. Gives the child's exit status.
int copyFromFifo(const TempDir& dir, const std::function<void(const std::string&, const std::string&)>& copy,
                 const std::function<bool()>& ready, const std::function<void()>& watch) {
  std::string fifo = dir / "fifo";
  ::mkfifo(fifo.c_str(), 0644);
  int w = ::open(fifo.c_str(), O_RDWR);
  if (w < 0) return -1;
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(w);
    int code = 0;
    try {
      copy(fifo, dir / "dst");
    } catch (...) {
      code = 1;
    }
    ::_exit(code);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!ready() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the copy is in its read by now
  watch();
  EXPECT_EQ(::write(w, "secret", 6), 6);
  ::close(w);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The temporary file is 0600 while the bytes go into it, whatever the umask and the source's
// mode; the destination gets the source's mode only after the copy.
TEST(CopyFile, TheTemporaryFileIsPrivateWhileItIsWritten) {
  TempDir dir;
  int seen = -1;
  int status = copyFromFifo(
      dir, [](const std::string& from, const std::string& to) { d::copyFile(osp(from), osp(to)); },
      [&] { return !tempFiles(dir.str()).empty(); },
      [&] {
        std::vector<std::string> t = tempFiles(dir.str());
        ASSERT_EQ(t.size(), 1u);
        seen = modeOf(dir / t[0]);
      });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seen, 0600);
  EXPECT_EQ(readFile(dir / "dst"), "secret");
  EXPECT_EQ(modeOf(dir / "dst"), modeOf(dir / "fifo"));
}

// A copy killed at random points over an existing destination leaves the old file whole or the
// new one whole, and at most the one temporary file it was writing.
TEST(CopyFile, KilledMidwayLeavesTheOldFileOrTheNewOne) {
  TempDir dir;
  const std::string fresh = pattern(64 << 20, 1), old = pattern(1 << 20, 2);
  writeFile(dir / "src", fresh);
  auto start = std::chrono::steady_clock::now();
  d::copyFile(dir.at("src"), dir.at("timed"));
  const double copySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::mt19937 gen(static_cast<unsigned>(std::random_device{}()));
  std::uniform_real_distribution<double> at(0, 1.5 * copySeconds);
  int sawOld = 0, sawNew = 0, sawTemp = 0;
  for (int round = 0; round < 20; ++round) {
    writeFile(dir / "old", old);
    ASSERT_EQ(::rename((dir / "old").c_str(), (dir / "dst").c_str()), 0);
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
      try {
        d::copyFile(dir.at("src"), dir.at("dst"));
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    const double wait = at(gen);
    std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(wait) + " s");
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    std::string now = readFile(dir / "dst");
    if (now.size() == old.size() && now == old) {
      ++sawOld;
    } else {
      EXPECT_TRUE(now.size() == fresh.size() && now == fresh) << "a destination of " << now.size() << " bytes";
      ++sawNew;
    }
    std::vector<std::string> temps = tempFiles(dir.str());
    EXPECT_LE(temps.size(), 1u);
    for (const std::string& t : temps) {
      ++sawTemp;
      ::unlink((dir / t).c_str());
    }
  }
  std::printf("kills: old file %d, new file %d, a temporary file left %d (a copy takes %.3f s)\n", sawOld,
              sawNew, sawTemp, copySeconds);
}

// ---- copyFileWithMetadata and copyPermissions ------------------------------------------------

// python's view of a file: mode, uid, gid, atime_ns, mtime_ns.
std::string pyMeta(const std::string& path) {
  return folder_fixture::python(
             "import os, sys\n"
             "st = os.stat(sys.argv[1])\n"
             "print(oct(st.st_mode), st.st_uid, st.st_gid, st.st_atime_ns, st.st_mtime_ns)\n",
             {path})
      .value_or("python failed");
}

TEST(CopyFileWithMetadata, CopiesContentsOwnerGroupModeAndTimes) {
  TempDir dir;
  writeFile(dir / "src", pattern(300000, 3));
  ::chown((dir / "src").c_str(), 1234, 5678);
  ::chmod((dir / "src").c_str(), 02751);
  struct timespec ts[2] = {{1000000000, 123456789}, {1500000000, 987654321}};
  ::utimensat(AT_FDCWD, (dir / "src").c_str(), ts, 0);
  writeFile(dir / "existing", "an older file, emptied first");
  for (const char* to : {"new", "existing"}) {
    SCOPED_TRACE(to);
    // The source's status before the copy: reading it may move its access time.
    ::utimensat(AT_FDCWD, (dir / "src").c_str(), ts, 0);
    std::string before = pyMeta(dir / "src");
    d::copyFileWithMetadata(dir.at("src"), dir.at(to));
    EXPECT_EQ(pyMeta(dir / to), before);
    EXPECT_EQ(runProgram({"cmp", dir / "src", dir / to}).status, 0);
  }
}

// The mend: the source is opened and checked before the destination is, and the destination is
// emptied only once it is known not to be the source, so a failed open loses nothing.
TEST(CopyFileWithMetadata, ASourceThatCannotBeCopiedLeavesTheDestinationAlone) {
  TempDir dir;
  writeFile(dir / "dst", "keep me");
  ::chmod((dir / "dst").c_str(), 0666);
  // A directory opens for reading; it is refused before the destination is touched.
  ::mkdir((dir / "sub").c_str(), 0755);
  expectErrno(ioErrorOf([&] { d::copyFileWithMetadata(dir.at("sub"), dir.at("dst")); }), EISDIR,
              U"copyFileWithMetadata:copyFileContents", dir / "sub");
  EXPECT_EQ(readFile(dir / "dst"), "keep me");
  // A source the caller may stat but not read (as uid 65534).
  writeFile(dir / "secret", "no");
  ::chmod((dir / "secret").c_str(), 0600);
  ::chmod(dir.str().c_str(), 0777);
  int code = inChild([&] {
    if (!folder_fixture::dropToNobody()) return 77;
    platform::IOException e = ioErrorOf([&] { d::copyFileWithMetadata(dir.at("secret"), dir.at("dst")); });
    if (e.ioe_location() != U"copyFileWithMetadata:copyFileContents:openFdAt") return 1;
    return readFile(dir / "dst") == "keep me" ? 0 : 2;
  });
  if (code == 77) GTEST_SKIP() << "cannot drop to uid 65534";
  EXPECT_EQ(code, 0);
}

TEST(CopyFileWithMetadata, RefusesTheSourceItselfAsDestination) {
  TempDir dir;
  writeFile(dir / "f", "precious");
  ::link((dir / "f").c_str(), (dir / "hard").c_str());
  ::symlink("f", (dir / "soft").c_str());
  for (const char* to : {"f", "hard", "soft"}) {
    SCOPED_TRACE(to);
    platform::IOException e = ioErrorOf([&] { d::copyFileWithMetadata(dir.at("f"), dir.at(to)); });
    EXPECT_EQ(platform::utf8(platform::show(e)),
              dir / to + ": copyFileWithMetadata:copyFileContents: invalid argument (is the same file as the source)");
    EXPECT_EQ(readFile(dir / "f"), "precious");
  }
}

// A new destination is 0600 while the bytes go into it and gets the source's mode at the end.
TEST(CopyFileWithMetadata, ANewDestinationIsPrivateWhileItIsWritten) {
  TempDir dir;
  int seen = -1;
  int status = copyFromFifo(
      dir, [](const std::string& from, const std::string& to) { d::copyFileWithMetadata(osp(from), osp(to)); },
      [&] { return modeOf(dir / "dst") >= 0; }, [&] { seen = modeOf(dir / "dst"); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(seen, 0600);
  EXPECT_EQ(readFile(dir / "dst"), "secret");
  EXPECT_EQ(modeOf(dir / "dst"), modeOf(dir / "fifo"));
}

// As another user: the owner and group cannot be copied and that is no error; mode and times are.
TEST(CopyFileWithMetadata, UnprivilegedCopyKeepsTheCallersOwnership) {
  TempDir dir;
  writeFile(dir / "src", "root's");
  ::chmod((dir / "src").c_str(), 0754);
  ::chmod(dir.str().c_str(), 0777);
  int code = inChild([&] {
    if (!folder_fixture::dropToNobody()) return 77;
    d::copyFileWithMetadata(dir.at("src"), dir.at("dst"));
    struct stat s, t;
    ::stat((dir / "src").c_str(), &s);
    ::stat((dir / "dst").c_str(), &t);
    if (t.st_uid != 65534 || t.st_gid != 65534) return 1;
    if ((t.st_mode & 07777) != 0754) return 2;
    return t.st_mtim.tv_sec == s.st_mtim.tv_sec && t.st_mtim.tv_nsec == s.st_mtim.tv_nsec ? 0 : 3;
  });
  if (code == 77) GTEST_SKIP() << "cannot drop to uid 65534";
  EXPECT_EQ(code, 0);
}

TEST(CopyFileWithMetadata, Locations) {
  TempDir dir;
  writeFile(dir / "src", "x");
  expectErrno(ioErrorOf([&] { d::copyFileWithMetadata(dir.at("missing"), dir.at("dst")); }), ENOENT,
              U"copyFileWithMetadata:getFileStatus", dir / "missing");
  expectErrno(ioErrorOf([&] { d::copyFileWithMetadata(dir.at("src"), dir.at("nodir/dst")); }), ENOENT,
              U"copyFileWithMetadata:copyFileContents:openFdAt", dir / "nodir/dst");
  expectErrno(ioErrorOf([&] { d::copyPermissions(dir.at("missing"), dir.at("src")); }), ENOENT,
              U"copyPermissions:getFileStatus", dir / "missing");
  expectErrno(ioErrorOf([&] { d::copyPermissions(dir.at("src"), dir.at("missing")); }), ENOENT,
              U"copyPermissions:setFileMode", dir / "missing");
  ::chmod((dir / "src").c_str(), 04710);
  writeFile(dir / "other", "");
  d::copyPermissions(dir.at("src"), dir.at("other"));
  EXPECT_EQ(modeOf(dir / "other"), 04710);
}

}  // namespace foundry::copy_test
