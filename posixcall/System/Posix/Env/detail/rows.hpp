// posixcall/System/Posix/Env/detail/rows.hpp
//
// Not to be included directly: the environment operations of System.Posix.Env, .ByteString and
// .PosixString, written once. The including module defines POSIXCALL_PATH (its string type) and
// POSIXCALL_FLAVOUR (posixcall's flavour of it), then includes this file inside its namespace;
// the file undefines both. No include guard.
//
// Names, values and entries reach the C library as NUL-terminated copies made as the flavour
// makes a path's (the character flavour encodes with the file-system encoding, fetched anew for
// each string); a string holding a NUL raises the "checkForInteriorNuls" record before any call,
// since the C library would see it cut short. Every value returned is a new copy (the character
// flavour decodes it with the file-system encoding). A failed call raises the errno record
// located at the C function's name ("setenv", "putenv", "unsetenv"), with no file name; nothing
// is retried.

// The variable's value, or nothing when it is not set (a value may be empty); nothing for a name
// holding '=', which no variable has.
[[nodiscard]] inline platform::Maybe<POSIXCALL_PATH> getEnv(const POSIXCALL_PATH& name) {
  return posixcall::detail::EnvOps<POSIXCALL_FLAVOUR>::getEnv(name);
}
// The variable's value, or `fallback` when it is not set (an empty value is returned as it is).
[[nodiscard]] inline POSIXCALL_PATH getEnvDefault(const POSIXCALL_PATH& name,
                                                  const POSIXCALL_PATH& fallback) {
  return posixcall::detail::EnvOps<POSIXCALL_FLAVOUR>::getEnv(name).value_or(fallback);
}
// Every entry as one string ("name=value"), in environ's order.
[[nodiscard]] inline std::vector<POSIXCALL_PATH> getEnvironmentPrim() {
  return posixcall::detail::EnvOps<POSIXCALL_FLAVOUR>::getEnvironmentPrim();
}
// Every entry as a (name, value) pair, in environ's order, split at its first '='. An entry
// without '=' is a pair whose force raises ErrorCall "getEnvironment: insane variable " and the
// entry (for a byte string one character a byte; for a `PosixString` its UTF-8 with U+FFFD for
// each byte that does not decode); the other pairs are not affected.
[[nodiscard]] inline std::vector<platform::Lazy<std::pair<POSIXCALL_PATH, POSIXCALL_PATH>>>
getEnvironment() {
  return posixcall::detail::EnvOps<POSIXCALL_FLAVOUR>::getEnvironment();
}
// setenv(3): sets the variable, or with `overwrite` false leaves one that is set unchanged. A
// name that is empty or holds '=' raises EINVAL.
inline void setEnv(const POSIXCALL_PATH& name, const POSIXCALL_PATH& value, bool overwrite) {
  posixcall::detail::EnvOps<POSIXCALL_FLAVOUR>::setEnv(name, value, overwrite);
}
// putenv(3) of a "name=value" entry: a copy of it, made with the C allocator, becomes part of
// the environment and is never freed, also when a later change drops it from the environment (a
// leak the sanitizers are told to expect). An entry without '=' or with an empty name raises
// EINVAL before any call (putenv would take the first for a request to remove the variable).
// Failure: the platform's allocation failure (std::bad_alloc) before any call, or the errno
// record.
inline void putEnv(const POSIXCALL_PATH& entry) {
  posixcall::detail::EnvOps<POSIXCALL_FLAVOUR>::putEnv(entry);
}
// unsetenv(3). A name that is empty or holds '=' raises EINVAL.
inline void unsetEnv(const POSIXCALL_PATH& name) {
  posixcall::detail::EnvOps<POSIXCALL_FLAVOUR>::unsetEnv(name);
}
// The environment made exactly these pairs (a later pair of a name wins). Every pair is checked
// first (a NUL anywhere, a name that is empty or holds '=', a string the encoding refuses), so a
// bad pair raises before anything changes: the errno record of `setEnv` for the name (EINVAL) or
// the "checkForInteriorNuls" record. Then clearenv(3) and one setenv(3) a pair.
inline void setEnvironment(const std::vector<std::pair<POSIXCALL_PATH, POSIXCALL_PATH>>& pairs) {
  posixcall::detail::EnvOps<POSIXCALL_FLAVOUR>::setEnvironment(pairs);
}
template <class Range>
void setEnvironment(const Range& pairs) {
  posixcall::detail::EnvOps<POSIXCALL_FLAVOUR>::setEnvironment(
      platform::collect<std::vector<std::pair<POSIXCALL_PATH, POSIXCALL_PATH>>>(pairs));
}
// clearenv(3): no variable left. The same operation in every flavour.
using posixcall::detail::clearEnv;

#undef POSIXCALL_PATH
#undef POSIXCALL_FLAVOUR
