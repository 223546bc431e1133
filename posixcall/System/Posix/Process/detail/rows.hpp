// posixcall/System/Posix/Process/detail/rows.hpp
//
// Not to be included directly: `executeFile` of System.Posix.Process, .ByteString and
// .PosixString, written once. The including module defines POSIXCALL_PATH (its string type) and
// POSIXCALL_FLAVOUR (posixcall's flavour of it), then includes this file inside its namespace;
// the file undefines both. No include guard.

// An environment for `executeFile`: (name, value) pairs, in order.
using Environment = std::vector<std::pair<POSIXCALL_PATH, POSIXCALL_PATH>>;

// Replaces the process's program with the one at path (with search, a name without '/' is looked
// for in the directories of PATH), passing the path itself as the first argument and then args;
// with an environment, exactly its entries "name=value" in order (an empty name gives "=value"),
// else the caller's. Returns only by raising: a string holding NUL raises the
// "checkForInteriorNuls" record, a name holding '=' the EINVAL record, both before the exec; a
// failed exec (ENOENT, EACCES, E2BIG, ENOEXEC, ...) raises the errno record located at
// "executeFile" with the path as file name. The exec replaces every thread of the process.
[[noreturn]] inline void executeFile(const POSIXCALL_PATH& path, bool search,
                                     const std::vector<POSIXCALL_PATH>& args,
                                     const std::optional<Environment>& env) {
  posixcall::detail::ExecOps<POSIXCALL_FLAVOUR>::executeFile(path, search, args, env);
}

#undef POSIXCALL_PATH
#undef POSIXCALL_FLAVOUR
