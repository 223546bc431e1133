// System.Directory.OsPath
//
// Portable directory and file operations on native paths (`OsPath`, bytes on this platform):
// permissions, times, sizes and existence tests; directories and their listing; symbolic and
// hard links; renaming, with and without kind checks; copying a file atomically or with its
// metadata; removing whole trees; making a path absolute, relative or canonical; the home, XDG
// and temporary directories; finding files and executables along directory lists and PATH; and
// the value types they take and give.
//
//   #include "System/OsPath.hpp"
//   namespace d = foundry::system_directory_ospath;
//   using foundry::system_ospath::operator""_osp;
//   d::doesDirectoryExist(U"/tmp"_osp);                          // true
//   d::Permissions p = d::getPermissions(U"notes.txt"_osp);
//   d::setPermissions(U"notes.txt"_osp, d::setOwnerWritable(false, p));
//   d::createFileLink(U"notes.txt"_osp, U"latest"_osp);
//   d::getSymbolicLinkTarget(U"latest"_osp);                     // "notes.txt"
//   d::getModificationTime(U"/missing"_osp);
//       // IOException "/missing: getModificationTime:getFileStatus: does not exist (...)"
//   d::copyFile(U"notes.txt"_osp, U"backup/notes.txt"_osp);    // the old backup or the new one
//   d::findExecutable(U"sh"_osp);                                // "/usr/bin/sh", say
//   d::getXdgDirectory(d::XdgConfig, U"tool"_osp);               // "/home/u/.config/tool"
//   d::canonicalizePath(U"/tmp/../tmp/new/x"_osp);               // "/tmp/new/x"
//
// Failures are the platform's I/O error record (`platform::IOException`): the system's error
// kind and text, a location that lists the operations the failure passed through outermost
// first, joined by ":" ("getModificationTime:getFileStatus"), and the path as file name. An
// operation whose table row says "path set" names its own path argument, decoded for display
// (UTF-8, U+FFFD for a byte that does not decode). A path holding a NUL byte fails before any
// system call. Every operation may run on any number of threads at once; nothing here keeps
// state, and the working directory is the process's.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/time.hpp>
#include <platform/numeric/integer.hpp>

#include "System/Directory/Internal/Common.hpp"
#include "System/Directory/Internal/Config.hpp"

namespace foundry {
namespace system_posix_files_common {
class FileStatus;
}

namespace system_directory_ospath {

using system_directory_internal_common::OsPath;
using system_directory_internal_common::OsString;

// The value types, shared with System.Directory.
using system_directory_internal_common::DirectoryLink;
using system_directory_internal_common::executable;
using system_directory_internal_common::File;
using system_directory_internal_common::FileType;
using system_directory_internal_common::Permissions;
using system_directory_internal_common::readable;
using system_directory_internal_common::searchable;
using system_directory_internal_common::SymbolicLink;
using system_directory_internal_common::writable;
using system_directory_internal_common::XdgCache;
using system_directory_internal_common::XdgConfig;
using system_directory_internal_common::XdgConfigDirs;
using system_directory_internal_common::XdgData;
using system_directory_internal_common::XdgDataDirs;
using system_directory_internal_common::XdgDirectory;
using system_directory_internal_common::XdgDirectoryList;
using system_directory_internal_common::XdgState;
// `Directory` (the constructor) is also offered: system_directory_internal_common::Directory.
using system_directory_internal_common::Directory;

// ---- Permissions ---------------------------------------------------------------------------

// The permissions of the path for the process's real user and group (stat, then access(2) for
// read, write and execute): `executable` for a non-directory, `searchable` for a directory. The
// empty path is ".". Location "getPermissions".
[[nodiscard]] Permissions getPermissions(const OsPath& path);
// Sets the owner's read, write and execute bits from the permissions (execute when `executable`
// or `searchable`); the group and other bits stay. The empty path is ".". Location
// "setPermissions".
void setPermissions(const OsPath& path, const Permissions& p);

// The permissions with one field replaced.
[[nodiscard]] constexpr Permissions setOwnerReadable(bool b, Permissions p) noexcept {
  p.readable = b;
  return p;
}
[[nodiscard]] constexpr Permissions setOwnerWritable(bool b, Permissions p) noexcept {
  p.writable = b;
  return p;
}
[[nodiscard]] constexpr Permissions setOwnerExecutable(bool b, Permissions p) noexcept {
  p.executable = b;
  return p;
}
[[nodiscard]] constexpr Permissions setOwnerSearchable(bool b, Permissions p) noexcept {
  p.searchable = b;
  return p;
}

// ---- Times and sizes ------------------------------------------------------------------------

// The modification and the access time (stat, following links), to the nanosecond. The empty
// path is ".". Locations "getModificationTime" and "getAccessTime".
[[nodiscard]] platform::UTCTime getModificationTime(const OsPath& path);
[[nodiscard]] platform::UTCTime getAccessTime(const OsPath& path);
// Sets one time (utimensat(2), a final link followed), leaving the other as it is. The empty
// path is ".". Locations "setModificationTime:setFileTimes" and "setAccessTime:setFileTimes",
// path set.
void setModificationTime(const OsPath& path, const platform::UTCTime& t);
void setAccessTime(const OsPath& path, const platform::UTCTime& t);
// The size stat reports (following links; a directory's too). The empty path does not exist.
// Location "getFileSize".
[[nodiscard]] platform::Integer getFileSize(const OsPath& path);

// ---- Existence and kind ------------------------------------------------------------------------
// stat(2), following links; any I/O error answers false (a missing path, a dangling link, a path
// through a regular file, a component that may not be searched). No location.

// The path exists and is not a directory (a device, a pipe or a socket counts as a file).
[[nodiscard]] bool doesFileExist(const OsPath& path);
// The path exists and is a directory.
[[nodiscard]] bool doesDirectoryExist(const OsPath& path);
// The path exists.
[[nodiscard]] bool doesPathExist(const OsPath& path);
// Whether the path itself is a symbolic link (lstat(2)). Failure: a missing path raises.
// Location "pathIsSymbolicLink", path set.
[[nodiscard]] bool pathIsSymbolicLink(const OsPath& path);

// ---- Directories ---------------------------------------------------------------------------

// mkdir(path, 0777 less the umask), retried while interrupted. Failure: location
// "createDirectory" and the path (already-exists for anything there, does-not-exist for a
// missing parent).
void createDirectory(const OsPath& path);

// Creates the directory (mode 0777 less the umask) and, with createParents, every missing
// directory above it: the path is simplified ("." and doubled separators go, ".." stays), then
// the deepest directory is tried first and the chain toward the root walked only while a parent
// is missing, so one mkdir is made when the parents exist (none when the directory exists). An
// existing directory, or a link to one, is no error; the empty path does nothing. Failure: the
// mkdir's record (location "createDirectory", the directory that failed): already-exists for an
// existing non-directory, does-not-exist for a missing parent without createParents.
void createDirectoryIfMissing(bool createParents, const OsPath& path);

// rmdir(2), retried while interrupted; a non-empty directory fails. Location "removeDirectory".
void removeDirectory(const OsPath& path);

// Every name in the directory, "." and ".." included, in the order the system gives them (not
// sorted), all read before the call returns; names are single components, not joined to the
// directory. Failure: "getDirectoryContents" in front of the location of the failing call
// ("openDirStream", "readDirStream", "closeDirStream"), the path as file name; a directory
// removed before or while it is read fails at "readDirStream" with does-not-exist.
[[nodiscard]] std::vector<OsPath> getDirectoryContents(const OsPath& path);
// The same without "." and "..", in the same order.
[[nodiscard]] std::vector<OsPath> listDirectory(const OsPath& path);

// ---- The working directory --------------------------------------------------------------------
// One for the whole process: a change affects every thread while it is in effect.

// getcwd(3). Failure: location "getCurrentDirectory:getWorkingDirectory"; a removed directory
// is does-not-exist with the description "Current working directory no longer exists".
[[nodiscard]] OsPath getCurrentDirectory();
// chdir(2), retried while interrupted. Location "changeWorkingDirectory".
void setCurrentDirectory(const OsPath& path);
// Runs action() with dir as the working directory and puts the old one back on every exit, also
// when changing into dir fails; yields the action's result. The old directory is read with
// asynchronous exceptions masked, the change and the action run in the caller's masking state.
// Failure: `getCurrentDirectory`'s, the change's, the action's, or the restoring change's.
template <class A>
decltype(auto) withCurrentDirectory(const OsPath& dir, A&& action);

// ---- Links, renaming and absolute paths ---------------------------------------------------------

// A symbolic link at `link` holding `target`, which need not exist (symlink(2)). Failure: an
// existing `link` raises already-exists. Locations "createFileLink:createSymbolicLink '...' to
// '...'" and "createDirectoryLink:...": on this platform both make the same link.
void createFileLink(const OsPath& target, const OsPath& link);
void createDirectoryLink(const OsPath& target, const OsPath& link);
// Removes a symbolic link (unlink(2)), never its target. Location "removeDirectoryLink:removeLink".
void removeDirectoryLink(const OsPath& link);
// The target a symbolic link holds, byte for byte. Location
// "getSymbolicLinkTarget:readSymbolicLink".
[[nodiscard]] OsPath getSymbolicLinkTarget(const OsPath& link);
// Renames a file, directory or link as rename(2) does (a directory replaces an empty one).
// Location "renamePath:rename '...' to '...'".
void renamePath(const OsPath& from, const OsPath& to);
// Removes a file (unlink(2)); a directory fails. Location "removeLink".
void removeFile(const OsPath& path);

// The path behind the working directory when relative (none is read for an absolute one), then
// simplified ("." and doubled separators go, ".." stays, links are not looked at), ending in a
// separator exactly when the argument does: "." is the working directory, "./" the same with a
// "/", ".." the working directory and "/..". Failure: the getcwd record with location
// "makeAbsolute:prependCurrentDirectory:getWorkingDirectory", the argument as file name.
[[nodiscard]] OsPath makeAbsolute(const OsPath& path);
// The path relative to the working directory when it lies below it ("." for the directory
// itself), otherwise unchanged; neither made absolute nor simplified first. Failure:
// `getCurrentDirectory`'s.
[[nodiscard]] OsPath makeRelativeToCurrentDirectory(const OsPath& path);

// ---- Copying ---------------------------------------------------------------------------------

// Copies the contents and the permission bits of `from` to `to`, replacing `to` in one step:
// the bytes go to a new temporary file beside `to` (".copyFile" and six characters, ".tmp",
// created 0600), which gets the source's mode (failures of that dropped) and is renamed onto
// `to` at the end. Readers of `to` see the old file or the whole new one; on any failure the
// temporary file is removed and `to` is as it was. Copying a file onto itself works. Runs masked
// but for the copy itself, which runs in the caller's masking state. Failure: "copyFile:
// atomicCopyFileContents:withReplacementFile:" in front of the failing step's location
// ("copyFileToHandle:openFdAt" and the source for a missing source; "openBinaryTempFile" and
// the directory for a missing or unwritable one; "renameFile:..." for the rename, "is a
// directory" naming `to` when it is one).
void copyFile(const OsPath& from, const OsPath& to);
// Copies the contents into `to` in place (not atomic), then the owner and the group (failures
// dropped), the mode and the access and modification times. The source is opened, and must not
// be a directory, before `to` is; `to` is refused when it is the source itself (through any
// link) and is emptied only then, so a failed open leaves it as it was; a new `to` is created
// 0600 and gets the source's mode at the end. Location "copyFileWithMetadata"
// (":getFileStatus" for the source's status, ":copyFileContents:..." for the copy,
// ":setFileMode" and ":setFileTimes" for the last steps).
void copyFileWithMetadata(const OsPath& from, const OsPath& to);
// chmod of `to` to the whole mode of `from` (stat, a final link followed). Locations
// "copyPermissions:getFileStatus" and "copyPermissions:setFileMode".
void copyPermissions(const OsPath& from, const OsPath& to);

// ---- Renaming and removing trees ------------------------------------------------------------

// Renames anything but a directory (rename(2)): `from` that is a directory (lstat) fails with
// inappropriate type "is a directory" naming it, and so does a failed rename onto a directory,
// naming `to`; another failure of the rename is its own ("renamePath:rename ..."). A symbolic
// link is renamed as a link. Location "renameFile".
void renameFile(const OsPath& from, const OsPath& to);
// Renames a directory or a link to one (stat): anything else fails with inappropriate type "not
// a directory" at "renameDirectory:renameDirectory", naming `from`. Location "renameDirectory".
void renameDirectory(const OsPath& from, const OsPath& to);
// Removes the directory and everything below it, depth first in directory order, each
// directory after its contents; a symbolic link is removed as a link, never followed, so nothing
// outside the tree is touched. The path itself must be a directory, not a link to one
// (inappropriate type "not a directory", naming it). The first failure stops the removal, with
// the nesting in its location ("removeDirectoryRecursive:removeContentsRecursive:
// removePathRecursive:removeContentsRecursive:removeLink"); what was removed stays removed.
// The tree is walked by directory descriptors (each directory opened from its parent's with
// O_NOFOLLOW and checked to be the one lstat saw), so a link swapped in meanwhile is not entered
// (inappropriate type "directory changed during the walk", or the open's "Not a directory", at
// "getDirectoryContents") and no path length limits the depth. Constant C++ stack depth and a
// bounded number of descriptors whatever the depth of the tree.
void removeDirectoryRecursive(const OsPath& path);
// Removes the path whatever it is, as much of it as can be: a directory is made readable,
// writable and searchable by its owner first (failures dropped), then every entry and the
// directory itself are tried, and the first failure met (in directory order, depth first) is
// raised once everything was tried. A path that does not exist, or an entry that vanishes
// meanwhile, is no error. Links are removed, never followed (the walk, and the permission change
// of each directory, go by descriptors as `removeDirectoryRecursive`'s). Location
// "removePathForcibly", once for each level of the tree the failure passed through.
void removePathForcibly(const OsPath& path);

// ---- Canonical paths ------------------------------------------------------------------------

// The absolute path with every symbolic link that can be resolved resolved: the longest existing
// leading part by realpath(3), a dangling link right after it followed by hand (at most 64 links
// in all; a loop ends with the path as it stood before the first such link), the rest appended
// as it is, then simplified ("." components go, ".." stays in the part realpath did not see) and
// without a trailing separator ("/" stays "/"). The empty path is the working directory. Raises
// only when a relative path needs the working directory and it cannot be read: the getcwd record
// with "canonicalizePath:prependCurrentDirectory:" in front, the argument as file name.
[[nodiscard]] OsPath canonicalizePath(const OsPath& path);

// ---- Well-known directories ------------------------------------------------------------------
// Environment variables are read at every call; one set to "" counts as set.

// HOME as it is (empty, relative or with a trailing "/" too), else the effective user's home
// directory from the user database, byte for byte. Location "getHomeDirectory".
[[nodiscard]] OsPath getHomeDirectory();
// The home directory followed by "/." and the name, byte for byte (HOME "" and name x give
// "/.x"). Location "getAppUserDataDirectory".
[[nodiscard]] OsPath getAppUserDataDirectory(const OsPath& app);
// The home directory. Location "getUserDocumentsDirectory".
[[nodiscard]] OsPath getUserDocumentsDirectory();
// TMPDIR as it is (not checked), else "/tmp". No location.
[[nodiscard]] OsPath getTemporaryDirectory();
// The kind's XDG_*_HOME when it is absolute, else the home directory </> ".local/share",
// ".config", ".cache" or ".local/state"; then </> suffix (an absolute suffix replaces the base),
// simplified ("." and doubled separators go, ".." stays). Location "getXdgDirectory" (and
// "getXdgDirectory:getHomeDirectory" for the home directory's failures).
[[nodiscard]] OsPath getXdgDirectory(XdgDirectory kind, const OsPath& suffix);
// XDG_DATA_DIRS or XDG_CONFIG_DIRS split at ':' with every empty entry as "." (so "" is "."),
// entries as they are; when unset "/usr/local/share/", "/usr/share/" or "/etc/xdg". Location
// "getXdgDirectoryList".
[[nodiscard]] std::vector<OsPath> getXdgDirectoryList(XdgDirectoryList kind);

// ---- Finding files ---------------------------------------------------------------------------
// A candidate is directory </> name, one for each directory in the order given (an absolute name
// is the one candidate, the directories unused); it is a hit when it exists and is not a
// directory after following links (any I/O error is a miss) and then the predicate holds (it is
// asked only about such candidates, and its exceptions end the search). No location of their
// own. The first-hit searches stop at the first hit; the others run to the end.

// The predicate of `findFileWith` and `findFilesWith`, which may do I/O.
using FilePredicate = std::function<bool(const OsPath&)>;

// The extension of executable files: empty on this platform.
using system_directory_internal_config::exeExtension;

// The first hit for the name in the directories, or nothing.
[[nodiscard]] std::optional<OsPath> findFile(const std::vector<OsPath>& dirs, const OsPath& name);
[[nodiscard]] std::optional<OsPath> findFileWith(const FilePredicate& pred, const std::vector<OsPath>& dirs,
                                                 const OsPath& name);
// Every hit, in search order (a directory listed twice gives its hit twice).
[[nodiscard]] std::vector<OsPath> findFiles(const std::vector<OsPath>& dirs, const OsPath& name);
[[nodiscard]] std::vector<OsPath> findFilesWith(const FilePredicate& pred, const std::vector<OsPath>& dirs,
                                                const OsPath& name);
// The first (every) hit along PATH whose permissions say executable (access(2) with the real
// ids), for the name with `exeExtension` added. PATH is read first (empty entries are "."), also
// for an absolute name; an unset PATH raises does-not-exist at `env var "PATH" not found`.
[[nodiscard]] std::optional<OsPath> findExecutable(const OsPath& name);
[[nodiscard]] std::vector<OsPath> findExecutables(const OsPath& name);
// Every executable hit for the name in the directories given.
[[nodiscard]] std::vector<OsPath> findExecutablesInDirectories(const std::vector<OsPath>& dirs,
                                                               const OsPath& name);

// ---- Internal steps ------------------------------------------------------------------------

namespace detail {
// Whether the path is a directory after following links (stat). Location "pathIsDirectory".
[[nodiscard]] bool pathIsDirectory(const OsPath& path);
// Sets the present times of the path (nothing at all when both are absent). The empty path is
// ".". Location "setFileTimes", path set.
void setFileTimes(const OsPath& path, const std::optional<platform::UTCTime>& access,
                  const std::optional<platform::UTCTime>& modification);
// chmod of the path to the status's whole st_mode (a final link followed). Location
// "setFileMode".
void applyModeFromMetadata(const system_posix_files_common::FileStatus& st, const OsPath& path);
// The status's access and modification times onto the path. Location "setFileTimes", path set.
void applyTimesFromMetadata(const system_posix_files_common::FileStatus& st, const OsPath& path);
// removeDirectoryRecursive with the path's own kind (lstat's) passed through kindOf first: the
// tests reach the directory-link case, which lstat never yields on this platform, through it.
void removeDirectoryRecursiveWith(FileType (*kindOf)(FileType), const OsPath& path);
}  // namespace detail

template <class A>
decltype(auto) withCurrentDirectory(const OsPath& dir, A&& action) {
  return platform::mask([&](platform::Restore restore) -> decltype(auto) {
    OsPath old = getCurrentDirectory();
    return system_directory_internal_common::detail::thenRelease(
        [&]() -> decltype(auto) {
          return restore([&]() -> decltype(auto) {
            setCurrentDirectory(dir);
            return std::forward<A>(action)();
          });
        },
        [&] { setCurrentDirectory(old); });
  });
}

}  // namespace system_directory_ospath
}  // namespace foundry
