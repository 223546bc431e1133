// System.Directory.Internal.Posix
//
// The layer of folderops that reaches the system, through posixcall's `PosixString` flavour: the
// status of a path (following a final link or not) and what is read from it (type, size, mode,
// times), the portable permissions of a path by access(2) and their writing back as owner bits,
// chmod, the two times by utimensat(2), the link and working-directory primitives, directory
// creation and listing, and `simplify`.
//
//   namespace b = system_directory_internal_posix;
//   auto st = b::getSymbolicLinkMetadata(U"/tmp"_osp);
//   b::fileTypeFromMetadata(st);                         // Directory
//   b::getAccessPermissions(U"/bin/sh"_osp);             // {true, false, true, false} as nobody
//   b::setTimes(p, std::nullopt, t);                     // modification time only
//
// Failures are posixcall's I/O error records: the C library's text for errno, the posixcall
// operation's name as location ("getFileStatus", "getSymbolicLinkStatus", "fileAccess",
// "setFileMode", ...) and the path as file name; `setTimes` has an empty location. A path
// holding a NUL byte fails before any call ("checkForInteriorNuls"). Nothing here keeps state;
// everything may run on any number of threads (the working directory is the process's).
#pragma once

#include <optional>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>
#include <platform/core/time.hpp>
#include <platform/numeric/integer.hpp>

#include "System/Directory/Internal/Common.hpp"
#include "System/Posix/Files/Common.hpp"

namespace system_directory_internal_posix {

using system_directory_internal_common::FileType;
using system_directory_internal_common::OsPath;
using system_directory_internal_common::Permissions;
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

// ---- Probes ------------------------------------------------------------------------------------
// The status questions that the existence tests and the directory creation ask without raising:
// the errno of the call is returned instead (0 on success). A path holding a NUL byte raises
// posixcall's "checkForInteriorNuls" record, as every call does.

namespace detail {
// st_mode of stat(2) (retried while interrupted), or of lstat(2) when not following, or
// nothing when the call fails.
[[nodiscard]] std::optional<platform::FileMode> statMode(const OsPath& path, bool follow = true);
// mkdir(path, mode), retried while interrupted: the errno, 0 on success.
[[nodiscard]] int mkdirErrno(const OsPath& path, platform::FileMode mode);
// Raises posixcall's record for err, located at `location`, naming the path.
[[noreturn]] void throwErrnoPath(int err, std::u32string_view location, const OsPath& path);
}  // namespace detail

}  // namespace system_directory_internal_posix
