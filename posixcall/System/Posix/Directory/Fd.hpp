// System.Posix.Directory.Fd
//
// The directory operations over a descriptor, with no code of their own: the names of
// System.Posix.Directory.Common that take one.
//
//   namespace d = foundry::system_posix_directory_fd;
//   namespace system_posix_directory_common = foundry::system_posix_directory_common;
//   d::changeWorkingDirectoryFd(fd);
//   system_posix_directory_common::DirStream s = d::unsafeOpenDirStreamFd(fd);   // s owns fd
#pragma once

#include "System/Posix/Directory/Common.hpp"

namespace foundry::system_posix_directory_fd {
using system_posix_directory_common::changeWorkingDirectoryFd;
using system_posix_directory_common::unsafeOpenDirStreamFd;
}  // namespace foundry::system_posix_directory_fd
