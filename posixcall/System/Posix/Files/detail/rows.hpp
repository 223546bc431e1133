// posixcall/System/Posix/Files/detail/rows.hpp
//
// Not to be included directly: the path operations of System.Posix.Files, .ByteString and
// .PosixString, written once. The including module defines POSIXCALL_PATH (its path type) and
// POSIXCALL_FLAVOUR (posixcall's flavour of it), then includes this file inside its namespace;
// the file undefines both. No include guard.
//
// Each operation turns its path into a NUL-terminated string as its flavour does (a byte path
// with a NUL byte raises the "checkForInteriorNuls" record before any call), makes one C call
// (one per attempt where it retries) and raises the platform's I/O error record for errno with
// the operation's name as location and the path as file name (a byte path in its message
// form). The two-path operations put both paths in the location (the operation's name, " '",
// the first path, "' to '", the second path, "'") and no file name. Only `getFileStatus`
// retries an interrupted call.

// The status of the file, following a final symbolic link (stat(2)); retried while interrupted.
// Location "getFileStatus".
[[nodiscard]] inline FileStatus getFileStatus(const POSIXCALL_PATH& path) {
  return posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::getFileStatus(path);
}
// The status of a symbolic link itself (lstat(2)). Location "getSymbolicLinkStatus".
[[nodiscard]] inline FileStatus getSymbolicLinkStatus(const POSIXCALL_PATH& path) {
  return posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::getSymbolicLinkStatus(path);
}
// The extended status request (statx's arguments in its order): converts the path, then raises
// `getExtendedFileStatus_`'s unsupported-operation record; never returns.
[[noreturn]] inline ExtendedFileStatus getExtendedFileStatus(platform::Maybe<Fd> dir,
                                                             const POSIXCALL_PATH& path,
                                                             StatxFlags flags, StatxMask mask) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::getExtendedFileStatus(dir, path, flags, mask);
}
// Whether the caller may read, write and execute the file as asked (access(2); all three false
// test existence). EPERM, EACCES, ETXTBSY and EROFS answer false; any other failure raises.
// Location "fileAccess".
[[nodiscard]] inline bool fileAccess(const POSIXCALL_PATH& path, bool read, bool write, bool execute) {
  return posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::fileAccess(path, read, write, execute);
}
// Whether the file exists, following symbolic links (access(2) with F_OK): ENOENT answers false,
// any other failure raises. Location "fileExist".
[[nodiscard]] inline bool fileExist(const POSIXCALL_PATH& path) {
  return posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::fileExist(path);
}
// chmod(2). Location "setFileMode".
inline void setFileMode(const POSIXCALL_PATH& path, FileMode mode) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::setFileMode(path, mode);
}
// mkfifo(3). Location "createNamedPipe".
inline void createNamedPipe(const POSIXCALL_PATH& path, FileMode mode) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::createNamedPipe(path, mode);
}
// mknod(2) with the mode (type bits included) and device number. Location "createDevice".
inline void createDevice(const POSIXCALL_PATH& path, FileMode mode, platform::DeviceID device) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::createDevice(path, mode, device);
}
// A new hard link to an existing file (link(2)). Location "createLink" (two-path text).
inline void createLink(const POSIXCALL_PATH& existing, const POSIXCALL_PATH& link) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::createLink(existing, link);
}
// unlink(2). Location "removeLink".
inline void removeLink(const POSIXCALL_PATH& path) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::removeLink(path);
}
// A symbolic link at `link` holding `target` (symlink(2)). Location "createSymbolicLink"
// (two-path text).
inline void createSymbolicLink(const POSIXCALL_PATH& target, const POSIXCALL_PATH& link) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::createSymbolicLink(target, link);
}
// The target of a symbolic link, all of it (readlink(2) into 4096 bytes, the buffer doubled
// while the target fills it). Location "readSymbolicLink"; a path that is no link fails with
// EINVAL.
[[nodiscard]] inline POSIXCALL_PATH readSymbolicLink(const POSIXCALL_PATH& path) {
  return posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::readLink(path, 4096);
}
// rename(2). Location "rename" (two-path text).
inline void rename(const POSIXCALL_PATH& from, const POSIXCALL_PATH& to) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::rename(from, to);
}
// chown(2) and lchown(2). Locations "setOwnerAndGroup", "setSymbolicLinkOwnerAndGroup".
inline void setOwnerAndGroup(const POSIXCALL_PATH& path, platform::UserID owner,
                             platform::GroupID group) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::setOwnerAndGroup(path, owner, group);
}
inline void setSymbolicLinkOwnerAndGroup(const POSIXCALL_PATH& path, platform::UserID owner,
                                         platform::GroupID group) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::setSymbolicLinkOwnerAndGroup(path, owner, group);
}
// The access and modification times in whole seconds, as passed (utime(2)). Location
// "setFileTimes".
inline void setFileTimes(const POSIXCALL_PATH& path, platform::EpochTime access,
                         platform::EpochTime modification) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::setFileTimes(path, access, modification);
}
// Both times to the current time, of the file (utime(2)) or of a link itself (lutimes(3)); a
// missing file is not created. Locations "touchFile", "touchSymbolicLink".
inline void touchFile(const POSIXCALL_PATH& path) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::touchFile(path);
}
inline void touchSymbolicLink(const POSIXCALL_PATH& path) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::touchSymbolicLink(path);
}
// The two times as `toCTimeSpec` gives them (utimensat(2) at the current directory), of the
// file a final link names or of the link itself. Locations "setFileTimesHiRes",
// "setSymbolicLinkTimesHiRes".
inline void setFileTimesHiRes(const POSIXCALL_PATH& path, POSIXTime access, POSIXTime modification) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::setFileTimesHiRes(path, access, modification);
}
inline void setSymbolicLinkTimesHiRes(const POSIXCALL_PATH& path, POSIXTime access,
                                      POSIXTime modification) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::setSymbolicLinkTimesHiRes(path, access,
                                                                          modification);
}
// truncate(2) to the size (a negative one is the system's EINVAL). Location "setFileSize".
inline void setFileSize(const POSIXCALL_PATH& path, platform::FileOffset size) {
  posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::setFileSize(path, size);
}
// pathconf(3): converts the path, then maps the selector (`pathVarConst`'s failures), then
// calls. A limit the system does not have comes back as -1; any other -1 raises. Location
// "getPathVar".
[[nodiscard]] inline platform::Int64 getPathVar(const POSIXCALL_PATH& path, PathVar v) {
  return posixcall::detail::FileOps<POSIXCALL_FLAVOUR>::getPathVar(path, v);
}

#undef POSIXCALL_PATH
#undef POSIXCALL_FLAVOUR
