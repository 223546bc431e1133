// System.Posix.Directory.Common
//
// What the directory operations of every path flavour share: the directory stream `DirStream`
// and its position `DirStreamOffset`, the stream operations that take no path (closing,
// rewinding, seeking, telling), and the two descriptor operations (`changeWorkingDirectoryFd`,
// `unsafeOpenDirStreamFd`). System.Posix.Directory, System.Posix.Directory.ByteString and
// System.Posix.Directory.PosixPath offer all of it beside their path operations and reads.
//
//   #include "System/Posix/IO.hpp"
//   namespace c = foundry::system_posix_directory_common;
//   namespace io = foundry::system_posix_io;
//   auto fd = io::openFd(U"/tmp", io::ReadOnly, io::defaultFileFlags);
//   c::DirStream d = c::unsafeOpenDirStreamFd(fd);       // d owns fd now
//   c::DirStreamOffset here = c::tellDirStream(d);
//   c::seekDirStream(d, here);                           // back to the same entry
//   c::closeDirStream(d);                                // closes fd too
//
// Failures are the platform's I/O error record for errno, located at the operation's name, with
// no file name. A stream belongs to whoever opened it and is not used after `closeDirStream`; it
// carries no lock, so one stream is not read by two threads at once.
#pragma once

#include <compare>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>

#include "cbits/posix_helpers.h"

namespace foundry::system_posix_directory_common {

using platform::Fd;
using platform::FileMode;

// The C library's open directory stream and directory entry, opaque here.
using CDir = ::DIR;
using CDirent = struct ::dirent;

// An open directory stream: the C library's stream, which owns the descriptor it reads.
// Equality is identity.
struct DirStream {
  CDir* ptr;
  friend bool operator==(DirStream, DirStream) = default;
};

// A position in a stream as telldir(3) gives it and seekdir(3) takes it; it means something only
// to the stream it came from.
struct DirStreamOffset {
  platform::Int64 value;
  friend bool operator==(DirStreamOffset, DirStreamOffset) = default;
  friend std::strong_ordering operator<=>(DirStreamOffset, DirStreamOffset) = default;
};

// closedir(3), made once (an interruption is raised too): the stream and its descriptor are
// released either way. Location "closeDirStream".
void closeDirStream(DirStream d);
// rewinddir(3): the next read gives the first entry again.
void rewindDirStream(DirStream d) noexcept;
// seekdir(3) to a position `tellDirStream` gave for this stream.
void seekDirStream(DirStream d, DirStreamOffset off) noexcept;
// telldir(3), unchecked: -1 when the C library has no position to give.
[[nodiscard]] DirStreamOffset tellDirStream(DirStream d) noexcept;

// fchdir(2), made again while interrupted: the working directory of every thread of the process.
// Location "changeWorkingDirectoryFd".
void changeWorkingDirectoryFd(Fd fd);
// fdopendir(3) over an open directory descriptor, with asynchronous exceptions masked: the
// stream owns the descriptor from then on. The descriptor is consumed either way: when the call
// fails it is closed before the errno record, located at "openDirStreamFd", is raised.
[[nodiscard]] DirStream unsafeOpenDirStreamFd(Fd fd);

}  // namespace foundry::system_posix_directory_common
