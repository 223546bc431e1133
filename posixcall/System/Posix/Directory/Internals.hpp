// System.Posix.Directory.Internals
//
// The representation of directory streams, with no code of its own: the stream and position
// types of System.Posix.Directory.Common and the C library's opaque stream and entry types.
//
//   #include <dirent.h>
//   namespace d = foundry::system_posix_directory_internals;
//   d::DirStream s{::opendir("/tmp")};                   // over a stream from opendir(3)
//   d::CDir* raw = s.ptr;
#pragma once

#include "System/Posix/Directory/Common.hpp"

namespace foundry::system_posix_directory_internals {
using system_posix_directory_common::CDir;
using system_posix_directory_common::CDirent;
using system_posix_directory_common::DirStream;
using system_posix_directory_common::DirStreamOffset;
}  // namespace foundry::system_posix_directory_internals
