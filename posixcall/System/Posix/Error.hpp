// System.Posix.Error
//
// The retrying errno helpers over character paths (`Locator`: the platform's character
// string): they run a C call, run it again at once and without limit while it fails with EINTR,
// and raise the platform's I/O error record for any other failure, with the operation's name as
// location and the path, unchanged, as file name. The non-retrying raise for character paths is
// the platform's `throwErrno` (platform/core/exception.hpp).
//
//   namespace e = foundry::system_posix_error;
//   e::throwErrnoPathIfMinus1Retry(U"fileExist", U"/no/such", [] { return ::access("/no/such", 0); });
//           // IOException "/no/such: fileExist: does not exist (No such file or directory)"
//
// Thread-safety: every helper may run on any number of threads; errno is the calling thread's.
#pragma once

#include <string_view>

#include <platform/core/base.hpp>

#include "System/Posix/detail/flavour.hpp"

namespace foundry::system_posix_error {

// A path of characters, encoded with the file-system encoding when it reaches the C library.
using Locator = platform::String;

// Runs the action; while pred holds on its result and errno is EINTR, runs it again; pred
// holding with any other errno raises. Returns the result.
template <class P, class A>
auto throwErrnoPathIfRetry(P&& pred, std::u32string_view location, const Locator& path, A&& action) {
  return posixcall::detail::errnoPathIfRetry<posixcall::detail::CharFlavour>(pred, location, path,
                                                                             action);
}
// The same, failing on a null pointer.
template <class A>
auto throwErrnoPathIfNullRetry(std::u32string_view location, const Locator& path, A&& action) {
  return posixcall::detail::errnoPathIfRetry<posixcall::detail::CharFlavour>(
      posixcall::detail::IsNull{}, location, path, action);
}
// The same, failing on -1 of the action's signed integral result type.
template <class A>
auto throwErrnoPathIfMinus1Retry(std::u32string_view location, const Locator& path, A&& action) {
  return posixcall::detail::errnoPathIfRetry<posixcall::detail::CharFlavour>(
      posixcall::detail::IsMinus1{}, location, path, action);
}
template <class A>
void throwErrnoPathIfMinus1Retry_(std::u32string_view location, const Locator& path, A&& action) {
  static_cast<void>(posixcall::detail::errnoPathIfRetry<posixcall::detail::CharFlavour>(
      posixcall::detail::IsMinus1{}, location, path, action));
}

}  // namespace foundry::system_posix_error
