// platform/core/posix_types.hpp
//
// The POSIX system types under their platform names, at the widths Linux x86-64 gives them, so
// that a value passes to and from the C library unchanged: the file descriptor `Fd` (a class of
// its own, so that it is never taken for a count or a mode), file modes, device, inode and link
// numbers, user and group ids, process ids, file offsets, whole seconds since the epoch, and
// `POSIXTime`, a time since 1970-01-01 00:00 UTC held exactly in whole picoseconds.
//
//   namespace platform = foundry::platform;
//   platform::Fd fd{3};
//   platform::show(fd);                                         // U"3"
//   platform::FileMode m = 0644;                                // a mode_t
//   auto t = platform::POSIXTime::fromSecondsAndNanoseconds(-2, 500000000);
//   platform::show(t);                                          // U"-1.5s"
//   t.picoseconds() == -1'500'000'000'000;                      // true
#pragma once

#include <compare>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

// mode_t: the permission bits (low twelve) and the file-type bits (mask 0o170000).
using FileMode = Word32;
// dev_t: a device number.
using DeviceID = Word64;
// ino_t: a file's number on its device.
using FileID = Word64;
// nlink_t: a count of hard links.
using LinkCount = Word64;
// uid_t and gid_t.
using UserID = Word32;
using GroupID = Word32;
// off_t: a file offset or size.
using FileOffset = Int64;
// time_t: whole seconds since the epoch.
using EpochTime = Int64;
// size_t: a count of bytes.
using ByteCount = Word64;
// pid_t: a process id, and a process-group id (the id of the group's leader).
using ProcessID = Int32;
using ProcessGroupID = Int32;

// A file descriptor: the C library's int, passed to it unchanged. Shown as its number.
struct Fd {
  int value;
  friend constexpr bool operator==(Fd, Fd) = default;
  friend constexpr std::strong_ordering operator<=>(Fd, Fd) = default;
};

template <>
struct Show<Fd> {
  static void showsPrec(int d, Fd fd, String& out) { platform::showsPrec(d, fd.value, out); }
};

// The 128-bit machine integer (a compiler extension), as numeric/integer.hpp names it.
__extension__ using Int128 = __int128;

// A time since 1970-01-01 00:00 UTC, negative before it, as an exact count of picoseconds: 128
// bits hold every pair of 64-bit seconds and nanoseconds. Ordered as the count; shown as seconds
// with the fraction's trailing zeros dropped and "s" after them ("1.5s", "-2s", "0s"), in
// parentheses when negative at a precedence above 6.
class POSIXTime {
 public:
  constexpr POSIXTime() noexcept = default;
  [[nodiscard]] static constexpr POSIXTime fromPicoseconds(Int128 p) noexcept {
    POSIXTime t;
    t.p_ = p;
    return t;
  }
  [[nodiscard]] static constexpr POSIXTime fromSeconds(Int64 s) noexcept {
    return fromPicoseconds(static_cast<Int128>(s) * 1'000'000'000'000);
  }
  // seconds + nanoseconds / 10^9, exactly: the nanoseconds are not range-checked and may be
  // negative or beyond a second.
  [[nodiscard]] static constexpr POSIXTime fromSecondsAndNanoseconds(Int64 s, Int64 ns) noexcept {
    return fromPicoseconds(static_cast<Int128>(s) * 1'000'000'000'000 + static_cast<Int128>(ns) * 1000);
  }
  [[nodiscard]] constexpr Int128 picoseconds() const noexcept { return p_; }

  friend constexpr bool operator==(POSIXTime, POSIXTime) = default;
  friend constexpr std::strong_ordering operator<=>(POSIXTime, POSIXTime) = default;

 private:
  Int128 p_ = 0;
};

template <>
struct Show<POSIXTime> {
  static void showsPrec(int d, POSIXTime t, String& out);
};

}  // namespace foundry::platform
