// System.Posix.ByteString
//
// The POSIX calls over byte paths (`RawLocator`) in one module: every name of
// System.Posix.ByteString.Locator, System.Posix.Directory.ByteString, System.Posix.Env.ByteString,
// System.Posix.Files.ByteString, System.Posix.IO.ByteString, System.Posix.Temp.ByteString,
// System.Posix.User.ByteString, System.Posix.Terminal.ByteString, System.Posix.Process.ByteString,
// System.Posix.DynamicLinker.ByteString, System.Posix.Semaphore, System.Posix.SharedMem, and of
// the modules without paths (System.Posix.Signals, .Resource, .Unistd, .Time).
//
//   namespace px = foundry::system_posix_bytestring;
//   namespace platform = foundry::platform;
//   px::fileExist(platform::ByteString::fromString("/tmp"));   // true
#pragma once

#include "System/Posix/ByteString/Locator.hpp"
#include "System/Posix/Directory/ByteString.hpp"
#include "System/Posix/Env/ByteString.hpp"
#include "System/Posix/DynamicLinker/ByteString.hpp"
#include "System/Posix/Files/ByteString.hpp"
#include "System/Posix/IO/ByteString.hpp"
#include "System/Posix/Temp/ByteString.hpp"
#include "System/Posix/Semaphore.hpp"
#include "System/Posix/SharedMem.hpp"
#include "System/Posix/Terminal/ByteString.hpp"
#include "System/Posix/User/ByteString.hpp"
#include "System/Posix/Process/ByteString.hpp"
#include "System/Posix/Resource.hpp"
#include "System/Posix/Signals.hpp"
#include "System/Posix/Time.hpp"
#include "System/Posix/Unistd.hpp"

namespace foundry::system_posix_bytestring {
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
using namespace system_posix_process_bytestring;
using namespace system_posix_signals;
using namespace system_posix_resource;
using namespace system_posix_unistd;
using namespace system_posix_time;
using namespace system_posix_dynamiclinker_bytestring;
}  // namespace foundry::system_posix_bytestring
