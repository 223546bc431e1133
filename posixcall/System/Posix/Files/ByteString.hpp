// System.Posix.Files.ByteString
//
// The path-based file operations over byte paths (`RawLocator`, the platform's byte string),
// beside everything of System.Posix.Files.Common: the operations of System.Posix.Files, with
// the path's bytes handed to the C library as they are (one with a NUL byte raises the
// "checkForInteriorNuls" record before any call), failures naming the path in its message form
// (System.Posix.ByteString.Locator), and `readSymbolicLink` giving a new byte string.
//
//   namespace f = foundry::system_posix_files_bytestring;
//   namespace platform = foundry::platform;
//   f::fileExist(platform::ByteString::fromString("/etc/passwd"));   // true
//   f::removeLink(platform::ByteString::fromString(std::string_view("keep\0.tmp", 9)));
//           // IOException "keep\NUL.tmp: checkForInteriorNuls: invalid argument (...)"
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <platform/bytes/bytestring.hpp>

#include "System/Posix/ByteString/Locator.hpp"
#include "System/Posix/Files/Common.hpp"
#include "System/Posix/Files/detail/ops.hpp"

namespace foundry::system_posix_files_bytestring {

using namespace system_posix_files_common;
using system_posix_bytestring_locator::RawLocator;

#define POSIXCALL_PATH RawLocator
#define POSIXCALL_FLAVOUR posixcall::detail::BytesFlavour
#include "System/Posix/Files/detail/rows.hpp"

}  // namespace foundry::system_posix_files_bytestring
