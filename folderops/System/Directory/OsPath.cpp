#include "System/Directory/OsPath.hpp"

#include <vector>

#include "System/Directory/Internal/Posix.hpp"
#include "System/OsPath.hpp"
#include "System/Posix/Directory/PosixPath.hpp"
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
constexpr platform::FileMode kLink = 0120000;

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

namespace {
// Tries mkdir(d): 0 when d now exists as a directory, the errno when a parent is missing; any
// other failure raises the mkdir's record. An already-exists or permission answer is accepted
// when d is a directory. When that test fails after already-exists, the entry mkdir met has gone
// meanwhile and counts as a directory, unless it is a dangling symbolic link.
int createOneDirectory(const OsPath& d) {
  int err = b::detail::mkdirErrno(d, 0777);
  if (err == 0) return 0;
  platform::IOErrorType kind = platform::errnoToIOErrorType(err);
  if (kind == platform::IOErrorType::NoSuchThing) return err;
  if (kind == platform::IOErrorType::AlreadyExists || kind == platform::IOErrorType::PermissionDenied) {
    std::optional<platform::FileMode> m = b::detail::statMode(d);
    bool isDir = m ? (*m & kTypeMask) == kDir : kind == platform::IOErrorType::AlreadyExists;
    if (isDir && !m) {
      std::optional<platform::FileMode> self = b::detail::statMode(d, false);
      isDir = !(self && (*self & kTypeMask) == kLink);
    }
    if (isDir) return 0;
  }
  b::detail::throwErrnoPath(err, U"createDirectory", d);
}
}  // namespace

void createDirectoryIfMissing(bool createParents, const OsPath& path) {
  OsPath p = b::simplify(path);
  const platform::ShortByteString& s = p.getOsString.getPosixString;
  const std::size_t n = s.size();
  if (n == 0) return;
  auto cut = [&](std::size_t e) -> OsPath {
    if (e == n) return p;
    return OsPath{system_osstring_internal_types::PosixString{platform::ShortByteString(s.data(), e)}};
  };
  // The deepest directory: the simplified path without its trailing separator ("/" stays). One
  // that is there already needs no mkdir at all.
  const bool trailing = n > 1 && s[n - 1] == '/';
  const OsPath cutDeepest = trailing ? cut(n - 1) : OsPath{};
  const OsPath& deepest = trailing ? cutDeepest : p;
  if (std::optional<platform::FileMode> m = b::detail::statMode(deepest); m && (*m & kTypeMask) == kDir)
    return;
  // The prefixes ending at each component (runs of separators are single in the simplified
  // path, so a prefix is a cut of it): for /a/b they are /, /a, /a/b; deepest first below.
  std::vector<std::size_t> ends;
  if (createParents) {
    std::size_t i = 0;
    if (s[0] == '/') {
      ends.push_back(1);
      i = 1;
    }
    while (i < n) {
      std::size_t j = i;
      while (j < n && s[j] != '/') ++j;
      ends.push_back(j);
      i = j + 1;
    }
  }
  const std::size_t count = createParents ? ends.size() : 1;
  auto prefix = [&](std::size_t k) { return k == 0 ? deepest : cut(ends[ends.size() - 1 - k]); };
  // Up the chain while a parent is missing; the root-most of the list raises.
  std::size_t k = 0;
  for (OsPath d = deepest;;) {
    int err = createOneDirectory(d);
    if (err == 0) break;
    if (k + 1 == count) b::detail::throwErrnoPath(err, U"createDirectory", d);
    d = prefix(++k);
  }
  // Then down again, each now with its parent.
  while (k > 0) {
    OsPath d = prefix(--k);
    if (int err = createOneDirectory(d); err != 0) b::detail::throwErrnoPath(err, U"createDirectory", d);
  }
}

void createDirectory(const OsPath& path) { b::createDirectoryInternal(path); }

void removeDirectory(const OsPath& path) {
  system_posix_directory_posixpath::removeDirectory(path.getOsString);
}

std::vector<OsPath> getDirectoryContents(const OsPath& path) {
  return locatedAt(U"getDirectoryContents", path, [&] { return b::getDirectoryContentsInternal(path); });
}

std::vector<OsPath> listDirectory(const OsPath& path) {
  std::vector<OsPath> names = getDirectoryContents(path);
  std::erase_if(names, [](const OsPath& n) {
    const platform::ShortByteString& s = n.getOsString.getPosixString;
    return (s.size() == 1 && s[0] == '.') || (s.size() == 2 && s[0] == '.' && s[1] == '.');
  });
  return names;
}

OsPath getCurrentDirectory() {
  return located(U"getCurrentDirectory", [] {
    return c::specializeErrorString(U"Current working directory no longer exists",
                                    c::detail::isDoesNotExistError,
                                    [] { return b::getCurrentDirectoryInternal(); });
  });
}

void setCurrentDirectory(const OsPath& path) { b::setCurrentDirectoryInternal(path); }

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

OsPath makeAbsolute(const OsPath& path) {
  return locatedAt(U"makeAbsolute", path, [&] {
    OsPath r = b::simplify(b::prependCurrentDirectory(path));
    const platform::ShortByteString& s = path.getOsString.getPosixString;
    if (!s.empty() && s[s.size() - 1] == '/') return system_ospath::addTrailingPathSeparator(r);
    return system_ospath::dropTrailingPathSeparator(r);
  });
}

OsPath makeRelativeToCurrentDirectory(const OsPath& path) {
  return system_ospath::makeRelative(getCurrentDirectory(), path);
}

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
