#include "System/Directory/Internal/Posix.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>

#include <platform/core/show.hpp>

#include "System/Directory/Internal/C_utimensat.hpp"
#include "System/OsPath.hpp"
#include "System/Posix/Directory/PosixPath.hpp"
#include "System/Posix/Env/PosixString.hpp"
#include "System/Posix/Files/PosixString.hpp"
#include "System/Posix/IO/PosixString.hpp"
#include "System/Posix/PosixPath/Locator.hpp"
#include "System/Posix/User/ByteString.hpp"

namespace system_directory_internal_posix {

namespace {
namespace files = system_posix_files_posixstring;
namespace dir = system_posix_directory_posixpath;
namespace loc = system_posix_posixpath_locator;
namespace u = system_directory_internal_c_utimensat;
using platform::FileMode;

const loc::PosixPath& posix(const OsPath& p) noexcept { return p.getOsString; }
OsPath native(loc::PosixPath p) { return OsPath{std::move(p)}; }

namespace io = system_posix_io_posixstring;
namespace env = system_posix_env_posixstring;
namespace c = system_directory_internal_common;

constexpr FileMode kTypeMask = 0170000;
constexpr FileMode kLink = 0120000;
constexpr FileMode kDir = 0040000;

// A native string of ASCII text, made with `os` on first use and kept.
#define FOLDEROPS_CONSTANT(name, text)        \
  const OsString& name() {                    \
    static const OsString* s = new OsString(c::os(text)); \
    return *s;                                \
  }
FOLDEROPS_CONSTANT(homeVar, U"HOME")
FOLDEROPS_CONSTANT(tmpdirVar, U"TMPDIR")
FOLDEROPS_CONSTANT(pathVar, U"PATH")
FOLDEROPS_CONSTANT(tmpPath, U"/tmp")
FOLDEROPS_CONSTANT(slashDot, U"/.")
FOLDEROPS_CONSTANT(localShare, U".local/share")
FOLDEROPS_CONSTANT(dotConfig, U".config")
FOLDEROPS_CONSTANT(dotCache, U".cache")
FOLDEROPS_CONSTANT(localState, U".local/state")
FOLDEROPS_CONSTANT(usrLocalShare, U"/usr/local/share/")
FOLDEROPS_CONSTANT(usrShare, U"/usr/share/")
FOLDEROPS_CONSTANT(etcXdg, U"/etc/xdg")
FOLDEROPS_CONSTANT(xdgDataHome, U"XDG_DATA_HOME")
FOLDEROPS_CONSTANT(xdgConfigHome, U"XDG_CONFIG_HOME")
FOLDEROPS_CONSTANT(xdgCacheHome, U"XDG_CACHE_HOME")
FOLDEROPS_CONSTANT(xdgStateHome, U"XDG_STATE_HOME")
FOLDEROPS_CONSTANT(xdgDataDirs, U"XDG_DATA_DIRS")
FOLDEROPS_CONSTANT(xdgConfigDirs, U"XDG_CONFIG_DIRS")
#undef FOLDEROPS_CONSTANT

// Opens with posixcall's retrying open and wraps the descriptor in a handle.
platform::Handle openHandle(const OsPath& path, system_posix_io_common::OpenMode mode,
                            const system_posix_io_common::OpenFileFlags& flags) {
  return io::fdToHandle(io::openFd(posix(path), mode, flags));
}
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

// ---- Opening, owners and groups ---------------------------------------------------------------

platform::Handle openFileForRead(const OsPath& path) {
  return openHandle(path, system_posix_io_common::ReadOnly, defaultFlags);
}

platform::Handle openFileForWrite(const OsPath& path) {
  return openHandle(path, system_posix_io_common::WriteOnly, writeFlags);
}

void copyOwnerFromStatus(const FileStatus& st, const OsPath& path) {
  files::setOwnerAndGroup(posix(path), files::fileOwner(st), static_cast<platform::GroupID>(-1));
}

void copyGroupFromStatus(const FileStatus& st, const OsPath& path) {
  files::setOwnerAndGroup(posix(path), static_cast<platform::UserID>(-1), files::fileGroup(st));
}

void tryCopyOwnerAndGroupFromStatus(const FileStatus& st, const OsPath& path) {
  c::ignoreIOExceptions([&] { copyOwnerFromStatus(st, path); });
  c::ignoreIOExceptions([&] { copyGroupFromStatus(st, path); });
}

// ---- Copying ---------------------------------------------------------------------------------

void copyFileContents(const OsPath& from, const OsPath& to) {
  c::detail::located(U"copyFileContents", [&] {
    platform::mask([&](platform::Restore restore) {
      platform::Fd sfd = io::openFd(posix(from), system_posix_io_common::ReadOnly, defaultFlags);
      platform::Handle src = io::fdToHandle(sfd);
      platform::hSetBinaryMode(src, true);
      c::detail::thenRelease(
          [&] {
            // A directory opens for reading and fails only at the first read: refuse it before
            // the destination is touched.
            FileStatus sst = files::getFdStatus(sfd);
            if (files::isDirectory(sst)) {
              throw c::ioeSetOsPath(platform::errnoToIOError(U"", EISDIR), from);
            }
            // The destination without O_TRUNC: an existing file is emptied only once it is known
            // not to be the source.
            system_posix_io_common::OpenFileFlags flags = writeFlags;
            flags.trunc = false;
            flags.creat = platform::FileMode{0600};
            platform::Fd dfd = io::openFd(posix(to), system_posix_io_common::WriteOnly, flags);
            platform::Handle dst = io::fdToHandle(dfd);
            platform::hSetBinaryMode(dst, true);
            c::detail::thenRelease(
                [&] {
                  FileStatus dst_st = files::getFdStatus(dfd);
                  if (files::deviceID(dst_st) == files::deviceID(sst) &&
                      files::fileID(dst_st) == files::fileID(sst)) {
                    throw platform::IOException(std::nullopt, platform::IOErrorType::InvalidArgument, U"",
                                                U"is the same file as the source", std::nullopt,
                                                c::displayPath(to));
                  }
                  if (files::isRegularFile(dst_st)) files::setFdSize(dfd, 0);
                  restore([&] { c::copyHandleData(src, dst); });
                },
                [&] { platform::hClose(dst); });
          },
          [&] { platform::hClose(src); });
    });
  });
}

void copyFileWithMetadataInternal(ApplyFromMetadata applyMode, ApplyFromMetadata applyTimes,
                                  const OsPath& from, const OsPath& to) {
  FileStatus st = getFileMetadata(from);
  copyFileContents(from, to);
  tryCopyOwnerAndGroupFromStatus(st, to);
  applyMode(st, to);
  applyTimes(st, to);
}

// ---- Canonical paths and the one-call primitives ------------------------------------------------

char* c_realpath(const char* path, char* resolved) noexcept { return ::realpath(path, resolved); }

void c_free(void* p) noexcept { std::free(p); }

OsPath realPath(const OsPath& path) {
  return loc::withLocator(posix(path), [](const char* c) {
    return withRealpath(c, [](const char* r) { return native(loc::peekLocator(r)); });
  });
}

void renamePathInternal(const OsPath& from, const OsPath& to) { files::rename(posix(from), posix(to)); }

void removePathInternal(bool isDirectory, const OsPath& path) {
  if (isDirectory) {
    dir::removeDirectory(posix(path));
  } else {
    files::removeLink(posix(path));
  }
}

// ---- The environment and the well-known directories ------------------------------------------------

std::optional<OsString> lookupEnvOs(const OsString& name) {
  std::optional<loc::PosixPath> v = env::getEnv(posix(name));
  if (!v) return std::nullopt;
  return native(std::move(*v));
}

OsString getEnvOs(const OsString& name) {
  std::optional<OsString> v = lookupEnvOs(name);
  if (v) return std::move(*v);
  platform::String location = U"env var ";
  platform::showsPrec(0, c::so(name), location);
  location += U" not found";
  throw platform::IOException(std::nullopt, platform::IOErrorType::NoSuchThing, std::move(location), U"",
                              std::nullopt, std::nullopt);
}

std::vector<OsPath> getPath() { return system_ospath::splitSearchPath(getEnvOs(pathVar())); }

OsPath getHomeDirectoryInternal() {
  if (std::optional<OsString> home = lookupEnvOs(homeVar())) return std::move(*home);
  namespace user = system_posix_user_bytestring;
  user::UserEntry e = user::getUserEntryForID(user::getEffectiveUserID());
  const platform::ByteString& h = e.homeDirectory;
  return native(loc::PosixPath{platform::ShortByteString(h.data(), h.size())});
}

OsPath getUserDocumentsDirectoryInternal() { return getHomeDirectoryInternal(); }

OsPath getAppUserDataDirectoryInternal(const OsPath& app) {
  return getHomeDirectoryInternal() + slashDot() + app;
}

OsPath getTemporaryDirectoryInternal() { return lookupEnvOs(tmpdirVar()).value_or(tmpPath()); }

namespace {
// The kind's entry of a table in the enumeration's order.
template <std::size_t N>
const OsString& byKind(const OsString& (*const (&table)[N])(), int kind) {
  PLATFORM_ASSERT(kind >= 0 && static_cast<std::size_t>(kind) < N);
  return table[kind]();
}
}  // namespace

OsPath getXdgDirectoryFallback(OsPath (*home)(), XdgDirectory kind) {
  static const OsString& (*const suffixes[])() = {localShare, dotConfig, dotCache, localState};
  return system_ospath::combine(home(), byKind(suffixes, static_cast<int>(kind)));
}

std::vector<OsPath> getXdgDirectoryListFallback(XdgDirectoryList kind) {
  if (kind == system_directory_internal_common::XdgDataDirs) return {usrLocalShare(), usrShare()};
  return {etcXdg()};
}

c::ListT<platform::IOK, OsPath> findExecutablesLazyInternal(LazySearch search, const OsPath& name) {
  return c::liftJoinListT(platform::IO<c::ListT<platform::IOK, OsPath>>([search, name] {
    return search(getPath(), name);
  }));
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

void throwErrnoNoPath(int err) { platform::throwErrnoWith(err, U""); }

const OsString& xdgVariable(XdgDirectory kind) {
  static const OsString& (*const names[])() = {xdgDataHome, xdgConfigHome, xdgCacheHome, xdgStateHome};
  return byKind(names, static_cast<int>(kind));
}

const OsString& xdgVariable(XdgDirectoryList kind) {
  static const OsString& (*const names[])() = {xdgDataDirs, xdgConfigDirs};
  return byKind(names, static_cast<int>(kind));
}

void throwErrnoPath(int err, std::u32string_view location, const OsPath& path) {
  errno = err;
  loc::throwErrnoPath(location, posix(path));
}

}  // namespace detail

}  // namespace system_directory_internal_posix
