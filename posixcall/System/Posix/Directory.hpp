// System.Posix.Directory
//
// Directories by character path (`Locator`, encoded with the file-system encoding, fetched anew
// for each call): creating and removing them, the working directory, and reading a directory's
// entry names one at a time through a stream, beside everything of
// System.Posix.Directory.Common. System.Posix.Directory.ByteString and
// System.Posix.Directory.PosixPath are the same over byte paths.
//
//   namespace d = foundry::system_posix_directory;
//   d::createDirectory(U"/tmp/box", 0755);
//   d::DirStream s = d::openDirStream(U"/tmp/box");
//   d::readDirStreamMaybe(s);                            // U"." (or U"..": the C library's order)
//   d::closeDirStream(s);
//   d::removeDirectory(U"/tmp/box");
//   d::removeDirectory(U"/tmp/box");
//           // IOException "/tmp/box: removeDirectory: does not exist (No such file or directory)"
//
// Thread-safety: the operations may run on any number of threads at once, one stream being read
// by one thread at a time; the working directory is one for the whole process.
#pragma once

#include <platform/core/base.hpp>

#include "System/Posix/Directory/Common.hpp"
#include "System/Posix/Directory/detail/ops.hpp"

namespace foundry::system_posix_directory {

using namespace system_posix_directory_common;
// A path of characters.
using Locator = platform::String;

#define POSIXCALL_PATH Locator
#define POSIXCALL_FLAVOUR posixcall::detail::CharFlavour
#include "System/Posix/Directory/detail/rows.hpp"

// The next entry's name as `readDirStream` reads it, or nothing at the end of the stream.
[[nodiscard]] inline platform::Maybe<Locator> readDirStreamMaybe(DirStream d) {
  return posixcall::detail::DirOps<posixcall::detail::CharFlavour>::readDirStreamMaybe(d);
}

}  // namespace foundry::system_posix_directory
