// System.Posix.Files
//
// The path-based file operations over character paths (`Locator`, the platform's character
// string): status, access and existence, modes, named pipes and device files, hard and symbolic
// links, renaming, ownership, times, size and path limits, beside everything of
// System.Posix.Files.Common. A path is encoded with the file-system encoding, fetched anew for
// each call (its coding errors pass on); a character path whose encoding holds a NUL byte raises
// the "checkForInteriorNuls" record before any call. A failure's file name is the path as given.
// System.Posix.Files.ByteString and System.Posix.Files.PosixString are the same over byte paths.
//
//   namespace f = foundry::system_posix_files;
//   f::fileExist(U"/etc/passwd");                        // true
//   f::isDirectory(f::getFileStatus(U"/tmp"));           // true
//   f::rename(U"/no/a", U"/no/b");
//           // IOException "rename '/no/a' to '/no/b': does not exist (No such file or directory)"
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <platform/core/base.hpp>

#include "System/Posix/Files/Common.hpp"
#include "System/Posix/Files/detail/ops.hpp"

namespace foundry::system_posix_files {

using namespace system_posix_files_common;
// A path of characters.
using Locator = platform::String;

#define POSIXCALL_PATH Locator
#define POSIXCALL_FLAVOUR posixcall::detail::CharFlavour
#include "System/Posix/Files/detail/rows.hpp"

}  // namespace foundry::system_posix_files
