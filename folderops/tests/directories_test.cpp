// Creating directories, singly and as chains, on a real temporary tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "System/Directory/OsPath.hpp"
#include "folder_fixture.hpp"

namespace foundry {
namespace directories_test {

namespace d = system_directory_ospath;
using folder_fixture::expectErrno;
using folder_fixture::ioErrorOf;
using folder_fixture::osp;
using folder_fixture::TempDir;

// Uses stat, so a symbolic link to a directory counts as one. A dangling link, a missing path or
// any other stat failure gives false.
bool isDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
// Uses lstat, so a dangling link counts as present. A false answer for a path that can be looked
// up means that no entry of any kind has that name.
bool exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

TEST(CreateDirectoryIfMissing, CreatesAChainTwoHundredDeep) {
  TempDir dir;
  std::string chain = dir.str();
  // The levels are named d0 to d199, which adds 10*3 + 90*4 + 100*5 = 890 bytes to the base, well
  // below Linux's PATH_MAX of 4096.
  for (int i = 0; i < 200; ++i) chain += "/d" + std::to_string(i);
  d::createDirectoryIfMissing(true, osp(chain + "/"));
  EXPECT_TRUE(isDir(chain));
  // Again: nothing to do, no error; each level is a directory.
  d::createDirectoryIfMissing(true, osp(chain));
  // The flag for parents makes no difference once the last directory exists.
  d::createDirectoryIfMissing(false, osp(chain));
  // The deepest directory's count of slashes less the root's is the number of levels below the
  // root. Exactly 200 also rules out an extra level; print adds the newline.
  std::optional<std::string> depth = folder_fixture::python(
      "import os, sys\n"
      "print(max(r.count('/') for r, ds, fs in os.walk(sys.argv[1])) - sys.argv[1].count('/'))\n",
      {dir.str()});
  ASSERT_TRUE(depth.has_value());
  EXPECT_EQ(*depth, "200\n");
}

TEST(CreateDirectoryIfMissing, SimplifiesFirstAndKeepsDotDot) {
  TempDir dir;
  std::string base = dir.str();
  // The "." is dropped but ".." is left for the system to resolve, so a/b has to exist before
  // a/b/../c can be made. If ".." were cancelled against b in the text, a/c would appear without
  // a/b.
  d::createDirectoryIfMissing(true, osp(base + "/a/./b/../c"));
  EXPECT_TRUE(isDir(base + "/a/b"));
  EXPECT_TRUE(isDir(base + "/a/c"));
  EXPECT_FALSE(exists(base + "/c"));
  d::createDirectoryIfMissing(true, osp(base + "//a//x///"));
  EXPECT_TRUE(isDir(base + "/a/x"));
  // The empty path is accepted with either flag. There is nothing to check afterwards; an
  // exception from either call would fail the test.
  d::createDirectoryIfMissing(true, osp(""));
  d::createDirectoryIfMissing(false, osp(""));
}

TEST(CreateDirectoryIfMissing, ExistingEntriesAndMissingParents) {
  TempDir dir;
  folder_fixture::writeFile(dir / "file", "");
  ::mkdir((dir / "sub").c_str(), 0755);
  ::symlink("sub", (dir / "to-sub").c_str());
  ::symlink("nowhere", (dir / "dangling").c_str());
  d::createDirectoryIfMissing(false, dir.at("sub"));
  // A link to a directory passes for an existing directory, and below, a new directory asked for
  // through the link appears in the link's target.
  d::createDirectoryIfMissing(false, dir.at("to-sub"));
  d::createDirectoryIfMissing(true, dir.at("to-sub/new"));
  EXPECT_TRUE(isDir(dir / "sub/new"));
  // Without parents the deepest directory's mkdir error; nothing is created.
  expectErrno(ioErrorOf([&] { d::createDirectoryIfMissing(false, dir.at("x/y")); }), ENOENT,
              U"createDirectory", dir / "x/y");
  EXPECT_FALSE(exists(dir / "x"));
  // A regular file, where the directory or a parent should be.
  expectErrno(ioErrorOf([&] { d::createDirectoryIfMissing(true, dir.at("file")); }), EEXIST,
              U"createDirectory", dir / "file");
  // Unlike a missing parent, a parent that is a regular file gives ENOTDIR, and the error names
  // the whole path asked for, not the file in its middle.
  expectErrno(ioErrorOf([&] { d::createDirectoryIfMissing(true, dir.at("file/x/y")); }), ENOTDIR,
              U"createDirectory", dir / "file/x/y");
  // A dangling link is no directory, and is left as it is.
  expectErrno(ioErrorOf([&] { d::createDirectoryIfMissing(true, dir.at("dangling")); }), EEXIST,
              U"createDirectory", dir / "dangling");
  // mkdir does not follow a dangling link in the last place, so the link's target must not have
  // been created either.
  EXPECT_FALSE(exists(dir / "nowhere"));
  // A NUL byte and a path beyond PATH_MAX fail before anything is made.
  platform::IOException nul =
      ioErrorOf([&] { d::createDirectoryIfMissing(true, osp(dir / std::string("n\0m/x", 5))); });
  // The five bytes n, NUL, m, / and x are passed with their length, as a string built from the
  // literal alone would end at the NUL.
  EXPECT_EQ(nul.ioe_location(), U"checkForInteriorNuls");
  // An entry "n" would show that the path had been cut at the NUL and handed to the system.
  EXPECT_FALSE(exists(dir / "n"));
  // The two names and their separator are 6001 bytes before the base is counted, beyond the 4096
  // of Linux's PATH_MAX. The error carries the full path, not a shortened one.
  std::string tooLong = dir / (std::string(3000, 'a') + "/" + std::string(3000, 'b'));
  expectErrno(ioErrorOf([&] { d::createDirectoryIfMissing(true, osp(tooLong)); }), ENAMETOOLONG,
              U"createDirectory", tooLong);
  EXPECT_FALSE(exists(dir / std::string(3000, 'a')));
}

TEST(CreateDirectoryIfMissing, LockedParentKeepsItsDirectoryAndRefusesANewOne) {
  TempDir dir;
  ::mkdir((dir / "locked").c_str(), 0755);
  ::mkdir((dir / "locked/inner").c_str(), 0755);
  ::chmod((dir / "locked").c_str(), 0555);
  // Dropping to another user happens in a child so that the test process keeps its own. Exit
  // status 98 means the drop failed, 1 that nothing was raised, 2 that the wrong error was raised.
  int code = folder_fixture::inChild([&] {
    if (!folder_fixture::dropToNobody()) return 98;
    // The parent's mode 0555 permits searching but not writing, which is enough for a directory
    // that is already there.
    d::createDirectoryIfMissing(true, dir.at("locked/inner"));
    try {
      d::createDirectoryIfMissing(true, dir.at("locked/new/deeper"));
    } catch (const platform::IOException& e) {
      // Two levels are missing. The error must name locked/new, the one whose mkdir is refused for
      // lack of permission, and not locked/new/deeper, which only lacks its parent.
      bool named = e.ioe_filename() == platform::fromUtf8(dir / "locked/new") &&
                   e.ioe_type() == platform::IOErrorType::PermissionDenied &&
                   e.ioe_location() == U"createDirectory";
      return named ? 0 : 2;
    }
    return 1;
  });
  // A 98 is not turned into a skip here, so the test passes only where the child can change its
  // user.
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(exists(dir / "locked/new"));
}

}  // namespace directories_test

namespace directories_test {

// The names python's os.listdir gives for the directory (bytes, hex-coded), in its order.
std::vector<std::string> pyListdir(const std::string& dir) {
  // Hex keeps each name on one line of plain ASCII, whatever bytes it holds, so a name that is not
  // UTF-8 comes through unchanged.
  std::optional<std::string> out = folder_fixture::python(
      "import os, sys\n"
      "for n in os.listdir(os.fsencode(sys.argv[1])): print(n.hex())\n",
      {dir});
  std::vector<std::string> names;
  // A failed python run looks like an empty directory, so callers should check the size before
  // comparing.
  if (!out) return names;
  for (const std::string& h : folder_fixture::lines(*out)) {
    std::string n;
    // Each pair of digits is one byte: "c3a9" becomes 0xc3 and then 0xa9.
    for (std::size_t i = 0; i + 1 < h.size(); i += 2) n += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    names.push_back(n);
  }
  return names;
}

// Compares by raw bytes, in the order given, with nothing decoded or sorted.
std::vector<std::string> names(const std::vector<d::OsPath>& ps) {
  std::vector<std::string> out;
  for (const d::OsPath& p : ps) out.push_back(folder_fixture::bytesOf(p));
  return out;
}

TEST(ListDirectory, AgreesWithOsListdir) {
  TempDir dir;
  for (int i = 0; i < 600; ++i) folder_fixture::writeFile(dir / ("f" + std::to_string(i)), "");
  ::mkdir((dir / "sub dir").c_str(), 0755);
  folder_fixture::writeFile(dir / "bad\xff\xfe", "");
  folder_fixture::writeFile(dir / "caf\xc3\xa9", "");
  ::symlink("nowhere", (dir / "dangling").c_str());
  std::vector<std::string> expected = pyListdir(dir.str());
  // 600 plain files, the directory, two names with bytes outside ASCII and the dangling link make
  // 604. The count also catches a python run that failed.
  ASSERT_EQ(expected.size(), 604u);
  // The order is compared too: both sides list the same unchanged directory and neither sorts.
  // Adding or removing an entry between the two listings would break this.
  EXPECT_EQ(names(d::listDirectory(dir.path())), expected);
  std::vector<std::string> all = names(d::getDirectoryContents(dir.path()));
  ASSERT_EQ(all.size(), 606u);
  std::vector<std::string> dots;
  // The predicate also collects what it removes, so one pass splits the dot entries from the rest
  // and keeps the rest in order for the comparison with python.
  std::erase_if(all, [&](const std::string& n) {
    bool dot = n == "." || n == "..";
    if (dot) dots.push_back(n);
    return dot;
  });
  // Where "." and ".." come in a listing is up to the file system, so only these two are sorted.
  std::sort(dots.begin(), dots.end());
  EXPECT_EQ(dots, (std::vector<std::string>{".", ".."}));
  EXPECT_EQ(all, expected);
}

TEST(ListDirectory, EmptyDirectoryHoldsOnlyDotAndDotDot) {
  TempDir dir;
  EXPECT_TRUE(d::listDirectory(dir.path()).empty());
  std::vector<std::string> all = names(d::getDirectoryContents(dir.path()));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{".", ".."}));
}

TEST(ListDirectory, FailuresNameTheDirectory) {
  TempDir dir;
  folder_fixture::writeFile(dir / "file", "");
  // The byte 0xff is not valid UTF-8, so the error's file name shows U+FFFD in its place, which is
  // ef bf bd when encoded again.
  expectErrno(ioErrorOf([&] { (void)d::listDirectory(dir.at("missing\xff")); }), ENOENT,
              U"getDirectoryContents:openDirStream", dir / "missing\xef\xbf\xbd");
  expectErrno(ioErrorOf([&] { (void)d::listDirectory(dir.at("file")); }), ENOTDIR,
              U"getDirectoryContents:openDirStream", dir / "file");
  platform::IOException nul = ioErrorOf([&] { (void)d::listDirectory(osp(dir / std::string("a\0b", 3))); });
  EXPECT_EQ(nul.ioe_location(), U"getDirectoryContents:checkForInteriorNuls");
  ::mkdir((dir / "private").c_str(), 0700);
  int code = folder_fixture::inChild([&] {
    if (!folder_fixture::dropToNobody()) return 98;
    try {
      (void)d::listDirectory(dir.at("private"));
    } catch (const platform::IOException& e) {
      // Mode 0700 gives other users no read permission, so the failure comes when the directory is
      // opened, before any entry is read.
      return e.ioe_errno() == EACCES && e.ioe_location() == U"getDirectoryContents:openDirStream" ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(code, 0);
}

TEST(ListDirectory, DirectoryRemovedWhileOpenFailsToRead) {
  TempDir dir;
  ::mkdir((dir / "gone").c_str(), 0755);
  // The working directory keeps the removed directory open; reading it is ENOENT.
  int code = folder_fixture::inChild([&] {
    if (::chdir((dir / "gone").c_str()) != 0 || ::rmdir((dir / "gone").c_str()) != 0) return 98;
    try {
      (void)d::listDirectory(osp("."));
    } catch (const platform::IOException& e) {
      // The location tells the two steps apart: opening "." still succeeds in the removed
      // directory, and the first read is what fails.
      bool ok = e.ioe_errno() == ENOENT && e.ioe_location() == U"getDirectoryContents:readDirStream" &&
                e.ioe_filename() == U".";
      return ok ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(code, 0);
}

TEST(CreateDirectory, OneMkdirAndItsErrors) {
  TempDir dir;
  d::createDirectory(dir.at("new"));
  EXPECT_TRUE(isDir(dir / "new"));
  expectErrno(ioErrorOf([&] { d::createDirectory(dir.at("new")); }), EEXIST, U"createDirectory", dir / "new");
  // The single form makes no parents: "a" is missing, so "a/b" fails and the error names the full
  // path.
  expectErrno(ioErrorOf([&] { d::createDirectory(dir.at("a/b")); }), ENOENT, U"createDirectory", dir / "a/b");
  folder_fixture::writeFile(dir / "new/f", "");
  expectErrno(ioErrorOf([&] { d::removeDirectory(dir.at("new")); }), ENOTEMPTY, U"removeDirectory", dir / "new");
  d::removeFile(dir.at("new/f"));
  d::removeDirectory(dir.at("new"));
  EXPECT_FALSE(exists(dir / "new"));
  expectErrno(ioErrorOf([&] { d::removeDirectory(dir.at("new")); }), ENOENT, U"removeDirectory", dir / "new");
}

// Runs body in a child whose working directory is dir; the child's answer is its exit status.
int inDirectory(const std::string& dir, const std::function<int()>& body) {
  // The working directory belongs to the whole process, so it is changed only in the child. A body
  // should not return 98 itself, as that stands for a failed chdir.
  return folder_fixture::inChild([&] { return ::chdir(dir.c_str()) == 0 ? body() : 98; });
}

TEST(CurrentDirectory, ReadChangedAndRestored) {
  TempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  // Each check returns its own number, so the exit status in a failure message tells which step
  // went wrong.
  EXPECT_EQ(inDirectory(dir.str(), [&] {
              if (d::getCurrentDirectory() != dir.path()) return 1;
              d::setCurrentDirectory(osp("sub"));
              if (d::getCurrentDirectory() != dir.at("sub")) return 2;
              // The 7 shows both that the action ran in the other directory and that its result is
              // passed through; a 3 would mean it ran elsewhere.
              int r = d::withCurrentDirectory(dir.path(), [&] { return d::getCurrentDirectory() == dir.path() ? 7 : 3; });
              if (r != 7 || d::getCurrentDirectory() != dir.at("sub")) return 4;
              // The action raises: the directory is restored and the exception goes on.
              try {
                d::withCurrentDirectory(dir.path(), [] { platform::error(U"action"); });
              } catch (const platform::ErrorCall&) {
                if (d::getCurrentDirectory() != dir.at("sub")) return 5;
              }
              // The change fails: restored, the change's error goes on.
              try {
                d::withCurrentDirectory(dir.at("missing"), [] { return 0; });
              } catch (const platform::IOException& e) {
                // The action must not have run in place of the failed change: with no exception,
                // control would reach the 9 below.
                if (e.ioe_location() != U"changeWorkingDirectory" || e.ioe_errno() != ENOENT) return 6;
                if (d::getCurrentDirectory() != dir.at("sub")) return 8;
                return 0;
              }
              return 9;
            }),
            0);
  // This runs in the test process itself, which is harmless because a failed change leaves its
  // working directory as it was.
  expectErrno(ioErrorOf([&] { d::setCurrentDirectory(dir.at("missing")); }), ENOENT, U"changeWorkingDirectory",
              dir / "missing");
}

TEST(CurrentDirectory, RemovedWorkingDirectoryHasItsOwnText) {
  TempDir dir;
  ::mkdir((dir / "gone").c_str(), 0755);
  EXPECT_EQ(inDirectory(dir / "gone", [&] {
              ::rmdir((dir / "gone").c_str());
              platform::IOException e = ioErrorOf([] { (void)d::getCurrentDirectory(); });
              if (e.ioe_description() != U"Current working directory no longer exists") return 1;
              if (e.ioe_location() != U"getCurrentDirectory:getWorkingDirectory") return 2;
              if (e.ioe_type() != platform::IOErrorType::NoSuchThing) return 3;
              // An absolute path needs no working directory; a relative one names itself.
              if (d::makeAbsolute(osp("/a/./b/")) != osp("/a/b/")) return 4;
              platform::IOException r = ioErrorOf([] { (void)d::makeAbsolute(osp("rel\xff")); });
              // The location grows by one part per layer passed, outermost first, so it differs
              // from the one getCurrentDirectory gives for the same cause.
              if (r.ioe_location() != U"makeAbsolute:prependCurrentDirectory:getWorkingDirectory") return 5;
              // The file name is the caller's argument, not the lost directory, with its invalid
              // byte shown as U+FFFD.
              if (r.ioe_filename() != U"rel\uFFFD" || r.ioe_errno() != ENOENT) return 6;
              platform::IOException m = ioErrorOf([] { (void)d::makeRelativeToCurrentDirectory(osp("x")); });
              return m.ioe_description() == U"Current working directory no longer exists" ? 0 : 7;
            }),
            0);
}

TEST(MakeAbsolute, AgreesWithOsPathAbspath) {
  TempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  const std::vector<std::string> inputs{".", "./", "", "..", "../x", "a/./b/", "a//b", "/a/./b/", "x/../y",
                                        "sub", "sub/", "//a", "/", "a/."};
  // Ours in a child whose working directory is sub, one line each, through a pipe.
  int fds[2];
  // The pipe has to exist before the child is forked, so that both processes hold its ends.
  ASSERT_EQ(::pipe(fds), 0);
  int code = inDirectory(dir / "sub", [&] {
    ::close(fds[0]);
    std::string out;
    for (const std::string& in : inputs) out += folder_fixture::bytesOf(d::makeAbsolute(osp(in))) + "\n";
    // The parent reads only after the child has ended, so the whole output must fit in the pipe's
    // buffer. The few short lines here do; far more inputs could block the child for good.
    return ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size()) ? 0 : 1;
  });
  ::close(fds[1]);
  std::string got;
  char buf[4096];
  // The loop ends when read gives 0, which needs every writing end closed. That is why the parent
  // closes its own copy first.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  // Checked only after both ends are closed, so a failure here leaves no descriptor open.
  ASSERT_EQ(code, 0);
  std::vector<std::string> args{dir / "sub"};
  args.insert(args.end(), inputs.begin(), inputs.end());
  std::optional<std::string> py = folder_fixture::python(
      "import os, sys\nos.chdir(sys.argv[1])\nfor p in sys.argv[2:]: print(os.path.abspath(p))\n", args);
  ASSERT_TRUE(py.has_value());
  std::vector<std::string> ours = folder_fixture::lines(got), theirs = folder_fixture::lines(*py);
  // Results are matched to inputs by position, so both outputs need exactly one line per input,
  // the empty input included.
  ASSERT_EQ(ours.size(), inputs.size());
  ASSERT_EQ(theirs.size(), inputs.size());
  const std::string cwd = dir / "sub";
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    const std::string& in = inputs[i];
    SCOPED_TRACE(in);
    // abspath resolves "..", drops a trailing separator and keeps two leading ones; ours
    // keeps "..", keeps the argument's trailing separator and makes one leading separator.
    bool dotDot = in.find("..") != std::string::npos;
    // "/" is left out because its separator is the whole path and abspath keeps it. For "sub/"
    // ours ends in "/sub/" and python's in "/sub".
    bool trailing = !in.empty() && in.back() == '/' && in != "/";
    if (in == "//a") {
      EXPECT_EQ(ours[i], "/a");
      EXPECT_EQ(theirs[i], "//a");
    } else if (dotDot) {
      // Plain joining is right only because the inputs with ".." are relative and otherwise
      // simple, such as "x/../y". One that also held "." or a doubled separator would need another
      // expectation.
      EXPECT_EQ(ours[i], cwd + "/" + in);
    } else if (trailing) {
      EXPECT_EQ(ours[i], theirs[i] + "/");
    } else {
      EXPECT_EQ(ours[i], theirs[i]);
    }
  }
  // Index 3 is the input "..", so this line depends on the order of the list above.
  EXPECT_EQ(ours[3], cwd + "/..");
}

TEST(MakeRelativeToCurrentDirectory, BelowTheDirectoryOrUnchanged) {
  TempDir dir;
  EXPECT_EQ(inDirectory(dir.str(), [&] {
              // The directory itself becomes ".", not an empty path; a path below it just loses
              // the prefix and its separator.
              if (d::makeRelativeToCurrentDirectory(dir.path()) != osp(".")) return 1;
              if (d::makeRelativeToCurrentDirectory(dir.at("sub/x")) != osp("sub/x")) return 2;
              if (d::makeRelativeToCurrentDirectory(osp("/elsewhere/y")) != osp("/elsewhere/y")) return 3;
              // A relative argument comes back as it is, with its ".." neither resolved nor
              // simplified.
              return d::makeRelativeToCurrentDirectory(osp("rel/../z")) == osp("rel/../z") ? 0 : 4;
            }),
            0);
}

}  // namespace directories_test
}  // namespace foundry
