// System.Directory
//
// The directory operations of System.Directory.OsPath for paths held as character strings
// (`Locator`): every path argument is encoded with the file-system encoding into an `OsPath`,
// in argument order and before anything else happens, the `OsPath` operation runs, and every
// path result is decoded back (each element of a list, before the list is returned). The
// behaviour, the locations and the errors are the `OsPath` operation's, unchanged; a conversion
// failure is raised as the encoding raises it, before any system call.
//
//   namespace d = foundry::system_directory;
//   d::createDirectoryIfMissing(true, U"/tmp/app/cache");
//   d::copyFile(U"/etc/hostname", U"/tmp/app/hostname");    // atomic, with the mode
//   d::findExecutable(U"sh");                                // U"/usr/bin/sh", say
//   d::getXdgDirectory(d::XdgCache, U"app");                 // U"/home/u/.cache/app"
//   d::exeExtension();                                       // U""
//   d::removePathForcibly(U"/tmp/app");
//
// The value types (`Permissions`, `FileType`, `XdgDirectory`, `XdgDirectoryList`) are those of
// System.Directory.OsPath; times, sizes and booleans pass unchanged. Each wrapper is inline and
// forwards to the `OsPath` face; the conversions are compiled in the library. Nothing here keeps
// state.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>

#include "System/Directory/OsPath.hpp"

namespace foundry::system_directory {

// The platform's character-string path.
using Locator = platform::String;

using system_directory_ospath::DirectoryLink;
using system_directory_ospath::executable;
using system_directory_ospath::File;
using system_directory_ospath::FileType;
using system_directory_ospath::Permissions;
using system_directory_ospath::readable;
using system_directory_ospath::searchable;
using system_directory_ospath::setOwnerExecutable;
using system_directory_ospath::setOwnerReadable;
using system_directory_ospath::setOwnerSearchable;
using system_directory_ospath::setOwnerWritable;
using system_directory_ospath::SymbolicLink;
using system_directory_ospath::writable;
using system_directory_ospath::XdgCache;
using system_directory_ospath::XdgConfig;
using system_directory_ospath::XdgConfigDirs;
using system_directory_ospath::XdgData;
using system_directory_ospath::XdgDataDirs;
using system_directory_ospath::XdgDirectory;
using system_directory_ospath::XdgDirectoryList;
using system_directory_ospath::XdgState;
// `Directory` (the constructor) is also offered: system_directory_internal_common::Directory.
using system_directory_ospath::Directory;

namespace detail {
// A path in: encoded with the file-system encoding (its failure raised as it comes).
[[nodiscard]] system_directory_ospath::OsPath toOsPath(const Locator& p);
[[nodiscard]] std::vector<system_directory_ospath::OsPath> toOsPaths(const std::vector<Locator>& ps);
// A path out: decoded with the file-system encoding.
[[nodiscard]] Locator fromOsPath(const system_directory_ospath::OsPath& p);
[[nodiscard]] std::vector<Locator> fromOsPaths(const std::vector<system_directory_ospath::OsPath>& ps);
[[nodiscard]] std::optional<Locator> fromOsPath(const std::optional<system_directory_ospath::OsPath>& p);
}  // namespace detail

// A predicate on candidates in their character form; it may do I/O.
using LocatorPredicate = std::function<bool(const Locator&)>;

// ---- Copying, renaming and removing (System.Directory.OsPath) --------------------------------

inline void copyFile(const Locator& from, const Locator& to) {
  system_directory_ospath::OsPath f = detail::toOsPath(from);
  system_directory_ospath::OsPath t = detail::toOsPath(to);
  system_directory_ospath::copyFile(f, t);
}
inline void copyFileWithMetadata(const Locator& from, const Locator& to) {
  system_directory_ospath::OsPath f = detail::toOsPath(from);
  system_directory_ospath::OsPath t = detail::toOsPath(to);
  system_directory_ospath::copyFileWithMetadata(f, t);
}
inline void copyPermissions(const Locator& from, const Locator& to) {
  system_directory_ospath::OsPath f = detail::toOsPath(from);
  system_directory_ospath::OsPath t = detail::toOsPath(to);
  system_directory_ospath::copyPermissions(f, t);
}
inline void renameFile(const Locator& from, const Locator& to) {
  system_directory_ospath::OsPath f = detail::toOsPath(from);
  system_directory_ospath::OsPath t = detail::toOsPath(to);
  system_directory_ospath::renameFile(f, t);
}
inline void renameDirectory(const Locator& from, const Locator& to) {
  system_directory_ospath::OsPath f = detail::toOsPath(from);
  system_directory_ospath::OsPath t = detail::toOsPath(to);
  system_directory_ospath::renameDirectory(f, t);
}
inline void renamePath(const Locator& from, const Locator& to) {
  system_directory_ospath::OsPath f = detail::toOsPath(from);
  system_directory_ospath::OsPath t = detail::toOsPath(to);
  system_directory_ospath::renamePath(f, t);
}
inline void removeDirectoryRecursive(const Locator& path) { system_directory_ospath::removeDirectoryRecursive(detail::toOsPath(path)); }
inline void removePathForcibly(const Locator& path) { system_directory_ospath::removePathForcibly(detail::toOsPath(path)); }
[[nodiscard]] inline Locator canonicalizePath(const Locator& path) {
  return detail::fromOsPath(system_directory_ospath::canonicalizePath(detail::toOsPath(path)));
}

// ---- Directories and the working directory -----------------------------------------------------

inline void createDirectory(const Locator& path) { system_directory_ospath::createDirectory(detail::toOsPath(path)); }
inline void createDirectoryIfMissing(bool createParents, const Locator& path) {
  system_directory_ospath::createDirectoryIfMissing(createParents, detail::toOsPath(path));
}
inline void removeDirectory(const Locator& path) { system_directory_ospath::removeDirectory(detail::toOsPath(path)); }
inline void removeFile(const Locator& path) { system_directory_ospath::removeFile(detail::toOsPath(path)); }
[[nodiscard]] inline std::vector<Locator> getDirectoryContents(const Locator& dir) {
  return detail::fromOsPaths(system_directory_ospath::getDirectoryContents(detail::toOsPath(dir)));
}
[[nodiscard]] inline std::vector<Locator> listDirectory(const Locator& dir) {
  return detail::fromOsPaths(system_directory_ospath::listDirectory(detail::toOsPath(dir)));
}
[[nodiscard]] inline Locator getCurrentDirectory() { return detail::fromOsPath(system_directory_ospath::getCurrentDirectory()); }
inline void setCurrentDirectory(const Locator& path) { system_directory_ospath::setCurrentDirectory(detail::toOsPath(path)); }
template <class A>
decltype(auto) withCurrentDirectory(const Locator& dir, A&& action) {
  return system_directory_ospath::withCurrentDirectory(detail::toOsPath(dir), std::forward<A>(action));
}

// ---- Metadata ---------------------------------------------------------------------------------

[[nodiscard]] inline Permissions getPermissions(const Locator& path) {
  return system_directory_ospath::getPermissions(detail::toOsPath(path));
}
inline void setPermissions(const Locator& path, const Permissions& p) {
  system_directory_ospath::setPermissions(detail::toOsPath(path), p);
}
[[nodiscard]] inline platform::UTCTime getModificationTime(const Locator& path) {
  return system_directory_ospath::getModificationTime(detail::toOsPath(path));
}
[[nodiscard]] inline platform::UTCTime getAccessTime(const Locator& path) {
  return system_directory_ospath::getAccessTime(detail::toOsPath(path));
}
inline void setModificationTime(const Locator& path, const platform::UTCTime& t) {
  system_directory_ospath::setModificationTime(detail::toOsPath(path), t);
}
inline void setAccessTime(const Locator& path, const platform::UTCTime& t) {
  system_directory_ospath::setAccessTime(detail::toOsPath(path), t);
}
[[nodiscard]] inline platform::Integer getFileSize(const Locator& path) {
  return system_directory_ospath::getFileSize(detail::toOsPath(path));
}
[[nodiscard]] inline bool doesFileExist(const Locator& path) { return system_directory_ospath::doesFileExist(detail::toOsPath(path)); }
[[nodiscard]] inline bool doesDirectoryExist(const Locator& path) {
  return system_directory_ospath::doesDirectoryExist(detail::toOsPath(path));
}
[[nodiscard]] inline bool doesPathExist(const Locator& path) { return system_directory_ospath::doesPathExist(detail::toOsPath(path)); }
[[nodiscard]] inline bool pathIsSymbolicLink(const Locator& path) {
  return system_directory_ospath::pathIsSymbolicLink(detail::toOsPath(path));
}
// A second name of `pathIsSymbolicLink`.
[[nodiscard]] inline bool isSymbolicLink(const Locator& path) { return pathIsSymbolicLink(path); }

// ---- Links and paths ----------------------------------------------------------------------------

inline void createFileLink(const Locator& target, const Locator& link) {
  system_directory_ospath::OsPath t = detail::toOsPath(target);
  system_directory_ospath::OsPath l = detail::toOsPath(link);
  system_directory_ospath::createFileLink(t, l);
}
inline void createDirectoryLink(const Locator& target, const Locator& link) {
  system_directory_ospath::OsPath t = detail::toOsPath(target);
  system_directory_ospath::OsPath l = detail::toOsPath(link);
  system_directory_ospath::createDirectoryLink(t, l);
}
inline void removeDirectoryLink(const Locator& link) { system_directory_ospath::removeDirectoryLink(detail::toOsPath(link)); }
[[nodiscard]] inline Locator getSymbolicLinkTarget(const Locator& link) {
  return detail::fromOsPath(system_directory_ospath::getSymbolicLinkTarget(detail::toOsPath(link)));
}
[[nodiscard]] inline Locator makeAbsolute(const Locator& path) {
  return detail::fromOsPath(system_directory_ospath::makeAbsolute(detail::toOsPath(path)));
}
[[nodiscard]] inline Locator makeRelativeToCurrentDirectory(const Locator& path) {
  return detail::fromOsPath(system_directory_ospath::makeRelativeToCurrentDirectory(detail::toOsPath(path)));
}

// ---- Well-known directories ---------------------------------------------------------------------

[[nodiscard]] inline Locator getHomeDirectory() { return detail::fromOsPath(system_directory_ospath::getHomeDirectory()); }
[[nodiscard]] inline Locator getUserDocumentsDirectory() {
  return detail::fromOsPath(system_directory_ospath::getUserDocumentsDirectory());
}
[[nodiscard]] inline Locator getTemporaryDirectory() { return detail::fromOsPath(system_directory_ospath::getTemporaryDirectory()); }
[[nodiscard]] inline Locator getAppUserDataDirectory(const Locator& app) {
  return detail::fromOsPath(system_directory_ospath::getAppUserDataDirectory(detail::toOsPath(app)));
}
[[nodiscard]] inline Locator getXdgDirectory(XdgDirectory kind, const Locator& suffix) {
  return detail::fromOsPath(system_directory_ospath::getXdgDirectory(kind, detail::toOsPath(suffix)));
}
[[nodiscard]] inline std::vector<Locator> getXdgDirectoryList(XdgDirectoryList kind) {
  return detail::fromOsPaths(system_directory_ospath::getXdgDirectoryList(kind));
}

// ---- Finding files --------------------------------------------------------------------------

// The executable-file extension as characters (`so` of the native constant): "".
[[nodiscard]] platform::String exeExtension();

// The searches of System.Directory.OsPath; a predicate is handed each candidate decoded.
[[nodiscard]] std::optional<Locator> findFile(const std::vector<Locator>& dirs, const Locator& name);
[[nodiscard]] std::optional<Locator> findFileWith(const LocatorPredicate& pred, const std::vector<Locator>& dirs,
                                                  const Locator& name);
[[nodiscard]] std::vector<Locator> findFiles(const std::vector<Locator>& dirs, const Locator& name);
[[nodiscard]] std::vector<Locator> findFilesWith(const LocatorPredicate& pred, const std::vector<Locator>& dirs,
                                                 const Locator& name);
[[nodiscard]] inline std::optional<Locator> findExecutable(const Locator& name) {
  return detail::fromOsPath(system_directory_ospath::findExecutable(detail::toOsPath(name)));
}
[[nodiscard]] inline std::vector<Locator> findExecutables(const Locator& name) {
  return detail::fromOsPaths(system_directory_ospath::findExecutables(detail::toOsPath(name)));
}
[[nodiscard]] std::vector<Locator> findExecutablesInDirectories(const std::vector<Locator>& dirs,
                                                                const Locator& name);

}  // namespace foundry::system_directory
