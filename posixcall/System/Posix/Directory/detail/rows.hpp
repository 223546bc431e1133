// posixcall/System/Posix/Directory/detail/rows.hpp
//
// Not to be included directly: the path operations of System.Posix.Directory, .ByteString and
// .PosixPath, written once. The including module defines POSIXCALL_PATH (its path type) and
// POSIXCALL_FLAVOUR (posixcall's flavour of it), then includes this file inside its namespace;
// the file undefines both. No include guard.
//
// The path operations turn the path into a NUL-terminated string as the flavour does (a byte
// path with a NUL byte raises the "checkForInteriorNuls" record before any call), make the C call
// again while it is interrupted, and raise any other failure as the errno record located at the
// operation's name with the path as file name (a byte path in its message form). Names and the
// working directory come back as new values of the flavour's type (the character flavour decodes
// them with the file-system encoding, fetched for each).

// mkdir(2) with the mode (less the process's creation mask). Location "createDirectory".
inline void createDirectory(const POSIXCALL_PATH& path, FileMode mode) {
  posixcall::detail::DirOps<POSIXCALL_FLAVOUR>::createDirectory(path, mode);
}
// rmdir(2). Location "removeDirectory".
inline void removeDirectory(const POSIXCALL_PATH& path) {
  posixcall::detail::DirOps<POSIXCALL_FLAVOUR>::removeDirectory(path);
}
// chdir(2): the working directory of every thread of the process. Location
// "changeWorkingDirectory".
inline void changeWorkingDirectory(const POSIXCALL_PATH& path) {
  posixcall::detail::DirOps<POSIXCALL_FLAVOUR>::changeWorkingDirectory(path);
}
// opendir(3): a stream over the directory's entries, which the caller closes with
// `closeDirStream`. Location "openDirStream".
[[nodiscard]] inline DirStream openDirStream(const POSIXCALL_PATH& path) {
  return posixcall::detail::DirOps<POSIXCALL_FLAVOUR>::openDirStream(path);
}
// The next entry's name in the C library's order, "." and ".." included; the empty name at the
// end of the stream. A read interrupted by a signal is made again; a failed read raises the
// errno record located at "readDirStream", with no file name (never a short listing).
[[nodiscard]] inline POSIXCALL_PATH readDirStream(DirStream d) {
  return posixcall::detail::DirOps<POSIXCALL_FLAVOUR>::readDirStreamMaybe(d).value_or(POSIXCALL_PATH());
}
// getcwd(3) into 4096 bytes, the buffer doubled while the directory's path does not fit, so a
// path of any length comes back whole. Failure: the errno record located at
// "getWorkingDirectory", with no file name (ENOENT when the directory was removed).
[[nodiscard]] inline POSIXCALL_PATH getWorkingDirectory() {
  return posixcall::detail::DirOps<POSIXCALL_FLAVOUR>::getWorkingDirectory(4096);
}

#undef POSIXCALL_PATH
#undef POSIXCALL_FLAVOUR
