// Typed POSIX file calls: create a file with chosen open flags, read its status, change its mode
// and times, link it and rename it, and show the error record a missing path gives, all in a
// temporary directory that the program removes again.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

#include "System/OsString/Internal/Types.hpp"
#include "System/Posix/Files.hpp"
#include "System/Posix/Files/PosixString.hpp"
#include "System/Posix/IO/PosixString.hpp"

namespace foundry {
namespace files = system_posix_files_posixstring;
namespace io = system_posix_io_posixstring;
using platform::POSIXTime;
using platform::String;

namespace {
files::PosixPath path(const std::string& s) {
  return files::PosixPath{platform::ShortByteString(s.data(), s.size())};
}
String text(const std::string& s) { return platform::fromUtf8(s); }
// A mode's permission bits in octal, as chmod(1) writes them.
String octal(platform::FileMode m) {
  String out;
  for (int shift = 9; shift >= 0; shift -= 3) out += static_cast<char32_t>(U'0' + ((m >> shift) & 7));
  return out;
}
}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  std::string dir = "/tmp/posix-files-example-XXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  const std::string notes = dir + "/notes.txt";

  // Create it only if it is not there yet, closed on exec, with mode 0640.
  io::OpenFileFlags flags = io::defaultFileFlags;
  flags.creat = 0640;
  flags.exclusive = true;
  flags.cloexec = true;
  platform::putStrLn(U"flags:   " + platform::show(flags));
  platform::Fd fd = io::openFd(path(notes), io::WriteOnly, flags);
  if (::write(fd.value, "twelve bytes", 12) != 12) return 1;
  ::close(fd.value);

  // Its status, field by field.
  files::FileStatus st = files::getFileStatus(path(notes));
  platform::putStrLn(U"size:    " + platform::show(files::fileSize(st)) + U", regular file: " +
                     platform::show(files::isRegularFile(st)) + U", links: " +
                     platform::show(files::linkCount(st)));
  platform::putStrLn(U"mode:    " + octal(files::fileMode(st) & 07777));

  // A new mode and exact times (one before 1970), read back.
  files::setFileMode(path(notes), files::unionFileModes(files::ownerModes, files::groupReadMode));
  files::setFileTimesHiRes(path(notes), POSIXTime::fromSecondsAndNanoseconds(-86400, 250000000),
                           POSIXTime::fromSecondsAndNanoseconds(1700000000, 123456789));
  st = files::getFileStatus(path(notes));
  platform::putStrLn(U"now:     mode " + octal(files::fileMode(st) & 07777) +
                     U", accessed " + platform::show(files::accessTimeHiRes(st)) + U", modified " +
                     platform::show(files::modificationTimeHiRes(st)));

  // A hard link, a symbolic link, and a rename.
  files::createLink(path(notes), path(dir + "/hard.txt"));
  files::createSymbolicLink(path("notes.txt"), path(dir + "/soft.txt"));
  files::rename(path(notes), path(dir + "/renamed.txt"));
  platform::putStrLn(U"links:   " + platform::show(files::linkCount(files::getFileStatus(path(dir + "/hard.txt")))) +
                     U" names, soft.txt -> " +
                     platform::show(files::readSymbolicLink(path(dir + "/soft.txt"))) +
                     U", which now dangles: exists " +
                     platform::show(files::fileExist(path(dir + "/soft.txt"))));

  // What a missing path gives: the I/O error record with the operation and the path.
  try {
    static_cast<void>(system_posix_files::getFileStatus(text(notes)));
  } catch (const platform::IOException& e) {
    platform::putStrLn(U"missing: " + platform::show(e));
  }
  try {
    files::rename(path(notes), path(dir + "/again.txt"));
  } catch (const platform::IOException& e) {
    platform::putStrLn(U"rename:  " + platform::show(e));
  }

  for (const char* name : {"/hard.txt", "/soft.txt", "/renamed.txt"}) files::removeLink(path(dir + name));
  ::rmdir(dir.c_str());
  return 0;
}
