// posixcall/System/Posix/IO/detail/rows.hpp
//
// Not to be included directly: the open operations of System.Posix.IO, .ByteString and
// .PosixString, written once. The including module defines POSIXCALL_PATH (its path type) and
// POSIXCALL_FLAVOUR (posixcall's flavour of it), then includes this file inside its namespace;
// the file undefines both. No include guard.
//
// Each converts the path as its flavour does (a byte path with a NUL byte raises the
// "checkForInteriorNuls" record before any call), runs `openat_` again while it fails with EINTR,
// and raises any other failure as the errno record located at "openFdAt" with the path as file
// name (a byte path in its message form). The open is an interruptible point: an asynchronous
// exception thrown to a thread waiting in it (a FIFO without its other end) is raised there.
// The descriptor belongs to the caller.

// Opens the path relative to the directory (the current one when nothing) with the mode and
// flags as given.
[[nodiscard]] inline Fd openFdAt(platform::Maybe<Fd> dir, const POSIXCALL_PATH& path, OpenMode mode,
                                 const OpenFileFlags& flags) {
  return posixcall::detail::OpenOps<POSIXCALL_FLAVOUR>::openFdAt(dir, path, mode, flags);
}
// Opens the path relative to the current directory.
[[nodiscard]] inline Fd openFd(const POSIXCALL_PATH& path, OpenMode mode, const OpenFileFlags& flags) {
  return posixcall::detail::OpenOps<POSIXCALL_FLAVOUR>::openFdAt(std::nullopt, path, mode, flags);
}
// Creates the file with the mode if it is missing and empties it if it is there: write only,
// `trunc` and `creat` of the mode (O_WRONLY | O_CREAT | O_TRUNC).
[[nodiscard]] inline Fd createFileAt(platform::Maybe<Fd> dir, const POSIXCALL_PATH& path, FileMode mode) {
  return posixcall::detail::OpenOps<POSIXCALL_FLAVOUR>::openFdAt(dir, path, WriteOnly,
                                                                 posixcall::detail::createFlags(mode));
}
[[nodiscard]] inline Fd createFile(const POSIXCALL_PATH& path, FileMode mode) {
  return posixcall::detail::OpenOps<POSIXCALL_FLAVOUR>::openFdAt(std::nullopt, path, WriteOnly,
                                                                 posixcall::detail::createFlags(mode));
}

#undef POSIXCALL_PATH
#undef POSIXCALL_FLAVOUR
