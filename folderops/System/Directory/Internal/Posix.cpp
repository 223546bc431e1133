/*
 * Carries out the directory operations on POSIX: status and permissions, listing, copying, links,
 * canonical paths, environment lookups and a walk of a tree by open descriptors. Most functions
 * near the top unwrap an OsPath with posix, make one or a few calls of the system_posix modules
 * and wrap a resulting path with native. TreeWalk keeps state between calls: a stack of entered
 * directories and the path of the deepest one. A walk takes status of an entry, passes that status
 * to enter, draws names with nextName, and ends each level with leaveAndRemove. Its raw system
 * calls go through retrying and are turned into exceptions only afterwards, so errno is saved
 * before other calls can change it.
 */
#include "System/Directory/Internal/Posix.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <platform/core/show.hpp>

#include "System/Directory/Internal/C_utimensat.hpp"
#include "System/OsPath.hpp"
#include "System/Posix/Directory/PosixPath.hpp"
#include "System/Posix/Env/PosixString.hpp"
#include "System/Posix/Files/PosixString.hpp"
#include "System/Posix/IO/PosixString.hpp"
#include "System/Posix/PosixPath/Locator.hpp"
#include "System/Posix/User/ByteString.hpp"

namespace foundry::system_directory_internal_posix {

namespace {
namespace files = system_posix_files_posixstring;
namespace dir = system_posix_directory_posixpath;
namespace loc = system_posix_posixpath_locator;
namespace u = system_directory_internal_c_utimensat;
using platform::FileMode;

// A borrowed view of the path's inner string: it lives only as long as p does.
const loc::PosixPath& posix(const OsPath& p) noexcept { return p.getOsString; }
OsPath native(loc::PosixPath p) { return OsPath{std::move(p)}; }

namespace io = system_posix_io_posixstring;
namespace env = system_posix_env_posixstring;
namespace c = system_directory_internal_common;

// The mask keeps the file type bits of a mode and drops the permission bits: 0120777 & 0170000 is
// 0120000, a link.
constexpr FileMode kTypeMask = 0170000;
constexpr FileMode kLink = 0120000;
constexpr FileMode kDir = 0040000;

// A native string of ASCII text, made with `os` on first use and kept.
#define FOLDEROPS_CONSTANT(name, text)        \
  const OsString& name() {                    \
    static const OsString* s = new OsString(c::os(text)); \
    return *s;                                \
  }
// The strings are allocated and not deleted, so a reference to one stays good even while static
// objects are being destroyed at exit.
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

// Whatever is neither a link nor a directory counts as a File, devices, sockets and pipes
// included. For example 0040755 masks to 0040000, a Directory.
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

// There is one execute right on POSIX; it is reported as executable for a file and as searchable
// for a directory, so the two are not both true. The answers come from separate calls and are not
// one snapshot of the path.
Permissions getAccessPermissions(const OsPath& path) {
  FileStatus st = getFileMetadata(path);
  bool r = files::fileAccess(posix(path), true, false, false);
  bool w = files::fileAccess(posix(path), false, true, false);
  bool x = files::fileAccess(posix(path), false, false, true);
  bool isDir = system_directory_internal_common::fileTypeIsDirectory(fileTypeFromMetadata(st));
  return Permissions{r, w, x && !isDir, x && isDir};
}

void setAccessPermissions(const OsPath& path, const Permissions& p) {
  // Starts from the present mode so that the group, other and special bits survive; only the
  // owner's three bits are set or cleared. With 0644 and permissions readable and executable but
  // not writable, the steps give 0644, 0444, then 0544.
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
  // The order is fixed by utimensat: access time first, modification time second. An absent time
  // becomes the omit marker, which leaves that time of the file as it is.
  u::CTimeSpec times[2] = {access ? u::toCTimeSpec(*access) : u::utimeOmit,
                           modification ? u::toCTimeSpec(*modification) : u::utimeOmit};
  int err = loc::withLocator(posix(path), [&](const char* c) {
    // errno is taken inside the callback, before anything done on the way out of withLocator can
    // overwrite it. The flags of 0 mean that a link is followed and its target gets the times.
    return u::c_utimensat(AT_FDCWD, c, times, 0) == -1 ? errno : 0;
  });
  if (err != 0) detail::throwErrnoPath(err, U"", path);
}

OsPath simplify(const OsPath& path) { return system_directory_internal_common::simplifyPosix(path); }

OsPath canonicalizePathSimplify(const OsPath& path) { return path; }

OsPath readSymbolicLink(const OsPath& path) { return native(files::readSymbolicLink(posix(path))); }

// The bool plays no part, since POSIX makes links to files and to directories in the same way.
void createSymbolicLink(bool, const OsPath& target, const OsPath& link) {
  files::createSymbolicLink(posix(target), posix(link));
}

void createHardLink(const OsPath& existing, const OsPath& link) {
  files::createLink(posix(existing), posix(link));
}

// The process's umask takes its bits out of 0777: under a umask of 022 the new directory has mode
// 0755.
void createDirectoryInternal(const OsPath& path) { dir::createDirectory(posix(path), 0777); }

std::vector<OsPath> getDirectoryContentsInternal(const OsPath& path) {
  // Masked so that no asynchronous exception can arrive between opening the stream and arranging
  // its release; restore lets them in again only for the reading, where the stream is already
  // covered.
  return platform::mask([&](platform::Restore restore) {
    dir::DirStream stream = dir::openDirStream(posix(path));
    return system_directory_internal_common::detail::thenRelease(
        [&] {
          return restore([&] {
            std::vector<OsPath> names;
            for (;;) {
              loc::PosixPath name = dir::readDirStream(stream);
              // An empty name marks the end of the stream. Entries are kept as they come: this
              // loop does not drop "." and "..", as readNames does.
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
  // An absolute path returns before the working directory is asked for, so it works even when that
  // directory cannot be read.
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
  // An id of -1 tells chown to leave that half alone, so the owner changes and the group stays;
  // copyGroupFromStatus does the reverse.
  files::setOwnerAndGroup(posix(path), files::fileOwner(st), static_cast<platform::GroupID>(-1));
}

void copyGroupFromStatus(const FileStatus& st, const OsPath& path) {
  files::setOwnerAndGroup(posix(path), static_cast<platform::UserID>(-1), files::fileGroup(st));
}

// Two separate attempts, because an ordinary user may usually not give a file away but may set a
// group they belong to: a refused owner must not stop the group from being copied.
void tryCopyOwnerAndGroupFromStatus(const FileStatus& st, const OsPath& path) {
  c::ignoreIOExceptions([&] { copyOwnerFromStatus(st, path); });
  c::ignoreIOExceptions([&] { copyGroupFromStatus(st, path); });
}

// ---- Copying ---------------------------------------------------------------------------------

void copyFileContents(const OsPath& from, const OsPath& to) {
  c::detail::located(U"copyFileContents", [&] {
    platform::mask([&](platform::Restore restore) {
      // The descriptor is kept beside the handle because the status checks below need it. The
      // handle takes over its closing, so sfd must not be closed here as well.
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
            // A destination created here starts out open to its owner alone, so that nobody else
            // can read the content before a wider mode is applied. copyFileContents does not widen
            // it; copyFileWithMetadataInternal leaves that to applyMode.
            flags.creat = platform::FileMode{0600};
            platform::Fd dfd = io::openFd(posix(to), system_posix_io_common::WriteOnly, flags);
            platform::Handle dst = io::fdToHandle(dfd);
            platform::hSetBinaryMode(dst, true);
            c::detail::thenRelease(
                [&] {
                  FileStatus dst_st = files::getFdStatus(dfd);
                  // Device and file number together identify a file, whatever name led to it, so a
                  // hard link or a symbolic link to the source is caught too. The test has to come
                  // before the truncation, which would otherwise empty the source.
                  if (files::deviceID(dst_st) == files::deviceID(sst) &&
                      files::fileID(dst_st) == files::fileID(sst)) {
                    throw platform::IOException(std::nullopt, platform::IOErrorType::InvalidArgument, U"",
                                                U"is the same file as the source", std::nullopt,
                                                c::displayPath(to));
                  }
                  // Without this, copying 10 bytes over an old file of 100 would leave 90 old
                  // bytes at the end. Pipes and devices have no size to set, so they are skipped.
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
  // The order matters. The status is read before the copy, since reading the source can move its
  // access time. The owner comes before the mode, because a change of owner can clear the set-user
  // and set-group bits. The times come last, because writing the content changes them.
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

// The caller must already know what the path is; nothing is checked here. A directory has to be
// empty to be removed.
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
  // A value found in the environment wins as it stands, with no check that it names a directory.
  // The user database is consulted only when the lookup gives nothing, and then for the effective
  // user.
  if (std::optional<OsString> home = lookupEnvOs(homeVar())) return std::move(*home);
  namespace user = system_posix_user_bytestring;
  user::UserEntry e = user::getUserEntryForID(user::getEffectiveUserID());
  const platform::ByteString& h = e.homeDirectory;
  return native(loc::PosixPath{platform::ShortByteString(h.data(), h.size())});
}

OsPath getUserDocumentsDirectoryInternal() { return getHomeDirectoryInternal(); }

OsPath getAppUserDataDirectoryInternal(const OsPath& app) {
  // Plain joining of strings, not combine, because the dot has to become part of the name:
  // "/home/u", "/." and "app" give "/home/u/.app".
  return getHomeDirectoryInternal() + slashDot() + app;
}

OsPath getTemporaryDirectoryInternal() { return lookupEnvOs(tmpdirVar()).value_or(tmpPath()); }

namespace {
// The kind's entry of a table in the enumeration's order.
template <std::size_t N>
const OsString& byKind(const OsString& (*const (&table)[N])(), int kind) {
  // The enumeration's value is used as the index, so each table must list its entries in the
  // enumeration's order, and a new enumerator needs a new entry. The tables hold functions, so
  // only the chosen string is made.
  FOUNDRY_ASSERT(kind >= 0 && static_cast<std::size_t>(kind) < N);
  return table[kind]();
}
}  // namespace

// The home directory comes from the function passed in, called on each use. Kind 1, for example,
// picks dotConfig and gives ".config" under that home.
OsPath getXdgDirectoryFallback(OsPath (*home)(), XdgDirectory kind) {
  static const OsString& (*const suffixes[])() = {localShare, dotConfig, dotCache, localState};
  return system_ospath::combine(home(), byKind(suffixes, static_cast<int>(kind)));
}

std::vector<OsPath> getXdgDirectoryListFallback(XdgDirectoryList kind) {
  // Any kind other than XdgDataDirs gets the configuration default.
  if (kind == system_directory_internal_common::XdgDataDirs) return {usrLocalShare(), usrShare()};
  return {etcXdg()};
}

c::ListT<platform::IOK, OsPath> findExecutablesLazyInternal(LazySearch search, const OsPath& name) {
  // The search path is read inside the computation, when the list's first step runs, and again at
  // each further run. A missing PATH therefore throws at that point and not while the list is
  // being built. The name is captured by value because the list may outlive the call.
  return c::liftJoinListT(platform::IO<c::ListT<platform::IOK, OsPath>>([search, name] {
    return search(getPath(), name);
  }));
}

namespace detail {

// ---- Walking a tree by descriptors ----------------------------------------------------------------

namespace {
// How the walk opens a directory: never through a link, and close-on-exec like every descriptor
// of ours.
constexpr int kDirOpen = O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr long kFchmodat2 = 452;  // the system call's number on x86-64

// A copy in a std::string, so that c_str() gives the terminating zero that the system calls need.
std::string bytesOf(const OsPath& p) {
  const platform::ShortByteString& b = posix(p).getPosixString;
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}
OsPath fromBytes(std::string_view s) {
  return native(loc::PosixPath{platform::ShortByteString(s.data(), s.size())});
}

// The call, made again while interrupted: 0 or the errno.
template <class Call>
int retrying(Call&& call) {
  // Any result of 0 or more counts as success and is reported as 0, so a call that opens a
  // descriptor must store it itself: an openat that returns 7 gives 0 here, and the 7 reaches the
  // caller through the lambda's assignment.
  for (;;) {
    if (call() >= 0) return 0;
    int err = errno;
    if (err != EINTR) return err;
  }
}

// The records of getDirectoryContents of the path: posixcall's for the step, the location
// "getDirectoryContents" in front and the path as errors show it.
[[noreturn]] void listingError(int err, std::u32string_view step, const OsPath& path, bool withPath) {
  // Both helpers throw, and the handler adds the location and the path to what they threw.
  // withPath chooses only which helper makes the first record; the path is set on the final one
  // either way.
  try {
    if (withPath) throwErrnoPath(err, step, path);
    platform::throwErrnoWith(err, platform::String(step));
  } catch (const platform::IOException& e) {
    throw c::ioeSetOsPath(c::ioeAddLocation(e, U"getDirectoryContents"), path);
  }
}
[[noreturn]] void changedError(const OsPath& path) {
  throw platform::IOException(std::nullopt, platform::IOErrorType::InappropriateType, U"getDirectoryContents",
                              U"directory changed during the walk", std::nullopt, c::displayPath(path));
}

// A directory is recognised by device and inode number, not by name. A failed fstat gives false,
// so callers treat a directory they cannot check as a changed one.
bool sameDirectory(int fd, std::uint64_t dev, std::uint64_t ino) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == dev && st.st_ino == ino;
}

// A descriptor closed at the end of the scope unless released.
struct OwnedFd {
  int fd;
  ~OwnedFd() {
    // A value of -1 owns nothing; it is what a failed openat or a release leaves behind.
    if (fd >= 0) ::close(fd);
  }
  int release() noexcept { return std::exchange(fd, -1); }
};

// The names of the open directory but "." and "..", read whole through a stream over a
// duplicate of its descriptor (which the stream closes). Failures: the listing's records.
std::vector<OsPath> readNames(int fd, const OsPath& path) {
  // fdopendir takes over the descriptor it is given and closedir closes it, so the stream gets a
  // duplicate and fd stays open for the walk. The two share one read position, so fd stands at the
  // end of the listing afterwards.
  int dup = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (dup < 0) listingError(errno, U"openDirStream", path, true);
  DIR* d = ::fdopendir(dup);
  if (d == nullptr) {
    // Saved first, because close may change errno.
    int err = errno;
    ::close(dup);
    listingError(err, U"openDirStream", path, true);
  }
  struct Stream {
    DIR* d;
    // Closes the stream when an error is thrown midway. The normal path sets d to null as it
    // closes, so the stream is not closed twice and a failure of closedir can still be reported.
    ~Stream() {
      if (d != nullptr) ::closedir(d);
    }
  } stream{d};
  std::vector<OsPath> names;
  for (;;) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end. Only
    // clearing it before each call tells the two apart.
    errno = 0;
    struct dirent* e = ::readdir(d);
    if (e == nullptr) {
      int err = errno;
      if (err == EINTR) continue;
      if (err != 0) listingError(err, U"readDirStream", path, false);
      break;
    }
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    names.push_back(fromBytes(n));
  }
  // The C library ends the stream of a directory that was removed quietly; it has no links left.
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_nlink == 0) listingError(ENOENT, U"readDirStream", path, false);
  if (::closedir(std::exchange(stream.d, nullptr)) != 0) listingError(errno, U"closeDirStream", path, false);
  return names;
}
}  // namespace

// Levels whose descriptor was given up by enter hold -1 and are passed over.
TreeWalk::~TreeWalk() {
  for (Level& l : levels_) {
    if (l.fd >= 0) ::close(l.fd);
  }
}

// Runs call on a directory descriptor and a name. A null name means the top of the walk, given by
// its whole path from the working directory; any other name is an entry of the deepest level, so
// at least one level must have been entered. Finding that level's descriptor may reopen it and can
// throw. The result is 0 or the errno.
template <class Call>
int TreeWalk::onEntry(const OsPath* name, Call&& call) {
  if (name == nullptr) {
    return loc::withLocator(posix(top_), [&](const char* c) { return retrying([&] { return call(AT_FDCWD, c); }); });
  }
  const int fd = fdOf(levels_.size() - 1);
  const std::string n = bytesOf(*name);
  return retrying([&] { return call(fd, n.c_str()); });
}

OsPath TreeWalk::pathOf(const OsPath* name) const {
  // Before the first level is entered the answer is the top path; afterwards a null name means the
  // deepest directory itself. A slash is added only when needed: "/a" and "b" give "/a/b", "/" and
  // "b" give "/b".
  if (levels_.empty() || name == nullptr) return levels_.empty() ? top_ : fromBytes(path_);
  std::string p = path_;
  if (!p.empty() && p.back() != '/') p += '/';
  p += bytesOf(*name);
  return fromBytes(p);
}

// The pointer leads into the level's own list of names, so it must not be used after
// leaveAndRemove has dropped that level. Null means that the level has no names left.
const OsPath* TreeWalk::nextName() noexcept {
  Level& l = levels_.back();
  return l.next < l.names.size() ? &l.names[l.next++] : nullptr;
}

EntryStatus TreeWalk::status(const OsPath* name) {
  struct stat st;
  // A link is reported as a link and not as its target, so a walk does not mistake a link to a
  // directory for a directory to descend into.
  int err = onEntry(name, [&](int fd, const char* c) { return ::fstatat(fd, c, &st, AT_SYMLINK_NOFOLLOW); });
  if (err != 0) throwErrnoPath(err, U"getSymbolicLinkStatus", pathOf(name));
  FileType kind = S_ISLNK(st.st_mode) ? c::SymbolicLink : S_ISDIR(st.st_mode) ? c::Directory : c::File;
  return EntryStatus{kind, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<FileMode>(st.st_mode)};
}

// The status passed in must be the one taken for this entry: the opened directory is compared with
// it, so an entry replaced between the two calls is refused. The walk's own state changes only
// after the opening, the check and the reading have succeeded.
void TreeWalk::enter(const OsPath* name, const EntryStatus& st) {
  OwnedFd fd{-1};
  int err = onEntry(name, [&](int dirfd, const char* c) { return fd.fd = ::openat(dirfd, c, kDirOpen); });
  if (err != 0) listingError(err, U"openDirStream", pathOf(name), true);
  if (!sameDirectory(fd.fd, st.dev, st.ino)) changedError(pathOf(name));
  std::vector<OsPath> names = readNames(fd.fd, pathOf(name));
  // The length to cut the path back to on leaving. With path_ "/t", entering "a" stores 2 and
  // makes it "/t/a"; for the top the stored length is 0.
  const std::size_t before = path_.size();
  if (name == nullptr) {
    path_ = bytesOf(top_);
  } else {
    if (!path_.empty() && path_.back() != '/') path_ += '/';
    path_ += bytesOf(*name);
  }
  levels_.push_back(Level{name != nullptr ? *name : OsPath{}, st.dev, st.ino, fd.release(), std::move(names), 0,
                          before});
  // The deepest levels and the top keep their descriptors.
  if (levels_.size() > heldLevels + 1) {
    // Keeps the number of open descriptors bounded in a deep tree; fdOf reopens a closed level
    // when it is needed. If heldLevels were 2, entering a fourth level would close index 4 - 1 - 2
    // = 1 and leave 0, 2 and 3 open.
    Level& far = levels_[levels_.size() - 1 - heldLevels];
    if (far.fd >= 0) ::close(std::exchange(far.fd, -1));
  }
}

// Gives the descriptor of level k, reopening it if it was closed and keeping it in the level for
// later calls. Every reopened directory must match the device and inode recorded when it was
// entered. Throws when no way leads back to it.
int TreeWalk::fdOf(std::size_t k) {
  Level& l = levels_[k];
  if (l.fd >= 0) return l.fd;
  // Up from the level below through "..", when that is the directory seen.
  if (k + 1 < levels_.size() && levels_[k + 1].fd >= 0) {
    OwnedFd up{-1};
    (void)retrying([&] { return up.fd = ::openat(levels_[k + 1].fd, "..", kDirOpen); });
    // A miss here is not an error: if the lower directory was moved, ".." leads elsewhere, and the
    // way down by name is tried next.
    if (up.fd >= 0 && sameDirectory(up.fd, l.dev, l.ino)) return l.fd = up.release();
  }
  // Down by name from the nearest level that is open (the top always is).
  std::size_t j = k;
  while (levels_[j].fd < 0) --j;
  OwnedFd at{-1};
  for (std::size_t i = j + 1; i <= k; ++i) {
    // The first step starts from level j, whose descriptor the level itself owns; later ones start
    // from the one just opened. With j = 0 and k = 2, level 1 is opened from level 0 and level 2
    // from level 1.
    const int from = i == j + 1 ? levels_[j].fd : at.fd;
    const std::string n = bytesOf(levels_[i].name);
    OwnedFd next{-1};
    int err = retrying([&] { return next.fd = ::openat(from, n.c_str(), kDirOpen); });
    // The whole path of level i: the deepest path cut to its length.
    auto pathOfLevel = [&] {
      // Level i + 1 stored the path's length from before it was entered, which is the length of
      // level i's path. With "/t/a/b" and i = 1, the stored length is 4 and the result "/t/a".
      return fromBytes(std::string_view(path_).substr(0, i + 1 < levels_.size() ? levels_[i + 1].pathLength : path_.size()));
    };
    if (err != 0) listingError(err, U"openDirStream", pathOfLevel(), true);
    if (!sameDirectory(next.fd, levels_[i].dev, levels_[i].ino)) changedError(pathOfLevel());
    // The previous descriptor passes to next and is closed at the end of this turn, so at most two
    // are open at a time on the way down.
    std::swap(at.fd, next.fd);
  }
  return l.fd = at.release();
}

void TreeWalk::removeFile(const OsPath* name) {
  // Without AT_REMOVEDIR the call removes a link itself and refuses a directory.
  int err = onEntry(name, [](int fd, const char* c) { return ::unlinkat(fd, c, 0); });
  if (err != 0) throwErrnoPath(err, U"removeLink", pathOf(name));
}

void TreeWalk::removeDirectory(const OsPath* name) {
  int err = onEntry(name, [](int fd, const char* c) { return ::unlinkat(fd, c, AT_REMOVEDIR); });
  if (err != 0) throwErrnoPath(err, U"removeDirectory", pathOf(name));
}

// Drops the deepest level and removes its directory, which must be empty by then. Errors are held
// back until the level is gone, so a caller that catches one can go on with the parent.
void TreeWalk::leaveAndRemove() {
  const std::size_t d = levels_.size() - 1;
  // The parent first, while this level's descriptor can still lead to it; one that cannot be
  // reached again has its other entries left alone.
  std::optional<platform::IOException> unreachable;
  if (d > 0) {
    try {
      (void)fdOf(d - 1);
    } catch (const platform::IOException& e) {
      unreachable = e;
      // Marks the parent's names as used up, so that nextName gives null there and the walk moves
      // on to leaving it.
      levels_[d - 1].next = levels_[d - 1].names.size();
    }
  }
  Level& l = levels_.back();
  if (l.fd >= 0) ::close(std::exchange(l.fd, -1));
  int err = 0;
  if (!unreachable) {
    if (d == 0) {
      err = loc::withLocator(posix(top_), [](const char* c) { return retrying([&] { return ::rmdir(c); }); });
    } else {
      // Open at this point, since fdOf above either filled it in or threw.
      const int parent = levels_[d - 1].fd;
      const std::string n = bytesOf(l.name);
      err = retrying([&] { return ::unlinkat(parent, n.c_str(), AT_REMOVEDIR); });
    }
  }
  // The full path is copied now, because the next lines cut path_ back and destroy the level.
  const std::optional<OsPath> failed = err != 0 ? std::optional<OsPath>(fromBytes(path_)) : std::nullopt;
  path_.resize(l.pathLength);
  levels_.pop_back();
  if (unreachable) throw *unreachable;
  if (failed) throwErrnoPath(err, U"removeDirectory", *failed);
}

namespace {
// chmod of the entry, a link never followed: the kernel's fchmodat2 (Linux 6.6 on), else the C
// library's fchmodat, which goes through /proc/self/fd for it.
int changeModeNoFollow(int fd, const char* name, FileMode mode) {
  long r = ::syscall(kFchmodat2, fd, name, mode, AT_SYMLINK_NOFOLLOW);
  // Only a kernel that lacks the call leads to the fallback. Any other failure is returned as -1
  // with errno untouched, for retrying to read.
  if (r != 0 && errno == ENOSYS) return ::fchmodat(fd, name, mode, AT_SYMLINK_NOFOLLOW);
  return static_cast<int>(r);
}
}  // namespace

void TreeWalk::setModeQuietly(const OsPath* name, FileMode mode) {
  // Two kinds of failure are dropped: the errno that onEntry returns, and the exception it may
  // throw while reopening the level's directory.
  c::ignoreIOExceptions([&] { (void)onEntry(name, [&](int fd, const char* c) { return changeModeNoFollow(fd, c, mode); }); });
}

// Nothing is returned for any failure, whatever its cause. On success the value is the whole mode,
// with the file type bits still in it.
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

// Returns the errno instead of throwing, so that a caller can tell cases such as EEXIST apart
// without catching anything.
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
  // The locator's function takes no error number, so the saved one is put back into errno just
  // before the call.
  errno = err;
  loc::throwErrnoPath(location, posix(path));
}

}  // namespace detail

}  // namespace foundry::system_directory_internal_posix
