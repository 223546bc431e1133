// Directory operations on native paths: build a small tree, list it, change a file's permissions
// and times, link and rename, copy a file atomically over an older one, show the error a missing
// directory gives, find a program on PATH, print the XDG directories, and remove the whole tree
// again, all in a temporary directory.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>
#include <platform/core/time.hpp>

#include "System/Directory/OsPath.hpp"
#include "System/OsPath.hpp"
#include "System/Posix/Files/PosixString.hpp"

namespace foundry {
namespace d = system_directory_ospath;
using d::OsPath;
using platform::String;

namespace {
OsPath path(const std::string& s) {
  return OsPath{system_osstring_internal_types::PosixString{platform::ShortByteString(s.data(), s.size())}};
}
String text(const OsPath& p) {
  const platform::ShortByteString& b = p.getOsString.getPosixString;
  return platform::fromUtf8(std::string(reinterpret_cast<const char*>(b.data()), b.size()));
}
// The names of a directory, sorted (the system gives them in no particular order).
String listing(const OsPath& dir) {
  std::vector<OsPath> names = d::listDirectory(dir);
  std::sort(names.begin(), names.end());
  String out;
  for (const OsPath& n : names) out += (out.empty() ? U"" : U" ") + text(n);
  return out;
}
// The permission bits of a path's mode in octal, as chmod(1) writes them.
String mode(const OsPath& p) {
  platform::FileMode m = system_posix_files_posixstring::fileMode(
      system_posix_files_posixstring::getFileStatus(p.getOsString));
  String out;
  for (int shift = 6; shift >= 0; shift -= 3) out += static_cast<char32_t>(U'0' + ((m >> shift) & 7));
  return out;
}
// The contents of a small file.
std::string contents(const OsPath& p) {
  const platform::ShortByteString& b = p.getOsString.getPosixString;
  std::string out;
  if (std::FILE* f = std::fopen(std::string(reinterpret_cast<const char*>(b.data()), b.size()).c_str(), "rb")) {
    char buf[256];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}
}  // namespace
}  // namespace foundry

int main() {
  using namespace foundry;
  std::string tmpl = "/tmp/folders-example-XXXXXX";
  if (::mkdtemp(tmpl.data()) == nullptr) return 1;
  const OsPath root = path(tmpl);
  auto in = [&](const char* name) { return system_ospath::combine(root, path(name)); };

  // A tree: a chain of directories in one call, and a file.
  d::createDirectoryIfMissing(true, in("src/lib/./detail/"));
  d::createDirectory(in("docs"));
  d::withCurrentDirectory(in("docs"), [] {
    std::FILE* f = std::fopen("notes.txt", "w");
    std::fputs("twelve bytes", f);
    std::fclose(f);
  });
  platform::putStrLn(U"tree:     " + listing(root) + U" | src: " + listing(in("src")) +
                     U" | src/lib: " + listing(in("src/lib")));
  platform::putStrLn(U"size:     " + platform::show(d::getFileSize(in("docs/notes.txt"))));

  // Permissions: the owner may no longer write it (the mode's owner bits show it; access(2), which
  // `getPermissions` asks, still lets root write), then back.
  OsPath notes = in("docs/notes.txt");
  d::Permissions p = d::getPermissions(notes);
  platform::putStrLn(U"before:   " + platform::show(p) + U", mode " + mode(notes));
  d::setPermissions(notes, d::setOwnerWritable(false, p));
  platform::putStrLn(U"after:    mode " + mode(notes));
  d::setPermissions(notes, p);

  // Times to the nanosecond: the modification time set and read back, the access time kept.
  platform::UTCTime t = platform::posixSecondsToUTCTime(
      platform::POSIXTime::fromSecondsAndNanoseconds(1700000000, 123456789));
  d::setModificationTime(notes, t);
  platform::putStrLn(U"modified: " + platform::show(d::getModificationTime(notes)));

  // A link, read back, and a rename of the directory it points into.
  d::createFileLink(path("docs/notes.txt"), in("latest"));
  platform::putStrLn(U"link:     latest -> " + text(d::getSymbolicLinkTarget(in("latest"))) +
                     U", a file: " + platform::show(d::doesFileExist(in("latest"))));
  d::renamePath(in("docs"), in("papers"));
  platform::putStrLn(U"renamed:  " + listing(root) + U", link dangling: " +
                     platform::show(!d::doesPathExist(in("latest")) && d::pathIsSymbolicLink(in("latest"))));
  platform::putStrLn(U"absolute: " + text(d::makeAbsolute(path("/srv/./data//x/"))));

  // The error a missing directory gives: the kind, the operations it passed, the path.
  try {
    (void)d::listDirectory(in("docs"));
  } catch (const platform::IOException& e) {
    platform::putStrLn(U"error:    " + String(platform::ioErrorTypeText(e.ioe_type())) + U" in " +
                       e.ioe_location() + U" for " + e.ioe_filename().value_or(U"?"));
  }

  // An atomic copy over an older file: readers see the old bytes or the new ones, never a part.
  OsPath backup = in("papers/notes.bak");
  d::withCurrentDirectory(in("papers"), [] {
    std::FILE* f = std::fopen("notes.bak", "w");
    std::fputs("stale", f);
    std::fclose(f);
  });
  d::copyFile(in("papers/notes.txt"), backup);
  platform::putStrLn(U"copied:   notes.bak holds \"" + platform::fromUtf8(contents(backup)) + U"\", mode " + mode(backup));
  platform::putStrLn(U"resolved: latest -> " + text(d::canonicalizePath(in("latest"))));

  // A program on PATH, and the well-known directories of this user.
  std::optional<OsPath> sh = d::findExecutable(path("sh"));
  platform::putStrLn(U"sh:       " + (sh ? text(*sh) : String(U"not on PATH")));
  for (d::XdgDirectory k : {d::XdgData, d::XdgConfig, d::XdgCache, d::XdgState})
    platform::putStrLn(U"xdg:      " + platform::show(k) + U" " + text(d::getXdgDirectory(k, path("app"))));
  for (const OsPath& dir : d::getXdgDirectoryList(d::XdgDataDirs)) platform::putStrLn(U"data dir: " + text(dir));
  platform::putStrLn(U"temp:     " + text(d::getTemporaryDirectory()));

  // The whole tree at once; links are removed, never followed.
  d::removeDirectoryRecursive(root);
  return d::doesPathExist(root) ? 1 : 0;
}
