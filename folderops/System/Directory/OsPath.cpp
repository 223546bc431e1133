#include "System/Directory/OsPath.hpp"

#include <memory>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/system/handle.hpp>

#include "System/Directory/Internal/Common/ListT.hpp"
#include "System/Directory/Internal/Posix.hpp"
#include "System/OsPath.hpp"
#include "System/Posix/Directory/PosixPath.hpp"
#include "System/Posix/Files/PosixString.hpp"

namespace foundry::system_directory_ospath {

namespace {
namespace b = system_directory_internal_posix;
namespace c = system_directory_internal_common;
namespace files = system_posix_files_posixstring;
using c::detail::located;
using c::detail::locatedAt;

constexpr platform::FileMode kTypeMask = 0170000;
constexpr platform::FileMode kDir = 0040000;
constexpr platform::FileMode kLink = 0120000;

// The existence probe: the mode stat(2) gives, nothing on any I/O error.
std::optional<platform::FileMode> probe(const OsPath& path) {
  try {
    return b::detail::statMode(path);
  } catch (const platform::IOException&) {
    return std::nullopt;
  }
}
}  // namespace

Permissions getPermissions(const OsPath& path) {
  return located(U"getPermissions", [&] { return b::getAccessPermissions(c::emptyToCurDir(path)); });
}

void setPermissions(const OsPath& path, const Permissions& p) {
  located(U"setPermissions", [&] { b::setAccessPermissions(c::emptyToCurDir(path), p); });
}

platform::UTCTime getModificationTime(const OsPath& path) {
  return located(U"getModificationTime", [&] {
    return b::modificationTimeFromMetadata(b::getFileMetadata(c::emptyToCurDir(path)));
  });
}

platform::UTCTime getAccessTime(const OsPath& path) {
  return located(U"getAccessTime", [&] {
    return b::accessTimeFromMetadata(b::getFileMetadata(c::emptyToCurDir(path)));
  });
}

void setModificationTime(const OsPath& path, const platform::UTCTime& t) {
  located(U"setModificationTime", [&] { detail::setFileTimes(path, std::nullopt, t); });
}

void setAccessTime(const OsPath& path, const platform::UTCTime& t) {
  located(U"setAccessTime", [&] { detail::setFileTimes(path, t, std::nullopt); });
}

platform::Integer getFileSize(const OsPath& path) {
  return located(U"getFileSize", [&] { return b::fileSizeFromMetadata(b::getFileMetadata(path)); });
}

bool doesFileExist(const OsPath& path) {
  std::optional<platform::FileMode> m = probe(path);
  return m && (*m & kTypeMask) != kDir;
}

bool doesDirectoryExist(const OsPath& path) {
  std::optional<platform::FileMode> m = probe(path);
  return m && (*m & kTypeMask) == kDir;
}

bool doesPathExist(const OsPath& path) { return probe(path).has_value(); }

bool pathIsSymbolicLink(const OsPath& path) {
  return locatedAt(U"pathIsSymbolicLink", path, [&] {
    return c::fileTypeIsLink(b::fileTypeFromMetadata(b::getSymbolicLinkMetadata(path)));
  });
}

namespace {
// Tries mkdir(d): 0 when d now exists as a directory, the errno when a parent is missing; any
// other failure raises the mkdir's record. An already-exists or permission answer is accepted
// when d is a directory. When that test fails after already-exists, the entry mkdir met has gone
// meanwhile and counts as a directory, unless it is a dangling symbolic link.
int createOneDirectory(const OsPath& d) {
  int err = b::detail::mkdirErrno(d, 0777);
  if (err == 0) return 0;
  platform::IOErrorType kind = platform::errnoToIOErrorType(err);
  if (kind == platform::IOErrorType::NoSuchThing) return err;
  if (kind == platform::IOErrorType::AlreadyExists || kind == platform::IOErrorType::PermissionDenied) {
    std::optional<platform::FileMode> m = b::detail::statMode(d);
    bool isDir = m ? (*m & kTypeMask) == kDir : kind == platform::IOErrorType::AlreadyExists;
    if (isDir && !m) {
      std::optional<platform::FileMode> self = b::detail::statMode(d, false);
      isDir = !(self && (*self & kTypeMask) == kLink);
    }
    if (isDir) return 0;
  }
  b::detail::throwErrnoPath(err, U"createDirectory", d);
}
}  // namespace

void createDirectoryIfMissing(bool createParents, const OsPath& path) {
  OsPath p = b::simplify(path);
  const platform::ShortByteString& s = p.getOsString.getPosixString;
  const std::size_t n = s.size();
  if (n == 0) return;
  auto cut = [&](std::size_t e) -> OsPath {
    if (e == n) return p;
    return OsPath{system_osstring_internal_types::PosixString{platform::ShortByteString(s.data(), e)}};
  };
  // The deepest directory: the simplified path without its trailing separator ("/" stays). One
  // that is there already needs no mkdir at all.
  const bool trailing = n > 1 && s[n - 1] == '/';
  const OsPath cutDeepest = trailing ? cut(n - 1) : OsPath{};
  const OsPath& deepest = trailing ? cutDeepest : p;
  if (std::optional<platform::FileMode> m = b::detail::statMode(deepest); m && (*m & kTypeMask) == kDir)
    return;
  // The prefixes ending at each component (runs of separators are single in the simplified
  // path, so a prefix is a cut of it): for /a/b they are /, /a, /a/b; deepest first below.
  std::vector<std::size_t> ends;
  if (createParents) {
    std::size_t i = 0;
    if (s[0] == '/') {
      ends.push_back(1);
      i = 1;
    }
    while (i < n) {
      std::size_t j = i;
      while (j < n && s[j] != '/') ++j;
      ends.push_back(j);
      i = j + 1;
    }
  }
  const std::size_t count = createParents ? ends.size() : 1;
  auto prefix = [&](std::size_t k) { return k == 0 ? deepest : cut(ends[ends.size() - 1 - k]); };
  // Up the chain while a parent is missing; the root-most of the list raises.
  std::size_t k = 0;
  for (OsPath d = deepest;;) {
    int err = createOneDirectory(d);
    if (err == 0) break;
    if (k + 1 == count) b::detail::throwErrnoPath(err, U"createDirectory", d);
    d = prefix(++k);
  }
  // Then down again, each now with its parent.
  while (k > 0) {
    OsPath d = prefix(--k);
    if (int err = createOneDirectory(d); err != 0) b::detail::throwErrnoPath(err, U"createDirectory", d);
  }
}

void createDirectory(const OsPath& path) { b::createDirectoryInternal(path); }

void removeDirectory(const OsPath& path) {
  system_posix_directory_posixpath::removeDirectory(path.getOsString);
}

std::vector<OsPath> getDirectoryContents(const OsPath& path) {
  return locatedAt(U"getDirectoryContents", path, [&] { return b::getDirectoryContentsInternal(path); });
}

std::vector<OsPath> listDirectory(const OsPath& path) {
  std::vector<OsPath> names = getDirectoryContents(path);
  std::erase_if(names, [](const OsPath& n) {
    const platform::ShortByteString& s = n.getOsString.getPosixString;
    return (s.size() == 1 && s[0] == '.') || (s.size() == 2 && s[0] == '.' && s[1] == '.');
  });
  return names;
}

OsPath getCurrentDirectory() {
  return located(U"getCurrentDirectory", [] {
    return c::specializeErrorString(U"Current working directory no longer exists",
                                    c::detail::isDoesNotExistError,
                                    [] { return b::getCurrentDirectoryInternal(); });
  });
}

void setCurrentDirectory(const OsPath& path) { b::setCurrentDirectoryInternal(path); }

void createFileLink(const OsPath& target, const OsPath& link) {
  located(U"createFileLink", [&] { b::createSymbolicLink(false, target, link); });
}

void createDirectoryLink(const OsPath& target, const OsPath& link) {
  located(U"createDirectoryLink", [&] { b::createSymbolicLink(true, target, link); });
}

void removeDirectoryLink(const OsPath& link) {
  located(U"removeDirectoryLink", [&] { files::removeLink(link.getOsString); });
}

OsPath getSymbolicLinkTarget(const OsPath& link) {
  return located(U"getSymbolicLinkTarget", [&] { return b::readSymbolicLink(link); });
}

void renamePath(const OsPath& from, const OsPath& to) {
  located(U"renamePath", [&] { files::rename(from.getOsString, to.getOsString); });
}

void removeFile(const OsPath& path) { files::removeLink(path.getOsString); }

OsPath makeAbsolute(const OsPath& path) {
  return locatedAt(U"makeAbsolute", path, [&] {
    OsPath r = b::simplify(b::prependCurrentDirectory(path));
    const platform::ShortByteString& s = path.getOsString.getPosixString;
    if (!s.empty() && s[s.size() - 1] == '/') return system_ospath::addTrailingPathSeparator(r);
    return system_ospath::dropTrailingPathSeparator(r);
  });
}

OsPath makeRelativeToCurrentDirectory(const OsPath& path) {
  return system_ospath::makeRelative(getCurrentDirectory(), path);
}

// ---- Copying ---------------------------------------------------------------------------------

namespace {
const platform::ShortByteString& bytesOf(const OsPath& p) noexcept { return p.getOsString.getPosixString; }
OsPath fromBytes(platform::ShortByteString b) {
  return OsPath{system_osstring_internal_types::PosixString{std::move(b)}};
}

// Writes a new file beside `to` through action(handle), gives it to post(path) and renames it
// onto `to`: masked throughout but for the action and post, which run in the caller's masking
// state. On any exception the handle is closed and the file removed (failures of both dropped)
// before the exception goes on. The file is made by the platform's temporary-file routine over
// the directory's bytes (0600, ".copyFile" and six characters, ".tmp").
template <class Post, class Action>
void withReplacementFile(const OsPath& to, Post&& post, Action&& action) {
  located(U"withReplacementFile", [&] {
    platform::mask([&](platform::Restore restore) {
      const OsPath dir = system_ospath::dropTrailingPathSeparator(system_ospath::splitFileName(to).first);
      auto [made, h] = platform::openBinaryTempFileBytes(bytesOf(dir), U".copyFile.tmp");
      const OsPath tmp = fromBytes(std::move(made));
      try {
        platform::hSetBinaryMode(h, true);
        try {
          restore([&] { action(h); });
        } catch (...) {
          c::ignoreIOExceptions([&] { platform::hClose(h); });
          throw;
        }
        platform::hClose(h);
        restore([&] { post(tmp); });
        renameFile(tmp, to);
      } catch (...) {
        c::ignoreIOExceptions([&] { files::removeLink(tmp.getOsString); });
        throw;
      }
    });
  });
}

void copyFileToHandle(const OsPath& from, const platform::Handle& to) {
  located(U"copyFileToHandle", [&] {
    c::withBinaryHandle([&] { return b::openFileForRead(from); },
                        [&](const platform::Handle& source) { c::copyHandleData(source, to); });
  });
}
}  // namespace

void copyFile(const OsPath& from, const OsPath& to) {
  located(U"copyFile", [&] {
    located(U"atomicCopyFileContents", [&] {
      withReplacementFile(
          to, [&](const OsPath& tmp) { c::ignoreIOExceptions([&] { copyPermissions(from, tmp); }); },
          [&](const platform::Handle& h) { copyFileToHandle(from, h); });
    });
  });
}

void copyFileWithMetadata(const OsPath& from, const OsPath& to) {
  located(U"copyFileWithMetadata", [&] {
    b::copyFileWithMetadataInternal(&detail::applyModeFromMetadata, &detail::applyTimesFromMetadata, from,
                                    to);
  });
}

void copyPermissions(const OsPath& from, const OsPath& to) {
  located(U"copyPermissions", [&] { b::setFileMode(to, b::modeFromMetadata(b::getFileMetadata(from))); });
}

// ---- Renaming and removing trees ------------------------------------------------------------

namespace {
// An inappropriate-type record of ours naming the path.
platform::IOException kindError(std::u32string_view location, const char32_t* description, const OsPath& path) {
  return platform::IOException(std::nullopt, platform::IOErrorType::InappropriateType, platform::String(location),
                               description, std::nullopt, c::displayPath(path));
}

// Raises "is a directory" when the path itself (lstat) is a directory; a failing lstat passes.
void checkNotDir(const OsPath& path) {
  std::optional<platform::FileMode> m;
  try {
    m = b::detail::statMode(path, false);
  } catch (const platform::IOException&) {
    return;
  }
  if (m && (*m & kTypeMask) == kDir) throw kindError(U"", U"is a directory", path);
}

// The location the recursion of removeContentsRecursive and removePathRecursive gives a failure
// at this depth: "removeContentsRecursive", then ":removePathRecursive:removeContentsRecursive"
// for each level below the first, then ":removePathRecursive" for a step on an entry.
platform::String nestedLocation(std::size_t depth, bool entry) {
  platform::String out = U"removeContentsRecursive";
  for (std::size_t i = 0; i < depth; ++i) out += U":removePathRecursive:removeContentsRecursive";
  if (entry) out += U":removePathRecursive";
  return out;
}
template <class F>
decltype(auto) atDepth(std::size_t depth, bool entry, F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (const platform::IOException& e) {
    throw c::ioeAddLocation(e, nestedLocation(depth, entry));
  }
}

FileType sameKind(FileType t) { return t; }
}  // namespace

void renameFile(const OsPath& from, const OsPath& to) {
  located(U"renameFile", [&] {
    checkNotDir(from);
    try {
      renamePath(from, to);
    } catch (const platform::IOException&) {
      checkNotDir(to);
      throw;
    }
  });
}

void renameDirectory(const OsPath& from, const OsPath& to) {
  located(U"renameDirectory", [&] {
    if (!detail::pathIsDirectory(from)) throw kindError(U"renameDirectory", U"not a directory", from);
    renamePath(from, to);
  });
}

// The recursion of removeContentsRecursive and removePathRecursive as a loop over the levels of a
// walk by descriptors; a failure gets the locations the recursion would give it.
void removeDirectoryRecursive(const OsPath& path) { detail::removeDirectoryRecursiveWith(&sameKind, path); }

void detail::removeDirectoryRecursiveWith(FileType (*kindOf)(FileType), const OsPath& path) {
  located(U"removeDirectoryRecursive", [&] {
    b::detail::TreeWalk walk(path);
    const b::detail::EntryStatus top = walk.status(nullptr);
    const FileType t = kindOf(top.kind);
    if (t == DirectoryLink) throw kindError(U"", U"is a directory symbolic link", path);
    if (t != Directory) throw kindError(U"", U"not a directory", path);
    atDepth(0, false, [&] { walk.enter(nullptr, top); });
    while (walk.depth() > 0) {
      const std::size_t depth = walk.depth() - 1;
      const OsPath* name = walk.nextName();
      if (name == nullptr) {
        atDepth(depth, false, [&] { walk.leaveAndRemove(); });
        continue;
      }
      const b::detail::EntryStatus st = atDepth(depth, true, [&] { return walk.status(name); });
      if (st.kind == Directory) {
        atDepth(depth + 1, false, [&] { walk.enter(name, st); });
      } else if (st.kind == DirectoryLink) {
        atDepth(depth, true, [&] { walk.removeDirectory(name); });
      } else {
        atDepth(depth, true, [&] { walk.removeFile(name); });
      }
    }
  });
}

// The recursion as a loop over the levels of a walk by descriptors. Each level is a whole
// removePathForcibly of its directory: its entries and its rmdir all run, its first failure is
// kept, and when the level ends that failure (unless it is does-not-exist) becomes a failure of
// the level above, as an entry's own failure does, with one more "removePathForcibly" in front
// (counted, and put in front once at the end).
void removePathForcibly(const OsPath& path) {
  struct Failure {
    platform::IOException e;
    std::size_t calls;  // the removePathForcibly calls it left
  };
  b::detail::TreeWalk walk(path);
  std::vector<std::optional<Failure>> firsts;  // one a level
  std::optional<Failure> result;
  auto record = [&](Failure f) {
    std::optional<Failure>& slot = firsts.empty() ? result : firsts.back();
    if (!slot) slot = std::move(f);
  };
  // The steps of removePathForcibly of an entry (of the path for none) up to its directory's
  // entries (a directory becomes a level), with its handler: does-not-exist is success.
  auto start = [&](const OsPath* name) {
    try {
      const b::detail::EntryStatus st = walk.status(name);
      // Owner read, write and search, as setPermissions of getPermissions with those set.
      if (st.kind == Directory || st.kind == DirectoryLink) walk.setModeQuietly(name, (st.mode & 07777) | 0700);
      if (st.kind == Directory) {
        walk.enter(name, st);
        firsts.emplace_back();
      } else if (st.kind == DirectoryLink) {
        walk.removeDirectory(name);
      } else {
        walk.removeFile(name);
      }
    } catch (const platform::IOException& e) {
      if (!c::detail::isDoesNotExistError(e)) record(Failure{e, 1});
    }
  };
  start(nullptr);
  while (walk.depth() > 0) {
    if (const OsPath* name = walk.nextName()) {
      start(name);
      continue;
    }
    std::optional<Failure> first = std::move(firsts.back());
    firsts.pop_back();
    try {
      walk.leaveAndRemove();
    } catch (const platform::IOException& e) {
      if (!first) first = Failure{e, 0};
    }
    if (first && !c::detail::isDoesNotExistError(first->e)) record(Failure{std::move(first->e), first->calls + 1});
  }
  if (!result) return;
  platform::String here = U"removePathForcibly";
  for (std::size_t i = 1; i < result->calls; ++i) here += U":removePathForcibly";
  throw c::ioeAddLocation(result->e, here);
}

// ---- Canonical paths ------------------------------------------------------------------------

namespace {
// The path's components without their trailing separators ("/a/b/" gives "/", "a", "b").
std::vector<OsPath> segments(const OsPath& p) {
  std::vector<OsPath> out = system_ospath::splitPath(p);
  for (OsPath& s : out) s = system_ospath::dropTrailingPathSeparator(s);
  return out;
}

// Segments b to e joined as the running `combine` joins them: one separator between two, none
// after one that ends with a separator (the root). Only the first segment of a path begins with
// a separator, so no later one replaces what stands before it.
OsPath joinSegments(const std::vector<OsPath>& segs, std::size_t b, std::size_t e) {
  std::size_t n = 0;
  for (std::size_t i = b; i < e; ++i) n += bytesOf(segs[i]).size() + 1;
  std::string out;
  out.reserve(n);
  for (std::size_t i = b; i < e; ++i) {
    const platform::ShortByteString& s = bytesOf(segs[i]);
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(reinterpret_cast<const char*>(s.data()), s.size());
  }
  return fromBytes(platform::ShortByteString(out.data(), out.size()));
}

// The attempts of canonicalisation as a loop: each resolves the longest existing prefix (tried
// from the whole path down, each candidate made when it is tried) and follows one dangling link
// after it by hand; at most 64 links in all, then the first fallback.
OsPath attemptRealpath(OsPath (*realpath)(const OsPath&), OsPath p) {
  std::optional<OsPath> fallback;
  platform::Int n = 0;
  for (;;) {
    std::vector<OsPath> segs = segments(p);
    const std::size_t m = segs.size();
    bool followed = false;
    for (std::size_t k = m; k-- > 0;) {
      std::optional<OsPath> q;
      try {
        OsPath prefix = joinSegments(segs, 0, k + 1);
        if (!b::detail::statMode(prefix)) continue;
        q = realpath(prefix);
      } catch (const platform::IOException&) {
        continue;
      }
      if (k + 1 == m) return *q;  // the whole path: the suffix is empty
      const OsPath suffix = joinSegments(segs, k + 1, m);
      std::optional<OsPath> target;
      try {
        target = b::readSymbolicLink(system_ospath::combine(*q, segs[k + 1]));
      } catch (const platform::IOException&) {
        return system_ospath::combine(*q, suffix);
      }
      OsPath next = system_ospath::combine(system_ospath::combine(*q, *target), joinSegments(segs, k + 2, m));
      if (!fallback) {
        fallback = system_ospath::combine(*q, suffix);
        n = 63;
      } else {
        --n;
      }
      if (n <= 0) return *fallback;
      p = std::move(next);
      followed = true;
      break;
    }
    if (!followed) return p;
  }
}
}  // namespace

OsPath canonicalizePath(const OsPath& path) {
  return locatedAt(U"canonicalizePath", path, [&] {
    OsPath r = b::canonicalizePathWith(attemptRealpath, b::prependCurrentDirectory(path));
    return system_ospath::dropTrailingPathSeparator(c::simplifyPosix(r));
  });
}

// ---- Well-known directories ------------------------------------------------------------------

OsPath getHomeDirectory() {
  return located(U"getHomeDirectory", [] { return b::getHomeDirectoryInternal(); });
}

OsPath getAppUserDataDirectory(const OsPath& app) {
  return located(U"getAppUserDataDirectory", [&] { return b::getAppUserDataDirectoryInternal(app); });
}

OsPath getUserDocumentsDirectory() {
  return located(U"getUserDocumentsDirectory", [] { return b::getUserDocumentsDirectoryInternal(); });
}

OsPath getTemporaryDirectory() { return b::getTemporaryDirectoryInternal(); }

OsPath getXdgDirectory(XdgDirectory kind, const OsPath& suffix) {
  return located(U"getXdgDirectory", [&] {
    std::optional<OsString> v = b::lookupEnvOs(b::detail::xdgVariable(kind));
    OsPath base = v && system_ospath::isAbsolute(*v) ? std::move(*v) : b::getXdgDirectoryFallback(&getHomeDirectory, kind);
    return b::simplify(system_ospath::combine(base, suffix));
  });
}

std::vector<OsPath> getXdgDirectoryList(XdgDirectoryList kind) {
  return located(U"getXdgDirectoryList", [&] {
    std::optional<OsString> v = b::lookupEnvOs(b::detail::xdgVariable(kind));
    if (!v) return b::getXdgDirectoryListFallback(kind);
    return system_ospath::splitSearchPath(*v);
  });
}

// ---- Finding files ---------------------------------------------------------------------------

namespace {
using Hits = c::ListT<platform::IOK, OsPath>;

struct Search {
  std::vector<OsPath> dirs;
  OsPath name;
  FilePredicate pred;
};

// The hits of the search from its directory i on: the step tries the candidates in order and
// stops at the first hit, whose rest is the search from the next directory.
Hits hitsFrom(std::shared_ptr<const Search> s, std::size_t i) {
  return Hits{platform::IO<Hits::Step>([s = std::move(s), i]() -> Hits::Step {
    for (std::size_t j = i; j < s->dirs.size(); ++j) {
      OsPath p = system_ospath::combine(s->dirs[j], s->name);
      if (doesFileExist(p) && s->pred(p)) return std::pair<OsPath, Hits>(std::move(p), hitsFrom(s, j + 1));
    }
    return std::nullopt;
  })};
}

// The lazy search every find operation runs: an absolute name is its one candidate.
Hits findFilesLazily(FilePredicate pred, const std::vector<OsPath>& dirs, const OsPath& name) {
  auto s = std::make_shared<Search>();
  if (system_ospath::isAbsolute(name)) {
    s->dirs.emplace_back();
  } else {
    s->dirs = dirs;
  }
  s->name = name;
  s->pred = std::move(pred);
  return hitsFrom(std::move(s), 0);
}

bool anyFile(const OsPath&) { return true; }
// The `executable` field of getPermissions: a stat, then access(2) for execution only (the read
// and write answers, which the field does not use, are not asked). Location "getPermissions".
bool isExecutable(const OsPath& p) {
  return located(U"getPermissions", [&] {
    bool isDir = c::fileTypeIsDirectory(b::fileTypeFromMetadata(b::getFileMetadata(p)));
    return !isDir && files::fileAccess(p.getOsString, false, false, true);
  });
}

// The executables for the name in the directories.
Hits executablesIn(const std::vector<OsPath>& dirs, const OsPath& name) {
  return findFilesLazily(&isExecutable, dirs, system_ospath::addExtension(name, exeExtension()));
}
}  // namespace

std::optional<OsPath> findFile(const std::vector<OsPath>& dirs, const OsPath& name) {
  return c::listTHead(findFilesLazily(&anyFile, dirs, name))();
}

std::optional<OsPath> findFileWith(const FilePredicate& pred, const std::vector<OsPath>& dirs, const OsPath& name) {
  return c::listTHead(findFilesLazily(pred, dirs, name))();
}

std::vector<OsPath> findFiles(const std::vector<OsPath>& dirs, const OsPath& name) {
  return c::listTToList(findFilesLazily(&anyFile, dirs, name))();
}

std::vector<OsPath> findFilesWith(const FilePredicate& pred, const std::vector<OsPath>& dirs, const OsPath& name) {
  return c::listTToList(findFilesLazily(pred, dirs, name))();
}

std::optional<OsPath> findExecutable(const OsPath& name) {
  return c::listTHead(b::findExecutablesLazyInternal(&executablesIn, name))();
}

std::vector<OsPath> findExecutables(const OsPath& name) {
  return c::listTToList(b::findExecutablesLazyInternal(&executablesIn, name))();
}

std::vector<OsPath> findExecutablesInDirectories(const std::vector<OsPath>& dirs, const OsPath& name) {
  return c::listTToList(executablesIn(dirs, name))();
}

namespace detail {

bool pathIsDirectory(const OsPath& path) {
  return located(U"pathIsDirectory", [&] {
    return c::fileTypeIsDirectory(b::fileTypeFromMetadata(b::getFileMetadata(path)));
  });
}

void setFileTimes(const OsPath& path, const std::optional<platform::UTCTime>& access,
                  const std::optional<platform::UTCTime>& modification) {
  if (!access && !modification) return;
  locatedAt(U"setFileTimes", path, [&] {
    auto posix = [](const std::optional<platform::UTCTime>& t) -> std::optional<platform::POSIXTime> {
      if (!t) return std::nullopt;
      return platform::utcTimeToPOSIXSeconds(*t);
    };
    b::setTimes(c::emptyToCurDir(path), posix(access), posix(modification));
  });
}

void applyModeFromMetadata(const system_posix_files_common::FileStatus& st, const OsPath& path) {
  b::setFileMode(path, b::modeFromMetadata(st));
}

void applyTimesFromMetadata(const system_posix_files_common::FileStatus& st, const OsPath& path) {
  setFileTimes(path, b::accessTimeFromMetadata(st), b::modificationTimeFromMetadata(st));
}

}  // namespace detail

}  // namespace foundry::system_directory_ospath
