// System.Posix.ByteString
//
// The POSIX calls over byte paths (`RawLocator`) in one module: every name of
// System.Posix.ByteString.Locator, System.Posix.Directory.ByteString, System.Posix.Env.ByteString,
// System.Posix.Files.ByteString, System.Posix.IO.ByteString, System.Posix.Temp.ByteString,
// System.Posix.User.ByteString, System.Posix.Terminal.ByteString, System.Posix.Semaphore and
// System.Posix.SharedMem.
//
//   namespace px = system_posix_bytestring;
//   px::fileExist(platform::ByteString::fromString("/tmp"));   // true
#pragma once

#include "System/Posix/ByteString/Locator.hpp"
#include "System/Posix/Directory/ByteString.hpp"
#include "System/Posix/Env/ByteString.hpp"
#include "System/Posix/Files/ByteString.hpp"
#include "System/Posix/IO/ByteString.hpp"
#include "System/Posix/Temp/ByteString.hpp"
#include "System/Posix/Semaphore.hpp"
#include "System/Posix/SharedMem.hpp"
#include "System/Posix/Terminal/ByteString.hpp"
#include "System/Posix/User/ByteString.hpp"

namespace system_posix_bytestring {
using namespace system_posix_bytestring_locator;
using namespace system_posix_directory_bytestring;
using namespace system_posix_env_bytestring;
using namespace system_posix_files_bytestring;
using namespace system_posix_io_bytestring;
using namespace system_posix_temp_bytestring;
using namespace system_posix_semaphore;
using namespace system_posix_sharedmem;
using namespace system_posix_terminal_bytestring;
using namespace system_posix_user_bytestring;
}  // namespace system_posix_bytestring
