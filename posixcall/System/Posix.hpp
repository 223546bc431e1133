// System.Posix
//
// The POSIX calls over character paths (`Locator`) in one module: every name of
// System.Posix.Directory, System.Posix.Env, System.Posix.Files, System.Posix.IO,
// System.Posix.Process and System.Posix.Temp (and their .Common modules).
// System.Posix.ByteString and System.Posix.PosixString are the byte-path twins.
//
//   namespace px = system_posix;
//   px::Fd fd = px::createFile(U"/tmp/a", px::stdFileMode);
//   px::fileSize(px::getFdStatus(fd));                  // 0
//   px::getWorkingDirectory();                          // U"/root", say
#pragma once

#include "System/Posix/Directory.hpp"
#include "System/Posix/Env.hpp"
#include "System/Posix/Files.hpp"
#include "System/Posix/IO.hpp"
#include "System/Posix/Process.hpp"
#include "System/Posix/Temp.hpp"

namespace system_posix {
using namespace system_posix_directory;
using namespace system_posix_env;
using namespace system_posix_files;
using namespace system_posix_io;
using namespace system_posix_process;
using namespace system_posix_temp;
}  // namespace system_posix
