// The path-based file operations in all three flavours (System.Posix.Files, .ByteString,
// .PosixString), against the real file system under a temporary directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <platform/text/fsencoding.hpp>

#include "System/Posix/Files/detail/ops.hpp"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

namespace foundry::files_test {

using namespace posix_fixture;
namespace c = system_posix_files_common;
using platform::IOException;
using platform::POSIXTime;
using platform::String;

// Uses lstat, so a symbolic link is described itself and not its target. A failed call marks the
// test as failed but does not stop it, and the record is returned all the same.
struct stat rawStat(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(FileStatus, FollowsALinkOrDescribesIt) {
  // The body runs once per flavour with M as its set of operations. M::path turns the byte string
  // into that flavour's own path type, so one text covers all three. Each run makes its own
  // directory and starts with nothing in it.
  forEachFlavour([]<class M>() {
    TempDir dir;
    writeFile(dir / "f", "abc");
    // A relative target is resolved from the directory holding the link, so "f" finds the file
    // whatever the working directory is.
    ASSERT_EQ(::symlink("f", (dir / "l").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (dir / "d").c_str()), 0);
    c::FileStatus target = M::getFileStatus(M::path(dir / "l"));
    c::FileStatus link = M::getSymbolicLinkStatus(M::path(dir / "l"));
    EXPECT_TRUE(c::isRegularFile(target));
    // Equal inode numbers prove that the status is that of the file behind the link.
    EXPECT_EQ(c::fileID(target), rawStat(dir / "f").st_ino);
    EXPECT_EQ(c::fileSize(target), 3);
    EXPECT_TRUE(c::isSymbolicLink(link));
    EXPECT_FALSE(c::isRegularFile(link));
    EXPECT_EQ(c::fileSize(link), 1);  // the target's name
    // A dangling link: its own status, but nothing to follow.
    EXPECT_TRUE(c::isSymbolicLink(M::getSymbolicLinkStatus(M::path(dir / "d"))));
    // The record names the link that was asked about, not the missing target it points to.
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::getFileStatus(M::path(dir / "d"))); }), ENOENT,
                      U"getFileStatus", platform::fromUtf8(dir / "d"));
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::getSymbolicLinkStatus(M::path(dir / "no"))); }),
                      ENOENT, U"getSymbolicLinkStatus", platform::fromUtf8(dir / "no"));
  });
}

TEST(FileStatus, MatchesPythonForANonAsciiName) {
  TempDir dir;
  const std::string path = dir / "caf\xC3\xA9 \xE2\x98\x95";
  writeFile(path, std::string(10000, 'x'));
  // The path contains a space, so it is quoted for the shell. Python is asked once, before the
  // flavours run, and each of them must then report the same numbers.
  auto py = commandOutput("/usr/bin/python3 -c 'import os,sys; s=os.stat(sys.argv[1]); "
                          "print(s.st_ino, s.st_size, s.st_blocks, s.st_mtime_ns)' '" + path + "'");
  ASSERT_TRUE(py);
  std::vector<std::string> w = words(*py);
  ASSERT_EQ(w.size(), 4u);
  forEachFlavour([&]<class M>() {
    c::FileStatus st = M::getFileStatus(M::path(path));
    EXPECT_EQ(std::to_string(c::fileID(st)), w[0]);
    EXPECT_EQ(std::to_string(c::fileSize(st)), w[1]);
    EXPECT_EQ(std::to_string(*c::fileBlocks(st)), w[2]);
    EXPECT_EQ(std::to_string(static_cast<long long>(c::modificationTimeHiRes(st).picoseconds() / 1000)), w[3]);
  });
}

TEST(FileAccess, ExistenceAndTheFalseCases) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    writeFile(dir / "f", "");
    ASSERT_EQ(::symlink("missing", (dir / "d").c_str()), 0);
    // With none of the three rights requested, the call asks only whether the file exists.
    EXPECT_TRUE(M::fileAccess(M::path(dir / "f"), false, false, false));
    EXPECT_TRUE(M::fileAccess(M::path(dir / "f"), true, true, false));
    // Root may read anything, but executes only what has an execute bit.
    EXPECT_FALSE(M::fileAccess(M::path(dir / "f"), false, false, true));
    // False is kept for a refused right. A file that is not there raises, even when only reading
    // was asked about.
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::fileAccess(M::path(dir / "no"), true, false, false)); }),
                      ENOENT, U"fileAccess", platform::fromUtf8(dir / "no"));
    EXPECT_TRUE(M::fileExist(M::path(dir / "f")));
    EXPECT_FALSE(M::fileExist(M::path(dir / "no")));
    EXPECT_FALSE(M::fileExist(M::path(dir / "d")));  // follows the dangling link
    // "f" is a regular file and cannot be searched as a directory. A missing name gives false, but
    // this ENOTDIR is raised.
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::fileExist(M::path(dir / "f/x"))); }), ENOTDIR,
                      U"fileExist", platform::fromUtf8(dir / "f/x"));
  });
}

TEST(FileAccess, WriteOnAReadOnlyFileSystemIsFalse) {
  TempDir dir;
  writeFile(dir / "f", "");
  // A read-only bind mount of the directory, in a mount namespace of a child's own.
  int code = inChild([&] {
    // A new mount namespace needs privilege. Exit status 77 tells the parent that the setup could
    // not be made, and the test is then skipped, not failed.
    if (::unshare(CLONE_NEWNS) != 0) return 77;
    // Mounts may be shared between namespaces. Making the whole tree private keeps the mounts
    // below from spreading back to the parent's namespace.
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
    // Binding the directory onto itself makes it a mount point of its own, which can then be made
    // read-only without touching the file system around it.
    if (::mount(dir.path().c_str(), dir.path().c_str(), nullptr, MS_BIND, nullptr) != 0) return 77;
    // Linux ignores the read-only flag on the first bind call, so it takes this second call, a
    // remount, to apply it.
    if (::mount(nullptr, dir.path().c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return 77;
    // Two checks per flavour give at most six failures, so the count cannot be mistaken for 77.
    int fails = 0;
    forEachFlavour([&]<class M>() {
      // Root passes the permission bits, so only the read-only mount can refuse the write. That
      // refusal, EROFS, has to come back as false and not be raised.
      if (M::fileAccess(M::path(dir / "f"), false, true, false)) ++fails;
      if (!M::fileAccess(M::path(dir / "f"), true, false, false)) ++fails;
    });
    return fails;
  });
  if (code == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(code, 0);
}

TEST(Permissions, AnUnprivilegedChildIsRefused) {
  TempDir dir;
  // Other users must be able to search the directory. Otherwise the lookup of the path would fail
  // for the child, and the checks would say nothing about the file's own mode.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  writeFile(dir / "secret", "s");
  ASSERT_EQ(::chmod((dir / "secret").c_str(), 0600), 0);
  forEachFlavour([&]<class M>() {
    // The drop to an unprivileged user happens in a child, so the parent keeps its rights for the
    // next flavour and for the final checks.
    int code = inChild([&] {
      if (!dropToNobody()) return 90;
      int step = 1;
      // Numbers the checks from 1 and throws the number of the first that fails. The child exits
      // with it, so a status of 4 points to the open call, the fourth check. 90 is left for a
      // failed drop of privileges.
      auto expect = [&](bool ok) {
        if (!ok) throw step;
        ++step;
      };
      try {
        expect(!M::fileAccess(M::path(dir / "secret"), true, false, false));
        // Asking whether a file exists, or for its status, needs only search permission on the
        // directory, so both succeed where reading is refused.
        expect(M::fileExist(M::path(dir / "secret")));
        expect(c::fileOwner(M::getFileStatus(M::path(dir / "secret"))) == 0);
        IOException e = ioErrorOf([&] {
          static_cast<void>(M::openFd(M::path(dir / "secret"), system_posix_io_common::ReadOnly,
                                      system_posix_io_common::defaultFileFlags));
        });
        expect(e.ioe_errno() == EACCES && e.ioe_location() == U"openFdAt" &&
               e.ioe_type() == platform::IOErrorType::PermissionDenied &&
               e.ioe_filename() == platform::fromUtf8(dir / "secret"));
        e = ioErrorOf([&] { M::setFileMode(M::path(dir / "secret"), 0644); });
        // Changing the mode is reserved for the owner and for root, so the error is EPERM and not
        // the EACCES of a refused permission bit.
        expect(e.ioe_errno() == EPERM && e.ioe_location() == U"setFileMode");
        e = ioErrorOf([&] { M::createSymbolicLink(M::path("secret"), M::path(dir / "link")); });
        // Creating a name needs write permission on the directory, which 0755 denies to others.
        // With two paths involved, the record has no file name and both appear in the location.
        expect(e.ioe_errno() == EACCES && !e.ioe_filename() &&
               e.ioe_location() == U"createSymbolicLink 'secret' to '" + platform::fromUtf8(dir / "link") + U"'");
        e = ioErrorOf([&] { M::setOwnerAndGroup(M::path(dir / "secret"), 65534, 65534); });
        expect(e.ioe_errno() == EPERM && e.ioe_location() == U"setOwnerAndGroup");
      } catch (int failed) {
        return failed;
      }
      return 0;
    });
    EXPECT_EQ(code, 0) << "the check that failed";
  });
  // Nothing changed on disk.
  EXPECT_EQ(rawStat(dir / "secret").st_mode & 07777, 0600u);
  EXPECT_NE(::access((dir / "link").c_str(), F_OK), 0);
}

TEST(Modes, ChangeModeAndMakeNodes) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    writeFile(dir / "f", "");
    M::setFileMode(M::path(dir / "f"), 04751);
    // chmod does not apply the process's mask, so the whole mode, set-user-ID bit included, can be
    // compared exactly.
    EXPECT_EQ(rawStat(dir / "f").st_mode & 07777, 04751u);
    M::createNamedPipe(M::path(dir / "p"), 0640);
    EXPECT_TRUE(c::isNamedPipe(M::getFileStatus(M::path(dir / "p"))));
    EXPECT_EQ(rawStat(dir / "p").st_mode & 0777 & ~0640u, 0u);  // the mode less the process's mask
    // mknod makes an ordinary empty file when the type bits say regular. The device number has no
    // meaning then, and Linux asks for no device privilege.
    M::createDevice(M::path(dir / "r"), c::regularFileMode | 0600, 0);
    EXPECT_TRUE(c::isRegularFile(M::getFileStatus(M::path(dir / "r"))));
    expectErrnoRecord(ioErrorOf([&] { M::createNamedPipe(M::path(dir / "p"), 0600); }), EEXIST,
                      U"createNamedPipe", platform::fromUtf8(dir / "p"));
    expectErrnoRecord(ioErrorOf([&] { M::setFileMode(M::path(dir / "no"), 0600); }), ENOENT, U"setFileMode",
                      platform::fromUtf8(dir / "no"));
    // A character device like /dev/null, where the system lets this process make one.
    if (::mknod((dir / "probe").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
      M::createDevice(M::path(dir / "null"), c::characterSpecialMode | 0600, makedev(1, 3));
      c::FileStatus st = M::getFileStatus(M::path(dir / "null"));
      EXPECT_TRUE(c::isCharacterDevice(st));
      // The device number given at creation must come back unchanged from the status record.
      EXPECT_EQ(c::specialDeviceID(st), makedev(1, 3));
    }
  });
}

TEST(Links, HardAndSymbolic) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    writeFile(dir / "f", "x");
    M::createLink(M::path(dir / "f"), M::path(dir / "g"));
    // A hard link is a second name for the same inode, so the count read through the first name
    // rises to 2, and falls to 1 again when the other name is removed.
    EXPECT_EQ(c::linkCount(M::getFileStatus(M::path(dir / "f"))), 2u);
    M::removeLink(M::path(dir / "g"));
    EXPECT_EQ(c::linkCount(M::getFileStatus(M::path(dir / "f"))), 1u);
    expectErrnoRecord(ioErrorOf([&] { M::removeLink(M::path(dir / "g")); }), ENOENT, U"removeLink",
                      platform::fromUtf8(dir / "g"));
    const std::string target = "some/where/caf\xC3\xA9";
    // The target does not exist and does not need to: a symbolic link stores the text as given,
    // and reading it returns the same bytes.
    M::createSymbolicLink(M::path(target), M::path(dir / "s"));
    EXPECT_EQ(pathBytes(M::readSymbolicLink(M::path(dir / "s"))), target);
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::readSymbolicLink(M::path(dir / "f"))); }), EINVAL,
                      U"readSymbolicLink", platform::fromUtf8(dir / "f"));
    // The longest target the system takes comes back whole.
    const std::string longTarget(4095, 'a');
    // 4095 bytes is PATH_MAX, 4096, less the terminating NUL.
    M::createSymbolicLink(M::path(longTarget), M::path(dir / "long"));
    EXPECT_EQ(pathBytes(M::readSymbolicLink(M::path(dir / "long"))), longTarget);
    // The record has room for one file name only, so an operation on two paths leaves it empty and
    // quotes both in the location.
    const String two = U"createLink '" + platform::fromUtf8(dir / "no") + U"' to '" + platform::fromUtf8(dir / "h") + U"'";
    expectErrnoRecord(ioErrorOf([&] { M::createLink(M::path(dir / "no"), M::path(dir / "h")); }), ENOENT, two,
                      std::nullopt);
  });
}

// Mended: a link target that fills the buffer is read again into a larger one, never cut short.
// The buffer starts at 4096 bytes, which no target of this system fills, so the growth is shown
// from a small start.
TEST(Links, ReadingGrowsTheBufferUntilTheTargetFits) {
  TempDir dir;
  const std::string target(100, 't');
  ASSERT_EQ(::symlink(target.c_str(), (dir / "s").c_str()), 0);
  using posixcall::detail::FileOps;
  // readlink does not say when it has cut a target short: a result as long as the buffer may be
  // whole or not. So 1, 8 and also 100, which the target fills exactly, must lead to another read,
  // while 101 leaves a byte free and is enough at once.
  for (std::size_t start : {1u, 8u, 100u, 101u}) {
    SCOPED_TRACE(start);
    EXPECT_EQ(pathBytes(FileOps<posixcall::detail::PosixFlavour>::readLink(posixPath(dir / "s"), start)), target);
    EXPECT_EQ(pathBytes(FileOps<posixcall::detail::CharFlavour>::readLink(charPath(dir / "s"), start)), target);
  }
}

TEST(Rename, AcrossDirectoriesAndItsTwoPathErrors) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    ASSERT_EQ(::mkdir((dir / "a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((dir / "b").c_str(), 0755), 0);
    writeFile(dir / "a/f", "moved");
    // The inode number is kept to show later that the file was moved and not copied.
    ino_t ino = rawStat(dir / "a/f").st_ino;
    M::rename(M::path(dir / "a/f"), M::path(dir / "b/g"));
    EXPECT_EQ(::access((dir / "a/f").c_str(), F_OK), -1);
    EXPECT_EQ(rawStat(dir / "b/g").st_ino, ino);
    const String a = platform::fromUtf8(dir / "a/f"), b = platform::fromUtf8(dir / "b/h");
    // The rename above has already taken "a/f" away, so its old path now serves as the missing
    // source.
    expectErrnoRecord(ioErrorOf([&] { M::rename(M::path(dir / "a/f"), M::path(dir / "b/h")); }), ENOENT,
                      U"rename '" + a + U"' to '" + b + U"'", std::nullopt);
    M::createSymbolicLink(M::path("x"), M::path(dir / "s"));
    expectErrnoRecord(ioErrorOf([&] { M::createSymbolicLink(M::path("y"), M::path(dir / "s")); }), EEXIST,
                      U"createSymbolicLink 'y' to '" + platform::fromUtf8(dir / "s") + U"'", std::nullopt);
  });
}

TEST(Rename, UndecodableBytePathsInTheMessage) {
  TempDir dir;
  // Neither path has to exist, since only the text of the failure matters here. The byte 0xFF is
  // never valid UTF-8; the round-trip decoding turns it into the code point 0xDC00 + 0xFF =
  // 0xDCFF, so the message can still carry it.
  auto check = [&](auto&& run) {
    IOException e = ioErrorOf(run);
    EXPECT_EQ(e.ioe_location(), U"rename '" + platform::fromUtf8(dir / "") + U"\xDCFF' to 'b'");
    EXPECT_EQ(e.ioe_filename(), std::nullopt);
  };
  check([&] { system_posix_files_bytestring::rename(bytePath(dir / "\xFF"), bytePath("b")); });
  check([&] { system_posix_files_posixstring::rename(posixPath(dir / "\xFF"), posixPath("b")); });
}

TEST(Ownership, OfTheFileOrOfTheLink) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    writeFile(dir / "f", "");
    ASSERT_EQ(::symlink("f", (dir / "l").c_str()), 0);
    // User and group differ, so swapped arguments would show. Changing owners needs privilege, and
    // the check that the file still has owner 0 also assumes that root created it.
    M::setSymbolicLinkOwnerAndGroup(M::path(dir / "l"), 65534, 65533);
    EXPECT_EQ(rawStat(dir / "l").st_uid, 65534u);
    EXPECT_EQ(rawStat(dir / "l").st_gid, 65533u);
    EXPECT_EQ(rawStat(dir / "f").st_uid, 0u);
    // The same path now reaches the file behind the link, and the link keeps the owner it was
    // given above.
    M::setOwnerAndGroup(M::path(dir / "l"), 12, 34);
    EXPECT_EQ(rawStat(dir / "f").st_uid, 12u);
    EXPECT_EQ(rawStat(dir / "f").st_gid, 34u);
    EXPECT_EQ(rawStat(dir / "l").st_uid, 65534u);
  });
}

TEST(Times, SetAndReadBack) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    writeFile(dir / "f", "");
    ASSERT_EQ(::symlink("f", (dir / "l").c_str()), 0);
    M::setFileTimes(M::path(dir / "f"), 0, 0);
    c::FileStatus st = M::getFileStatus(M::path(dir / "f"));
    EXPECT_TRUE(c::accessTimeHiRes(st) == POSIXTime());
    EXPECT_TRUE(c::modificationTimeHiRes(st) == POSIXTime());
    // One day before the epoch and a moment in 2033, so both a negative time and a swap of the two
    // arguments would be noticed.
    M::setFileTimes(M::path(dir / "f"), -86400, 2'000'000'000);
    EXPECT_EQ(rawStat(dir / "f").st_atim.tv_sec, -86400);
    EXPECT_EQ(rawStat(dir / "f").st_mtim.tv_sec, 2'000'000'000);
    // Through the link: the target's times; of the link: the link's alone.
    const POSIXTime t1 = POSIXTime::fromSecondsAndNanoseconds(1'000'000, 123'456'789);
    // The nanoseconds count upwards from the second below, so this is -5 + 0.999999999 =
    // -4.000000001 s.
    const POSIXTime t2 = POSIXTime::fromSecondsAndNanoseconds(-5, 999'999'999);
    M::setFileTimesHiRes(M::path(dir / "l"), t1, t2);
    st = M::getFileStatus(M::path(dir / "f"));
    EXPECT_TRUE(c::accessTimeHiRes(st) == t1);
    EXPECT_TRUE(c::modificationTimeHiRes(st) == t2);
    // The two times are swapped for the link, so link and target hold different values and a call
    // that followed the link would be caught.
    M::setSymbolicLinkTimesHiRes(M::path(dir / "l"), t2, t1);
    EXPECT_TRUE(c::modificationTimeHiRes(M::getSymbolicLinkStatus(M::path(dir / "l"))) == t1);
    EXPECT_TRUE(c::modificationTimeHiRes(M::getFileStatus(M::path(dir / "f"))) == t2);
    // Now, of the file and of the link.
    M::touchFile(M::path(dir / "l"));
    EXPECT_GT(rawStat(dir / "f").st_mtim.tv_sec, 1'600'000'000);
    // Still the whole seconds of t1 from the call on the link itself: touching through the link
    // moved only the target's time.
    EXPECT_EQ(rawStat(dir / "l").st_mtim.tv_sec, 1'000'000);
    M::touchSymbolicLink(M::path(dir / "l"));
    EXPECT_GT(rawStat(dir / "l").st_mtim.tv_sec, 1'600'000'000);
    // Touching does not create.
    expectErrnoRecord(ioErrorOf([&] { M::touchFile(M::path(dir / "no")); }), ENOENT, U"touchFile",
                      platform::fromUtf8(dir / "no"));
    EXPECT_NE(::access((dir / "no").c_str(), F_OK), 0);
  });
}

TEST(FileSize, TruncatesAndRefusesANegativeSize) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    writeFile(dir / "f", "0123456789");
    M::setFileSize(M::path(dir / "f"), 4);
    EXPECT_EQ(rawStat(dir / "f").st_size, 4);
    // Growing the file is allowed too; the added bytes read as zero.
    M::setFileSize(M::path(dir / "f"), 1 << 20);
    EXPECT_EQ(rawStat(dir / "f").st_size, 1 << 20);
    expectErrnoRecord(ioErrorOf([&] { M::setFileSize(M::path(dir / "f"), -1); }), EINVAL, U"setFileSize",
                      platform::fromUtf8(dir / "f"));
    // The refused call must leave the size as it was.
    EXPECT_EQ(rawStat(dir / "f").st_size, 1 << 20);
  });
}

TEST(PathVar, LimitsOfAPath) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    EXPECT_EQ(M::getPathVar(M::path(dir.path()), c::FileNameLimit), 255);
    EXPECT_EQ(M::getPathVar(M::path(dir.path()), c::PathNameLimit), 4096);
    // Mended: no limit is -1, whatever errno held before the call.
    errno = EBADF;
    EXPECT_EQ(M::getPathVar(M::path(dir.path()), c::PrioIOAvailable), -1);
    // Both outcomes are -1 from the C call, so they are told apart by errno: it stays unset for
    // "no limit" and is set to ENOENT here.
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::getPathVar(M::path(dir / "no"), c::LinkLimit)); }),
                      ENOENT, U"getPathVar", platform::fromUtf8(dir / "no"));
    EXPECT_THROW_TEXT(M::getPathVar(M::path(dir.path()), c::SymbolicLinkLimit), platform::ErrorCall,
                      U"_PC_SYMLINK_MAX not available");
  });
}

TEST(ExtendedStatus, ConvertsThePathThenRaises) {
  forEachFlavour([]<class M>() {
    IOException e = ioErrorOf([] {
      M::getExtendedFileStatus(std::nullopt, M::path("/tmp"), c::defaultStatxFlags, c::defaultStatxMask);
    });
    EXPECT_EQ(e.ioe_type(), platform::IOErrorType::UnsupportedOperation);
    EXPECT_EQ(e.ioe_location(), U"getExtendedFileStatus");
    // The explicit length keeps the NUL and the "b" after it. The location shows that the path is
    // converted before the request is turned down; in the other order it would be the same as
    // above.
    e = ioErrorOf([] {
      M::getExtendedFileStatus(platform::Fd{3}, M::path(std::string("a\0b", 3)), c::defaultStatxFlags, c::StatxAll);
    });
    EXPECT_EQ(e.ioe_location(), U"checkForInteriorNuls");
  });
}

// Mended for the character flavour: a NUL in a path is refused before any call in every flavour
// (the C library would otherwise see "keep" where "keep\0.tmp" was asked for).
TEST(BadInput, APathWithANulIsRefusedAndNothingChanges) {
  forEachFlavour([]<class M>() {
    TempDir dir;
    writeFile(dir / "keep", "k");
    const mode_t mode = rawStat(dir / "keep").st_mode;
    // Nine bytes: "keep", the NUL and ".tmp". Cut at the NUL, the path would name the file just
    // written, so a call that went through would leave visible traces on it.
    const std::string nul = dir / std::string("keep\0.tmp", 9);
    auto refused = [&](auto&& run) {
      IOException e = ioErrorOf(run);
      EXPECT_EQ(e.ioe_location(), U"checkForInteriorNuls");
      EXPECT_EQ(e.ioe_type(), platform::IOErrorType::InvalidArgument);
      // The record holds the whole path, with the NUL and what follows it.
      EXPECT_EQ(e.ioe_filename(), platform::fromUtf8(nul));
    };
    refused([&] { M::removeLink(M::path(nul)); });
    // The arguments are chosen to do damage if the path were cut: mode 0 here and size 0 next
    // would both show in the final checks.
    refused([&] { M::setFileMode(M::path(nul), 0); });
    refused([&] { M::setFileSize(M::path(nul), 0); });
    refused([&] { static_cast<void>(M::getFileStatus(M::path(nul))); });
    refused([&] { static_cast<void>(M::fileExist(M::path(nul))); });
    // This selector is unavailable and would raise an error of its own, so the refusal also shows
    // that the path is looked at first.
    refused([&] { static_cast<void>(M::getPathVar(M::path(nul), c::FileSizeBits)); });
    refused([&] { static_cast<void>(M::createFile(M::path(nul), 0600)); });
    // Of two paths, the first is reported.
    refused([&] { M::rename(M::path(nul), M::path(dir / std::string("x\0", 2))); });
    // A valid first path does not let the second one through: each of the two is checked before
    // the link is made.
    refused([&] { M::createLink(M::path(dir / "keep"), M::path(nul)); });
    // rawStat also reports a failure if "keep" is gone, so this covers the removal as well as the
    // truncation.
    EXPECT_EQ(rawStat(dir / "keep").st_size, 1);
    EXPECT_EQ(rawStat(dir / "keep").st_mode, mode);
  });
}

TEST(BadInput, ALongPathIsTheSystemsError) {
  forEachFlavour([]<class M>() {
    // One name of 5000 characters exceeds both the usual 255 for a single name and the 4096 for a
    // whole path. The wrappers set no limit of their own and pass on the system's answer.
    const std::string path = "/tmp/" + std::string(5000, 'n');
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::getFileStatus(M::path(path))); }), ENAMETOOLONG,
                      U"getFileStatus", platform::fromUtf8(path));
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(M::createFile(M::path(path), 0600)); }), ENAMETOOLONG,
                      U"openFdAt", platform::fromUtf8(path));
  });
}

TEST(BadInput, ACharacterTheEncodingCannotTakeFailsBeforeTheCall) {
  TempDir dir;
  // U+D800 is a lone surrogate with no UTF-8 form, and it lies outside U+DC80 to U+DCFF, the range
  // that stands for escaped bytes.
  const String path = platform::fromUtf8(dir / "") + U"bad\xD800";
  IOException e = ioErrorOf([&] { static_cast<void>(system_posix_io::createFile(path, 0600)); });
  EXPECT_EQ(e.ioe_location(), U"recoverEncode");
  EXPECT_EQ(e.ioe_type(), platform::IOErrorType::InvalidArgument);
  EXPECT_EQ(e.ioe_description(), U"UTF-8//ROUNDTRIP: cannot encode character U+D800");
  // An empty directory proves that the conversion failed before any file could be created.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // A byte the round trip escaped encodes back to itself.
  system_posix_files::createNamedPipe(platform::fromUtf8(dir / "") + U"p\xDCFF", 0600);
  // U+DCFF gives back the single byte 0xFF, so the pipe is found under the raw name.
  EXPECT_TRUE(S_ISFIFO(rawStat(dir / "p\xFF").st_mode));
}

}  // namespace foundry::files_test
