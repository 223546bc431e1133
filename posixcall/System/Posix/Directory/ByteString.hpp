// System.Posix.Directory.ByteString
//
// Directories by byte path (`RawLocator`), beside everything of System.Posix.Directory.Common:
// the operations of System.Posix.Directory with the path's bytes handed to the C library as they
// are (a NUL byte raises the "checkForInteriorNuls" record before any call), failures naming the
// path in its message form, and names read as new byte strings, byte for byte.
//
//   namespace d = foundry::system_posix_directory_bytestring;
//   namespace platform = foundry::platform;
//   d::DirStream s = d::openDirStream(platform::ByteString::fromString("/tmp"));
//   while (auto name = d::readDirStreamMaybe(s)) { /* *name: the entry's bytes */ }
//   d::closeDirStream(s);
//
// Thread-safety: the operations may run on any number of threads at once, one stream being read
// by one thread at a time; the working directory is one for the whole process.
#pragma once

#include <platform/bytes/bytestring.hpp>

#include "System/Posix/ByteString/Locator.hpp"
#include "System/Posix/Directory/Common.hpp"
#include "System/Posix/Directory/detail/ops.hpp"

namespace foundry::system_posix_directory_bytestring {

using namespace system_posix_directory_common;
using system_posix_bytestring_locator::RawLocator;

#define POSIXCALL_PATH RawLocator
#define POSIXCALL_FLAVOUR posixcall::detail::BytesFlavour
#include "System/Posix/Directory/detail/rows.hpp"

// The next entry's name as `readDirStream` reads it, or nothing at the end of the stream.
[[nodiscard]] inline platform::Maybe<RawLocator> readDirStreamMaybe(DirStream d) {
  return posixcall::detail::DirOps<posixcall::detail::BytesFlavour>::readDirStreamMaybe(d);
}

}  // namespace foundry::system_posix_directory_bytestring
