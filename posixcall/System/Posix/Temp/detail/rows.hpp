// posixcall/System/Posix/Temp/detail/rows.hpp
//
// Not to be included directly: the operations of System.Posix.Temp, .ByteString and
// .PosixString, written once. The including module defines POSIXCALL_PATH (its path type) and
// POSIXCALL_FLAVOUR (posixcall's flavour of it), then includes this file inside its namespace;
// the file undefines both. No include guard.
//
// Each builds the template prefix, "XXXXXX", suffix (no separator after the prefix, which may
// name a directory), turns it into a NUL-terminated string as the flavour turns a path (a NUL in
// the prefix or suffix raises the "checkForInteriorNuls" record and creates nothing), and lets the
// C library replace the six placeholders with a name of its choice that did not exist. The name
// made comes back as a new path (the prefix and suffix with exactly six characters between them);
// what was created belongs to the caller, who removes it. Failure: the errno record located at the
// operation's name, with no file name; an interruption is raised, not repeated.

// mkstemp(3): a new empty file, open for reading and writing (permissions 0600) through the
// platform handle `fdToHandle` makes of its descriptor. Location "mkstemp".
[[nodiscard]] inline std::pair<POSIXCALL_PATH, platform::Handle> mkstemp(const POSIXCALL_PATH& prefix) {
  return posixcall::detail::TempOps<POSIXCALL_FLAVOUR>::mkstemp(prefix);
}
// mkstemps(3): the same with the suffix after the placeholders. Location "mkstemps".
[[nodiscard]] inline std::pair<POSIXCALL_PATH, platform::Handle> mkstemps(const POSIXCALL_PATH& prefix,
                                                                          const POSIXCALL_PATH& suffix) {
  return posixcall::detail::TempOps<POSIXCALL_FLAVOUR>::mkstemps(prefix, suffix);
}
// mkdtemp(3): a new empty directory (permissions 0700). Location "mkdtemp".
[[nodiscard]] inline POSIXCALL_PATH mkdtemp(const POSIXCALL_PATH& prefix) {
  return posixcall::detail::TempOps<POSIXCALL_FLAVOUR>::mkdtemp(prefix);
}

#undef POSIXCALL_PATH
#undef POSIXCALL_FLAVOUR
