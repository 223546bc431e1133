// System.Directory.Internal.Posix
//
// The layer of folderops that reaches the system, through posixcall's `PosixString` flavour: the
// status of a path (following a final link or not) and what is read from it (type, size, mode,
// times), the portable permissions of a path by access(2) and their writing back as owner bits,
// chmod, the two times by utimensat(2), the link and working-directory primitives, directory
// creation and listing, `simplify`; opening files as handles, copying owners, groups and file
// contents, realpath(3), the rename and remove primitives; the environment, the home and
// well-known directories and the PATH search.
//
//   #include "System/OsPath.hpp"
//   namespace b = foundry::system_directory_internal_posix;
//   using foundry::system_ospath::operator""_osp;
//   auto st = b::getSymbolicLinkMetadata(U"/tmp"_osp);
//   b::fileTypeFromMetadata(st);                         // Directory
//   b::getAccessPermissions(U"/bin/sh"_osp);             // {true, false, true, false} as nobody
//   auto t = foundry::platform::POSIXTime::fromSeconds(0);   // the epoch
//   b::setTimes(U"notes.txt"_osp, std::nullopt, t);      // modification time only
//   b::realPath(U"/usr/bin/../lib"_osp);                 // "/usr/lib"
//   b::getPath();                                        // PATH's entries, "" as "."
//
// Failures are posixcall's I/O error records: the C library's text for errno, the posixcall
// operation's name as location ("getFileStatus", "getSymbolicLinkStatus", "fileAccess",
// "setFileMode", ...) and the path as file name; `setTimes` has an empty location. A path
// holding a NUL byte fails before any call ("checkForInteriorNuls"). Nothing here keeps state;
// everything may run on any number of threads (the working directory is the process's).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/core/time.hpp>
#include <platform/numeric/integer.hpp>

#include <platform/control/io.hpp>
#include <platform/system/handle.hpp>

#include "System/Directory/Internal/Common.hpp"
#include "System/Directory/Internal/Common/ListT.hpp"
#include "System/Posix/Files/Common.hpp"
#include "System/Posix/IO/Common.hpp"

namespace foundry::system_directory_internal_posix {

using system_directory_internal_common::FileType;
using system_directory_internal_common::OsPath;
using system_directory_internal_common::OsString;
using system_directory_internal_common::Permissions;
using system_directory_internal_common::XdgDirectory;
using system_directory_internal_common::XdgDirectoryList;
using system_posix_files_common::FileStatus;

// ---- Metadata --------------------------------------------------------------------------------

// The status of the path by stat(2), following a final symbolic link (interrupted calls
// retried). Location "getFileStatus".
[[nodiscard]] FileStatus getFileMetadata(const OsPath& path);
// The status of the path itself by lstat(2). Location "getSymbolicLinkStatus".
[[nodiscard]] FileStatus getSymbolicLinkMetadata(const OsPath& path);

// `SymbolicLink` for the link type bits, `Directory` for the directory bits, else `File`.
[[nodiscard]] FileType fileTypeFromMetadata(const FileStatus& st) noexcept;
// st_size as stored.
[[nodiscard]] platform::Integer fileSizeFromMetadata(const FileStatus& st);
// st_mode.
[[nodiscard]] platform::FileMode modeFromMetadata(const FileStatus& st) noexcept;
// The modification and access times, to the nanosecond.
[[nodiscard]] platform::UTCTime modificationTimeFromMetadata(const FileStatus& st);
[[nodiscard]] platform::UTCTime accessTimeFromMetadata(const FileStatus& st);

// ---- Permissions and modes ---------------------------------------------------------------------

// The permissions of the path: its status (stat, following links), then access(2) for read,
// write and execute, in that order, with the real user and group ids; `executable` is the
// execute answer for a non-directory, `searchable` for a directory. EACCES, EPERM, EROFS and
// ETXTBSY answer false; any other failure raises ("fileAccess").
[[nodiscard]] Permissions getAccessPermissions(const OsPath& path);
// Writes the permissions back as owner bits of the path's mode (stat, then chmod): read 0o400
// for `readable`, write 0o200 for `writable`, execute 0o100 for `executable` or `searchable`;
// every other bit as it was.
void setAccessPermissions(const OsPath& path, const Permissions& p);
// chmod(2), not retried. Location "setFileMode". `setFilePermissions` is the same operation.
void setFileMode(const OsPath& path, platform::FileMode mode);
void setFilePermissions(const OsPath& path, platform::FileMode mode);

// Sets the access and the modification time of the path (a final link followed) by
// utimensat(2); an absent time is left as it is. Not retried. Failure: the errno record with an
// empty location and the path as file name.
void setTimes(const OsPath& path, std::optional<platform::POSIXTime> access,
              std::optional<platform::POSIXTime> modification);

// ---- Paths and links ----------------------------------------------------------------------------

// `simplifyPosix`.
[[nodiscard]] OsPath simplify(const OsPath& path);
// The path itself: the last step of canonicalisation, nothing to do on this platform.
[[nodiscard]] OsPath canonicalizePathSimplify(const OsPath& path);
// The target of a symbolic link, byte for byte (readlink(2)). Location "readSymbolicLink".
[[nodiscard]] OsPath readSymbolicLink(const OsPath& path);
// A symbolic link at `link` holding `target` (symlink(2)); the directory flag does not matter
// on this platform. Location "createSymbolicLink", both paths in it.
void createSymbolicLink(bool isDirectory, const OsPath& target, const OsPath& link);
// A hard link (link(2)). Location "createLink", both paths in it.
void createHardLink(const OsPath& existing, const OsPath& link);

// ---- Directories and the working directory -----------------------------------------------------

// mkdir(path, 0777), retried while interrupted. Location "createDirectory".
void createDirectoryInternal(const OsPath& path);
// Every name the directory holds, "." and ".." included, in the order the system gives them
// (opendir, readdir, closedir through posixcall; locations "openDirStream", "readDirStream",
// "closeDirStream"). The stream is opened with asynchronous exceptions masked and closed on every
// exit; a failing close after a failed read raises instead of the read's error. A directory that
// was removed before or while it was read is does-not-exist at "readDirStream", not a short list.
[[nodiscard]] std::vector<OsPath> getDirectoryContentsInternal(const OsPath& path);
// getcwd(3) into 4096 bytes, doubled while the system answers ERANGE. Location
// "getWorkingDirectory" (does-not-exist when the directory was removed).
[[nodiscard]] OsPath getCurrentDirectoryInternal();
// chdir(2), retried while interrupted; the whole process's. Location "changeWorkingDirectory".
void setCurrentDirectoryInternal(const OsPath& path);
// An absolute path unchanged (no call); a relative one behind the working directory
// (getWorkingDirectory </> path; the empty path gives the directory itself). Failure: the
// getcwd record with "prependCurrentDirectory" in front and the path as file name.
[[nodiscard]] OsPath prependCurrentDirectory(const OsPath& path);

// ---- Opening, owners and groups ---------------------------------------------------------------

// The flags of the read open: noctty, nonBlock and cloexec (with O_RDONLY: 0x80900).
inline constexpr system_posix_io_common::OpenFileFlags defaultFlags{
    false, false, true, true, false, false, std::nullopt, true, false, false};
// The flags of the write open: those, trunc, and creat with 0o666 (with O_WRONLY: 0x80B41).
inline constexpr system_posix_io_common::OpenFileFlags writeFlags{
    false, false, true, true, true, false, platform::FileMode{0666}, true, false, false};

// Opens the path read-only (openat with `defaultFlags`, made again while interrupted) as a
// handle. Location "openFdAt", the path as file name.
[[nodiscard]] platform::Handle openFileForRead(const OsPath& path);
// Opens the path write-only with `writeFlags`: created with 0o666 less the umask when missing,
// emptied when present. Location "openFdAt".
[[nodiscard]] platform::Handle openFileForWrite(const OsPath& path);

// 0o222: the write bits of owner, group and others.
inline constexpr platform::FileMode allWriteMode = 0222;
// Whether any write bit is set.
[[nodiscard]] constexpr bool hasWriteMode(platform::FileMode m) noexcept { return (m & allWriteMode) != 0; }
// The mode with every write bit set (true) or cleared (false), the other bits as they were.
[[nodiscard]] constexpr platform::FileMode setWriteMode(bool on, platform::FileMode m) noexcept {
  return on ? (m | allWriteMode) : (m & ~allWriteMode);
}

// chown(path, st_uid, -1) and chown(path, -1, st_gid): the owner, or the group, of the status.
// Not retried. Location "setOwnerAndGroup", the path as file name.
void copyOwnerFromStatus(const FileStatus& st, const OsPath& path);
void copyGroupFromStatus(const FileStatus& st, const OsPath& path);
// The owner step, then the group step, each with its I/O errors dropped.
void tryCopyOwnerAndGroupFromStatus(const FileStatus& st, const OsPath& path);

// ---- Copying ---------------------------------------------------------------------------------

// Copies the bytes of `from` into `to`, in place (not atomic). The source is opened first and
// must not be a directory; then the destination is opened write-only (created 0600 when
// missing: `copyFileWithMetadataInternal` widens it to the source's mode afterwards), refused
// when it is the source itself (the same device and inode, through a link of either kind), and
// only then emptied (a regular file). So a source that cannot be opened leaves the destination
// as it was. Both handles are opened and closed masked and closed on every exit, the
// destination first; the copy runs in the caller's masking state. Location "copyFileContents":
// the opens' "openFdAt", "copyData", a directory source EISDIR naming the source, the same file
// invalid argument "is the same file as the source" naming the destination.
void copyFileContents(const OsPath& from, const OsPath& to);

// What `copyFileWithMetadata` does: the source's status (stat, "getFileStatus"), the contents
// (`copyFileContents`), the owner and then the group (each failure dropped), then applyMode and
// applyTimes with the status on the destination, whose failures are raised.
using ApplyFromMetadata = void (*)(const FileStatus& st, const OsPath& path);
void copyFileWithMetadataInternal(ApplyFromMetadata applyMode, ApplyFromMetadata applyTimes,
                                  const OsPath& from, const OsPath& to);

// ---- Canonical paths and the one-call primitives ------------------------------------------------

// realpath(3) and free(3) as they are.
[[nodiscard]] char* c_realpath(const char* path, char* resolved) noexcept;
void c_free(void* p) noexcept;

// The size of the realpath buffer: PATH_MAX (4096) and the NUL.
inline constexpr std::size_t realpathBufferSize = 4097;

// realpath(3) of the NUL-terminated path into a fresh 4097-byte buffer, then action(buffer): the
// resolved path, NUL-terminated, valid during the action. Failure: realpath's errno record with
// an empty location and no file name.
template <class F>
decltype(auto) withRealpath(const char* path, F&& action);

// The resolved path realpath(3) gives, a new `OsPath` of strlen bytes. Failure: as
// `withRealpath`; a path holding a NUL byte raises "checkForInteriorNuls" before the call.
[[nodiscard]] OsPath realPath(const OsPath& path);

// attempt(realPath, path): the canonicalisation of its caller, given this platform's realpath.
template <class Attempt>
[[nodiscard]] OsPath canonicalizePathWith(Attempt&& attempt, const OsPath& path) {
  return std::forward<Attempt>(attempt)(&realPath, path);
}

// rename(2) (posixcall's `rename`; location "rename '<from>' to '<to>'", no file name).
void renamePathInternal(const OsPath& from, const OsPath& to);
// rmdir(2) for a directory (retried while interrupted; "removeDirectory"), unlink(2) for anything
// else ("removeLink"); the path as file name.
void removePathInternal(bool isDirectory, const OsPath& path);

// ---- The environment and the well-known directories ------------------------------------------------
// Variables are read at every call (posixcall's `getEnv`); a variable set to "" is set.

// The variable's value, or nothing when it is unset.
[[nodiscard]] std::optional<OsString> lookupEnvOs(const OsString& name);
// The variable's value. Failure: an unset variable is does-not-exist located at
// `env var "NAME" not found` (the name shown as a string literal), with an empty description,
// no errno and no file name.
[[nodiscard]] OsString getEnvOs(const OsString& name);
// The entries of PATH, split at ':' with every empty entry read as ".". Failure: `getEnvOs`'s
// for an unset PATH.
[[nodiscard]] std::vector<OsPath> getPath();

// HOME as it is (also empty or relative); when unset, the home directory of the effective user's
// entry in the user database (getpwuid_r), byte for byte. Failure: the look-up's
// ("getUserEntryForID", does-not-exist "no such user").
[[nodiscard]] OsPath getHomeDirectoryInternal();
// The same operation.
[[nodiscard]] OsPath getUserDocumentsDirectoryInternal();
// The home directory, "/", "." and the name, joined byte for byte (no simplification).
[[nodiscard]] OsPath getAppUserDataDirectoryInternal(const OsPath& app);
// TMPDIR as it is (also empty), else "/tmp".
[[nodiscard]] OsPath getTemporaryDirectoryInternal();
// home() </> the kind's fallback: ".local/share", ".config", ".cache", ".local/state".
[[nodiscard]] OsPath getXdgDirectoryFallback(OsPath (*home)(), XdgDirectory kind);
// The fixed lists: "/usr/local/share/", "/usr/share/" and "/etc/xdg".
[[nodiscard]] std::vector<OsPath> getXdgDirectoryListFallback(XdgDirectoryList kind);

// The lazy search of `search` over PATH's directories for the name: its first step reads PATH
// (`getPath`, whose failure it raises), then runs the first step of search(directories, name).
using LazySearch = system_directory_internal_common::ListT<platform::IOK, OsPath> (*)(
    const std::vector<OsPath>& dirs, const OsPath& name);
[[nodiscard]] system_directory_internal_common::ListT<platform::IOK, OsPath> findExecutablesLazyInternal(
    LazySearch search, const OsPath& name);

// ---- Probes ------------------------------------------------------------------------------------
// The status questions that the existence tests and the directory creation ask without raising:
// the errno of the call is returned instead (0 on success). A path holding a NUL byte raises
// posixcall's "checkForInteriorNuls" record, as every call does.

namespace detail {
// ---- Walking a tree by descriptors ----------------------------------------------------------------

// What lstat (fstatat, no link followed) says of an entry: its kind, device, inode and mode.
struct EntryStatus {
  FileType kind;
  std::uint64_t dev;
  std::uint64_t ino;
  platform::FileMode mode;
};

// A tree walked by directory descriptors for its removal: each directory is opened relative to
// its parent's descriptor with O_NOFOLLOW (never through a link, whatever a concurrent writer
// swaps in) and checked to be the directory lstat saw; entries are examined and removed relative
// to it. A stack of levels (a directory, its names read whole, the next one); the top level and
// the deepest `heldLevels` keep their descriptors, the others are reopened through ".." when the
// walk climbs back (checked against what was seen), or down from the nearest open level by name
// when ".." is not the directory it was. Errors name the entry's whole path, made only when an
// error is raised; their records are the ones the path-based calls give ("getSymbolicLinkStatus",
// "removeLink", "removeDirectory", "getDirectoryContents" and posixcall's listing location).
class TreeWalk {
 public:
  static constexpr std::size_t heldLevels = 24;
  explicit TreeWalk(OsPath top) : top_(std::move(top)) {}
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;
  ~TreeWalk();

  // The number of levels entered and not yet left.
  [[nodiscard]] std::size_t depth() const noexcept { return levels_.size(); }
  // The deepest level's next name, advancing past it; nothing when its names are done.
  [[nodiscard]] const OsPath* nextName() noexcept;
  // lstat of the deepest level's entry `name`, or of the top path while no level is entered.
  // Failure: location "getSymbolicLinkStatus", the entry's path.
  [[nodiscard]] EntryStatus status(const OsPath* name);
  // Opens the directory (as `status`) that st describes, reads its names but "." and ".." and
  // makes it the deepest level. Failure (nothing entered): the records of getDirectoryContents of
  // the path; a directory other than the one st describes (a link or another directory put in
  // its place) is inappropriate type "directory changed during the walk".
  void enter(const OsPath* name, const EntryStatus& st);
  // unlink(2) of the deepest level's entry (or of the top path). Location "removeLink".
  void removeFile(const OsPath* name);
  // rmdir(2) of the deepest level's entry (or of the top path), retried while interrupted.
  // Location "removeDirectory".
  void removeDirectory(const OsPath* name);
  // Closes the deepest level and removes its directory from its parent (rmdir, as
  // `removeDirectory`); the level is left also when that fails.
  void leaveAndRemove();
  // chmod of the entry (as `status`) to mode, a link never followed; failures dropped.
  void setModeQuietly(const OsPath* name, platform::FileMode mode);
  // The whole path of the deepest level's entry (the top path for none).
  [[nodiscard]] OsPath pathOf(const OsPath* name) const;

 private:
  struct Level {
    OsPath name;  // in the parent; empty for the top
    std::uint64_t dev;
    std::uint64_t ino;
    int fd;  // -1 while closed
    std::vector<OsPath> names;
    std::size_t next;
    std::size_t pathLength;  // of path_ before the level's name was put on it
  };
  // The descriptor of level k, reopened when it was closed. Failure: as `enter`'s open, for the
  // level that could not be reached again.
  int fdOf(std::size_t k);
  // Runs call(dirfd, name) for the entry: the top path against the working directory, or the
  // name against the deepest level's descriptor.
  template <class Call>
  int onEntry(const OsPath* name, Call&& call);
  OsPath top_;
  std::string path_;  // the deepest level's whole path
  std::vector<Level> levels_;
};

// st_mode of stat(2) (retried while interrupted), or of lstat(2) when not following, or
// nothing when the call fails.
[[nodiscard]] std::optional<platform::FileMode> statMode(const OsPath& path, bool follow = true);
// mkdir(path, mode), retried while interrupted: the errno, 0 on success.
[[nodiscard]] int mkdirErrno(const OsPath& path, platform::FileMode mode);
// Raises posixcall's record for err, located at `location`, naming the path.
[[noreturn]] void throwErrnoPath(int err, std::u32string_view location, const OsPath& path);
[[noreturn]] void throwErrnoNoPath(int err);
// The variables "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
// "XDG_DATA_DIRS" and "XDG_CONFIG_DIRS" as native strings.
[[nodiscard]] const OsString& xdgVariable(XdgDirectory kind);
[[nodiscard]] const OsString& xdgVariable(XdgDirectoryList kind);
}  // namespace detail

template <class F>
decltype(auto) withRealpath(const char* path, F&& action) {
  char buffer[realpathBufferSize];
  if (c_realpath(path, buffer) == nullptr) detail::throwErrnoNoPath(errno);
  return std::forward<F>(action)(static_cast<const char*>(buffer));
}

}  // namespace foundry::system_directory_internal_posix
