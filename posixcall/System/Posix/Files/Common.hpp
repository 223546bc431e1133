// System.Posix.Files.Common
//
// What the file operations of every path flavour share: the file-mode constants and their two set
// operations, `FileStatus` (the C library's stat record, read field by field), the operations on
// an open descriptor (status, mode, owner, size, times, limits), the C library's time records
// `CTimeSpec` and `CTimeVal` with the conversions from `POSIXTime`, the limit selectors
// `PathVar`, the raw time-setting bindings, `setFileCreationMask`, and the interface of the
// extended status request, which this build lacks (its request and field accessors fail).
// System.Posix.Files, System.Posix.Files.ByteString and System.Posix.Files.PosixString offer all
// of it beside their path operations.
//
//   namespace c = foundry::system_posix_files_common;
//   namespace platform = foundry::platform;
//   c::FileStatus st = c::getFdStatus(platform::Fd{0});
//   c::isCharacterDevice(st);                            // true on a terminal
//   c::intersectFileModes(c::accessModes, c::stdFileMode);   // 0o666
//   c::toCTimeSpec(platform::POSIXTime::fromPicoseconds(-500));   // {-1, 999999999}
//
// Failures of the descriptor operations are the platform's I/O error record for errno, located
// at the operation's name, with no file name; none retries an interrupted call. Everything here
// but `setFileCreationMask` and the descriptor operations is pure, and every value is immutable
// and may be shared between threads.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include <platform/bytes/ptr.hpp>
#include <platform/bytes/storable.hpp>
#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/core/show.hpp>
#include <platform/memory/counted.hpp>

namespace foundry {
namespace platform {
template <class T>
struct Read;
template <class A>
class ReadPrec;
}  // namespace platform

namespace system_posix_files_common {

using platform::Fd;
using platform::FileMode;
using platform::POSIXTime;

// ---- File modes ---------------------------------------------------------------------------
// mode_t values: the permission bits and the file-type bits (mask 0o170000). There is no
// constant for the sticky bit (0o1000).

inline constexpr FileMode nullFileMode = 0;
inline constexpr FileMode ownerReadMode = 0400;
inline constexpr FileMode ownerWriteMode = 0200;
inline constexpr FileMode ownerExecuteMode = 0100;
inline constexpr FileMode groupReadMode = 0040;
inline constexpr FileMode groupWriteMode = 0020;
inline constexpr FileMode groupExecuteMode = 0010;
inline constexpr FileMode otherReadMode = 0004;
inline constexpr FileMode otherWriteMode = 0002;
inline constexpr FileMode otherExecuteMode = 0001;
inline constexpr FileMode setUserIDMode = 04000;
inline constexpr FileMode setGroupIDMode = 02000;
inline constexpr FileMode stdFileMode = 0666;
inline constexpr FileMode ownerModes = 0700;
inline constexpr FileMode groupModes = 0070;
inline constexpr FileMode otherModes = 0007;
inline constexpr FileMode accessModes = 0777;
inline constexpr FileMode fileTypeModes = 0170000;
inline constexpr FileMode blockSpecialMode = 0060000;
inline constexpr FileMode characterSpecialMode = 0020000;
inline constexpr FileMode namedPipeMode = 0010000;
inline constexpr FileMode regularFileMode = 0100000;
inline constexpr FileMode directoryMode = 0040000;
inline constexpr FileMode symbolicLinkMode = 0120000;
inline constexpr FileMode socketMode = 0140000;

// The bitwise AND and OR of two modes.
[[nodiscard]] constexpr FileMode intersectFileModes(FileMode a, FileMode b) noexcept { return a & b; }
[[nodiscard]] constexpr FileMode unionFileModes(FileMode a, FileMode b) noexcept { return a | b; }

// Makes m the process's file-creation mask (umask(2)) and returns the mask in force before.
// Never fails.
FileMode setFileCreationMask(FileMode m);

// ---- FileStatus ---------------------------------------------------------------------------

namespace detail {
// The 144-byte stat record of Linux x86-64 in a counted pool block, written once by the C library.
struct StatBuffer : platform::Counted {
  // Left unwritten: the C library fills it.
  StatBuffer() noexcept {}
  alignas(8) unsigned char bytes[144];
};
struct StatusAccess;
}  // namespace detail

// The status of one file as stat(2), lstat(2) or fstat(2) filled it: an immutable value that is
// its 144-byte buffer, shared by every copy. No equality, ordering or display form.
class FileStatus {
 public:
  // The stat record's bytes (Linux x86-64 layout: st_mode at offset 24, st_size at 48, ...).
  [[nodiscard]] const unsigned char* statBytes() const noexcept { return buf_->bytes; }

 private:
  friend struct detail::StatusAccess;
  explicit FileStatus(platform::Ref<detail::StatBuffer> b) noexcept : buf_(std::move(b)) {}
  platform::Ref<detail::StatBuffer> buf_;
};

namespace detail {
template <class T>
T statField(const FileStatus& st, std::size_t offset) noexcept {
  T v;
  std::memcpy(&v, st.statBytes() + offset, sizeof v);
  return v;
}
// A fresh status whose buffer the C library is about to fill.
struct StatusAccess {
  static FileStatus fresh() { return FileStatus(platform::makeCounted<StatBuffer>()); }
  static void* buffer(const FileStatus& st) noexcept { return const_cast<unsigned char*>(st.buf_->bytes); }
};
[[nodiscard]] constexpr bool hasType(FileMode m, FileMode type) noexcept {
  return (m & fileTypeModes) == type;
}
}  // namespace detail

// The device of the file system holding the file (st_dev).
[[nodiscard]] inline platform::DeviceID deviceID(const FileStatus& st) noexcept {
  return detail::statField<platform::DeviceID>(st, 0);
}
// The inode number (st_ino).
[[nodiscard]] inline platform::FileID fileID(const FileStatus& st) noexcept {
  return detail::statField<platform::FileID>(st, 8);
}
// The number of hard links (st_nlink).
[[nodiscard]] inline platform::LinkCount linkCount(const FileStatus& st) noexcept {
  return detail::statField<platform::LinkCount>(st, 16);
}
// The whole st_mode: permission and type bits.
[[nodiscard]] inline FileMode fileMode(const FileStatus& st) noexcept {
  return detail::statField<FileMode>(st, 24);
}
// The owner's user id and the group id (st_uid, st_gid).
[[nodiscard]] inline platform::UserID fileOwner(const FileStatus& st) noexcept {
  return detail::statField<platform::UserID>(st, 28);
}
[[nodiscard]] inline platform::GroupID fileGroup(const FileStatus& st) noexcept {
  return detail::statField<platform::GroupID>(st, 32);
}
// The device number of a device file (st_rdev).
[[nodiscard]] inline platform::DeviceID specialDeviceID(const FileStatus& st) noexcept {
  return detail::statField<platform::DeviceID>(st, 40);
}
// The size in bytes (st_size).
[[nodiscard]] inline platform::FileOffset fileSize(const FileStatus& st) noexcept {
  return detail::statField<platform::FileOffset>(st, 48);
}
// `Just` st_blksize and `Just` st_blocks: never nothing.
[[nodiscard]] inline platform::Maybe<platform::Int64> fileBlockSize(const FileStatus& st) noexcept {
  return detail::statField<platform::Int64>(st, 56);
}
[[nodiscard]] inline platform::Maybe<platform::Int64> fileBlocks(const FileStatus& st) noexcept {
  return detail::statField<platform::Int64>(st, 64);
}
// The last access, data modification and status change in whole seconds since the epoch (the
// seconds of st_atim, st_mtim, st_ctim; the fraction is dropped).
[[nodiscard]] inline platform::EpochTime accessTime(const FileStatus& st) noexcept {
  return detail::statField<platform::EpochTime>(st, 72);
}
[[nodiscard]] inline platform::EpochTime modificationTime(const FileStatus& st) noexcept {
  return detail::statField<platform::EpochTime>(st, 88);
}
[[nodiscard]] inline platform::EpochTime statusChangeTime(const FileStatus& st) noexcept {
  return detail::statField<platform::EpochTime>(st, 104);
}
// The same times exactly: seconds x 10^12 + nanoseconds x 1000 picoseconds, with the
// nanoseconds as stored (no range check).
[[nodiscard]] inline POSIXTime accessTimeHiRes(const FileStatus& st) noexcept {
  return POSIXTime::fromSecondsAndNanoseconds(detail::statField<platform::Int64>(st, 72),
                                              detail::statField<platform::Int64>(st, 80));
}
[[nodiscard]] inline POSIXTime modificationTimeHiRes(const FileStatus& st) noexcept {
  return POSIXTime::fromSecondsAndNanoseconds(detail::statField<platform::Int64>(st, 88),
                                              detail::statField<platform::Int64>(st, 96));
}
[[nodiscard]] inline POSIXTime statusChangeTimeHiRes(const FileStatus& st) noexcept {
  return POSIXTime::fromSecondsAndNanoseconds(detail::statField<platform::Int64>(st, 104),
                                              detail::statField<platform::Int64>(st, 112));
}
// Whether the type bits (st_mode AND 0o170000) name the type; at most one holds.
[[nodiscard]] inline bool isBlockDevice(const FileStatus& st) noexcept {
  return detail::hasType(fileMode(st), blockSpecialMode);
}
[[nodiscard]] inline bool isCharacterDevice(const FileStatus& st) noexcept {
  return detail::hasType(fileMode(st), characterSpecialMode);
}
[[nodiscard]] inline bool isNamedPipe(const FileStatus& st) noexcept {
  return detail::hasType(fileMode(st), namedPipeMode);
}
[[nodiscard]] inline bool isRegularFile(const FileStatus& st) noexcept {
  return detail::hasType(fileMode(st), regularFileMode);
}
[[nodiscard]] inline bool isDirectory(const FileStatus& st) noexcept {
  return detail::hasType(fileMode(st), directoryMode);
}
[[nodiscard]] inline bool isSymbolicLink(const FileStatus& st) noexcept {
  return detail::hasType(fileMode(st), symbolicLinkMode);
}
[[nodiscard]] inline bool isSocket(const FileStatus& st) noexcept {
  return detail::hasType(fileMode(st), socketMode);
}

// ---- Time records ---------------------------------------------------------------------------

// struct timespec: whole seconds since the epoch and the nanoseconds of the second. Stored form:
// 16 bytes, seconds at offset 0, nanoseconds at 8; alignment 4, array stride 16.
struct CTimeSpec {
  platform::Int64 seconds;
  platform::Int64 nanoseconds;
};
// struct timeval: seconds and microseconds, stored as `CTimeSpec` is.
struct CTimeVal {
  platform::Int64 seconds;
  platform::Int64 microseconds;
};

// The record of a time: the seconds are its floor (p div 10^12 for p picoseconds, towards minus
// infinity, narrowed to 64 bits with wrap-around) and the fraction the non-negative remainder in
// whole nanoseconds (microseconds), finer digits dropped. -1.5 s is {-2, 500000000}.
[[nodiscard]] CTimeSpec toCTimeSpec(POSIXTime t) noexcept;
[[nodiscard]] CTimeVal toCTimeVal(POSIXTime t) noexcept;

// ---- Path variables -------------------------------------------------------------------------

// The limits pathconf(3) and fpathconf(3) report. No equality, ordering or display form is
// offered beyond the enumeration's own.
enum class PathVar {
  FileSizeBits,
  LinkLimit,
  InputLineLimit,
  InputQueueLimit,
  FileNameLimit,
  PathNameLimit,
  PipeBufferLimit,
  SymbolicLinkLimit,
  SetOwnerAndGroupIsRestricted,
  FileNamesAreNotTruncated,
  VDisableChar,
  AsyncIOAvailable,
  PrioIOAvailable,
  SyncIOAvailable,
};
using enum PathVar;

// The C library's selector number (Linux's _PC_* values: LinkLimit 0 ... PrioIOAvailable 11,
// SyncIOAvailable 9). Failure: `FileSizeBits` and `SymbolicLinkLimit` have none in this build
// and raise ErrorCall "_PC_FILESIZEBITS not available" and "_PC_SYMLINK_MAX not available".
[[nodiscard]] platform::Int32 pathVarConst(PathVar v);

// ---- Descriptor operations ------------------------------------------------------------------
// One C call each, made directly; -1 raises the errno record located at the operation's name
// ("getFdStatus", "setFdMode", ...) with no file name. EINTR is raised like any other errno.

// The status of the open file (fstat(2)) in a fresh buffer.
[[nodiscard]] FileStatus getFdStatus(Fd fd);
// fchmod(2), fchown(2), ftruncate(2) (the size passed unchanged, a negative one too).
void setFdMode(Fd fd, FileMode mode);
void setFdOwnerAndGroup(Fd fd, platform::UserID owner, platform::GroupID group);
void setFdSize(Fd fd, platform::FileOffset size);
// Both times to the current time (futimes(fd, NULL)).
void touchFd(Fd fd);
// futimens(2) with the two times as `toCTimeSpec` gives them.
void setFdTimesHiRes(Fd fd, POSIXTime access, POSIXTime modification);
// fpathconf(3) of the selector. A limit the system does not have comes back as -1 (errno left
// unchanged by the call); any other -1 raises. `pathVarConst`'s failures come first, before any
// call.
[[nodiscard]] platform::Int64 getFdPathVar(Fd fd, PathVar v);

// ---- Raw bindings ---------------------------------------------------------------------------
// The C calls as they are: their result, no errno read, nothing raised or retried. The path is
// a NUL-terminated string the caller marshalled; times point at two records.

[[nodiscard]] int c_utimensat(int dirfd, const char* path, const CTimeSpec* times, int flags);
[[nodiscard]] int c_utimes(const char* path, const CTimeVal* times);
[[nodiscard]] int c_lutimes(const char* path, const CTimeVal* times);

// ---- Extended status ------------------------------------------------------------------------
// The interface of the statx(2) request. This build has no statx: `haveStatx` is false, a
// request raises the unsupported-operation record, and the field accessors raise ErrorCall.

namespace detail {
// A C number of its own type: the operations of the integer it wraps (machine arithmetic wraps
// around; quotient and remainder fail as the integer's do), shown and read as "Name n".
template <class Tag, class Rep>
class CNumber {
 public:
  using rep_type = Rep;
  constexpr CNumber() noexcept = default;
  constexpr explicit CNumber(Rep v) noexcept : v_(v) {}
  [[nodiscard]] constexpr Rep value() const noexcept { return v_; }
  constexpr explicit operator Rep() const noexcept { return v_; }

  friend constexpr bool operator==(CNumber, CNumber) = default;
  friend constexpr auto operator<=>(CNumber, CNumber) = default;
  friend constexpr CNumber operator|(CNumber a, CNumber b) noexcept { return CNumber(a.v_ | b.v_); }
  friend constexpr CNumber operator&(CNumber a, CNumber b) noexcept { return CNumber(a.v_ & b.v_); }
  friend constexpr CNumber operator^(CNumber a, CNumber b) noexcept { return CNumber(a.v_ ^ b.v_); }
  friend constexpr CNumber operator~(CNumber a) noexcept { return CNumber(static_cast<Rep>(~a.v_)); }
  // Shifts by n, at least 0: bits shifted out are lost; a right shift of a signed number keeps
  // its sign.
  friend constexpr CNumber operator<<(CNumber a, int n) noexcept {
    return n >= kBits ? CNumber() : CNumber(static_cast<Rep>(static_cast<U>(a.v_) << n));
  }
  friend constexpr CNumber operator>>(CNumber a, int n) noexcept {
    if (n < kBits) return CNumber(static_cast<Rep>(a.v_ >> n));
    if constexpr (std::is_signed_v<Rep>) {
      if (a.v_ < 0) return CNumber(Rep(-1));
    }
    return CNumber();
  }
  friend constexpr CNumber operator+(CNumber a, CNumber b) noexcept {
    return CNumber(static_cast<Rep>(static_cast<U>(a.v_) + static_cast<U>(b.v_)));
  }
  friend constexpr CNumber operator-(CNumber a, CNumber b) noexcept {
    return CNumber(static_cast<Rep>(static_cast<U>(a.v_) - static_cast<U>(b.v_)));
  }
  friend constexpr CNumber operator*(CNumber a, CNumber b) noexcept {
    return CNumber(static_cast<Rep>(static_cast<U>(a.v_) * static_cast<U>(b.v_)));
  }
  friend constexpr CNumber operator-(CNumber a) noexcept {
    return CNumber(static_cast<Rep>(U(0) - static_cast<U>(a.v_)));
  }
  // Quotient towards zero and its remainder. Failure: ArithException "divide by zero" for a zero
  // divisor, "arithmetic overflow" for the least value over -1.
  friend CNumber operator/(CNumber a, CNumber b) { return CNumber(quotRem(a.v_, b.v_, true)); }
  friend CNumber operator%(CNumber a, CNumber b) { return CNumber(quotRem(a.v_, b.v_, false)); }

 private:
  using U = std::make_unsigned_t<Rep>;
  static constexpr int kBits = static_cast<int>(sizeof(Rep) * 8);
  static Rep quotRem(Rep a, Rep b, bool quotient);
  Rep v_ = 0;
};
// The successor and predecessor. Failure: ErrorCall as the wrapped integer's ("Enum.succ{Int32}:
// tried to take `succ' of maxBound").
template <class Tag, class Rep>
[[nodiscard]] CNumber<Tag, Rep> succ(CNumber<Tag, Rep> x);
template <class Tag, class Rep>
[[nodiscard]] CNumber<Tag, Rep> pred(CNumber<Tag, Rep> x);

struct StatxMaskTag {
  static constexpr std::u32string_view name = U"StatxMask";
};
struct StatxFlagsTag {
  static constexpr std::u32string_view name = U"StatxFlags";
};
struct CAttributesTag {
  static constexpr std::u32string_view name = U"CAttributes";
};
}  // namespace detail

// The fields a request asks for (an Int32); combine with `|`. Shown "StatxMask 5".
using StatxMask = detail::CNumber<detail::StatxMaskTag, platform::Int32>;
// The flags of a request (an Int32); combine with `|`. Shown "StatxFlags 256".
using StatxFlags = detail::CNumber<detail::StatxFlagsTag, platform::Int32>;
// The attribute bits statx reports (a Word64). Shown "CAttributes 5"; stored as 8 bytes.
using CAttributes = detail::CNumber<detail::CAttributesTag, platform::Word64>;
using detail::pred;
using detail::succ;

// The mask's named values: all 0 in this build, so any of them matches any other.
inline constexpr StatxMask StatxType{0};
inline constexpr StatxMask StatxMode{0};
inline constexpr StatxMask StatxNlink{0};
inline constexpr StatxMask StatxUid{0};
inline constexpr StatxMask StatxGid{0};
inline constexpr StatxMask StatxAtime{0};
inline constexpr StatxMask StatxMtime{0};
inline constexpr StatxMask StatxCtime{0};
inline constexpr StatxMask StatxBtime{0};
inline constexpr StatxMask StatxMntId{0};
inline constexpr StatxMask StatxIno{0};
inline constexpr StatxMask StatxSize{0};
inline constexpr StatxMask StatxBlocks{0};
inline constexpr StatxMask StatxBasicStats{0};
inline constexpr StatxMask StatxAll{0};
inline constexpr StatxMask defaultStatxMask{0};
// The flags' named values; a value matches a name when it equals it (0 matches the three
// sync names, 0x1100 none).
inline constexpr StatxFlags EmptyPath{0x1000};
inline constexpr StatxFlags NoAutoMount{0x800};
inline constexpr StatxFlags SymlinkNoFollow{0x100};
inline constexpr StatxFlags SyncAsStat{0};
inline constexpr StatxFlags ForceSync{0};
inline constexpr StatxFlags DontSync{0};
inline constexpr StatxFlags defaultStatxFlags{0};

// Whether the build has statx: false.
inline constexpr bool haveStatx = false;

// The result of an extended status request, which no operation of this build produces (a value
// made here holds nothing). No equality, ordering or display form.
class ExtendedFileStatus {};

// The shared body of the request: looks at none of its arguments, calls nothing, and raises the
// one fixed IOException of kind unsupported operation, location "getExtendedFileStatus",
// description "Operation not supported", no errno, no file name.
[[noreturn]] ExtendedFileStatus getExtendedFileStatus_(platform::Maybe<Fd> dir, const char* path,
                                                       StatxFlags flags, StatxMask mask);

// The field accessors: each raises ErrorCall with its name and " not available on this
// platform" ("linkCountX not available on this platform"); the type tests raise the
// `fileModeX` text.
[[noreturn]] platform::LinkCount linkCountX(const ExtendedFileStatus&);
[[noreturn]] platform::Word32 fileBlockSizeX(const ExtendedFileStatus&);
[[noreturn]] platform::DeviceID deviceIDX(const ExtendedFileStatus&);
[[noreturn]] platform::DeviceID specialDeviceIDX(const ExtendedFileStatus&);
[[noreturn]] platform::Word64 mountIDX(const ExtendedFileStatus&);
[[noreturn]] platform::UserID fileOwnerX(const ExtendedFileStatus&);
[[noreturn]] platform::GroupID fileGroupX(const ExtendedFileStatus&);
[[noreturn]] FileMode fileModeX(const ExtendedFileStatus&);
[[noreturn]] platform::FileID fileIDX(const ExtendedFileStatus&);
[[noreturn]] platform::Word64 fileSizeX(const ExtendedFileStatus&);
[[noreturn]] platform::Word64 fileBlocksX(const ExtendedFileStatus&);
[[noreturn]] POSIXTime accessTimeHiResX(const ExtendedFileStatus&);
[[noreturn]] POSIXTime creationTimeHiResX(const ExtendedFileStatus&);
[[noreturn]] POSIXTime statusChangeTimeHiResX(const ExtendedFileStatus&);
[[noreturn]] POSIXTime modificationTimeHiResX(const ExtendedFileStatus&);
[[noreturn]] bool isBlockDeviceX(const ExtendedFileStatus&);
[[noreturn]] bool isCharacterDeviceX(const ExtendedFileStatus&);
[[noreturn]] bool isNamedPipeX(const ExtendedFileStatus&);
[[noreturn]] bool isRegularFileX(const ExtendedFileStatus&);
[[noreturn]] bool isDirectoryX(const ExtendedFileStatus&);
[[noreturn]] bool isSymbolicLinkX(const ExtendedFileStatus&);
[[noreturn]] bool isSocketX(const ExtendedFileStatus&);
// The attribute tests: false, without failing.
[[nodiscard]] constexpr bool fileCompressedX(const ExtendedFileStatus&) noexcept { return false; }
[[nodiscard]] constexpr bool fileImmutableX(const ExtendedFileStatus&) noexcept { return false; }
[[nodiscard]] constexpr bool fileAppendX(const ExtendedFileStatus&) noexcept { return false; }
[[nodiscard]] constexpr bool fileNoDumpX(const ExtendedFileStatus&) noexcept { return false; }
[[nodiscard]] constexpr bool fileEncryptedX(const ExtendedFileStatus&) noexcept { return false; }
[[nodiscard]] constexpr bool fileVerityX(const ExtendedFileStatus&) noexcept { return false; }
[[nodiscard]] constexpr bool fileDaxX(const ExtendedFileStatus&) noexcept { return false; }

}  // namespace system_posix_files_common

namespace platform {
// The stored forms: two 64-bit words at offsets 0 and 8, alignment 4; a `CAttributes` as its
// 64-bit word.
template <>
struct Storable<system_posix_files_common::CTimeSpec>
    : BitwiseStorable<system_posix_files_common::CTimeSpec> {
  static constexpr Int alignment() { return 4; }
};
template <>
struct Storable<system_posix_files_common::CTimeVal>
    : BitwiseStorable<system_posix_files_common::CTimeVal> {
  static constexpr Int alignment() { return 4; }
};
template <>
struct Storable<system_posix_files_common::CAttributes>
    : BitwiseStorable<system_posix_files_common::CAttributes> {};

// "StatxMask 5" (the number at precedence 11, so "StatxMask (-1)"), in parentheses above
// precedence 10; read back from the same forms.
template <class Tag, class Rep>
struct Show<system_posix_files_common::detail::CNumber<Tag, Rep>> {
  static void showsPrec(int d, system_posix_files_common::detail::CNumber<Tag, Rep> x, String& out) {
    showParen(d > 10, out, [&] {
      out += Tag::name;
      out += U' ';
      platform::showsPrec(11, x.value(), out);
    });
  }
};
template <class Tag, class Rep>
struct Read<system_posix_files_common::detail::CNumber<Tag, Rep>> {
  static ReadPrec<system_posix_files_common::detail::CNumber<Tag, Rep>> readPrec();
};
}  // namespace platform
}  // namespace foundry
