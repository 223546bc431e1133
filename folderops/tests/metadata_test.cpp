// Metadata: the backend's status readers, permissions and times, and the public queries and
// changes, against python's os.stat, os.lstat and os.access (run as uid 65534 where root would
// bypass the checks).
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <platform/bytes/storable.hpp>

#include "System/Directory/Internal/C_utimensat.hpp"
#include "System/Directory/Internal/Posix.hpp"
#include "System/Directory/OsPath.hpp"
#include "System/Posix/Files/Common.hpp"
#include "folder_fixture.hpp"

namespace foundry::metadata_test {

namespace b = system_directory_internal_posix;
namespace d = system_directory_ospath;
namespace u = system_directory_internal_c_utimensat;
using folder_fixture::expectErrno;
using folder_fixture::ioErrorOf;
using folder_fixture::osp;
using folder_fixture::TempDir;
using platform::POSIXTime;

// python's os.stat (or os.lstat) of a path: mode, size, atime_ns, mtime_ns.
std::vector<long long> pyStat(const std::string& path, bool follow) {
  // A failed python run gives an empty vector, so callers check the size or read with at() before
  // trusting an element.
  std::optional<std::string> out = folder_fixture::python(
      "import os, sys\n"
      "st = os.stat(sys.argv[1], follow_symlinks=sys.argv[2] == '1')\n"
      "print(st.st_mode, st.st_size, st.st_atime_ns, st.st_mtime_ns)\n",
      {path, follow ? "1" : "0"});
  std::vector<long long> v;
  if (!out) return v;
  std::istringstream in(*out);
  for (long long x; in >> x;) v.push_back(x);
  return v;
}

// File times are whole nanoseconds, so dividing the picoseconds by 1000 loses nothing for them.
long long nanos(const platform::UTCTime& t) {
  return static_cast<long long>(platform::utcTimeToPOSIXSeconds(t).picoseconds() / 1000);
}
// The value is widened before the multiplication: 1234567890123456789 ns times 1000 is about
// 1.2e21, far beyond the 9.2e18 that 64 bits hold.
platform::UTCTime utcOfNanos(long long ns) {
  return platform::posixSecondsToUTCTime(POSIXTime::fromPicoseconds(static_cast<platform::Int128>(ns) * 1000));
}

// A tree with a file, a directory, links to both and a dangling link, with odd times.
struct Tree {
  TempDir dir;
  Tree() {
    folder_fixture::writeFile(dir / "file", "0123456789");
    ::mkdir((dir / "sub").c_str(), 0750);
    ::symlink("file", (dir / "to-file").c_str());
    ::symlink("sub", (dir / "to-sub").c_str());
    ::symlink("missing", (dir / "dangling").c_str());
    // The first entry is the access time, the second the modification time. Nanoseconds count
    // forward from the seconds, so {-5, 999999999} is -4.000000001 s, a time before 1970 that
    // shows up any rounding in the wrong direction.
    struct timespec ts[2] = {{1234567890, 123456789}, {-5, 999999999}};
    ::utimensat(AT_FDCWD, (dir / "file").c_str(), ts, 0);
  }
};

TEST(Metadata, StatusAgreesWithPythonToTheNanosecond) {
  Tree t;
  for (const char* name : {"file", "sub", "to-file", "to-sub", "dangling"}) {
    for (bool follow : {true, false}) {
      // Following a dangling link fails with ENOENT, so only its own status can be compared.
      if (follow && std::string(name) == "dangling") continue;
      SCOPED_TRACE(std::string(name) + (follow ? " stat" : " lstat"));
      auto st = follow ? b::getFileMetadata(t.dir.at(name)) : b::getSymbolicLinkMetadata(t.dir.at(name));
      std::vector<long long> py = pyStat(t.dir / name, follow);
      // Stops here when python gave nothing, since the lines below index the vector.
      ASSERT_EQ(py.size(), 4u);
      EXPECT_EQ(static_cast<long long>(b::modeFromMetadata(st)), py[0]);
      EXPECT_EQ(b::fileSizeFromMetadata(st), platform::Integer(py[1]));
      EXPECT_EQ(nanos(b::accessTimeFromMetadata(st)), py[2]);
      EXPECT_EQ(nanos(b::modificationTimeFromMetadata(st)), py[3]);
    }
  }
  // Read through the link, this is the target's time: -5 s plus 999999999 ns is -4000000001 ns.
  EXPECT_EQ(nanos(d::getModificationTime(t.dir.at("to-file"))), -4'000'000'001LL);
  EXPECT_EQ(nanos(d::getAccessTime(t.dir.at("file"))), 1234567890'123456789LL);
}

TEST(Metadata, FileTypeFollowsOrNotTheFinalLink) {
  Tree t;
  // The same path gives two answers, depending on whether the status was read from the link or
  // from what it points to.
  EXPECT_EQ(b::fileTypeFromMetadata(b::getSymbolicLinkMetadata(t.dir.at("to-sub"))), d::SymbolicLink);
  EXPECT_EQ(b::fileTypeFromMetadata(b::getFileMetadata(t.dir.at("to-sub"))), d::Directory);
  EXPECT_EQ(b::fileTypeFromMetadata(b::getFileMetadata(t.dir.at("to-file"))), d::File);
  ::mkfifo((t.dir / "fifo").c_str(), 0600);
  // File covers more than regular files: a FIFO is reported as one too.
  EXPECT_EQ(b::fileTypeFromMetadata(b::getFileMetadata(t.dir.at("fifo"))), d::File);
}

TEST(Metadata, ExistenceTests) {
  Tree t;
  ::mkfifo((t.dir / "fifo").c_str(), 0600);
  struct Row {
    std::string path;
    bool file, directory, any;
  };
  // The existence tests answer false where other queries raise: for the empty path, a file used as
  // a directory, a NUL byte and an overlong name. The NUL row passes its length explicitly,
  // because a plain literal would end at "fi".
  const Row rows[] = {
      {t.dir / "file", true, false, true},
      {t.dir / "sub", false, true, true},
      {t.dir / "to-file", true, false, true},
      {t.dir / "to-sub", false, true, true},
      {t.dir / "dangling", false, false, false},
      {t.dir / "missing", false, false, false},
      {t.dir / "file/x", false, false, false},
      {t.dir / "fifo", true, false, true},
      {"", false, false, false},
      {t.dir / std::string("fi\0le", 5), false, false, false},
      {t.dir / std::string(5000, 'x'), false, false, false},
      {t.dir / "\xff\xfe", false, false, false},
  };
  for (const Row& r : rows) {
    // Cut to 80 bytes so that the 5000-character row does not flood a failure message.
    SCOPED_TRACE(r.path.substr(0, 80));
    EXPECT_EQ(d::doesFileExist(osp(r.path)), r.file);
    EXPECT_EQ(d::doesDirectoryExist(osp(r.path)), r.directory);
    EXPECT_EQ(d::doesPathExist(osp(r.path)), r.any);
  }
  // The link exists even though its target does not, so this is true where doesPathExist was
  // false.
  EXPECT_TRUE(d::pathIsSymbolicLink(t.dir.at("dangling")));
  EXPECT_TRUE(d::pathIsSymbolicLink(t.dir.at("to-sub")));
  EXPECT_FALSE(d::pathIsSymbolicLink(t.dir.at("sub")));
  // A missing path raises, naming the path for display.
  folder_fixture::writeFile(t.dir / "\xff", "");
  std::string missing = t.dir / "gone\xff";
  platform::IOException e = ioErrorOf([&] { (void)d::pathIsSymbolicLink(osp(missing)); });
  // The byte 0xff cannot be decoded, so the record shows U+FFFD, which is ef bf bd in UTF-8. A
  // file named with the bare byte 0xff exists beside it and plays no part in the answer.
  expectErrno(e, ENOENT, U"pathIsSymbolicLink:getSymbolicLinkStatus", t.dir / "gone\xef\xbf\xbd");
}

TEST(Metadata, QueryFailuresNameTheOperationsAndThePath) {
  TempDir dir;
  std::string missing = dir / "missing";
  // Locations read from the outside in: the public operation, a colon, then the backend call that
  // failed.
  expectErrno(ioErrorOf([&] { (void)d::getModificationTime(osp(missing)); }), ENOENT,
              U"getModificationTime:getFileStatus", missing);
  expectErrno(ioErrorOf([&] { (void)d::getAccessTime(osp(missing)); }), ENOENT,
              U"getAccessTime:getFileStatus", missing);
  expectErrno(ioErrorOf([&] { (void)d::getPermissions(osp(missing)); }), ENOENT,
              U"getPermissions:getFileStatus", missing);
  // setPermissions reads the present mode before changing it, so a missing path already fails at
  // the status call and not at the mode change.
  expectErrno(ioErrorOf([&] { d::setPermissions(osp(missing), {}); }), ENOENT,
              U"setPermissions:getFileStatus", missing);
  expectErrno(ioErrorOf([&] { (void)d::getFileSize(osp(missing)); }), ENOENT,
              U"getFileSize:getFileStatus", missing);
  // The empty path is "." for some operations and nothing for the others.
  expectErrno(ioErrorOf([&] { (void)d::getFileSize(osp("")); }), ENOENT, U"getFileSize:getFileStatus", "");
  expectErrno(ioErrorOf([&] { (void)d::pathIsSymbolicLink(osp("")); }), ENOENT,
              U"pathIsSymbolicLink:getSymbolicLinkStatus", "");
  // The empty path is taken as the current directory here, and a directory reports the search
  // permission, not the execute one.
  EXPECT_FALSE(d::getPermissions(osp("")).executable);
  EXPECT_TRUE(d::getPermissions(osp("")).searchable);
  // A regular file where a directory is expected, a NUL byte, a path beyond PATH_MAX.
  folder_fixture::writeFile(dir / "file", "");
  expectErrno(ioErrorOf([&] { (void)d::getModificationTime(osp(dir / "file/x")); }), ENOTDIR,
              U"getModificationTime:getFileStatus", dir / "file/x");
  // expectErrno does not fit this failure: the description is the check's own text, not that of
  // strerror, so the fields are compared one by one.
  platform::IOException nul = ioErrorOf([&] { (void)d::getPermissions(osp(std::string("a\0b", 3))); });
  EXPECT_EQ(nul.ioe_type(), platform::IOErrorType::InvalidArgument);
  EXPECT_EQ(nul.ioe_location(), U"getPermissions:checkForInteriorNuls");
  EXPECT_EQ(nul.ioe_description(), U"POSIX locators must not contain internal NUL octets.");
  // 4200 characters exceed both the 255 bytes of a single name and the 4096 of a whole path on
  // Linux.
  std::string longPath = dir / std::string(4200, 'y');
  expectErrno(ioErrorOf([&] { (void)d::getFileSize(osp(longPath)); }), ENAMETOOLONG,
              U"getFileSize:getFileStatus", longPath);
  // A dangling link has no status of its target.
  ::symlink("nowhere", (dir / "dangling").c_str());
  expectErrno(ioErrorOf([&] { (void)d::getPermissions(osp(dir / "dangling")); }), ENOENT,
              U"getPermissions:getFileStatus", dir / "dangling");
}

TEST(Metadata, FileSizeIsWhatStatReports) {
  Tree t;
  EXPECT_EQ(d::getFileSize(t.dir.at("to-file")), platform::Integer(10));
  // The size of a directory depends on the file system, so the expected number comes from python
  // and is not written down here.
  EXPECT_EQ(d::getFileSize(t.dir.at("sub")), platform::Integer(pyStat(t.dir / "sub", true).at(1)));
}

TEST(Metadata, SetTimesChangesOneTimeToTheNanosecond) {
  Tree t;
  // The access time that Tree gave the file. The python runs only read the status, so nothing in
  // between disturbs it.
  long long atime = 1234567890'123456789LL;
  // Set through the link and read back from "file": the change reaches the target.
  d::setModificationTime(t.dir.at("to-file"), utcOfNanos(1'700'000'000'987654321LL));
  std::vector<long long> py = pyStat(t.dir / "file", true);
  EXPECT_EQ(py.at(3), 1'700'000'000'987654321LL);
  EXPECT_EQ(py.at(2), atime);
  // A negative time with a fraction: -1.25 s has to reach the kernel as -2 s plus 750000000 ns, as
  // the nanoseconds may not be negative.
  d::setAccessTime(t.dir.at("file"), utcOfNanos(-1'250'000'000LL));
  py = pyStat(t.dir / "file", true);
  EXPECT_EQ(py.at(2), -1'250'000'000LL);
  EXPECT_EQ(py.at(3), 1'700'000'000'987654321LL);
  // Picoseconds below a nanosecond are dropped.
  d::setModificationTime(t.dir.at("file"),
                         platform::posixSecondsToUTCTime(POSIXTime::fromPicoseconds(2'000'000'000'900LL)));
  // 2000000000900 ps is 2000000000 ns and 900 ps; the 900 ps are dropped.
  EXPECT_EQ(pyStat(t.dir / "file", true).at(3), 2'000'000'000LL);
  // Both failures name the path as given, decoded for display.
  std::string missing = t.dir / "no\xff";
  expectErrno(ioErrorOf([&] { d::setModificationTime(osp(missing), utcOfNanos(0)); }), ENOENT,
              U"setModificationTime:setFileTimes", t.dir / "no\xef\xbf\xbd");
  expectErrno(ioErrorOf([&] { d::setAccessTime(osp(missing), utcOfNanos(0)); }), ENOENT,
              U"setAccessTime:setFileTimes", t.dir / "no\xef\xbf\xbd");
  // With neither time the path is not looked at.
  d::detail::setFileTimes(osp(missing), std::nullopt, std::nullopt);
}

TEST(Metadata, ToCTimeSpecFloorsTheSeconds) {
  struct Row {
    POSIXTime t;
    long long s, ns;
  };
  // Seconds round down and the rest is counted upwards. -1.25 s becomes -2 s plus 750000000 ns,
  // and -1 ps becomes -1 s plus 999999999999 ps, which is cut to 999999999 ns.
  const Row rows[] = {
      {POSIXTime::fromSecondsAndNanoseconds(1, 500000000), 1, 500000000},
      {POSIXTime::fromPicoseconds(-1'250'000'000'000LL), -2, 750000000},
      {POSIXTime::fromPicoseconds(2'000'000'000'900LL), 2, 0},
      {POSIXTime::fromPicoseconds(-1), -1, 999999999},
  };
  for (const Row& r : rows) {
    u::CTimeSpec c = u::toCTimeSpec(r.t);
    EXPECT_EQ(c.seconds, r.s);
    EXPECT_EQ(c.nanoseconds, r.ns);
  }
  EXPECT_EQ(u::utimeOmit.seconds, 0);
  // UTIME_OMIT in the nanoseconds tells utimensat to leave that time as it is, whatever the
  // seconds say.
  EXPECT_EQ(u::utimeOmit.nanoseconds, UTIME_OMIT);
  // The stored form: 16 bytes at 8-byte alignment, the seconds first.
  EXPECT_EQ(platform::sizeOf<u::CTimeSpec>(), 16);
  EXPECT_EQ(platform::alignment<u::CTimeSpec>(), 8);
  // Room for two elements. Writing element 1 touches bytes 16 to 31, which are words 2 and 3
  // below.
  alignas(8) unsigned char buf[32] = {};
  platform::Ptr<u::CTimeSpec> p(reinterpret_cast<u::CTimeSpec*>(buf));
  platform::pokeElemOff(p, 1, u::CTimeSpec{-3, 7});
  platform::Int64 words[4];
  std::memcpy(words, buf, sizeof words);
  EXPECT_EQ(words[2], -3);
  EXPECT_EQ(words[3], 7);
  // Byte offset 16 is element 1 again, this time counted in bytes instead of elements.
  EXPECT_EQ(platform::peekByteOff<u::CTimeSpec>(p, 16).nanoseconds, 7);
}

TEST(Metadata, SetPermissionsChangesOnlyTheOwnerBits) {
  TempDir dir;
  std::string f = dir / "f";
  folder_fixture::writeFile(f, "");
  struct Row {
    mode_t before;
    d::Permissions p;
    mode_t after;
  };
  // The flags are readable, writable, executable and searchable, in that order. The last two both
  // stand for the owner's 0100 bit, so read plus search on 04000 gives 04500 with the set-user-ID
  // bit kept, and no flags at all on 0777 leaves 0077.
  const Row rows[] = {
      {0644, {true, true, false, false}, 0644},
      {0777, {false, false, false, false}, 0077},
      {04000 | 0000, {true, false, false, true}, 04500},
      {0000, {false, false, true, false}, 0100},
      {0751, {true, true, false, true}, 0751},
      {0100, {false, false, false, false}, 0000},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.before);
    ::chmod(f.c_str(), r.before);
    d::setPermissions(osp(f), r.p);
    struct stat st;
    ::stat(f.c_str(), &st);
    // The mask removes the file type but keeps the set-ID and sticky bits, so losing one of them
    // would fail the row.
    EXPECT_EQ(st.st_mode & 07777, r.after);
  }
}

TEST(Metadata, PermissionsAreWhatAccessAnswersForTheCaller) {
  TempDir dir;
  // nobodyOwns gives the entry to uid 65534, so the owner bits apply to it; for the other entries
  // that uid falls under the bits for others.
  struct Entry {
    const char* name;
    bool directory;
    mode_t mode;
    bool nobodyOwns;
  };
  const Entry entries[] = {
      {"r", false, 0644, false},   {"rx", false, 0755, false},  {"none", false, 0700, false},
      {"ownx", false, 0100, false}, {"mine", false, 0744, true}, {"d", true, 0755, false},
      {"dr", true, 0744, false},   {"dmine", true, 0300, true}, {"w", false, 0666, false},
  };
  std::vector<std::string> paths;
  for (const Entry& e : entries) {
    std::string p = dir / e.name;
    // The mode wanted is set by chmod afterwards, because the umask strips bits at creation: with
    // umask 022, 0666 would turn into 0644.
    if (e.directory) {
      ::mkdir(p.c_str(), 0700);
    } else {
      folder_fixture::writeFile(p, "#!/bin/sh\n");
    }
    ::chmod(p.c_str(), e.mode);
    if (e.nobodyOwns) {
      // Giving a file away needs root, so without it the test stops here.
      ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
    }
    paths.push_back(p);
  }
  // os.access as uid 65534, and ours in a child that drops to it; each line "r w x" as 0/1.
  std::optional<std::string> py = folder_fixture::python(
      "import os, sys\n"
      "os.setgroups([]); os.setgid(65534); os.setuid(65534)\n"
      "for p in sys.argv[1:]:\n"
      "  print(int(os.access(p, os.R_OK)), int(os.access(p, os.W_OK)), int(os.access(p, os.X_OK)))\n",
      paths);
  ASSERT_TRUE(py.has_value());
  std::vector<std::string> expected = folder_fixture::lines(*py);
  ASSERT_EQ(expected.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    // The drop happens in a child because a process that has given up root this way cannot take it
    // back. The answer returns as the exit status, 0 to 7, which keeps it apart from the marks 97,
    // 98 and 99.
    int code = folder_fixture::inChild([&] {
      if (!folder_fixture::dropToNobody()) return 98;
      d::Permissions p = d::getPermissions(osp(paths[i]));
      bool x = entries[i].directory ? p.searchable : p.executable;
      // A directory must not claim to be executable, nor a file to be searchable; either would go
      // unseen in the three bits returned.
      if (entries[i].directory ? p.executable : p.searchable) return 97;
      return (p.readable ? 4 : 0) | (p.writable ? 2 : 0) | (x ? 1 : 0);
    });
    std::istringstream in(expected[i]);
    int r, w, x;
    in >> r >> w >> x;
    // For "rx" with mode 0755 python prints "1 0 1", which makes 5; "dmine", owned by the uid with
    // mode 0300, gives "0 1 1" and 3.
    EXPECT_EQ(code, r * 4 + w * 2 + x) << "python: " << expected[i];
  }
}

TEST(Metadata, ReadOnlyFileSystemIsNotWritable) {
  TempDir dir;
  folder_fixture::writeFile(dir / "f", "");
  // unshare changes the mount namespace of the calling process, so a child does it and its mounts
  // go away with it.
  int code = folder_fixture::inChild([&] {
    // The order matters: a private namespace first, so that no mount spreads to the parent's; then
    // the directory bound onto itself; then a remount, since a bind mount is made read-only in a
    // second call. Any failure gives 77.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(dir.str().c_str(), dir.str().c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, dir.str().c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      return 77;
    // The mode bits of the file still let its owner write, so a check of the bits alone would
    // wrongly answer writable.
    d::Permissions p = d::getPermissions(osp(dir / "f"));
    return p.readable && !p.writable ? 0 : 1;
  });
  // Skipping is done in the parent, because test state recorded in the child is lost when it
  // exits.
  if (code == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(code, 0);
}

TEST(Metadata, ApplyingMetadataCopiesModeAndTimes) {
  Tree t;
  ::chmod((t.dir / "file").c_str(), 04751);
  folder_fixture::writeFile(t.dir / "copy", "");
  // One status record, read from the source, serves both calls below.
  auto st = b::getFileMetadata(t.dir.at("file"));
  d::detail::applyModeFromMetadata(st, t.dir.at("copy"));
  d::detail::applyTimesFromMetadata(st, t.dir.at("copy"));
  std::vector<long long> from = pyStat(t.dir / "file", true), to = pyStat(t.dir / "copy", true);
  ASSERT_EQ(to.size(), 4u);
  // This compares the whole mode, file type and set-user-ID bit included. The size at index 1 is
  // left out: the copy is empty and the source has 10 bytes.
  EXPECT_EQ(to[0], from[0]);
  EXPECT_EQ(to[2], from[2]);
  EXPECT_EQ(to[3], from[3]);
  EXPECT_TRUE(d::detail::pathIsDirectory(t.dir.at("to-sub")));
  // Unlike doesDirectoryExist, which answers false for a dangling link, this raises when the
  // target has no status.
  expectErrno(ioErrorOf([&] { (void)d::detail::pathIsDirectory(t.dir.at("dangling")); }), ENOENT,
              U"pathIsDirectory:getFileStatus", t.dir / "dangling");
}

TEST(Metadata, OwnerSettersReplaceOneField) {
  // All four calls start from the same value, so a setter that changed its argument would spoil
  // the expectations after it.
  d::Permissions p{true, false, true, false};
  EXPECT_EQ(d::setOwnerExecutable(false, p), (d::Permissions{true, false, false, false}));
  EXPECT_EQ(d::setOwnerReadable(false, p), (d::Permissions{false, false, true, false}));
  EXPECT_EQ(d::setOwnerWritable(true, p), (d::Permissions{true, true, true, false}));
  EXPECT_EQ(d::setOwnerSearchable(true, p), (d::Permissions{true, false, true, true}));
}

}  // namespace foundry::metadata_test
