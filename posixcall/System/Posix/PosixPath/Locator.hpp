// System.Posix.PosixPath.Locator
//
// Paths as `PosixString` values (`PosixPath`: bytes, the native path of this platform) handed
// to the C library: `withLocator` makes the NUL-terminated copy (refusing a path with a NUL
// byte), the `peekLocator` forms copy C strings back into a `PosixString` of exactly their
// length, and the errno helpers run a C call, retry it when the helper says so, and raise the
// platform's I/O error record with the operation's name and the path when it fails. The same as
// System.Posix.ByteString.Locator over byte strings.
//
//   namespace l = foundry::system_posix_posixpath_locator;
//   namespace platform = foundry::platform;
//   l::PosixPath p{platform::ShortByteString::pack({'a', 0, 'b'})};
//   l::withLocator(p, [](const char*) { return 0; });
//           // IOException "a\NULb: checkForInteriorNuls: invalid argument (POSIX locators must
//           //              not contain internal NUL octets.)"
//
// Thread-safety: every helper may run on any number of threads; errno is the calling thread's.
#pragma once

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include <platform/core/base.hpp>

#include "System/OsString/Internal/Types.hpp"
#include "System/Posix/detail/flavour.hpp"

namespace foundry::system_posix_posixpath_locator {

// A path of bytes: a `PosixString` under the path name.
using PosixPath = system_osstring_internal_types::PosixString;

#define POSIXCALL_PATH PosixPath
#define POSIXCALL_FLAVOUR posixcall::detail::PosixFlavour
#include "System/Posix/detail/locator_rows.hpp"

}  // namespace foundry::system_posix_posixpath_locator
