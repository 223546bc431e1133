/*
 * Implements the path operations once as templates over a flavour, which supplies the path type,
 * its conversion to a C string and the raising of errors. Calls that answer -1 go through one
 * retrying helper; opening a stream has its own loop because it answers with a pointer. Names and
 * the working directory are built back into paths by the flavour.
 */
#include "System/Posix/Directory/detail/ops.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include <platform/core/exception.hpp>

namespace foundry::posixcall::detail {

namespace {
using system_posix_directory_common::DirStream;

// A path call made again while interrupted: -1 raises the flavour's errno record.
template <class Fl, class Call>
void retrying(std::u32string_view location, const typename Fl::Path& path, Call call) {
  // The retry loop sits inside withPath, so one converted C string serves every attempt.
  int err = withPath<Fl>(path, [&](const char* c) { return errnoOfRetry([&] { return call(c); }); });
  if (err != 0) Fl::raise(err, location, path);
}
}  // namespace

template <class Fl>
void DirOps<Fl>::createDirectory(const Path& path, platform::FileMode mode) {
  retrying<Fl>(U"createDirectory", path, [&](const char* c) { return ::mkdir(c, mode); });
}

template <class Fl>
void DirOps<Fl>::removeDirectory(const Path& path) {
  retrying<Fl>(U"removeDirectory", path, [](const char* c) { return ::rmdir(c); });
}

template <class Fl>
void DirOps<Fl>::changeWorkingDirectory(const Path& path) {
  retrying<Fl>(U"changeWorkingDirectory", path, [](const char* c) { return ::chdir(c); });
}

template <class Fl>
DirStream DirOps<Fl>::openDirStream(const Path& path) {
  DIR* d = nullptr;
  int err = withPath<Fl>(path, [&](const char* c) {
    for (;;) {
      d = ::opendir(c);
      if (d != nullptr) return 0;
      int e = errno;
      if (e != EINTR) return e;
    }
  });
  if (err != 0) Fl::raise(err, U"openDirStream", path);
  return DirStream{d};
}

template <class Fl>
platform::Maybe<typename Fl::Path> DirOps<Fl>::readDirStreamMaybe(DirStream d) {
  platform::Maybe<Path> name;
  // The callback does not run at the end of the stream, which leaves name empty; otherwise it runs
  // before readEntry frees the entry.
  readEntry([&](struct ::dirent** slot) { return foundry_posix_readdir(d.ptr, slot); },
            [&](const char* s, std::size_t n) { name.emplace(Fl::fromBytes(s, n)); });
  return name;
}

template <class Fl>
typename Fl::Path DirOps<Fl>::getWorkingDirectory(std::size_t size) {
  for (;;) {
    std::unique_ptr<char[]> buf(new char[size]);
    if (::getcwd(buf.get(), size) != nullptr) return Fl::fromBytes(buf.get(), std::strlen(buf.get()));
    int err = errno;
    if (err != ERANGE) throwErrnoAt(err, U"getWorkingDirectory");
    // For a 5000-byte path, 4096 gives ERANGE and the second round succeeds with 8192.
    size *= 2;
  }
}

// The bodies are visible only here, so a new flavour needs its own line or its callers fail to
// link.
template struct DirOps<CharFlavour>;
template struct DirOps<BytesFlavour>;
template struct DirOps<PosixFlavour>;

}  // namespace foundry::posixcall::detail
