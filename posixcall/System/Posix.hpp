// System.Posix
//
// The POSIX calls over character paths (`Locator`) in one module: every name of
// System.Posix.Files and System.Posix.IO (and their .Common modules), System.Posix.Process,
// System.Posix.Signals, System.Posix.Resource, System.Posix.Unistd, System.Posix.Time and
// System.Posix.DynamicLinker. System.Posix.ByteString and System.Posix.PosixString are the
// byte-path twins. A name two of them share (`Default`: a signal handler and a linker handle) is
// named through its own module.
//
//   namespace px = system_posix;
//   px::Fd fd = px::createFile(U"/tmp/a", px::stdFileMode);
//   px::fileSize(px::getFdStatus(fd));                  // 0
#pragma once

#include "System/Posix/DynamicLinker.hpp"
#include "System/Posix/Files.hpp"
#include "System/Posix/IO.hpp"
#include "System/Posix/Process.hpp"
#include "System/Posix/Resource.hpp"
#include "System/Posix/Signals.hpp"
#include "System/Posix/Time.hpp"
#include "System/Posix/Unistd.hpp"

namespace system_posix {
using namespace system_posix_files;
using namespace system_posix_io;
using namespace system_posix_process;
using namespace system_posix_signals;
using namespace system_posix_resource;
using namespace system_posix_unistd;
using namespace system_posix_time;
using namespace system_posix_dynamiclinker;
}  // namespace system_posix
