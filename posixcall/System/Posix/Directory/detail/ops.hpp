// posixcall/System/Posix/Directory/detail/ops.hpp
//
// Not to be included directly (the three Directory modules include it): the path operations and
// the reads of System.Posix.Directory over a path flavour, compiled once per flavour in ops.cpp,
// and the read loop over foundry_posix_readdir. The flavour modules forward to them (rows.hpp).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <platform/core/base.hpp>
#include <platform/core/posix_types.hpp>

#include "System/Posix/Directory/Common.hpp"
#include "System/Posix/detail/flavour.hpp"
#include "cbits/posix_helpers.h"

namespace foundry::posixcall::detail {

template <class Fl>
struct DirOps {
  using Path = typename Fl::Path;
  using DirStream = system_posix_directory_common::DirStream;

  static void createDirectory(const Path& path, platform::FileMode mode);
  static void removeDirectory(const Path& path);
  static void changeWorkingDirectory(const Path& path);
  static DirStream openDirStream(const Path& path);
  // The next entry's name, nothing at the end of the stream.
  static platform::Maybe<Path> readDirStreamMaybe(DirStream d);
  // The working directory, read by getcwd(3) into a buffer of `size` bytes that is doubled (and
  // the call made again) while the C library answers ERANGE.
  static Path getWorkingDirectory(std::size_t size);
};

extern template struct DirOps<CharFlavour>;
extern template struct DirOps<BytesFlavour>;
extern template struct DirOps<PosixFlavour>;

// Reads one entry through read(&slot), which answers as foundry_posix_readdir does: take(name, length)
// on the entry's name and true, or false at the end of the stream. A read interrupted by a
// signal is made again. A positive answer is the read's error number, whatever errno holds; -1
// is judged by errno (0: the end). The entry is freed on every exit, also when take raises.
template <class Read, class Take>
bool readEntry(Read&& read, Take&& take) {
  for (;;) {
    struct ::dirent* entry = nullptr;
    errno = 0;
    int r = read(&entry);
    if (r == 0) {
      if (entry == nullptr) return false;
      struct Free {
        struct ::dirent* e;
        ~Free() { foundry_posix_free_dirent(e); }
      } owned{entry};
      const char* name = foundry_posix_d_name(entry);
      take(name, std::strlen(name));
      return true;
    }
    int err = r > 0 ? r : errno;
    if (err == EINTR) continue;
    if (err == 0) return false;
    throwErrnoAt(err, U"readDirStream");
  }
}

}  // namespace foundry::posixcall::detail
