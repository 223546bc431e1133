// System.Posix.Directory.Fd
//
// The directory operations over a descriptor, with no code of their own: the names of
// System.Posix.Directory.Common that take one.
//
//   #include "System/Posix/IO.hpp"
//   namespace d = foundry::system_posix_directory_fd;
//   namespace io = foundry::system_posix_io;
//   auto fd = io::openFd(U"/tmp", io::ReadOnly, io::defaultFileFlags);
//   d::changeWorkingDirectoryFd(fd);
//   auto s = d::unsafeOpenDirStreamFd(fd);               // a DirStream, which owns fd now
#pragma once

#include "System/Posix/Directory/Common.hpp"

namespace foundry::system_posix_directory_fd {
using system_posix_directory_common::changeWorkingDirectoryFd;
using system_posix_directory_common::unsafeOpenDirStreamFd;
}  // namespace foundry::system_posix_directory_fd
