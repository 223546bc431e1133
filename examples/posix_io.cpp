// Typed POSIX descriptor, directory and environment calls: bytes through a pipe between two
// descriptors, a temporary file written through its handle and then locked by descriptor (the
// lock seen from a child process), a directory listing, and the environment, all in a temporary
// directory that the program removes again.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>
#include <platform/system/handle.hpp>

#include "System/Posix.hpp"

namespace foundry {
namespace px = system_posix;
using platform::String;
}  // namespace foundry

int main() {
  using namespace foundry;
  // A directory of the program's own.
  const String dir = px::mkdtemp(U"/tmp/posix-io-example-");

  // A pipe: what goes in at the write end comes out at the read end, in one read.
  auto [readEnd, writeEnd] = px::createPipe();
  px::fdWrite(writeEnd, U"hello through a pipe");
  auto [text, count] = px::fdRead(readEnd, 64);
  platform::putStrLn(U"pipe:    \"" + text + U"\" (" + platform::show(count) + U" bytes)");
  px::closeFd(readEnd);
  px::closeFd(writeEnd);

  // A temporary file: written through its handle, then taken back as a descriptor and locked.
  auto [path, handle] = px::mkstemps(dir + U"/data-", U".txt");
  platform::hPutBuf(handle, "0123456789", 10);
  platform::Fd fd = px::handleToFd(handle);  // the buffered bytes are written out first
  platform::putStrLn(U"file:    " + platform::show(px::fileSize(px::getFdStatus(fd))) + U" bytes in a name ending " +
                     path.substr(path.size() - 4));
  px::setLock(fd, {px::WriteLock, platform::SeekMode::AbsoluteSeek, 0, 4});
  // Locks never conflict within one process: a child asks whether the lock it wants is free.
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    auto held = px::getLock(fd, {px::ReadLock, platform::SeekMode::AbsoluteSeek, 0, 0});
    bool byParent = held && held->first == ::getppid() && std::get<0>(held->second) == px::WriteLock;
    platform::putStrLn(U"lock:    the child sees a write lock on bytes 0-3 held by its parent: " +
                       platform::show(byParent));
    std::fflush(stdout);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  px::closeFd(fd);

  // A directory listing: the C library's order, the dots included.
  px::createDirectory(dir + U"/sub", 0755);
  px::DirStream stream = px::openDirStream(dir);
  std::vector<String> names;
  while (auto name = px::readDirStreamMaybe(stream)) names.push_back(name->starts_with(U"data-") ? U"data-*.txt" : *name);
  px::closeDirStream(stream);
  std::sort(names.begin(), names.end());
  platform::putStrLn(U"listing: " + platform::show(names));

  // The environment: set, read, read with a default, and listed as pairs.
  px::setEnv(U"POSIX_IO_EXAMPLE", U"café", true);
  platform::putStrLn(U"env:     " + px::getEnv(U"POSIX_IO_EXAMPLE").value_or(U"(unset)") + U", " +
                     px::getEnvDefault(U"POSIX_IO_EXAMPLE_UNSET", U"fallback"));
  std::size_t ours = 0;
  for (const auto& pair : px::getEnvironment()) ours += pair.force().first.starts_with(U"POSIX_IO_") ? 1 : 0;
  platform::putStrLn(U"listed:  " + platform::show(ours) + U" variable named POSIX_IO_*");
  px::unsetEnv(U"POSIX_IO_EXAMPLE");

  // What a failure gives: the I/O error record with the operation.
  try {
    px::removeDirectory(dir);
  } catch (const platform::IOException& e) {
    platform::putStrLn(U"failure: " + platform::show(e.ioe_type()) + U" at " + e.ioe_location());
  }
  px::removeLink(path);
  px::removeDirectory(dir + U"/sub");
  px::removeDirectory(dir);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
