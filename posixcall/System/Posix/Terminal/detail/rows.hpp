// posixcall/System/Posix/Terminal/detail/rows.hpp
//
// Not to be included directly: the terminal-name operations of System.Posix.Terminal,
// .ByteString and .PosixString, written once. The including module defines POSIXCALL_PATH (its
// name type) and POSIXCALL_FLAVOUR (posixcall's flavour of it), then includes this file inside
// its namespace; the file undefines both. No include guard.
//
// Each reads the name into a buffer of its own (the reentrant forms of the C calls: another
// thread's name is never returned) and builds the flavour's name from its bytes; a failure is
// the errno record located at the operation's name, with no file name, and no call is retried.

// The name of the terminal open on the descriptor (ttyname_r; ENOTTY for a descriptor on no
// terminal). Location "getTerminalName".
[[nodiscard]] inline POSIXCALL_PATH getTerminalName(Fd fd) {
  return posixcall::detail::TerminalOps<POSIXCALL_FLAVOUR>::getTerminalName(fd);
}
// The name of the controlling terminal (ctermid: "/dev/tty"). Location
// "getControllingTerminalName".
[[nodiscard]] inline POSIXCALL_PATH getControllingTerminalName() {
  return posixcall::detail::TerminalOps<POSIXCALL_FLAVOUR>::getControllingTerminalName();
}
// The name of the slave device of a pseudo-terminal master (ptsname_r). Location
// "getSlaveTerminalName".
[[nodiscard]] inline POSIXCALL_PATH getSlaveTerminalName(Fd fd) {
  return posixcall::detail::TerminalOps<POSIXCALL_FLAVOUR>::getSlaveTerminalName(fd);
}
// A new pseudo-terminal pair (openpty), (master, slave); the descriptors belong to the caller.
// Location "openPty".
[[nodiscard]] inline std::pair<Fd, Fd> openPseudoTerminal() { return posixcall::detail::openPty(); }

#undef POSIXCALL_PATH
#undef POSIXCALL_FLAVOUR
