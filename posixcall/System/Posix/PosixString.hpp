// System.Posix.PosixString
//
// The POSIX calls over `PosixPath` values in one module: every name of
// System.Posix.PosixPath.Locator, System.Posix.Directory.PosixPath, System.Posix.Env.PosixString,
// System.Posix.Files.PosixString, System.Posix.IO.PosixString, System.Posix.Temp.PosixString,
// System.Posix.Terminal.PosixString, System.Posix.User.ByteString (its names are byte strings),
// System.Posix.Process.PosixString, System.Posix.Semaphore, System.Posix.SharedMem, and of the
// modules without paths (System.Posix.Signals, .Resource, .Unistd, .Time).
//
//   #include "System/OsString/Posix.hpp"
//   namespace px = foundry::system_posix_posixstring;
//   using foundry::system_osstring_posix::operator""_pstr;
//   px::fileExist(U"/tmp"_pstr);                        // true
#pragma once

#include "System/Posix/Directory/PosixPath.hpp"
#include "System/Posix/Env/PosixString.hpp"
#include "System/Posix/Files/PosixString.hpp"
#include "System/Posix/IO/PosixString.hpp"
#include "System/Posix/PosixPath/Locator.hpp"
#include "System/Posix/Temp/PosixString.hpp"
#include "System/Posix/Semaphore.hpp"
#include "System/Posix/SharedMem.hpp"
#include "System/Posix/Terminal/PosixString.hpp"
#include "System/Posix/User/ByteString.hpp"
#include "System/Posix/Process/PosixString.hpp"
#include "System/Posix/Resource.hpp"
#include "System/Posix/Signals.hpp"
#include "System/Posix/Time.hpp"
#include "System/Posix/Unistd.hpp"

namespace foundry::system_posix_posixstring {
using namespace system_posix_posixpath_locator;
using namespace system_posix_directory_posixpath;
using namespace system_posix_env_posixstring;
using namespace system_posix_files_posixstring;
using namespace system_posix_io_posixstring;
using namespace system_posix_temp_posixstring;
using namespace system_posix_semaphore;
using namespace system_posix_sharedmem;
using namespace system_posix_terminal_posixstring;
using namespace system_posix_user_bytestring;
using namespace system_posix_process_posixstring;
using namespace system_posix_signals;
using namespace system_posix_resource;
using namespace system_posix_unistd;
using namespace system_posix_time;
}  // namespace foundry::system_posix_posixstring
