#include "System/Directory/OsPath.hpp"

#include "System/Directory/Internal/Posix.hpp"
#include "System/Posix/Files/PosixString.hpp"

namespace system_directory_ospath {

namespace {
namespace b = system_directory_internal_posix;
namespace c = system_directory_internal_common;
namespace files = system_posix_files_posixstring;
using c::detail::located;
using c::detail::locatedAt;

constexpr platform::FileMode kTypeMask = 0170000;
constexpr platform::FileMode kDir = 0040000;

// The existence probe: the mode stat(2) gives, nothing on any I/O error.
std::optional<platform::FileMode> probe(const OsPath& path) {
  try {
    return b::detail::statMode(path);
  } catch (const platform::IOException&) {
    return std::nullopt;
  }
}
}  // namespace

Permissions getPermissions(const OsPath& path) {
  return located(U"getPermissions", [&] { return b::getAccessPermissions(c::emptyToCurDir(path)); });
}

void setPermissions(const OsPath& path, const Permissions& p) {
  located(U"setPermissions", [&] { b::setAccessPermissions(c::emptyToCurDir(path), p); });
}

platform::UTCTime getModificationTime(const OsPath& path) {
  return located(U"getModificationTime", [&] {
    return b::modificationTimeFromMetadata(b::getFileMetadata(c::emptyToCurDir(path)));
  });
}

platform::UTCTime getAccessTime(const OsPath& path) {
  return located(U"getAccessTime", [&] {
    return b::accessTimeFromMetadata(b::getFileMetadata(c::emptyToCurDir(path)));
  });
}

void setModificationTime(const OsPath& path, const platform::UTCTime& t) {
  located(U"setModificationTime", [&] { detail::setFileTimes(path, std::nullopt, t); });
}

void setAccessTime(const OsPath& path, const platform::UTCTime& t) {
  located(U"setAccessTime", [&] { detail::setFileTimes(path, t, std::nullopt); });
}

platform::Integer getFileSize(const OsPath& path) {
  return located(U"getFileSize", [&] { return b::fileSizeFromMetadata(b::getFileMetadata(path)); });
}

bool doesFileExist(const OsPath& path) {
  std::optional<platform::FileMode> m = probe(path);
  return m && (*m & kTypeMask) != kDir;
}

bool doesDirectoryExist(const OsPath& path) {
  std::optional<platform::FileMode> m = probe(path);
  return m && (*m & kTypeMask) == kDir;
}

bool doesPathExist(const OsPath& path) { return probe(path).has_value(); }

bool pathIsSymbolicLink(const OsPath& path) {
  return locatedAt(U"pathIsSymbolicLink", path, [&] {
    return c::fileTypeIsLink(b::fileTypeFromMetadata(b::getSymbolicLinkMetadata(path)));
  });
}

void createFileLink(const OsPath& target, const OsPath& link) {
  located(U"createFileLink", [&] { b::createSymbolicLink(false, target, link); });
}

void createDirectoryLink(const OsPath& target, const OsPath& link) {
  located(U"createDirectoryLink", [&] { b::createSymbolicLink(true, target, link); });
}

void removeDirectoryLink(const OsPath& link) {
  located(U"removeDirectoryLink", [&] { files::removeLink(link.getOsString); });
}

OsPath getSymbolicLinkTarget(const OsPath& link) {
  return located(U"getSymbolicLinkTarget", [&] { return b::readSymbolicLink(link); });
}

void renamePath(const OsPath& from, const OsPath& to) {
  located(U"renamePath", [&] { files::rename(from.getOsString, to.getOsString); });
}

void removeFile(const OsPath& path) { files::removeLink(path.getOsString); }

namespace detail {

bool pathIsDirectory(const OsPath& path) {
  return located(U"pathIsDirectory", [&] {
    return c::fileTypeIsDirectory(b::fileTypeFromMetadata(b::getFileMetadata(path)));
  });
}

void setFileTimes(const OsPath& path, const std::optional<platform::UTCTime>& access,
                  const std::optional<platform::UTCTime>& modification) {
  if (!access && !modification) return;
  locatedAt(U"setFileTimes", path, [&] {
    auto posix = [](const std::optional<platform::UTCTime>& t) -> std::optional<platform::POSIXTime> {
      if (!t) return std::nullopt;
      return platform::utcTimeToPOSIXSeconds(*t);
    };
    b::setTimes(c::emptyToCurDir(path), posix(access), posix(modification));
  });
}

void applyModeFromMetadata(const system_posix_files_common::FileStatus& st, const OsPath& path) {
  b::setFileMode(path, b::modeFromMetadata(st));
}

void applyTimesFromMetadata(const system_posix_files_common::FileStatus& st, const OsPath& path) {
  setFileTimes(path, b::accessTimeFromMetadata(st), b::modificationTimeFromMetadata(st));
}

}  // namespace detail

}  // namespace system_directory_ospath
