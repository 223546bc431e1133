// System.Posix.ByteString
//
// The POSIX calls over byte paths (`RawLocator`) in one module: every name of
// System.Posix.ByteString.Locator, System.Posix.Files.ByteString and System.Posix.IO.ByteString.
//
//   namespace px = system_posix_bytestring;
//   px::fileExist(platform::ByteString::fromString("/tmp"));   // true
#pragma once

#include "System/Posix/ByteString/Locator.hpp"
#include "System/Posix/Files/ByteString.hpp"
#include "System/Posix/IO/ByteString.hpp"

namespace system_posix_bytestring {
using namespace system_posix_bytestring_locator;
using namespace system_posix_files_bytestring;
using namespace system_posix_io_bytestring;
}  // namespace system_posix_bytestring
