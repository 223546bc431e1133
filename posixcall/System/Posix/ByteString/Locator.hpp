// System.Posix.ByteString.Locator
//
// Paths as the platform's byte strings (`RawLocator`: uninterpreted bytes) handed to the C
// library: `withLocator` makes the NUL-terminated copy (refusing a path with a NUL byte), the
// `peekLocator` forms copy C strings back, and the errno helpers run a C call, retry it when the
// helper says so, and raise the platform's I/O error record with the operation's name and the
// path when it fails. System.Posix.PosixPath.Locator is the same over `PosixString`.
//
//   namespace l = foundry::system_posix_bytestring_locator;
//   namespace platform = foundry::platform;
//   l::RawLocator p = platform::ByteString::fromString("/no/such");
//   l::throwErrnoPathIfMinus1Retry(U"getFileStatus", p, [&] {
//     return l::withLocator(p, [](const char* c) { return ::access(c, F_OK); });
//   });   // IOException "/no/such: getFileStatus: does not exist (No such file or directory)"
//
// Thread-safety: every helper may run on any number of threads; errno is the calling thread's.
#pragma once

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/base.hpp>

#include "System/Posix/detail/flavour.hpp"

namespace foundry::system_posix_bytestring_locator {

// A path of bytes, taken as they are.
using RawLocator = platform::ByteString;

#define POSIXCALL_PATH RawLocator
#define POSIXCALL_FLAVOUR posixcall::detail::BytesFlavour
#include "System/Posix/detail/locator_rows.hpp"

}  // namespace foundry::system_posix_bytestring_locator
