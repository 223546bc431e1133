/*
 * Turns each path into a C string, makes the system call on it and reports a failure as an I/O
 * error naming the operation and its path. Most one-path operations go through once, status or
 * accessible, which bring the errno value out of the withPath callback as a plain int and raise
 * only after it has returned. Two-path operations nest two conversions and check the result inside
 * both. The templates are defined here rather than in the header, so the instantiations at the end
 * supply the code for each flavour.
 */
#include "System/Posix/Files/detail/ops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <memory>

namespace foundry::posixcall::detail {

namespace {
namespace common = system_posix_files_common;
using common::detail::StatusAccess;

// F_OK being 0 is what lets fileAccess with all three flags false become an existence test.
static_assert(AT_FDCWD == -100 && AT_SYMLINK_NOFOLLOW == 0x100 && F_OK == 0);
static_assert(R_OK == 4 && W_OK == 2 && X_OK == 1);
static_assert(sizeof(struct utimbuf) == 16);

// A call made once: -1 raises the flavour's errno record with the location and path.
template <class Fl, class Call>
void once(std::u32string_view location, const typename Fl::Path& path, Call call) {
  // errno is captured right after the call, inside the callback, so nothing withPath does on its
  // way out can change it.
  int err = withPath<Fl>(path, [&](const char* c) { return errnoOf([&] { return call(c); }); });
  if (err != 0) Fl::raise(err, location, path);
}

// With flags 0 a final symbolic link is followed; AT_SYMLINK_NOFOLLOW changes the times of the
// link itself.
template <class Fl>
void setTimesHiRes(std::u32string_view location, const typename Fl::Path& path, int flags,
                   platform::POSIXTime access, platform::POSIXTime modification) {
  once<Fl>(location, path, [&](const char* c) {
    common::CTimeSpec a = common::toCTimeSpec(access);
    common::CTimeSpec m = common::toCTimeSpec(modification);
    // utimensat takes the access time first and the modification time second.
    struct timespec ts[2] = {{a.seconds, a.nanoseconds}, {m.seconds, m.nanoseconds}};
    return ::utimensat(AT_FDCWD, c, ts, flags);
  });
}

// The status into a fresh buffer by `call`; the buffer is gone before a failure is raised.
template <class Fl, class Call>
common::FileStatus status(std::u32string_view location, const typename Fl::Path& path, Call call) {
  // Declared outside the block because it must outlive the buffer.
  int err;
  {
    common::FileStatus st = StatusAccess::fresh();
    auto* buf = static_cast<struct stat*>(StatusAccess::buffer(st));
    // Here call returns 0 or an errno value, not the raw -1 that once expects from its callback.
    err = withPath<Fl>(path, [&](const char* c) { return call(c, buf); });
    if (err == 0) return st;
  }
  Fl::raise(err, location, path);
}
}  // namespace

template <class Fl>
common::FileStatus FileOps<Fl>::getFileStatus(const Path& path) {
  return status<Fl>(U"getFileStatus", path, [](const char* c, struct stat* buf) {
    // The retry sits inside the callback, so one converted path serves every attempt.
    return errnoOfRetry([&] { return ::stat(c, buf); });
  });
}

template <class Fl>
common::FileStatus FileOps<Fl>::getSymbolicLinkStatus(const Path& path) {
  return status<Fl>(U"getSymbolicLinkStatus", path, [](const char* c, struct stat* buf) {
    return errnoOf([&] { return ::lstat(c, buf); });
  });
}

template <class Fl>
common::ExtendedFileStatus FileOps<Fl>::getExtendedFileStatus(platform::Maybe<platform::Fd> dir,
                                                              const Path& path,
                                                              common::StatxFlags flags,
                                                              common::StatxMask mask) {
  withPath<Fl>(path, [&](const char* c) { common::getExtendedFileStatus_(dir, c, flags, mask); });
  // The function is declared noreturn, so control must not run off its end.
  FOUNDRY_UNREACHABLE("the extended status request always raises");
}

// The answer of access(2) for the mode: true, false for the errno values `isFalse` names, or
// the errno record.
template <class Fl, class IsFalse>
bool accessible(std::u32string_view location, const typename Fl::Path& path, int mode, IsFalse isFalse) {
  int err = withPath<Fl>(path, [&](const char* c) { return errnoOf([&] { return ::access(c, mode); }); });
  if (err == 0) return true;
  // Asked before raising, so each caller decides which failures are an ordinary "no".
  if (isFalse(err)) return false;
  Fl::raise(err, location, path);
}

template <class Fl>
bool FileOps<Fl>::fileAccess(const Path& path, bool read, bool write, bool execute) {
  // The constants are separate bits: read and execute without write gives 4 | 1 = 5.
  int mode = (read ? R_OK : 0) | (write ? W_OK : 0) | (execute ? X_OK : 0);
  return accessible<Fl>(U"fileAccess", path, mode, [](int err) {
    // ENOENT is not listed, so asking about a missing file raises instead of answering false.
    return err == EPERM || err == EACCES || err == ETXTBSY || err == EROFS;
  });
}

template <class Fl>
bool FileOps<Fl>::fileExist(const Path& path) {
  // A dangling symbolic link answers false, since access follows it. A path that runs through a
  // regular file fails with ENOTDIR and raises.
  return accessible<Fl>(U"fileExist", path, F_OK, [](int err) { return err == ENOENT; });
}

template <class Fl>
void FileOps<Fl>::setFileMode(const Path& path, platform::FileMode mode) {
  once<Fl>(U"setFileMode", path, [&](const char* c) { return ::chmod(c, mode); });
}

template <class Fl>
void FileOps<Fl>::createNamedPipe(const Path& path, platform::FileMode mode) {
  // The process umask clears bits from the mode of the new pipe.
  once<Fl>(U"createNamedPipe", path, [&](const char* c) { return ::mkfifo(c, mode); });
}

template <class Fl>
void FileOps<Fl>::createDevice(const Path& path, platform::FileMode mode, platform::DeviceID device) {
  once<Fl>(U"createDevice", path, [&](const char* c) { return ::mknod(c, mode, device); });
}

template <class Fl>
void FileOps<Fl>::createLink(const Path& existing, const Path& link) {
  // The conversions are nested because both C strings must be alive during the one call.
  withPath<Fl>(existing, [&](const char* a) {
    withPath<Fl>(link, [&](const char* b) {
      // The leading :: is needed: the parameter link would otherwise hide the C function.
      errnoTwoPathsIfMinus1_<Fl>(U"createLink", existing, link, [&] { return ::link(a, b); });
    });
  });
}

template <class Fl>
void FileOps<Fl>::removeLink(const Path& path) {
  once<Fl>(U"removeLink", path, [](const char* c) { return ::unlink(c); });
}

template <class Fl>
void FileOps<Fl>::createSymbolicLink(const Path& target, const Path& link) {
  withPath<Fl>(target, [&](const char* a) {
    withPath<Fl>(link, [&](const char* b) {
      // The target is stored as text and need not exist; a relative one is resolved from the
      // link's directory when followed.
      errnoTwoPathsIfMinus1_<Fl>(U"createSymbolicLink", target, link,
                                 [&] { return ::symlink(a, b); });
    });
  });
}

template <class Fl>
typename Fl::Path FileOps<Fl>::readLink(const Path& path, std::size_t capacity) {
  // The capacity must be above zero, since doubling 0 would never grow the buffer.
  int err = 0;
  // One spare byte, never written: a full buffer means the target may be longer.
  auto buf = std::make_unique_for_overwrite<char[]>(capacity + 1);
  platform::Maybe<Path> target = withPath<Fl>(path, [&](const char* c) -> platform::Maybe<Path> {
    for (;;) {
      ssize_t n = ::readlink(c, buf.get(), capacity);
      if (n == -1) {
        // Saved at once, because the raise happens only after the callback has returned.
        err = errno;
        return std::nullopt;
      }
      // readlink adds no terminator and cuts a long target silently, so only a count below the
      // capacity proves it complete. With 4096, a 4095-byte target is returned, while one of
      // exactly 4096 is read again with 8192.
      if (static_cast<std::size_t>(n) < capacity) return Fl::fromBytes(buf.get(), static_cast<std::size_t>(n));
      capacity *= 2;
      buf = std::make_unique_for_overwrite<char[]>(capacity + 1);
    }
  });
  // An empty result comes only from the failure branch, so err is set when the raise is reached.
  if (target) return std::move(*target);
  Fl::raise(err, U"readSymbolicLink", path);
}

template <class Fl>
void FileOps<Fl>::rename(const Path& from, const Path& to) {
  withPath<Fl>(from, [&](const char* a) {
    withPath<Fl>(to, [&](const char* b) {
      // Without the :: the name would find this member function instead of the C one.
      errnoTwoPathsIfMinus1_<Fl>(U"rename", from, to, [&] { return ::rename(a, b); });
    });
  });
}

template <class Fl>
void FileOps<Fl>::setOwnerAndGroup(const Path& path, platform::UserID owner, platform::GroupID group) {
  // An id of -1 in the C type leaves that owner or group unchanged.
  once<Fl>(U"setOwnerAndGroup", path, [&](const char* c) { return ::chown(c, owner, group); });
}

template <class Fl>
void FileOps<Fl>::setSymbolicLinkOwnerAndGroup(const Path& path, platform::UserID owner,
                                               platform::GroupID group) {
  once<Fl>(U"setSymbolicLinkOwnerAndGroup", path,
           [&](const char* c) { return ::lchown(c, owner, group); });
}

template <class Fl>
void FileOps<Fl>::setFileTimes(const Path& path, platform::EpochTime access,
                               platform::EpochTime modification) {
  once<Fl>(U"setFileTimes", path, [&](const char* c) {
    // Filled by position: access time, then modification time.
    struct utimbuf times{access, modification};
    return ::utime(c, &times);
  });
}

template <class Fl>
void FileOps<Fl>::touchFile(const Path& path) {
  once<Fl>(U"touchFile", path, [](const char* c) { return ::utime(c, nullptr); });
}

template <class Fl>
void FileOps<Fl>::touchSymbolicLink(const Path& path) {
  once<Fl>(U"touchSymbolicLink", path, [](const char* c) { return ::lutimes(c, nullptr); });
}

template <class Fl>
void FileOps<Fl>::setFileTimesHiRes(const Path& path, platform::POSIXTime access,
                                    platform::POSIXTime modification) {
  setTimesHiRes<Fl>(U"setFileTimesHiRes", path, 0, access, modification);
}

template <class Fl>
void FileOps<Fl>::setSymbolicLinkTimesHiRes(const Path& path, platform::POSIXTime access,
                                            platform::POSIXTime modification) {
  setTimesHiRes<Fl>(U"setSymbolicLinkTimesHiRes", path, AT_SYMLINK_NOFOLLOW, access, modification);
}

template <class Fl>
void FileOps<Fl>::setFileSize(const Path& path, platform::FileOffset size) {
  // Growing a file fills the added part with zero bytes; shrinking it discards the rest.
  once<Fl>(U"setFileSize", path, [&](const char* c) { return ::truncate(c, size); });
}

template <class Fl>
platform::Int64 FileOps<Fl>::getPathVar(const Path& path, common::PathVar v) {
  int err = 0;
  long r = withPath<Fl>(path, [&](const char* c) {
    // Mapped before errno is cleared, so this step cannot leave a stale value behind.
    int name = common::pathVarConst(v);
    // -1 with errno untouched is a limit the system does not have, not a failure.
    errno = 0;
    long limit = ::pathconf(c, name);
    // errno counts only when the result is -1, as a successful call may change it too.
    err = limit == -1 ? errno : 0;
    return limit;
  });
  if (err != 0) Fl::raise(err, U"getPathVar", path);
  return r;
}

// These match the extern template declarations in the header; a further flavour needs a line in
// both places.
template struct FileOps<CharFlavour>;
template struct FileOps<BytesFlavour>;
template struct FileOps<PosixFlavour>;

}  // namespace foundry::posixcall::detail
