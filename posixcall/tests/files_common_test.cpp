// System.Posix.Files.Common: modes, the status record, the descriptor operations, the time
// records, the path variables and the extended status of this build.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <platform/core/read.hpp>

#include "System/Posix/Files/Common.hpp"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

namespace foundry::files_common_test {

using namespace posix_fixture;
namespace c = system_posix_files_common;
using platform::Fd;
using platform::Int128;
using platform::POSIXTime;

// A status record with chosen fields, through the accessors' own view of the bytes.
c::FileStatus statusWith(platform::FileMode mode, platform::Int64 sec, platform::Int64 nsec) {
  c::FileStatus st = c::detail::StatusAccess::fresh();
  auto* b = static_cast<unsigned char*>(c::detail::StatusAccess::buffer(st));
  // 144 bytes is the size of struct stat on x86-64 Linux. Clearing them makes each field the
  // caller does not choose read as zero, whatever the fresh buffer held.
  std::memset(b, 0, 144);
  // In that layout the device, inode and link count take eight bytes each, which puts the
  // four-byte mode at offset 24.
  std::memcpy(b + 24, &mode, 4);
  // The access, modification and status change times start at these offsets, each as eight bytes
  // of seconds followed by eight of nanoseconds. All three get the same value, so one record
  // serves to check all three accessors.
  for (int off : {72, 88, 104}) {
    std::memcpy(b + off, &sec, 8);
    std::memcpy(b + off + 8, &nsec, 8);
  }
  return st;
}

// Holds a descriptor for the length of a scope, so a failed ASSERT that leaves the test early
// still closes it. A failed open is not reported here: fd.value stays -1, the destructor skips it,
// and the first operation on it fails instead. The 0644 matters only when the flags include
// O_CREAT.
struct OpenFile {
  explicit OpenFile(const std::string& path, int flags = O_RDWR | O_CREAT) : fd{::open(path.c_str(), flags, 0644)} {}
  ~OpenFile() {
    if (fd.value >= 0) ::close(fd.value);
  }
  Fd fd;
};

TEST(FileModes, ConstantsAndSetOperations) {
  // The result is 0666 only if accessModes covers the read and write bits of owner, group and
  // others.
  EXPECT_EQ(c::intersectFileModes(c::accessModes, c::stdFileMode), 0666u);
  // The null mode must leave any value as it is, including bits above the permissions: 0104644 is
  // a regular file's type 0100000, the set-user-ID bit 04000 and 0644.
  for (platform::FileMode m : {0u, 0755u, 0104644u}) EXPECT_EQ(c::unionFileModes(c::nullFileMode, m), m);
  EXPECT_EQ(c::unionFileModes(c::ownerModes, c::unionFileModes(c::groupModes, c::otherModes)), c::accessModes);
  // One bit from each class, 0400 + 0020 + 0001, so a constant placed in the wrong class changes
  // the sum.
  EXPECT_EQ(c::ownerReadMode | c::groupWriteMode | c::otherExecuteMode, 0421u);
  EXPECT_EQ(c::setUserIDMode | c::setGroupIDMode, 06000u);
}

// The type is a number within the mode, not one flag per type: a block device's 0060000 contains
// the bits of both a directory, 0040000, and a character device, 0020000. A test that looked only
// for its own bits would answer true for several types, so every record is put to every test.
TEST(FileStatus, TypeTestsReadTheTypeBits) {
  struct Row {
    platform::FileMode type;
    bool (*test)(const c::FileStatus&) noexcept;
  };
  const std::vector<Row> rows = {
      {c::blockSpecialMode, c::isBlockDevice}, {c::characterSpecialMode, c::isCharacterDevice},
      {c::namedPipeMode, c::isNamedPipe},      {c::regularFileMode, c::isRegularFile},
      {c::directoryMode, c::isDirectory},      {c::symbolicLinkMode, c::isSymbolicLink},
      {c::socketMode, c::isSocket},
  };
  for (const Row& r : rows) {
    // The permission bits are set as well, because a type test has to mask them off before it
    // compares.
    c::FileStatus st = statusWith(r.type | 0755, 0, 0);
    int holding = 0;
    for (const Row& t : rows) holding += t.test(st) ? 1 : 0;
    EXPECT_TRUE(r.test(st)) << std::oct << r.type;
    // Together with the check above, a count of one proves that the other six tests answered
    // false.
    EXPECT_EQ(holding, 1);
  }
  // No type bits: no test holds.
  c::FileStatus none = statusWith(0644, 0, 0);
  for (const Row& t : rows) EXPECT_FALSE(t.test(none));
}

// The expected value is seconds * 10^12 + nanoseconds * 1000, in picoseconds. For the first row
// that is -2 s + 0.5 s = -1.5 s. The rows at the ends of the 64-bit range need the 128-bit type,
// since even their seconds alone overflow 64 bits once scaled.
TEST(FileStatus, HighResolutionTimesAreExact) {
  struct Row {
    platform::Int64 sec, nsec;
    Int128 picoseconds;
  };
  const Int128 T = 1'000'000'000'000;
  const std::vector<Row> rows = {
      {-2, 500'000'000, -3 * T / 2},
      {1, 1'500'000'000, 5 * T / 2},  // the nanoseconds are not range-checked
      {0, 1, 1000},
      {INT64_MAX, 999'999'999, Int128(INT64_MAX) * T + 999'999'999'000},
      {INT64_MIN, -1, Int128(INT64_MIN) * T - 1000},
  };
  for (const Row& r : rows) {
    c::FileStatus st = statusWith(c::regularFileMode, r.sec, r.nsec);
    EXPECT_TRUE(c::accessTimeHiRes(st).picoseconds() == r.picoseconds) << r.sec << " " << r.nsec;
    EXPECT_TRUE(c::modificationTimeHiRes(st) == POSIXTime::fromPicoseconds(r.picoseconds));
    EXPECT_TRUE(c::statusChangeTimeHiRes(st) == POSIXTime::fromPicoseconds(r.picoseconds));
    // This accessor gives the stored seconds field and does not round the combined time: the first
    // row yields -2, though its time is -1.5 s.
    EXPECT_EQ(c::accessTime(st), r.sec);
  }
  // The whole seconds drop the fraction.
  EXPECT_EQ(c::modificationTime(statusWith(0, 41, 999'999'999)), 41);
  // The display form joins the two fields before it prints, so -2 s and half a second appear as
  // -1.5 and not as -2.5.
  EXPECT_EQ(platform::show(c::accessTimeHiRes(statusWith(0, -2, 500'000'000))), U"-1.5s");
}

TEST(FileStatus, MatchesPythonAndStatOnARealFile) {
  TempDir dir;
  const std::string path = dir / "f";
  writeFile(path, "hello, world");
  // The mode a new file gets depends on the process's mask, so it is set explicitly for the 0640
  // check at the end.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // Times with nanoseconds, before and after the epoch.
  struct timespec ts[2] = {{-12345, 678901234}, {1700000000, 123456789}};
  // The times are set after the write, which would otherwise move the modification time. Nothing
  // later in the test reads or writes the file's contents, so they still hold when the two tools
  // look.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), ts, 0), 0);
  OpenFile f(path, O_RDONLY);
  c::FileStatus st = c::getFdStatus(f.fd);

  // The fields are printed in the order in which w[0] to w[12] are compared below. The times are
  // taken as integer nanoseconds because Python's float times would lose digits.
  auto py = commandOutput(
      "/usr/bin/python3 -c 'import os,sys; s=os.stat(sys.argv[1]); "
      "print(s.st_dev, s.st_ino, s.st_nlink, s.st_mode, s.st_uid, s.st_gid, s.st_rdev, s.st_size, "
      "s.st_blksize, s.st_blocks, s.st_atime_ns, s.st_mtime_ns, s.st_ctime_ns)' " + path);
  ASSERT_TRUE(py);
  std::vector<std::string> w = words(*py);
  // A fatal check, because the lines below index the vector up to 12.
  ASSERT_EQ(w.size(), 13u);
  EXPECT_EQ(std::to_string(c::deviceID(st)), w[0]);
  EXPECT_EQ(std::to_string(c::fileID(st)), w[1]);
  EXPECT_EQ(std::to_string(c::linkCount(st)), w[2]);
  EXPECT_EQ(std::to_string(c::fileMode(st)), w[3]);
  EXPECT_EQ(std::to_string(c::fileOwner(st)), w[4]);
  EXPECT_EQ(std::to_string(c::fileGroup(st)), w[5]);
  EXPECT_EQ(std::to_string(c::specialDeviceID(st)), w[6]);
  EXPECT_EQ(std::to_string(c::fileSize(st)), w[7]);
  EXPECT_EQ(std::to_string(*c::fileBlockSize(st)), w[8]);
  EXPECT_EQ(std::to_string(*c::fileBlocks(st)), w[9]);
  // Dividing picoseconds by 1000 is exact here, since a stat record holds whole nanoseconds. The
  // access time becomes -12345 * 10^9 + 678901234 = -12344321098766.
  auto ns = [](POSIXTime t) { return std::to_string(static_cast<long long>(t.picoseconds() / 1000)); };
  EXPECT_EQ(ns(c::accessTimeHiRes(st)), w[10]);
  EXPECT_EQ(ns(c::modificationTimeHiRes(st)), w[11]);
  EXPECT_EQ(ns(c::statusChangeTimeHiRes(st)), w[12]);
  EXPECT_EQ(c::accessTime(st), -12345);  // the seconds field: -12345 + 0.678901234
  EXPECT_EQ(c::modificationTime(st), 1700000000);

  // %f prints the raw mode in hexadecimal, hence the base 16 below. %.9X and %.9Y print the access
  // and modification times with nine decimals.
  auto tool = commandOutput("stat -c '%f %s %h %u %g %i %.9X %.9Y' " + path);
  ASSERT_TRUE(tool);
  w = words(*tool);
  ASSERT_EQ(w.size(), 8u);
  EXPECT_EQ(std::stoul(w[0], nullptr, 16), c::fileMode(st));
  EXPECT_EQ(w[1], "12");
  EXPECT_EQ(std::to_string(c::linkCount(st)), w[2]);
  EXPECT_EQ(std::to_string(c::fileOwner(st)), w[3]);
  EXPECT_EQ(std::to_string(c::fileGroup(st)), w[4]);
  EXPECT_EQ(std::to_string(c::fileID(st)), w[5]);
  // stat(1) writes the exact times as the display form does, without its "s".
  auto seconds = [](POSIXTime t) {
    platform::String s = platform::show(t);
    return platform::utf8(s.substr(0, s.size() - 1));
  };
  // Both sides show the combined value, -12344.321098766, and not the stored seconds -12345 with a
  // fraction after them.
  EXPECT_EQ(seconds(c::accessTimeHiRes(st)), w[6]);
  EXPECT_EQ(seconds(c::modificationTimeHiRes(st)), w[7]);
  EXPECT_EQ(w[7], "1700000000.123456789");
  EXPECT_TRUE(c::isRegularFile(st));
  EXPECT_EQ(c::fileMode(st) & c::accessModes, 0640u);
}

TEST(FileStatus, AnEmptyFileHasJustZeroBlocks) {
  TempDir dir;
  OpenFile f(dir / "empty");
  c::FileStatus st = c::getFdStatus(f.fd);
  // Compared with a Maybe holding 0, so that an absent value, which is a different answer from
  // zero blocks, would fail.
  EXPECT_EQ(c::fileBlocks(st), platform::Maybe<platform::Int64>(0));
  ASSERT_TRUE(c::fileBlockSize(st).has_value());
  EXPECT_GT(*c::fileBlockSize(st), 0);
  // A copy shares the buffer.
  c::FileStatus copy = st;
  EXPECT_EQ(copy.statBytes(), st.statBytes());
}

TEST(FileCreationMask, ReturnsTheMaskBefore) {
  // The mask belongs to the process: changed in a child only.
  int code = inChild([] {
    // The result is dropped because the inherited mask is not known. From here on each call must
    // return the value set by the one before: 027, then 077.
    c::setFileCreationMask(027);
    platform::FileMode before = c::setFileCreationMask(077);
    platform::FileMode after = c::setFileCreationMask(022);
    return before == 027 && after == 077 ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
}

TEST(DescriptorOperations, ChangeTheOpenFile) {
  TempDir dir;
  const std::string path = dir / "d";
  OpenFile f(path);
  c::setFdMode(f.fd, 0604);
  c::setFdSize(f.fd, 5000);
  // Giving a file to another user needs privilege on Linux, so this test counts on running as
  // root.
  c::setFdOwnerAndGroup(f.fd, 65534, 65534);
  // The times come last because changing the size updates the modification time and would
  // overwrite the one set here.
  c::setFdTimesHiRes(f.fd, POSIXTime::fromSecondsAndNanoseconds(-1, 250'000'000),
                     POSIXTime::fromSecondsAndNanoseconds(86400, 1));
  // The plain stat call by path checks the result without going through the accessors under test.
  struct stat raw {};
  ASSERT_EQ(::stat(path.c_str(), &raw), 0);
  EXPECT_EQ(raw.st_mode & 07777, 0604u);
  EXPECT_EQ(raw.st_size, 5000);
  EXPECT_EQ(raw.st_uid, 65534u);
  EXPECT_EQ(raw.st_gid, 65534u);
  // Times before 1970 pass negative seconds and a non-negative fraction.
  EXPECT_EQ(raw.st_atim.tv_sec, -1);
  // The access time is -0.75 s, which is stored as -1 s plus 250'000'000 ns; the nanoseconds are
  // never negative.
  EXPECT_EQ(raw.st_atim.tv_nsec, 250'000'000);
  EXPECT_EQ(raw.st_mtim.tv_sec, 86400);
  EXPECT_EQ(raw.st_mtim.tv_nsec, 1);
  c::touchFd(f.fd);
  ASSERT_EQ(::stat(path.c_str(), &raw), 0);
  // The clock cannot be matched exactly, so the check asks only for a time after September 2020,
  // far from the 86400 set before.
  EXPECT_GT(raw.st_mtim.tv_sec, 1'600'000'000);
  EXPECT_EQ(c::getFdPathVar(f.fd, c::FileNameLimit), 255);
  // The link limit depends on the file system under the temporary directory, so it is compared
  // with a direct call and not with a fixed number.
  EXPECT_EQ(c::getFdPathVar(f.fd, c::LinkLimit), ::fpathconf(f.fd.value, _PC_LINK_MAX));
}

TEST(DescriptorOperations, FailuresCarryTheLocationAndNoFileName) {
  TempDir dir;
  OpenFile ro(dir / "ro", O_RDONLY | O_CREAT);
  // A number far above what the test process has open, so each call on it fails with EBADF without
  // a descriptor having to be opened and closed first.
  Fd closed{1'000'000};
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(c::getFdStatus(closed)); }), EBADF, U"getFdStatus", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { c::setFdMode(closed, 0600); }), EBADF, U"setFdMode", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { c::setFdOwnerAndGroup(closed, 0, 0); }), EBADF, U"setFdOwnerAndGroup",
                    std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { c::touchFd(closed); }), EBADF, U"touchFd", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { c::setFdTimesHiRes(closed, POSIXTime(), POSIXTime()); }), EBADF,
                    U"setFdTimesHiRes", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(c::getFdPathVar(closed, c::LinkLimit)); }), EBADF,
                    U"getFdPathVar", std::nullopt);
  // The size is passed unchanged: the system refuses a negative one, and one on a read-only
  // descriptor.
  expectErrnoRecord(ioErrorOf([&] { c::setFdSize(ro.fd, -1); }), EINVAL, U"setFdSize", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { c::setFdSize(ro.fd, 10); }), EINVAL, U"setFdSize", std::nullopt);
}

TEST(PathVar, SelectorNumbers) {
  // These are the values of the _PC_ constants in the Linux headers. Synchronous, asynchronous and
  // prioritised I/O are 9, 10 and 11 there, which is why the last row steps back to 9.
  const std::vector<std::pair<c::PathVar, int>> rows = {
      {c::LinkLimit, 0},       {c::InputLineLimit, 1},        {c::InputQueueLimit, 2},
      {c::FileNameLimit, 3},   {c::PathNameLimit, 4},         {c::PipeBufferLimit, 5},
      {c::SetOwnerAndGroupIsRestricted, 6}, {c::FileNamesAreNotTruncated, 7},
      {c::VDisableChar, 8},    {c::AsyncIOAvailable, 10},     {c::PrioIOAvailable, 11},
      {c::SyncIOAvailable, 9},
  };
  for (auto [v, n] : rows) EXPECT_EQ(c::pathVarConst(v), n);
}

// Kept: the two selectors the system's headers do have (_PC_FILESIZEBITS 13, _PC_SYMLINK_MAX 19)
// are unavailable in this interface, and fail before any call, even on a closed descriptor.
TEST(PathVar, TwoSelectorsAreNotAvailable) {
  EXPECT_THROW_TEXT(c::pathVarConst(c::FileSizeBits), platform::ErrorCall, U"_PC_FILESIZEBITS not available");
  EXPECT_THROW_TEXT(c::getFdPathVar(Fd{1'000'000}, c::SymbolicLinkLimit), platform::ErrorCall,
                    U"_PC_SYMLINK_MAX not available");
}

// Mended: a variable without a limit makes fpathconf return -1 and leave errno alone; that is
// the answer -1, not a failure with whatever errno held before.
TEST(PathVar, NoLimitIsMinusOneNotAStaleError) {
  TempDir dir;
  OpenFile f(dir / "p");
  errno = ENOENT;
  EXPECT_EQ(c::getFdPathVar(f.fd, c::PrioIOAvailable), -1);
  errno = EACCES;
  EXPECT_EQ(c::getFdPathVar(f.fd, c::SyncIOAvailable), -1);
}

// Both records round the seconds down, so the fraction counts upwards and is never negative. Take
// -500 ps: the seconds are -1 and 999'999'999'500 ps remain, which cut down to 999'999'999 ns or
// 999'999 us. Rounding towards zero would give 0 seconds and a negative fraction, which the system
// calls refuse.
TEST(TimeRecords, FloorSecondsAndTheFraction) {
  const Int128 T = 1'000'000'000'000;
  struct Row {
    Int128 p;
    platform::Int64 sec, nsec, usec;
  };
  const std::vector<Row> rows = {
      {3 * T / 2, 1, 500'000'000, 500'000},
      {-3 * T / 2, -2, 500'000'000, 500'000},
      {-T / 2, -1, 500'000'000, 500'000},
      {-2 * T, -2, 0, 0},
      {T + 1999, 1, 1, 0},               // finer than a nanosecond: dropped
      {-500, -1, 999'999'999, 999'999},
      {2 * T + 1'500'000, 2, 1'500, 1},  // 2.0000015 s
      {-1'500'000, -1, 999'998'500, 999'998},
      // Seconds beyond 64 bits wrap; the fraction is untouched.
      {(Int128(1) << 64) * T + 7000, 0, 7, 0},
  };
  for (const Row& r : rows) {
    // The trace shows nanoseconds cut to 64 bits: for the last row, 2^64 * 10^9 + 7 appears as 7.
    SCOPED_TRACE(static_cast<long long>(r.p / 1000));
    c::CTimeSpec s = c::toCTimeSpec(POSIXTime::fromPicoseconds(r.p));
    EXPECT_EQ(s.seconds, r.sec);
    EXPECT_EQ(s.nanoseconds, r.nsec);
    c::CTimeVal v = c::toCTimeVal(POSIXTime::fromPicoseconds(r.p));
    EXPECT_EQ(v.seconds, r.sec);
    EXPECT_EQ(v.microseconds, r.usec);
  }
}

TEST(TimeRecords, StoredForm) {
  EXPECT_EQ(platform::sizeOf<c::CTimeSpec>(), 16);
  // The declared alignment is 4, although the record holds two eight-byte fields; the buffer below
  // is aligned to 8 all the same.
  EXPECT_EQ(platform::alignment<c::CTimeSpec>(), 4);
  EXPECT_EQ(platform::sizeOf<c::CTimeVal>(), 16);
  EXPECT_EQ(platform::sizeOf<c::CAttributes>(), 8);
  // Room for three records of 16 bytes. Element 1 starts at byte 16, so its seconds are the third
  // eight-byte word and its nanoseconds the fourth.
  alignas(8) unsigned char buf[48] = {};
  platform::Ptr<c::CTimeSpec> p(reinterpret_cast<c::CTimeSpec*>(buf));
  platform::pokeElemOff(p, 1, c::CTimeSpec{-3, 7});
  platform::Int64 words[6];
  std::memcpy(words, buf, sizeof words);
  EXPECT_EQ(words[2], -3);
  EXPECT_EQ(words[3], 7);
  // Byte offset 16 and element offset 1 name the same place, so what was written by element must
  // come back by byte.
  c::CTimeSpec back = platform::peekByteOff<c::CTimeSpec>(p, 16);
  EXPECT_EQ(back.seconds, -3);
  EXPECT_EQ(back.nanoseconds, 7);
}

TEST(RawBindings, PassTheirArgumentsAndResult) {
  TempDir dir;
  const std::string path = dir / "r";
  writeFile(path, "");
  // The first entry is the access time and the second the modification time, so only the second
  // shows up in st_mtim below.
  c::CTimeSpec ts[2] = {{5, 6}, {7, 8}};
  EXPECT_EQ(c::c_utimensat(AT_FDCWD, path.c_str(), ts, 0), 0);
  struct stat raw {};
  ASSERT_EQ(::stat(path.c_str(), &raw), 0);
  EXPECT_EQ(raw.st_mtim.tv_sec, 7);
  EXPECT_EQ(raw.st_mtim.tv_nsec, 8);
  c::CTimeVal tv[2] = {{9, 10}, {11, 12}};
  EXPECT_EQ(c::c_utimes(path.c_str(), tv), 0);
  ASSERT_EQ(::stat(path.c_str(), &raw), 0);
  EXPECT_EQ(raw.st_mtim.tv_sec, 11);
  // The utimes record counts microseconds: 12 of them are 12000 ns.
  EXPECT_EQ(raw.st_mtim.tv_nsec, 12000);
  // A raw binding reports failure as C does, with -1 and errno, and raises nothing. Clearing errno
  // first shows that ENOENT came from this call.
  errno = 0;
  EXPECT_EQ(c::c_lutimes((dir / "missing").c_str(), tv), -1);
  EXPECT_EQ(errno, ENOENT);
}

// Kept: this build has no statx; the request and the field accessors fail by design.
TEST(ExtendedStatus, TheRequestIsUnsupported) {
  EXPECT_FALSE(c::haveStatx);
  for (auto dir : {platform::Maybe<Fd>(), platform::Maybe<Fd>(Fd{3})}) {
    platform::IOException e = ioErrorOf([&] { c::getExtendedFileStatus_(dir, "", c::defaultStatxFlags, c::StatxAll); });
    EXPECT_EQ(e.ioe_type(), platform::IOErrorType::UnsupportedOperation);
    EXPECT_EQ(e.ioe_location(), U"getExtendedFileStatus");
    // No system call has failed, so the record carries no error number.
    EXPECT_EQ(e.ioe_errno(), std::nullopt);
    EXPECT_EQ(e.ioe_filename(), std::nullopt);
    EXPECT_EQ(e.ioe_handle(), std::nullopt);
  }
}

TEST(ExtendedStatus, AccessorsFailWithTheirFixedTexts) {
  c::ExtendedFileStatus x;
  EXPECT_THROW_TEXT(c::linkCountX(x), platform::ErrorCall, U"linkCountX not available on this platform");
  EXPECT_THROW_TEXT(c::mountIDX(x), platform::ErrorCall, U"mountIDX not available on this platform");
  EXPECT_THROW_TEXT(c::creationTimeHiResX(x), platform::ErrorCall,
                    U"creationTimeHiResX not available on this platform");
  EXPECT_THROW_TEXT(c::statusChangeTimeHiResX(x), platform::ErrorCall,
                    U"statusChangeTimeHiResX not available on this platform");
  // The type tests fail with the text of the mode they would read.
  EXPECT_THROW_TEXT(c::isDirectoryX(x), platform::ErrorCall, U"fileModeX not available on this platform");
  EXPECT_THROW_TEXT(c::isSocketX(x), platform::ErrorCall, U"fileModeX not available on this platform");
  // Unlike the field accessors above, the attribute tests answer false for such a record and do
  // not raise.
  EXPECT_FALSE(c::fileImmutableX(x));
  EXPECT_FALSE(c::fileDaxX(x));
}

TEST(ExtendedStatus, MasksAndFlagsAreNumbers) {
  // The mask constants are all zero in this build, so a union of two of them equals StatxAll as
  // well.
  EXPECT_EQ(c::StatxType | c::StatxSize, c::StatxMask(0));
  EXPECT_TRUE(c::StatxMask(0) == c::StatxAll);
  c::StatxFlags f = c::EmptyPath | c::SymlinkNoFollow;
  // The two flags keep their Linux values, 0x1000 and 0x100, and occupy separate bits.
  EXPECT_EQ(f.value(), 0x1100);
  for (c::StatxFlags named : {c::EmptyPath, c::SymlinkNoFollow, c::NoAutoMount, c::SyncAsStat})
    EXPECT_NE(f, named);
  EXPECT_TRUE(c::defaultStatxFlags == c::SyncAsStat && c::ForceSync == c::DontSync);
  // The wrapped integer's arithmetic, wrapping at its width, and its failures.
  EXPECT_EQ((c::StatxMask(INT32_MAX) + c::StatxMask(1)).value(), INT32_MIN);
  // 2^31 does not fit in 32 signed bits, so negating the minimum wraps back to itself.
  EXPECT_EQ((-c::StatxMask(INT32_MIN)).value(), INT32_MIN);
  // Division rounds towards zero, and the remainder takes the dividend's sign: -3 * 2 + -1 = -7.
  EXPECT_EQ((c::StatxMask(-7) / c::StatxMask(2)).value(), -3);
  EXPECT_EQ((c::StatxMask(-7) % c::StatxMask(2)).value(), -1);
  EXPECT_EQ((c::CAttributes(0) - c::CAttributes(1)).value(), UINT64_MAX);
  EXPECT_EQ((c::StatxMask(-8) >> 1).value(), -4);
  EXPECT_EQ((c::StatxMask(1) << 31).value(), INT32_MIN);
  // A shift by more than the width yields 0. The built-in operator would be undefined for such a
  // count, so the wrapper has to treat it as a case of its own.
  EXPECT_EQ((c::StatxMask(1) << 40).value(), 0);
  EXPECT_EQ((~c::CAttributes(0)).value(), UINT64_MAX);
  EXPECT_LT(c::StatxFlags(-1), c::StatxFlags(0));
  EXPECT_EQ(c::succ(c::StatxMask(4)).value(), 5);
  EXPECT_EQ(c::pred(c::CAttributes(1)).value(), 0u);
  EXPECT_THROW(static_cast<void>(c::StatxMask(1) / c::StatxMask(0)), platform::ArithException);
  // The quotient would be 2^31, one above the maximum. Division raises here, where negating the
  // same number wraps.
  EXPECT_THROW(static_cast<void>(c::StatxMask(INT32_MIN) / c::StatxMask(-1)), platform::ArithException);
  // Stepping past the maximum raises, while adding 1 to it, as checked earlier, wraps to the
  // minimum.
  EXPECT_THROW_TEXT(c::succ(c::StatxMask(INT32_MAX)), platform::ErrorCall,
                    U"Enum.succ{Int32}: tried to take `succ' of maxBound");
}

TEST(ExtendedStatus, DisplayAndParse) {
  EXPECT_EQ(platform::show(c::SymlinkNoFollow), U"StatxFlags 256");
  EXPECT_EQ(platform::show(c::StatxMask(-3)), U"StatxMask (-3)");
  EXPECT_EQ(platform::show(c::CAttributes(5)), U"CAttributes 5");
  platform::String arg;
  // Precedence 11 is that of a function argument, which binds tighter than a constructor applied
  // to its value, so the text gains parentheses.
  platform::showsPrec(11, c::CAttributes(5), arg);
  EXPECT_EQ(arg, U"(CAttributes 5)");
  EXPECT_EQ(platform::show(std::vector<c::StatxFlags>{c::EmptyPath, c::StatxFlags(-1)}),
            U"[StatxFlags 4096,StatxFlags (-1)]");
  // Reading accepts more than display writes: spaces and redundant parentheses around the value
  // are allowed.
  EXPECT_EQ(platform::read<c::StatxFlags>(U" ( StatxFlags 256 ) "), c::SymlinkNoFollow);
  EXPECT_EQ(platform::read<c::StatxMask>(U"StatxMask (-3)"), c::StatxMask(-3));
  EXPECT_EQ(platform::read<std::vector<c::CAttributes>>(U"[CAttributes 1, (CAttributes 2)]"),
            (std::vector<c::CAttributes>{c::CAttributes(1), c::CAttributes(2)}));
  // Among the reasons for refusal are a negative number without its parentheses, a missing number,
  // a constructor in the wrong case, and text left over after the value. A number out of range is
  // refused and not wrapped: 2147483648 is one above the largest StatxMask, and CAttributes is
  // unsigned, so it has no -1.
  for (const char32_t* bad : {U"StatxMask -3", U"StatxFlags", U"CAttributes (-1)", U"statxMask 1",
                              U"StatxMask 2147483648", U"StatxFlags 1 2"}) {
    EXPECT_EQ(platform::readMaybe<c::StatxMask>(bad), std::nullopt) << platform::utf8(bad);
    EXPECT_EQ(platform::readMaybe<c::CAttributes>(bad), std::nullopt) << platform::utf8(bad);
  }
}

}  // namespace foundry::files_common_test
