// posixcall/System/Posix/detail/locator_rows.hpp
//
// Not to be included directly: the marshalling and errno helpers of System.Posix.ByteString.Locator
// and System.Posix.PosixPath.Locator, written once. The including module defines POSIXCALL_PATH
// (its path type) and POSIXCALL_FLAVOUR (posixcall's flavour of it), then includes this file
// inside its namespace; the file undefines both. No include guard.
//
// The helpers run a C call given as a callable (`action`), read errno right after it (and the
// predicate), and raise the platform's I/O error record through `throwErrnoPath`: the errno's kind
// and the C library's text for it, the location given, and the path's message form as file
// name (its bytes decoded with the file-system encoding, one character a byte when that raises an
// I/O error). The retrying ones run the action again, at once and without limit, while it fails
// with EINTR; the others raise the interruption like any other failure. A location is the
// operation's name.

// Runs action(const char*) on a NUL-terminated copy of the path, which stays alive and unmoved
// until the action returns or raises; its result is the result. A path holding a NUL byte
// (anywhere, its last byte included) raises instead, before the action runs: IOException, invalid
// argument, location "checkForInteriorNuls", description "POSIX locators must not contain
// internal NUL octets.", the path's message form as file name.
template <class F>
decltype(auto) withLocator(const POSIXCALL_PATH& path, F&& action) {
  return posixcall::detail::withPath<POSIXCALL_FLAVOUR>(path, std::forward<F>(action));
}

// A new path holding the bytes of the NUL-terminated C string, without the NUL.
[[nodiscard]] inline POSIXCALL_PATH peekLocator(const char* s) {
  return POSIXCALL_FLAVOUR::fromBytes(s, std::strlen(s));
}
// A new path holding exactly the n bytes at s. Failure: a negative n raises ErrorCall
// "peekLocatorLen: negative size".
[[nodiscard]] inline POSIXCALL_PATH peekLocatorLen(const char* s, platform::Int n) {
  posixcall::detail::checkLength(n);
  return POSIXCALL_FLAVOUR::fromBytes(s, static_cast<std::size_t>(n));
}

// Raises the errno record for the current errno (read first) with the location and the path's
// message form as file name.
[[noreturn]] inline void throwErrnoPath(std::u32string_view location, const POSIXCALL_PATH& path) {
  int err = errno;
  POSIXCALL_FLAVOUR::raise(err, location, path);
}

// Runs the action and returns its result; raises when pred holds on the result.
template <class P, class A>
auto throwErrnoPathIf(P&& pred, std::u32string_view location, const POSIXCALL_PATH& path,
                      A&& action) {
  return posixcall::detail::errnoPathIf<POSIXCALL_FLAVOUR>(pred, location, path, action);
}
template <class P, class A>
void throwErrnoPathIf_(P&& pred, std::u32string_view location, const POSIXCALL_PATH& path,
                       A&& action) {
  static_cast<void>(posixcall::detail::errnoPathIf<POSIXCALL_FLAVOUR>(pred, location, path, action));
}
// Raises when the action returns a null pointer; returns the pointer.
template <class A>
auto throwErrnoPathIfNull(std::u32string_view location, const POSIXCALL_PATH& path, A&& action) {
  return posixcall::detail::errnoPathIf<POSIXCALL_FLAVOUR>(posixcall::detail::IsNull{}, location,
                                                           path, action);
}
// Raises when the action returns -1 (of its own signed integral type); returns the result.
template <class A>
auto throwErrnoPathIfMinus1(std::u32string_view location, const POSIXCALL_PATH& path, A&& action) {
  return posixcall::detail::errnoPathIf<POSIXCALL_FLAVOUR>(posixcall::detail::IsMinus1{}, location,
                                                           path, action);
}
template <class A>
void throwErrnoPathIfMinus1_(std::u32string_view location, const POSIXCALL_PATH& path, A&& action) {
  static_cast<void>(posixcall::detail::errnoPathIf<POSIXCALL_FLAVOUR>(
      posixcall::detail::IsMinus1{}, location, path, action));
}

// The retrying forms: while pred holds and errno is EINTR the action runs again; pred holding
// with any other errno raises.
template <class P, class A>
auto throwErrnoPathIfRetry(P&& pred, std::u32string_view location, const POSIXCALL_PATH& path,
                           A&& action) {
  return posixcall::detail::errnoPathIfRetry<POSIXCALL_FLAVOUR>(pred, location, path, action);
}
template <class A>
auto throwErrnoPathIfNullRetry(std::u32string_view location, const POSIXCALL_PATH& path,
                               A&& action) {
  return posixcall::detail::errnoPathIfRetry<POSIXCALL_FLAVOUR>(posixcall::detail::IsNull{},
                                                                location, path, action);
}
template <class A>
auto throwErrnoPathIfMinus1Retry(std::u32string_view location, const POSIXCALL_PATH& path,
                                 A&& action) {
  return posixcall::detail::errnoPathIfRetry<POSIXCALL_FLAVOUR>(posixcall::detail::IsMinus1{},
                                                                location, path, action);
}
template <class A>
void throwErrnoPathIfMinus1Retry_(std::u32string_view location, const POSIXCALL_PATH& path,
                                  A&& action) {
  static_cast<void>(posixcall::detail::errnoPathIfRetry<POSIXCALL_FLAVOUR>(
      posixcall::detail::IsMinus1{}, location, path, action));
}

// Computes the message forms of both paths (the first first), runs the action, and when it
// returns -1 raises the errno record with no file name, located at the location, " '", the first
// path, "' to '", the second path and "'". No retry.
template <class A>
void throwErrnoTwoPathsIfMinus1_(std::u32string_view location, const POSIXCALL_PATH& first,
                                 const POSIXCALL_PATH& second, A&& action) {
  posixcall::detail::errnoTwoPathsIfMinus1_<POSIXCALL_FLAVOUR>(location, first, second, action);
}

// True when a C int result is -1: the one predicate shared with directory operations.
using posixcall::detail::isMinusOne;

#undef POSIXCALL_PATH
#undef POSIXCALL_FLAVOUR
