// System.Posix.IO.Common
//
// What the open operations of every path flavour share: the access mode `OpenMode`, the record
// of open flags `OpenFileFlags` with its display and parse forms, `defaultFileFlags`, and the raw
// open primitive `openat_`, which turns them into one openat(2) call. System.Posix.IO,
// System.Posix.IO.ByteString and System.Posix.IO.PosixString offer all of it beside their
// `openFd`, `openFdAt`, `createFile` and `createFileAt`.
//
//   namespace c = system_posix_io_common;
//   c::OpenFileFlags f = c::defaultFileFlags;
//   f.creat = 0644;                                      // create with this mode
//   f.exclusive = true;
//   int fd = c::openat_(std::nullopt, "/tmp/x", c::WriteOnly, f);   // -1 with errno on failure
//   platform::show(c::ReadWrite);                        // U"ReadWrite"
//
// The flag bits are Linux x86-64's, fixed here; the fields combine by bitwise OR with no check of
// consistency (the kernel judges combinations). Values are immutable and may be shared.
#pragma once

#include <compare>
#include <optional>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/core/show.hpp>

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
