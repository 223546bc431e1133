// System.Posix
//
// The POSIX calls over character paths (`Locator`) in one module: every name of
// System.Posix.Directory, System.Posix.Env, System.Posix.Files, System.Posix.IO,
// System.Posix.Process and System.Posix.Temp (and their .Common modules), System.Posix.User,
// System.Posix.Terminal, System.Posix.Semaphore, System.Posix.SharedMem, System.Posix.Signals,
// System.Posix.Resource, System.Posix.Unistd, System.Posix.Time and System.Posix.DynamicLinker.
// System.Posix.ByteString and System.Posix.PosixString are the byte-path twins. A name two of
// them share (`Default`: a signal handler and a linker handle) is named through its own module.
//
//   namespace px = foundry::system_posix;
//   px::Fd fd = px::createFile(U"/tmp/a", px::stdFileMode);
//   px::fileSize(px::getFdStatus(fd));                  // 0
//   px::getWorkingDirectory();                          // U"/root", say
#pragma once

#include "System/Posix/Directory.hpp"
#include "System/Posix/Env.hpp"
#include "System/Posix/DynamicLinker.hpp"
#include "System/Posix/Files.hpp"
#include "System/Posix/IO.hpp"
#include "System/Posix/Process.hpp"
#include "System/Posix/Temp.hpp"
#include "System/Posix/Semaphore.hpp"
#include "System/Posix/SharedMem.hpp"
#include "System/Posix/Terminal.hpp"
#include "System/Posix/User.hpp"
#include "System/Posix/Resource.hpp"
#include "System/Posix/Signals.hpp"
#include "System/Posix/Time.hpp"
#include "System/Posix/Unistd.hpp"

namespace foundry::system_posix {
using namespace system_posix_directory;
using namespace system_posix_env;
using namespace system_posix_files;
using namespace system_posix_io;
using namespace system_posix_process;
using namespace system_posix_temp;
using namespace system_posix_semaphore;
using namespace system_posix_sharedmem;
using namespace system_posix_terminal;
using namespace system_posix_user;
using namespace system_posix_signals;
using namespace system_posix_resource;
using namespace system_posix_unistd;
using namespace system_posix_time;
using namespace system_posix_dynamiclinker;
}  // namespace foundry::system_posix
