// System.Posix.IO
//
// Opening and creating files by character path (`Locator`, encoded with the file-system
// encoding, fetched anew for each call), and reading and writing character strings through a
// descriptor (in the locale encoding), beside everything of System.Posix.IO.Common. An open's
// failure is the errno record located at "openFdAt" with the path as given for file name.
// System.Posix.IO.ByteString and System.Posix.IO.PosixString are the same over byte paths.
//
//   namespace io = foundry::system_posix_io;
//   namespace platform = foundry::platform;
//   platform::Fd fd = io::createFile(U"/tmp/notes.txt", 0644);   // created or emptied
//   io::fdWrite(fd, U"café");                            // 5: bytes, not characters
//   io::openFd(U"/no/such", io::ReadOnly, io::defaultFileFlags);
//           // IOException "/no/such: openFdAt: does not exist (No such file or directory)"
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <optional>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>

#include "System/Posix/IO/Common.hpp"
#include "System/Posix/IO/detail/ops.hpp"

namespace foundry::system_posix_io {

using namespace system_posix_io_common;
// A path of characters.
using Locator = platform::String;
// True when a C int result is -1 (System.Posix.PosixPath.Locator's predicate).
using posixcall::detail::isMinusOne;

#define POSIXCALL_PATH Locator
#define POSIXCALL_FLAVOUR posixcall::detail::CharFlavour
#include "System/Posix/IO/detail/rows.hpp"

// One read of up to n bytes (made again while interrupted), decoded with the locale encoding:
// the characters and the count of bytes read, which may be fewer than n. A count of 0 gives
// ("", 0) without a call. Failure: the errno record located at "fdReadBuf"; the end of the input
// raises the end-of-file IOException located at "fdRead", described "EOF" (no errno).
[[nodiscard]] std::pair<platform::String, platform::ByteCount> fdRead(Fd fd, platform::ByteCount n);
// One write (made again while interrupted) of the string in the locale encoding: the count of
// bytes written, which may be short. Failure: the errno record located at "fdWriteBuf".
platform::ByteCount fdWrite(Fd fd, const platform::String& s);

}  // namespace foundry::system_posix_io
