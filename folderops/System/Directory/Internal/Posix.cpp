#include "System/Directory/Internal/Posix.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "System/Directory/Internal/C_utimensat.hpp"
#include "System/OsPath.hpp"
#include "System/Posix/Directory/PosixPath.hpp"
#include "System/Posix/Files/PosixString.hpp"
#include "System/Posix/PosixPath/Locator.hpp"

namespace system_directory_internal_posix {

namespace {
namespace files = system_posix_files_posixstring;
namespace dir = system_posix_directory_posixpath;
namespace loc = system_posix_posixpath_locator;
namespace u = system_directory_internal_c_utimensat;
using platform::FileMode;

const loc::PosixPath& posix(const OsPath& p) noexcept { return p.getOsString; }
OsPath native(loc::PosixPath p) { return OsPath{std::move(p)}; }

constexpr FileMode kTypeMask = 0170000;
constexpr FileMode kLink = 0120000;
constexpr FileMode kDir = 0040000;
}  // namespace

FileStatus getFileMetadata(const OsPath& path) { return files::getFileStatus(posix(path)); }

FileStatus getSymbolicLinkMetadata(const OsPath& path) {
  return files::getSymbolicLinkStatus(posix(path));
}

FileType fileTypeFromMetadata(const FileStatus& st) noexcept {
  FileMode t = files::fileMode(st) & kTypeMask;
  if (t == kLink) return system_directory_internal_common::SymbolicLink;
  if (t == kDir) return system_directory_internal_common::Directory;
  return system_directory_internal_common::File;
}

platform::Integer fileSizeFromMetadata(const FileStatus& st) {
  return platform::Integer(files::fileSize(st));
}

FileMode modeFromMetadata(const FileStatus& st) noexcept { return files::fileMode(st); }

platform::UTCTime modificationTimeFromMetadata(const FileStatus& st) {
  return platform::posixSecondsToUTCTime(files::modificationTimeHiRes(st));
}

platform::UTCTime accessTimeFromMetadata(const FileStatus& st) {
  return platform::posixSecondsToUTCTime(files::accessTimeHiRes(st));
}

Permissions getAccessPermissions(const OsPath& path) {
  FileStatus st = getFileMetadata(path);
  bool r = files::fileAccess(posix(path), true, false, false);
  bool w = files::fileAccess(posix(path), false, true, false);
  bool x = files::fileAccess(posix(path), false, false, true);
  bool isDir = system_directory_internal_common::fileTypeIsDirectory(fileTypeFromMetadata(st));
  return Permissions{r, w, x && !isDir, x && isDir};
}

void setAccessPermissions(const OsPath& path, const Permissions& p) {
  FileMode m = modeFromMetadata(getFileMetadata(path));
  auto bit = [&](FileMode b, bool on) { m = on ? (m | b) : (m & ~b); };
  bit(0400, p.readable);
  bit(0200, p.writable);
  bit(0100, p.executable || p.searchable);
  setFileMode(path, m);
}

void setFileMode(const OsPath& path, FileMode mode) { files::setFileMode(posix(path), mode); }

void setFilePermissions(const OsPath& path, FileMode mode) { setFileMode(path, mode); }

void setTimes(const OsPath& path, std::optional<platform::POSIXTime> access,
              std::optional<platform::POSIXTime> modification) {
  u::CTimeSpec times[2] = {access ? u::toCTimeSpec(*access) : u::utimeOmit,
                           modification ? u::toCTimeSpec(*modification) : u::utimeOmit};
  int err = loc::withLocator(posix(path), [&](const char* c) {
    return u::c_utimensat(AT_FDCWD, c, times, 0) == -1 ? errno : 0;
  });
  if (err != 0) detail::throwErrnoPath(err, U"", path);
}

OsPath simplify(const OsPath& path) { return system_directory_internal_common::simplifyPosix(path); }

OsPath canonicalizePathSimplify(const OsPath& path) { return path; }

OsPath readSymbolicLink(const OsPath& path) { return native(files::readSymbolicLink(posix(path))); }

void createSymbolicLink(bool, const OsPath& target, const OsPath& link) {
  files::createSymbolicLink(posix(target), posix(link));
}

void createHardLink(const OsPath& existing, const OsPath& link) {
  files::createLink(posix(existing), posix(link));
}

void createDirectoryInternal(const OsPath& path) { dir::createDirectory(posix(path), 0777); }

std::vector<OsPath> getDirectoryContentsInternal(const OsPath& path) {
  return platform::mask([&](platform::Restore restore) {
    dir::DirStream stream = dir::openDirStream(posix(path));
    return system_directory_internal_common::detail::thenRelease(
        [&] {
          return restore([&] {
            std::vector<OsPath> names;
            for (;;) {
              loc::PosixPath name = dir::readDirStream(stream);
              if (name.getPosixString.empty()) break;
              names.push_back(native(std::move(name)));
            }
            // The C library ends the stream of a directory that was removed (the kernel's ENOENT
            // for a read of it); a removed directory has no links left.
            struct stat st;
            if (::fstat(::dirfd(stream.ptr), &st) == 0 && st.st_nlink == 0)
              platform::throwErrnoWith(ENOENT, U"readDirStream");
            return names;
          });
        },
        [&] { dir::closeDirStream(stream); });
  });
}

OsPath getCurrentDirectoryInternal() { return native(dir::getWorkingDirectory()); }

void setCurrentDirectoryInternal(const OsPath& path) { dir::changeWorkingDirectory(posix(path)); }

OsPath prependCurrentDirectory(const OsPath& path) {
  if (system_ospath::isAbsolute(path)) return path;
  return system_directory_internal_common::detail::locatedAt(U"prependCurrentDirectory", path, [&] {
    return system_ospath::combine(native(dir::getWorkingDirectory()), path);
  });
}

namespace detail {

std::optional<FileMode> statMode(const OsPath& path, bool follow) {
  struct stat st;
  int r = loc::withLocator(posix(path), [&](const char* c) {
    for (;;) {
      if ((follow ? ::stat(c, &st) : ::lstat(c, &st)) == 0) return 0;
      if (errno != EINTR) return -1;
    }
  });
  if (r != 0) return std::nullopt;
  return st.st_mode;
}

int mkdirErrno(const OsPath& path, FileMode mode) {
  return loc::withLocator(posix(path), [&](const char* c) {
    for (;;) {
      if (::mkdir(c, mode) == 0) return 0;
      int err = errno;
      if (err != EINTR) return err;
    }
  });
}

void throwErrnoPath(int err, std::u32string_view location, const OsPath& path) {
  errno = err;
  loc::throwErrnoPath(location, posix(path));
}

}  // namespace detail

}  // namespace system_directory_internal_posix
