// System.Posix.Temp.ByteString
//
// Temporary files and directories by byte path (`RawLocator`): the operations of
// System.Posix.Temp with the bytes of the prefix and suffix handed to the C library as they are
// and the name made given back byte for byte.
//
//   namespace t = foundry::system_posix_temp_bytestring;
//   namespace platform = foundry::platform;
//   platform::ByteString dir = t::mkdtemp(platform::ByteString::fromString("/tmp/work-"));
//
// Thread-safety: every operation may run on any number of threads at once.
#pragma once

#include <utility>

#include <platform/bytes/bytestring.hpp>
#include <platform/system/handle.hpp>

#include "System/Posix/ByteString/Locator.hpp"
#include "System/Posix/Temp/detail/ops.hpp"

namespace foundry::system_posix_temp_bytestring {

using system_posix_bytestring_locator::RawLocator;

#define POSIXCALL_PATH RawLocator
#define POSIXCALL_FLAVOUR posixcall::detail::BytesFlavour
#include "System/Posix/Temp/detail/rows.hpp"

}  // namespace foundry::system_posix_temp_bytestring
