// System.Posix.IO.ByteString
//
// Opening and creating files by byte path (`RawLocator`), and reading and writing byte strings
// through a descriptor, beside everything of System.Posix.IO.Common: the operations of
// System.Posix.IO with the path's bytes handed to the C library as they are (a NUL byte raises
// the "checkForInteriorNuls" record before any call) and failures naming the path in its message
// form, and the string reads and writes over bytes, without a copy.
//
//   namespace io = foundry::system_posix_io_bytestring;
//   namespace platform = foundry::platform;
//   platform::Fd fd = io::openFd(platform::ByteString::fromString("/etc/hostname"), io::ReadOnly,
//                                io::defaultFileFlags);
//   io::fdRead(fd, 4096);                                // the first line of the file
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <optional>

#include <platform/bytes/bytestring.hpp>
#include <platform/core/posix_types.hpp>

#include "System/Posix/ByteString/Locator.hpp"
#include "System/Posix/IO/Common.hpp"
#include "System/Posix/IO/detail/ops.hpp"

namespace foundry::system_posix_io_bytestring {

using namespace system_posix_io_common;
using system_posix_bytestring_locator::isMinusOne;
using system_posix_bytestring_locator::RawLocator;

#define POSIXCALL_PATH RawLocator
#define POSIXCALL_FLAVOUR posixcall::detail::BytesFlavour
#include "System/Posix/IO/detail/rows.hpp"

// One read of up to n bytes (made again while interrupted) straight into a new byte string of n
// bytes' storage, whose length is the count read (the storage is not trimmed). A count of 0
// gives the empty string without a call. Failure: n beyond the largest signed 64-bit number
// raises ErrorCall "fdRead: negative size" before any call; the errno record located at
// "fdReadBuf"; the end of the input raises the end-of-file IOException located at "fdRead",
// described "EOF" (no errno).
[[nodiscard]] platform::ByteString fdRead(Fd fd, platform::ByteCount n);
// One write (made again while interrupted) of the string's bytes from its own storage: the count
// written, which may be short. Failure: the errno record located at "fdWriteBuf".
platform::ByteCount fdWrite(Fd fd, const platform::ByteString& s);

}  // namespace foundry::system_posix_io_bytestring
