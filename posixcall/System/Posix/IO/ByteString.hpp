// System.Posix.IO.ByteString
//
// Opening and creating files by byte path (`RawLocator`), beside everything of
// System.Posix.IO.Common: the operations of System.Posix.IO with the path's bytes handed to the
// C library as they are (a NUL byte raises the "checkForInteriorNuls" record before any call)
// and failures naming the path in its message form.
//
//   namespace io = system_posix_io_bytestring;
//   platform::Fd fd = io::openFd(platform::ByteString::fromString("/etc/hostname"), io::ReadOnly,
//                                io::defaultFileFlags);
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <optional>

#include "System/Posix/ByteString/Locator.hpp"
#include "System/Posix/IO/Common.hpp"
#include "System/Posix/IO/detail/ops.hpp"

namespace system_posix_io_bytestring {

using namespace system_posix_io_common;
using system_posix_bytestring_locator::isMinusOne;
using system_posix_bytestring_locator::RawLocator;

#define POSIXCALL_PATH RawLocator
#define POSIXCALL_FLAVOUR posixcall::detail::BytesFlavour
#include "System/Posix/IO/detail/rows.hpp"

}  // namespace system_posix_io_bytestring
