// System.Directory.OsPath
//
// Portable directory and file operations on native paths (`OsPath`, bytes on this platform):
// permissions, times, sizes and existence tests; symbolic and hard links; renaming; making a
// path absolute or relative to the working directory; and the value types they take and give.
//
//   namespace d = system_directory_ospath;
//   using system_ospath::operator""_osp;
//   d::doesDirectoryExist(U"/tmp"_osp);                          // true
//   d::Permissions p = d::getPermissions(U"notes.txt"_osp);
//   d::setPermissions(U"notes.txt"_osp, d::setOwnerWritable(false, p));
//   d::createFileLink(U"notes.txt"_osp, U"latest"_osp);
//   d::getSymbolicLinkTarget(U"latest"_osp);                     // "notes.txt"
//   d::getModificationTime(U"/missing"_osp);
//       // IOException "/missing: getModificationTime:getFileStatus: does not exist (...)"
//
// Failures are the platform's I/O error record (`platform::IOException`): the system's error
// kind and text, a location that lists the operations the failure passed through outermost
// first, joined by ":" ("getModificationTime:getFileStatus"), and the path as file name. An
// operation whose table row says "path set" names its own path argument, decoded for display
// (UTF-8, U+FFFD for a byte that does not decode). A path holding a NUL byte fails before any
// system call. Every operation may run on any number of threads at once; nothing here keeps
// state, and the working directory is the process's.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/time.hpp>
#include <platform/numeric/integer.hpp>

#include "System/Directory/Internal/Common.hpp"

namespace system_posix_files_common {
class FileStatus;
}

namespace system_directory_ospath {

using system_directory_internal_common::OsPath;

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
