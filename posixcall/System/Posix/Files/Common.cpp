/*
 * Carries out the descriptor, time and limit operations shared by the path flavours, and checks at
 * compile time that the numbers written in the header agree with the C library's. A descriptor
 * operation makes one C call and passes a result of -1 to `raise`, which turns errno into an
 * exception located at the operation's name. Times go from picoseconds through `splitSeconds` into
 * the C records, whether for `setFdTimesHiRes` or for a caller's own use. The extended status
 * functions make no system call and just throw. The end of the file instantiates the `CNumber`
 * templates for their three tags.
 */
#include "System/Posix/Files/Common.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <limits>

#include <platform/core/exception.hpp>
#include <platform/core/read.hpp>
#include <platform/numeric/arith.hpp>
#include <platform/numeric/classes.hpp>

namespace foundry {
namespace system_posix_files_common {

// The record layout the accessors read is the C library's own.
static_assert(sizeof(struct stat) == 144);
// The header reads each field with memcpy at a literal offset and does not include the system's
// stat header, so these checks turn a differing layout into a build error instead of wrong field
// values.
static_assert(offsetof(struct stat, st_dev) == 0 && offsetof(struct stat, st_ino) == 8);
static_assert(offsetof(struct stat, st_nlink) == 16 && offsetof(struct stat, st_mode) == 24);
static_assert(offsetof(struct stat, st_uid) == 28 && offsetof(struct stat, st_gid) == 32);
static_assert(offsetof(struct stat, st_rdev) == 40 && offsetof(struct stat, st_size) == 48);
static_assert(offsetof(struct stat, st_blksize) == 56 && offsetof(struct stat, st_blocks) == 64);
// Each time is a timespec whose nanoseconds follow eight bytes after its seconds, which is why the
// header reads them at 80, 96 and 112.
static_assert(offsetof(struct stat, st_atim) == 72 && offsetof(struct stat, st_mtim) == 88);
static_assert(offsetof(struct stat, st_ctim) == 104);
static_assert(sizeof(struct timespec) == sizeof(CTimeSpec) && sizeof(struct timeval) == sizeof(CTimeVal));
// `hasType` compares masked mode bits with the header's octal constants, so they must equal the
// system's for the type tests to hold.
static_assert(S_IFMT == fileTypeModes && S_IFBLK == blockSpecialMode && S_IFCHR == characterSpecialMode);
static_assert(S_IFIFO == namedPipeMode && S_IFREG == regularFileMode && S_IFDIR == directoryMode);
static_assert(S_IFLNK == symbolicLinkMode && S_IFSOCK == socketMode);
static_assert(S_ISUID == setUserIDMode && S_ISGID == setGroupIDMode);
static_assert(AT_SYMLINK_NOFOLLOW == 0x100 && AT_EMPTY_PATH == 0x1000 && AT_NO_AUTOMOUNT == 0x800);

namespace {
using platform::Int128;
using platform::Int64;

constexpr Int128 kPerSecond = 1'000'000'000'000;

// p picoseconds as (floor of the seconds, the non-negative remainder in picoseconds).
std::pair<Int128, Int64> splitSeconds(Int128 p) noexcept {
  // Division truncates towards zero, so a time before the epoch leaves a negative remainder.
  // Borrowing one second makes it a floor: -500 gives q = 0 and r = -500, corrected to q = -1 and
  // r = 999999999500.
  Int128 q = p / kPerSecond;
  Int128 r = p % kPerSecond;
  if (r < 0) {
    q -= 1;
    r += kPerSecond;
  }
  // The remainder is now from 0 to 10^12 - 1, so the cast loses nothing; the quotient stays 128
  // bits wide and the callers narrow it.
  return {q, static_cast<Int64>(r)};
}

[[noreturn]] void raise(std::u32string_view location) {
  // errno is saved before the location string is built, since an allocation or other library call
  // in between could overwrite it.
  int err = errno;
  throw platform::errnoToIOError(platform::String(location), err);
}
// Fits only calls that return -1 and set errno; one that returns the error number itself would
// pass here unnoticed.
void check(int r, std::u32string_view location) {
  if (r == -1) raise(location);
}

// The order is fixed by the C interface: access time in the first element, modification time in
// the second.
void fillTimes(struct timespec ts[2], POSIXTime access, POSIXTime modification) noexcept {
  CTimeSpec a = toCTimeSpec(access);
  CTimeSpec m = toCTimeSpec(modification);
  ts[0] = {a.seconds, a.nanoseconds};
  ts[1] = {m.seconds, m.nanoseconds};
}

[[noreturn]] void notAvailable(std::u32string_view name) {
  platform::String text(name);
  text += U" not available on this platform";
  throw platform::ErrorCall(std::move(text));
}
}  // namespace

FileMode setFileCreationMask(FileMode m) { return static_cast<FileMode>(::umask(static_cast<mode_t>(m))); }

CTimeSpec toCTimeSpec(POSIXTime t) noexcept {
  auto [s, r] = splitSeconds(t.picoseconds());
  // A remainder below 10^12 divided by 1000 is at most 999999999, so the nanoseconds stay within
  // the range the kernel accepts.
  return CTimeSpec{static_cast<Int64>(s), r / 1000};
}

CTimeVal toCTimeVal(POSIXTime t) noexcept {
  auto [s, r] = splitSeconds(t.picoseconds());
  // The same split in microseconds, at most 999999; -500 picoseconds becomes {-1, 999999}.
  return CTimeVal{static_cast<Int64>(s), r / 1'000'000};
}

// The cases cover every enumerator, so the end of the function is reached only by a value cast in
// from outside the enumeration. A new selector needs its own case here.
platform::Int32 pathVarConst(PathVar v) {
  switch (v) {
    case FileSizeBits:
      throw platform::ErrorCall(U"_PC_FILESIZEBITS not available");
    case LinkLimit:
      return _PC_LINK_MAX;
    case InputLineLimit:
      return _PC_MAX_CANON;
    case InputQueueLimit:
      return _PC_MAX_INPUT;
    case FileNameLimit:
      return _PC_NAME_MAX;
    case PathNameLimit:
      return _PC_PATH_MAX;
    case PipeBufferLimit:
      return _PC_PIPE_BUF;
    case SymbolicLinkLimit:
      throw platform::ErrorCall(U"_PC_SYMLINK_MAX not available");
    case SetOwnerAndGroupIsRestricted:
      return _PC_CHOWN_RESTRICTED;
    case FileNamesAreNotTruncated:
      return _PC_NO_TRUNC;
    case VDisableChar:
      return _PC_VDISABLE;
    case AsyncIOAvailable:
      return _PC_ASYNC_IO;
    case PrioIOAvailable:
      return _PC_PRIO_IO;
    case SyncIOAvailable:
      return _PC_SYNC_IO;
  }
  FOUNDRY_UNREACHABLE("a PathVar outside the enumeration");
}
// Pins the numbers the header promises. They do not follow the enumeration's order:
// `SyncIOAvailable` comes last there but is 9, so a selector cannot be computed from its position.
static_assert(_PC_LINK_MAX == 0 && _PC_MAX_CANON == 1 && _PC_MAX_INPUT == 2 && _PC_NAME_MAX == 3);
static_assert(_PC_PATH_MAX == 4 && _PC_PIPE_BUF == 5 && _PC_CHOWN_RESTRICTED == 6);
static_assert(_PC_NO_TRUNC == 7 && _PC_VDISABLE == 8 && _PC_SYNC_IO == 9 && _PC_ASYNC_IO == 10);
static_assert(_PC_PRIO_IO == 11);

FileStatus getFdStatus(Fd fd) {
  FileStatus st = detail::StatusAccess::fresh();
  // Writing through the const buffer is sound only here, while `st` is still local and no copy
  // shares it. If the call fails, the unfilled buffer is released as the exception leaves.
  int r = ::fstat(fd.value, static_cast<struct stat*>(detail::StatusAccess::buffer(st)));
  if (r == -1) raise(U"getFdStatus");
  return st;
}

void setFdMode(Fd fd, FileMode mode) { check(::fchmod(fd.value, mode), U"setFdMode"); }

void setFdOwnerAndGroup(Fd fd, platform::UserID owner, platform::GroupID group) {
  check(::fchown(fd.value, owner, group), U"setFdOwnerAndGroup");
}

void setFdSize(Fd fd, platform::FileOffset size) { check(::ftruncate(fd.value, size), U"setFdSize"); }

void touchFd(Fd fd) { check(::futimes(fd.value, nullptr), U"touchFd"); }

void setFdTimesHiRes(Fd fd, POSIXTime access, POSIXTime modification) {
  struct timespec ts[2];
  fillTimes(ts, access, modification);
  check(::futimens(fd.value, ts), U"setFdTimesHiRes");
}

platform::Int64 getFdPathVar(Fd fd, PathVar v) {
  // Runs before errno is cleared, so a selector without a number throws with errno and the
  // descriptor untouched.
  int name = pathVarConst(v);
  // -1 with errno untouched is a limit the system does not have, not a failure.
  errno = 0;
  long r = ::fpathconf(fd.value, name);
  // Both tests are needed: -1 alone may mean "no limit", and is then returned to the caller as -1.
  if (r == -1 && errno != 0) raise(U"getFdPathVar");
  return r;
}

int c_utimensat(int dirfd, const char* path, const CTimeSpec* times, int flags) {
  // A null pointer is passed on and means the current time for both; otherwise two records are
  // read, so `times` must point at an array of at least two.
  if (times == nullptr) return ::utimensat(dirfd, path, nullptr, flags);
  struct timespec ts[2] = {{times[0].seconds, times[0].nanoseconds},
                           {times[1].seconds, times[1].nanoseconds}};
  return ::utimensat(dirfd, path, ts, flags);
}

namespace {
// The C function is a template argument, so `c_utimes` and `c_lutimes` share one conversion and
// differ only in whether a final symbolic link is followed.
template <int (*Call)(const char*, const struct timeval*)>
int withTimeVals(const char* path, const CTimeVal* times) {
  if (times == nullptr) return Call(path, nullptr);
  struct timeval tv[2] = {{times[0].seconds, times[0].microseconds},
                          {times[1].seconds, times[1].microseconds}};
  return Call(path, tv);
}
}  // namespace

int c_utimes(const char* path, const CTimeVal* times) { return withTimeVals<::utimes>(path, times); }

int c_lutimes(const char* path, const CTimeVal* times) { return withTimeVals<::lutimes>(path, times); }

// ---- Extended status ------------------------------------------------------------------------

ExtendedFileStatus getExtendedFileStatus_(platform::Maybe<Fd>, const char*, StatxFlags, StatxMask) {
  // Built once, on the first request, with initialisation that is safe across threads; the throw
  // copies it, so a handler that alters its exception does not change later ones.
  static const platform::IOException unsupported(
      std::nullopt, platform::IOErrorType::UnsupportedOperation, U"getExtendedFileStatus",
      U"Operation not supported", std::nullopt, std::nullopt);
  throw unsupported;
}

// `notAvailable` does not return, which is why this and the following accessors have no return
// statement despite their result types.
platform::LinkCount linkCountX(const ExtendedFileStatus&) { notAvailable(U"linkCountX"); }
platform::Word32 fileBlockSizeX(const ExtendedFileStatus&) { notAvailable(U"fileBlockSizeX"); }
platform::DeviceID deviceIDX(const ExtendedFileStatus&) { notAvailable(U"deviceIDX"); }
platform::DeviceID specialDeviceIDX(const ExtendedFileStatus&) { notAvailable(U"specialDeviceIDX"); }
platform::Word64 mountIDX(const ExtendedFileStatus&) { notAvailable(U"mountIDX"); }
platform::UserID fileOwnerX(const ExtendedFileStatus&) { notAvailable(U"fileOwnerX"); }
platform::GroupID fileGroupX(const ExtendedFileStatus&) { notAvailable(U"fileGroupX"); }
FileMode fileModeX(const ExtendedFileStatus&) { notAvailable(U"fileModeX"); }
platform::FileID fileIDX(const ExtendedFileStatus&) { notAvailable(U"fileIDX"); }
platform::Word64 fileSizeX(const ExtendedFileStatus&) { notAvailable(U"fileSizeX"); }
platform::Word64 fileBlocksX(const ExtendedFileStatus&) { notAvailable(U"fileBlocksX"); }
POSIXTime accessTimeHiResX(const ExtendedFileStatus&) { notAvailable(U"accessTimeHiResX"); }
POSIXTime creationTimeHiResX(const ExtendedFileStatus&) { notAvailable(U"creationTimeHiResX"); }
POSIXTime statusChangeTimeHiResX(const ExtendedFileStatus&) {
  notAvailable(U"statusChangeTimeHiResX");
}
POSIXTime modificationTimeHiResX(const ExtendedFileStatus&) {
  notAvailable(U"modificationTimeHiResX");
}
// The type tests read the mode that `fileModeX` would give, so they fail as it does.
bool isBlockDeviceX(const ExtendedFileStatus& x) { static_cast<void>(fileModeX(x)); }
bool isCharacterDeviceX(const ExtendedFileStatus& x) { static_cast<void>(fileModeX(x)); }
bool isNamedPipeX(const ExtendedFileStatus& x) { static_cast<void>(fileModeX(x)); }
bool isRegularFileX(const ExtendedFileStatus& x) { static_cast<void>(fileModeX(x)); }
bool isDirectoryX(const ExtendedFileStatus& x) { static_cast<void>(fileModeX(x)); }
bool isSymbolicLinkX(const ExtendedFileStatus& x) { static_cast<void>(fileModeX(x)); }
bool isSocketX(const ExtendedFileStatus& x) { static_cast<void>(fileModeX(x)); }

namespace detail {

// Defined here rather than in the header, so the division and remainder operators link only for
// the instantiations listed below.
template <class Tag, class Rep>
Rep CNumber<Tag, Rep>::quotRem(Rep a, Rep b, bool quotient) {
  return quotient ? platform::Integral<Rep>::quot(a, b) : platform::Integral<Rep>::rem(a, b);
}

// Goes through the wrapped integer's own successor, so the greatest value raises an error, whereas
// adding 1 with `+` wraps around to the least.
template <class Tag, class Rep>
CNumber<Tag, Rep> succ(CNumber<Tag, Rep> x) {
  return CNumber<Tag, Rep>(platform::Enum<Rep>::succ(x.value()));
}
template <class Tag, class Rep>
CNumber<Tag, Rep> pred(CNumber<Tag, Rep> x) {
  return CNumber<Tag, Rep>(platform::Enum<Rep>::pred(x.value()));
}

// Another tag needs lines here too, or its uses fail to link. Instantiating the class covers
// `quotRem` but not `succ` and `pred`, which are free functions and are therefore listed
// separately.
template class CNumber<StatxMaskTag, platform::Int32>;
template class CNumber<StatxFlagsTag, platform::Int32>;
template class CNumber<CAttributesTag, platform::Word64>;
template StatxMask succ(StatxMask);
template StatxFlags succ(StatxFlags);
template CAttributes succ(CAttributes);
template StatxMask pred(StatxMask);
template StatxFlags pred(StatxFlags);
template CAttributes pred(CAttributes);

}  // namespace detail

}  // namespace system_posix_files_common

namespace platform {

template <class Tag, class Rep>
ReadPrec<system_posix_files_common::detail::CNumber<Tag, Rep>>
Read<system_posix_files_common::detail::CNumber<Tag, Rep>>::readPrec() {
  using T = system_posix_files_common::detail::CNumber<Tag, Rep>;
  // Expects the tag's name followed by a number of the wrapped type, matching what `Show` writes:
  // "StatxMask 5" reads back as `StatxMask(5)`.
  return parens(readConstructor<T, Rep>(Tag::name, [](Rep v) { return T(v); }));
}

// `readPrec` is only declared in the header, so each readable number type must be instantiated
// here.
template struct Read<system_posix_files_common::StatxMask>;
template struct Read<system_posix_files_common::StatxFlags>;
template struct Read<system_posix_files_common::CAttributes>;

}  // namespace platform
}  // namespace foundry
