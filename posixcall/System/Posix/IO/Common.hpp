// System.Posix.IO.Common
//
// Everything that works on an open descriptor, and what the open operations of every path flavour
// share. Opening: the access mode `OpenMode`, the record of open flags `OpenFileFlags` with its
// display and parse forms, `defaultFileFlags`, and the raw open primitive `openat_`.
// Descriptors: the standard three, closing, duplicating, pipes, seeking, the options `FdOption`,
// POSIX record locks, raw reads and writes, and the conversions between descriptors and the
// platform's handles. System.Posix.IO, System.Posix.IO.ByteString and System.Posix.IO.PosixString
// offer all of it beside their open operations (and the first two their string reads and writes).
//
//   namespace c = foundry::system_posix_io_common;
//   namespace platform = foundry::platform;
//   auto [r, w] = c::createPipe();                       // (read end, write end)
//   c::fdWriteBuf(w, reinterpret_cast<const platform::Word8*>("hi"), 2);   // 2
//   c::closeFd(r);
//   c::closeFd(r);      // IOException "closeFd: invalid argument (Bad file descriptor)"
//   c::OpenFileFlags f = c::defaultFileFlags;
//   f.creat = 0644;                                      // create with this mode
//   int fd = c::openat_(std::nullopt, "/tmp/x", c::WriteOnly, f);   // -1 with errno on failure
//
// The flag bits, fcntl commands and the lock record are Linux x86-64's, fixed here; the open flags
// combine by bitwise OR with no check of consistency (the kernel judges combinations). A failed
// descriptor call raises the platform's I/O error record for errno, located at the operation's
// name, with no file name; only the reads and writes make an interrupted call again. Values are
// immutable and may be shared; every operation may run on any number of threads at once.
#pragma once

#include <compare>
#include <optional>
#include <tuple>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/core/show.hpp>
#include <platform/system/handle.hpp>

namespace foundry {
namespace platform {
template <class T>
struct Read;
template <class A>
class ReadPrec;
}  // namespace platform

namespace system_posix_io_common {

using platform::Fd;
using platform::FileMode;

// The access mode: O_RDONLY (0), O_WRONLY (1), O_RDWR (2), ordered so. Shown and read as the
// bare word ("ReadOnly"), in any number of parentheses.
enum class OpenMode { ReadOnly, WriteOnly, ReadWrite };
using enum OpenMode;

// The open flags, each independent: a true field adds its bit (append O_APPEND 0x400, exclusive
// O_EXCL 0x80, noctty O_NOCTTY 0x100, nonBlock O_NONBLOCK 0x800, trunc O_TRUNC 0x200, nofollow
// O_NOFOLLOW 0x20000, cloexec O_CLOEXEC 0x80000, directory O_DIRECTORY 0x10000, sync O_SYNC
// 0x101000); `creat` holding a mode adds O_CREAT 0x40 and passes the mode. Equality and order
// field by field in this order (false < true, nothing < any mode, modes unsigned). Shown in
// record syntax, "OpenFileFlags {append = False, ..., creat = Just 420, ..., sync = False}", in
// parentheses above precedence 10; read back from that form with all ten fields in order.
struct OpenFileFlags {
  bool append;
  bool exclusive;
  bool noctty;
  bool nonBlock;
  bool trunc;
  bool nofollow;
  platform::Maybe<FileMode> creat;
  bool cloexec;
  bool directory;
  bool sync;
  friend bool operator==(const OpenFileFlags&, const OpenFileFlags&) = default;
  friend std::strong_ordering operator<=>(const OpenFileFlags&, const OpenFileFlags&) = default;
};

// Every field false, `creat` nothing.
inline constexpr OpenFileFlags defaultFileFlags{false, false, false, false, false, false,
                                                std::nullopt, false, false, false};

// The fields as selector functions.
[[nodiscard]] constexpr bool append(const OpenFileFlags& f) noexcept { return f.append; }
[[nodiscard]] constexpr bool exclusive(const OpenFileFlags& f) noexcept { return f.exclusive; }
[[nodiscard]] constexpr bool noctty(const OpenFileFlags& f) noexcept { return f.noctty; }
[[nodiscard]] constexpr bool nonBlock(const OpenFileFlags& f) noexcept { return f.nonBlock; }
[[nodiscard]] constexpr bool trunc(const OpenFileFlags& f) noexcept { return f.trunc; }
[[nodiscard]] constexpr bool nofollow(const OpenFileFlags& f) noexcept { return f.nofollow; }
[[nodiscard]] constexpr platform::Maybe<FileMode> creat(const OpenFileFlags& f) noexcept {
  return f.creat;
}
[[nodiscard]] constexpr bool cloexec(const OpenFileFlags& f) noexcept { return f.cloexec; }
[[nodiscard]] constexpr bool directory(const OpenFileFlags& f) noexcept { return f.directory; }
[[nodiscard]] constexpr bool sync(const OpenFileFlags& f) noexcept { return f.sync; }

namespace detail {
// The flags argument of openat(2): the access value OR every set field's bit.
[[nodiscard]] constexpr int openFlags(OpenMode mode, const OpenFileFlags& f) noexcept {
  int flags = static_cast<int>(mode);
  if (f.append) flags |= 0x400;
  if (f.exclusive) flags |= 0x80;
  if (f.noctty) flags |= 0x100;
  if (f.nonBlock) flags |= 0x800;
  if (f.trunc) flags |= 0x200;
  if (f.nofollow) flags |= 0x20000;
  if (f.creat) flags |= 0x40;
  if (f.cloexec) flags |= 0x80000;
  if (f.directory) flags |= 0x10000;
  if (f.sync) flags |= 0x101000;
  return flags;
}
}  // namespace detail

// One openat(2) call: the directory (AT_FDCWD, -100, when nothing), the NUL-terminated path,
// the flags of the mode and record, and the mode of `creat` (else 0). Returns the C result as it
// is, a new descriptor or -1 with errno set; raises nothing, retries nothing.
[[nodiscard]] int openat_(platform::Maybe<Fd> dir, const char* path, OpenMode mode,
                          const OpenFileFlags& flags);

// ---- Descriptors --------------------------------------------------------------------------

// Standard input, output and error: descriptors 0, 1 and 2.
inline constexpr Fd stdInput{0};
inline constexpr Fd stdOutput{1};
inline constexpr Fd stdError{2};

// close(2). Location "closeFd". An interruption is raised, not repeated (the descriptor is gone
// either way).
void closeFd(Fd fd);
// dup(2): the lowest free descriptor, open on the same file. Location "dup".
[[nodiscard]] Fd dup(Fd fd);
// dup2(2): `to` made a copy of `from` (closed first if open); returns `to`. Location "dupTo".
Fd dupTo(Fd from, Fd to);
// pipe(2): (read end, write end). Location "createPipe".
[[nodiscard]] std::pair<Fd, Fd> createPipe();
// lseek(2): moves the offset and returns it, counted from the start. Location "fdSeek".
platform::FileOffset fdSeek(Fd fd, platform::SeekMode mode, platform::FileOffset offset);

// The four options of a descriptor, each one bit of a flag word: `AppendOnWrite` (O_APPEND
// 0x400), `NonBlockingRead` (O_NONBLOCK 0x800) and `SynchronousWrites` (O_SYNC, the two bits
// 0x101000) of the file status flags (F_GETFL 3, F_SETFL 4), `CloseOnExec` (FD_CLOEXEC 1) of the
// descriptor flags (F_GETFD 1, F_SETFD 2).
enum class FdOption { AppendOnWrite, CloseOnExec, NonBlockingRead, SynchronousWrites };
using enum FdOption;

// Whether the option's bit is set (`SynchronousWrites`: either of its two). Location
// "queryFdOption".
[[nodiscard]] bool queryFdOption(Fd fd, FdOption option);
// Reads the option's flag word and writes it back with the bit set or cleared (both bits for
// `SynchronousWrites`), every other bit kept; the write is made even when nothing changes.
// Location "setFdOption".
void setFdOption(Fd fd, FdOption option, bool on);

// ---- Record locks ---------------------------------------------------------------------------

// The kind of a POSIX record lock: F_RDLCK 0, F_WRLCK 1, F_UNLCK 2.
enum class LockRequest { ReadLock, WriteLock, Unlock };
using enum LockRequest;

// A lock: its kind, where its start counts from, the start, and the length in bytes (0: to the
// end of the file, however long it grows).
using FileLock = std::tuple<LockRequest, platform::SeekMode, platform::FileOffset,
                            platform::FileOffset>;

// The lock of another process that would keep this one from being set (fcntl F_GETLK 5): its
// process id and its description, or nothing when none would. The locks of this process never
// conflict with each other. Location "getLock". A kernel answer of an unknown kind or base raises
// ErrorCall "int2req: bad argument" or "int2mode: bad argument".
[[nodiscard]] platform::Maybe<std::pair<platform::ProcessID, FileLock>> getLock(Fd fd,
                                                                              const FileLock& lock);
// Sets the lock, or removes one with `Unlock` (fcntl F_SETLK 6); a conflicting lock of another
// process raises at once (EAGAIN or EACCES). Location "setLock".
void setLock(Fd fd, const FileLock& lock);
// The same, waiting while another process holds a conflicting lock (fcntl F_SETLKW 7). An
// interrupting signal raises EINTR instead of waiting again; a wait that would deadlock raises
// EDEADLK. Location "waitToSetLock".
void waitToSetLock(Fd fd, const FileLock& lock);

// ---- Reads and writes -----------------------------------------------------------------------

// One read(2) of up to n bytes into buf, made again while it is interrupted: the count read, 0 at
// the end of the input. A count of 0 returns 0 without a call. Location "fdReadBuf".
[[nodiscard]] platform::ByteCount fdReadBuf(Fd fd, platform::Word8* buf, platform::ByteCount n);
// One write(2) of n bytes from buf, made again while it is interrupted (a count of 0 still makes
// the call): the count written, which may be short. Location "fdWriteBuf".
platform::ByteCount fdWriteBuf(Fd fd, const platform::Word8* buf, platform::ByteCount n);

// ---- Handles --------------------------------------------------------------------------------

// The platform's handle over the descriptor, which belongs to the handle from then on
// (`platform::fdToHandle`: named "<file descriptor: N>", open for what the descriptor's access
// mode allows).
[[nodiscard]] platform::Handle fdToHandle(Fd fd);
// Takes the descriptor back out of the handle, with asynchronous exceptions masked: buffered
// output is written out, read-ahead input is given back to a seekable file (its offset is moved
// back over it; from a pipe, socket or terminal those bytes are lost), and the handle is closed
// without closing the descriptor, which belongs to the caller from then on. Failure, located at
// "handleToFd" with the handle: a closed handle raises "handle is closed" (illegal operation); a
// failed write or seek raises the system's error.
[[nodiscard]] Fd handleToFd(const platform::Handle& h);

namespace detail {
// The lock request and seek base of a kernel's lock record; other numbers raise ErrorCall
// "int2req: bad argument" and "int2mode: bad argument".
[[nodiscard]] LockRequest int2req(int n);
[[nodiscard]] platform::SeekMode int2mode(int n);
}  // namespace detail

}  // namespace system_posix_io_common

namespace platform {
template <>
struct Show<system_posix_io_common::OpenMode> {
  static void showsPrec(int d, system_posix_io_common::OpenMode m, String& out);
};
template <>
struct Show<system_posix_io_common::OpenFileFlags> {
  static void showsPrec(int d, const system_posix_io_common::OpenFileFlags& f, String& out);
};
template <>
struct Read<system_posix_io_common::OpenMode> {
  static ReadPrec<system_posix_io_common::OpenMode> readPrec();
};
template <>
struct Read<system_posix_io_common::OpenFileFlags> {
  static ReadPrec<system_posix_io_common::OpenFileFlags> readPrec();
};
}  // namespace platform
}  // namespace foundry
