/*
 * Carries out Linux descriptor calls, turning a failed one into a raised errno record, and gives
 * the open mode and flag record their text forms. Most calls go through `once`, which runs a
 * lambda a single time; the buffer reads and writes repeat after an interruption, and `openat_`
 * hands back the raw result for its caller to judge. Lock descriptions become a `struct flock` on
 * the way in, and `getLock` converts the kernel's answer back through range-checked helpers. No
 * state is kept here between calls.
 */
#include "System/Posix/IO/Common.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include <platform/control/mask.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/read.hpp>

#include "System/Posix/detail/flavour.hpp"

namespace foundry {
namespace system_posix_io_common {

// `detail::openFlags` builds its word from literal numbers and from the enumerator's own value, so
// a platform with other values must fail to compile here rather than open with the wrong flags.
static_assert(O_RDONLY == 0 && O_WRONLY == 1 && O_RDWR == 2 && AT_FDCWD == -100);
static_assert(O_APPEND == 0x400 && O_EXCL == 0x80 && O_NOCTTY == 0x100 && O_NONBLOCK == 0x800);
static_assert(O_TRUNC == 0x200 && O_NOFOLLOW == 0x20000 && O_CREAT == 0x40);
static_assert(O_CLOEXEC == 0x80000 && O_DIRECTORY == 0x10000 && O_SYNC == 0x101000);
static_assert(F_GETFD == 1 && F_SETFD == 2 && F_GETFL == 3 && F_SETFL == 4 && FD_CLOEXEC == 1);
static_assert(F_GETLK == 5 && F_SETLK == 6 && F_SETLKW == 7);
// `toRecord` and `int2req` cast between `LockRequest` and these numbers without a table, so the
// enumerators must stay in this order.
static_assert(F_RDLCK == 0 && F_WRLCK == 1 && F_UNLCK == 2);
static_assert(SEEK_SET == 0 && SEEK_CUR == 1 && SEEK_END == 2);
// The 32-byte lock record: l_type and l_whence 16-bit at 0 and 2, l_start and l_len at 8 and 16,
// l_pid at 24.
static_assert(sizeof(struct flock) == 32 && offsetof(struct flock, l_type) == 0 &&
              offsetof(struct flock, l_whence) == 2 && offsetof(struct flock, l_start) == 8 &&
              offsetof(struct flock, l_len) == 16 && offsetof(struct flock, l_pid) == 24);

namespace {
using posixcall::detail::errnoOf;
using posixcall::detail::errnoOfRetry;
using posixcall::detail::throwErrnoAt;

// Raises the errno record located at the operation, with no file name.
// A call made once: -1 raises.
template <class Call>
void once(std::u32string_view location, Call call) {
  if (int err = errnoOf(call)) throwErrnoAt(err, location);
}

// The flag word of an option: (read command, write command, bits).
struct OptionWord {
  int get;
  int set;
  int bits;
};
constexpr OptionWord optionWord(FdOption o) noexcept {
  switch (o) {
    case FdOption::AppendOnWrite:
      return {F_GETFL, F_SETFL, O_APPEND};
    case FdOption::CloseOnExec:
      return {F_GETFD, F_SETFD, FD_CLOEXEC};
    case FdOption::NonBlockingRead:
      return {F_GETFL, F_SETFL, O_NONBLOCK};
    case FdOption::SynchronousWrites:
      return {F_GETFL, F_SETFL, O_SYNC};
  }
  // Reached only by a value outside the enumerators: with no bits, a query answers false and a set
  // writes the word back unchanged.
  return {F_GETFL, F_SETFL, 0};
}

// The lock record of a description.
struct flock toRecord(const FileLock& lock) noexcept {
  // The empty braces zero the fields not assigned below, `l_pid` among them.
  struct flock r {};
  r.l_type = static_cast<short>(std::get<0>(lock));
  r.l_whence = static_cast<short>(std::get<1>(lock));
  r.l_start = std::get<2>(lock);
  r.l_len = std::get<3>(lock);
  return r;
}

void lockCall(Fd fd, const FileLock& lock, int command, std::u32string_view location) {
  struct flock r = toRecord(lock);
  once(location, [&] { return ::fcntl(fd.value, command, &r); });
}

// The call site of a lock-record conversion's failure, as its call stack shows it: the call of
// `error` on the given line of this file.
constexpr platform::SrcLoc conversionSite(int line) {
  // Columns 33 to 38 span the word `error` in `int2req` and `int2mode`; reindenting or rewording
  // those lines makes the reported position wrong.
  return {"posixcall", "System.Posix.IO.Common", "System/Posix/IO/Common.cpp", line, 33, line, 38};
}
}  // namespace

int openat_(platform::Maybe<Fd> dir, const char* path, OpenMode mode, const OpenFileFlags& flags) {
  // The kernel ignores the mode argument unless a file may be created, so 0 is harmless when
  // `creat` is nothing. With `WriteOnly`, `trunc` and `creat` 0644 the flags are 1 | 0x200 | 0x40
  // = 0x241.
  return ::openat(dir ? dir->value : AT_FDCWD, path, detail::openFlags(mode, flags),
                  static_cast<mode_t>(flags.creat.value_or(0)));
}

void closeFd(Fd fd) {
  // Not repeated on EINTR: Linux has already released the number, and another thread may have been
  // given it, so a second close could hit that thread's file.
  once(U"closeFd", [&] { return ::close(fd.value); });
}

Fd dup(Fd fd) {
  int r = -1;
  // The lambda both stores and returns the result, so `once` tests the same value that is handed
  // back.
  once(U"dup", [&] { return r = ::dup(fd.value); });
  return Fd{r};
}

Fd dupTo(Fd from, Fd to) {
  int r = -1;
  // When both numbers are equal and open, dup2 closes nothing and just returns that number.
  once(U"dupTo", [&] { return r = ::dup2(from.value, to.value); });
  return Fd{r};
}

std::pair<Fd, Fd> createPipe() {
  int ends[2];
  once(U"createPipe", [&] { return ::pipe(ends); });
  return {Fd{ends[0]}, Fd{ends[1]}};
}

platform::FileOffset fdSeek(Fd fd, platform::SeekMode mode, platform::FileOffset offset) {
  off_t r = -1;
  once(U"fdSeek", [&] { return r = ::lseek(fd.value, offset, static_cast<int>(mode)); });
  return r;
}

bool queryFdOption(Fd fd, FdOption option) {
  OptionWord w = optionWord(option);
  int word = 0;
  once(U"queryFdOption", [&] { return word = ::fcntl(fd.value, w.get); });
  // For `SynchronousWrites` a word of 0x1001 masks to 0x1000, which is nonzero and so gives true.
  return (word & w.bits) != 0;
}

void setFdOption(Fd fd, FdOption option, bool on) {
  OptionWord w = optionWord(option);
  int word = 0;
  once(U"setFdOption", [&] { return word = ::fcntl(fd.value, w.get); });
  // Turning on `NonBlockingRead` with a word of 0x402 writes 0xC02; turning it off again gives
  // 0x402, leaving the append bit alone.
  word = on ? word | w.bits : word & ~w.bits;
  once(U"setFdOption", [&] { return ::fcntl(fd.value, w.set, word); });
}

platform::Maybe<std::pair<platform::ProcessID, FileLock>> getLock(Fd fd, const FileLock& lock) {
  struct flock r = toRecord(lock);
  once(U"getLock", [&] { return ::fcntl(fd.value, F_GETLK, &r); });
  // F_GETLK overwrites the record, marking it F_UNLCK when nothing conflicts. Test this before
  // converting, since `int2req` accepts 2 and would report an `Unlock` as the conflicting lock.
  if (r.l_type == F_UNLCK) return std::nullopt;
  LockRequest kind = detail::int2req(r.l_type);
  platform::SeekMode base = detail::int2mode(r.l_whence);
  return std::pair<platform::ProcessID, FileLock>(r.l_pid, FileLock(kind, base, r.l_start, r.l_len));
}

void setLock(Fd fd, const FileLock& lock) { lockCall(fd, lock, F_SETLK, U"setLock"); }

void waitToSetLock(Fd fd, const FileLock& lock) { lockCall(fd, lock, F_SETLKW, U"waitToSetLock"); }

platform::ByteCount fdReadBuf(Fd fd, platform::Word8* buf, platform::ByteCount n) {
  // Returns before the descriptor is looked at, so even a closed one raises nothing here.
  if (n == 0) return 0;
  ssize_t r = -1;
  if (int err = errnoOfRetry([&] { return r = ::read(fd.value, buf, n); })) {
    throwErrnoAt(err, U"fdReadBuf");
  }
  return static_cast<platform::ByteCount>(r);
}

platform::ByteCount fdWriteBuf(Fd fd, const platform::Word8* buf, platform::ByteCount n) {
  ssize_t r = -1;
  if (int err = errnoOfRetry([&] { return r = ::write(fd.value, buf, n); })) {
    throwErrnoAt(err, U"fdWriteBuf");
  }
  return static_cast<platform::ByteCount>(r);
}

platform::Handle fdToHandle(Fd fd) { return platform::fdToHandle(fd); }

Fd handleToFd(const platform::Handle& h) {
  // An already masked caller keeps its own state; entering `MaskedInterruptible` from an
  // uninterruptible one would weaken it. Unmasked callers are masked so that no asynchronous
  // exception can lose the descriptor between its detachment and the return.
  if (platform::getMaskingState() != platform::MaskingState::Unmasked) {
    return platform::hDetachFd(h, U"handleToFd");
  }
  return platform::withMaskingStateDirect(platform::MaskingState::MaskedInterruptible,
                                          [&] { return platform::hDetachFd(h, U"handleToFd"); });
}

namespace detail {
LockRequest int2req(int n) {
  // The check comes before the cast because only 0 to 2 name an enumerator: 1 becomes `WriteLock`,
  // 3 raises.
  if (n < 0 || n > 2) platform::error(U"int2req: bad argument", conversionSite(__LINE__));
  return static_cast<LockRequest>(n);
}
platform::SeekMode int2mode(int n) {
  if (n < 0 || n > 2) platform::error(U"int2mode: bad argument", conversionSite(__LINE__));
  return static_cast<platform::SeekMode>(n);
}
}  // namespace detail

}  // namespace system_posix_io_common

namespace platform {

namespace {
using system_posix_io_common::OpenFileFlags;
using system_posix_io_common::OpenMode;
}  // namespace

void Show<OpenMode>::showsPrec(int, OpenMode m, String& out) {
  switch (m) {
    case OpenMode::ReadOnly:
      out += U"ReadOnly";
      return;
    case OpenMode::WriteOnly:
      out += U"WriteOnly";
      return;
    case OpenMode::ReadWrite:
      out += U"ReadWrite";
      return;
  }
}

void Show<OpenFileFlags>::showsPrec(int d, const OpenFileFlags& f, String& out) {
  // Precedence 11 is that of a constructor's argument, so the record is wrapped there, while at 0
  // or 10 it stands bare.
  showParen(d > 10, out, [&] {
    auto field = [&](std::u32string_view label, bool v) {
      out += label;
      out += v ? U"True" : U"False";
    };
    // The labels carry the braces, commas and spacing themselves; names and order must match the
    // list in `readPrec`, or shown text no longer reads back.
    field(U"OpenFileFlags {append = ", f.append);
    field(U", exclusive = ", f.exclusive);
    field(U", noctty = ", f.noctty);
    field(U", nonBlock = ", f.nonBlock);
    field(U", trunc = ", f.trunc);
    field(U", nofollow = ", f.nofollow);
    out += U", creat = ";
    // Precedence 0 keeps the value free of parentheses: a mode of 0644 appears as `Just 420`, in
    // decimal.
    platform::showsPrec(0, f.creat, out);
    field(U", cloexec = ", f.cloexec);
    field(U", directory = ", f.directory);
    field(U", sync = ", f.sync);
    out += U'}';
  });
}

ReadPrec<OpenMode> Read<OpenMode>::readPrec() {
  return parens(choice(readConstructor<OpenMode>(U"ReadOnly", [] { return OpenMode::ReadOnly; }),
                       readConstructor<OpenMode>(U"WriteOnly", [] { return OpenMode::WriteOnly; }),
                       readConstructor<OpenMode>(U"ReadWrite", [] { return OpenMode::ReadWrite; })));
}

ReadPrec<OpenFileFlags> Read<OpenFileFlags>::readPrec() {
  // The type list, the labels, the lambda's parameters and the initializer must all follow the
  // field order of `OpenFileFlags`. Nine of the ten are bool, so swapping two would still compile
  // and silently exchange flags.
  return parens(readRecord<OpenFileFlags, bool, bool, bool, bool, bool, bool, Maybe<Word32>, bool,
                           bool, bool>(
      U"OpenFileFlags",
      {U"append", U"exclusive", U"noctty", U"nonBlock", U"trunc", U"nofollow", U"creat", U"cloexec",
       U"directory", U"sync"},
      [](bool append, bool exclusive, bool noctty, bool nonBlock, bool trunc, bool nofollow,
         Maybe<Word32> creat, bool cloexec, bool directory, bool sync) {
        return OpenFileFlags{append, exclusive, noctty, nonBlock, trunc, nofollow, creat, cloexec,
                             directory, sync};
      }));
}

}  // namespace platform
}  // namespace foundry
