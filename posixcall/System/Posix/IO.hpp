// System.Posix.IO
//
// Opening and creating files by character path (`Locator`, encoded with the file-system
// encoding, fetched anew for each call), beside everything of System.Posix.IO.Common. A failure
// is the errno record located at "openFdAt" with the path as given for file name.
// System.Posix.IO.ByteString and System.Posix.IO.PosixString are the same over byte paths.
//
//   namespace io = system_posix_io;
//   platform::Fd fd = io::createFile(U"/tmp/notes.txt", 0644);   // created or emptied
//   io::openFd(U"/no/such", io::ReadOnly, io::defaultFileFlags);
//           // IOException "/no/such: openFdAt: does not exist (No such file or directory)"
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <optional>

#include <platform/core/base.hpp>

#include "System/Posix/IO/Common.hpp"
#include "System/Posix/IO/detail/ops.hpp"

namespace system_posix_io {

using namespace system_posix_io_common;
// A path of characters.
using Locator = platform::String;
// True when a C int result is -1 (System.Posix.PosixPath.Locator's predicate).
using posixcall::detail::isMinusOne;

#define POSIXCALL_PATH Locator
#define POSIXCALL_FLAVOUR posixcall::detail::CharFlavour
#include "System/Posix/IO/detail/rows.hpp"

}  // namespace system_posix_io
