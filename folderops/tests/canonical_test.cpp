// canonicalizePath against python's os.path.realpath and `realpath -m` on existing, missing,
// dangling and looping paths, and where the rules differ, against the rules.
#include <gtest/gtest.h>

#include "System/Directory/OsPath.hpp"
#include "folder_fixture.hpp"

namespace foundry::canonical_test {

namespace d = system_directory_ospath;
using folder_fixture::bytesOf;
using folder_fixture::inChild;
using folder_fixture::ioErrorOf;
using folder_fixture::osp;
using folder_fixture::TempDir;

std::string canonical(const std::string& p) { return bytesOf(d::canonicalizePath(osp(p))); }

// A tree of links: to directories (relative, absolute, through ".."), dangling ones, chains and
// loops.
struct LinkTree {
  TempDir dir;
  std::string root;  // the directory's own resolved path (/tmp may itself be a link)
  LinkTree() {
    char buf[4097];
    root = ::realpath(dir.str().c_str(), buf);
    ::mkdir((dir / "real").c_str(), 0755);
    ::mkdir((dir / "real/sub").c_str(), 0755);
    folder_fixture::writeFile(dir / "real/sub/file", "");
    ::symlink("real", (dir / "rel").c_str());
    ::symlink((dir / "real/sub").c_str(), (dir / "abs").c_str());
    ::symlink("../../real", (dir / "real/sub/up").c_str());
    ::symlink("nowhere/deeper", (dir / "dangling").c_str());
    ::symlink("/nonexistent-folderops/x", (dir / "dangling-abs").c_str());
    ::symlink("../gone/x", (dir / "dangling-up").c_str());
    ::symlink("dangling", (dir / "to-dangling").c_str());
    ::symlink("b", (dir / "a").c_str());
    ::symlink("a", (dir / "b").c_str());
    ::symlink("self", (dir / "self").c_str());
  }
};

// The cases where the three agree.
TEST(CanonicalizePath, AgreesWithRealpathOfPythonAndCoreutils) {
  LinkTree t;
  const std::vector<std::string> rel = {
      "",           "real",        "real/",          "rel/sub/file", "abs/file",        "abs/up/sub",
      "rel/./sub/", "abs/../sub",  "real/missing",   "real/sub/file/x", "missing/a/b", "dangling",
      "dangling/more", "dangling-abs", "dangling-up", "to-dangling",  "a",               "a/x",
      "self",       "self/x/y",    "rel/sub/missing/./z"};
  std::vector<std::string> paths;
  for (const std::string& r : rel) paths.push_back(r.empty() ? t.dir.str() : t.dir / r);
  paths.push_back("/");
  paths.push_back("//");
  paths.push_back("/nonexistent-folderops/a/b");
  paths.push_back("/usr/bin/python3");  // a chain of links the system made
  std::optional<std::string> py = folder_fixture::python(
      "import os, sys\nfor p in sys.argv[1:]: print(os.path.realpath(p))\n", paths);
  ASSERT_TRUE(py.has_value());
  std::vector<std::string> pyLines = folder_fixture::lines(*py);
  std::vector<std::string> argv{"realpath", "-m"};
  argv.insert(argv.end(), paths.begin(), paths.end());
  folder_fixture::ProgramResult core = folder_fixture::runProgram(argv);
  ASSERT_EQ(core.status, 0);
  std::vector<std::string> coreLines = folder_fixture::lines(core.out);
  ASSERT_EQ(pyLines.size(), paths.size());
  ASSERT_EQ(coreLines.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    std::string ours = canonical(paths[i]);
    EXPECT_EQ(ours, pyLines[i]);
    EXPECT_EQ(ours, coreLines[i]);
  }
}

// Where the rules differ from both: ".." in the part realpath(3) did not see stays, and a chain
// of more than 64 links ends with the path as it stood before the first link followed by hand.
TEST(CanonicalizePath, OwnRules) {
  LinkTree t;
  EXPECT_EQ(canonical(t.dir / "real/x/./../y"), t.root + "/real/x/../y");  // realpath: .../real/y
  // A relative path is taken behind the working directory, the empty path is that directory.
  EXPECT_EQ(inChild([&] {
              if (::chdir((t.dir / "rel").c_str()) != 0) return 1;
              if (canonical("sub/up/sub") != t.root + "/real/sub") return 2;
              return canonical("") == t.root + "/real" ? 0 : 3;
            }),
            0);
  // Chains of dangling links: 10 are followed to their end, 70 stop after 64 at the first.
  for (int n : {10, 70}) {
    SCOPED_TRACE(n);
    std::string base = t.dir / ("chain" + std::to_string(n));
    ::mkdir(base.c_str(), 0755);
    for (int i = 0; i < n; ++i) {
      std::string target = i + 1 == n ? "end" : "l" + std::to_string(i + 1);
      ::symlink(target.c_str(), (base + "/l" + std::to_string(i)).c_str());
    }
    EXPECT_EQ(canonical(base + "/l0/tail"), t.root + "/chain" + std::to_string(n) + (n == 10 ? "/end/tail" : "/l0/tail"));
  }
  // A NUL byte: every probe fails, so the path comes back simplified.
  EXPECT_EQ(canonical(std::string("/nonexistent\0x/./y", 18)), std::string("/nonexistent\0x/y", 16));
}

// No answer ends with a separator but the root: every form of a trailing "/" (after an existing
// directory, a missing tail, a "." or ".." that realpath(3) does not see, a dangling link, a link
// whose target ends with "/") is gone, as in python's os.path.realpath.
TEST(CanonicalizePath, NoTrailingSeparatorSurvives) {
  LinkTree t;
  ::symlink("nowhere/", (t.dir / "dangling-slash").c_str());
  ::symlink("real/sub/", (t.dir / "to-sub-slash").c_str());
  const std::vector<std::string> rel = {
      "/",           "//",           "/.",              "real/",            "real//",         "real/sub/.",
      "real/./",     "real/missing/", "real/missing//", "real/missing/.",   "real/missing/./", "missing/a/",
      "missing/.",   "rel/",         "rel/sub/",        "abs/",             "dangling/",      "dangling/.",
      "dangling-slash", "dangling-slash/", "dangling-slash/.", "to-sub-slash", "to-sub-slash/", "a/",
      "self/",       "real/sub/file/"};
  std::vector<std::string> paths{"/", "//", "/.", "/tmp/", "/nonexistent-folderops/", "/nonexistent-folderops/."};
  for (std::size_t i = 3; i < rel.size(); ++i) paths.push_back(t.dir / rel[i]);
  paths.push_back(t.dir.str() + "/");
  std::optional<std::string> py = folder_fixture::python(
      "import os, sys\nfor p in sys.argv[1:]: print(os.path.realpath(p))\n", paths);
  ASSERT_TRUE(py.has_value());
  std::vector<std::string> pyLines = folder_fixture::lines(*py);
  ASSERT_EQ(pyLines.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    std::string ours = canonical(paths[i]);
    EXPECT_TRUE(ours == "/" || !ours.ends_with("/")) << ours;
    // python keeps exactly two leading separators; the rules make "//" the root.
    if (paths[i] == "//") {
      EXPECT_EQ(ours, "/");
    } else {
      EXPECT_EQ(ours, pyLines[i]);
    }
  }
  // A relative path with a trailing separator, in a child that works in the tree.
  EXPECT_EQ(inChild([&] {
              if (::chdir(t.dir.str().c_str()) != 0) return 1;
              if (canonical("real/missing/.") != t.root + "/real/missing") return 2;
              return canonical("./") == t.root ? 0 : 3;
            }),
            0);
}

TEST(CanonicalizePath, ARemovedWorkingDirectoryFailsForRelativePaths) {
  TempDir dir;
  EXPECT_EQ(inChild([&] {
              ::mkdir((dir / "gone").c_str(), 0755);
              if (::chdir((dir / "gone").c_str()) != 0 || ::rmdir((dir / "gone").c_str()) != 0) return 1;
              if (canonical("/abs/path") != "/abs/path") return 2;
              platform::IOException e = ioErrorOf([] { (void)d::canonicalizePath(osp("rel")); });
              if (e.ioe_location() != U"canonicalizePath:prependCurrentDirectory:getWorkingDirectory") return 3;
              if (e.ioe_filename() != std::optional<platform::String>(U"rel")) return 4;
              return e.ioe_type() == platform::IOErrorType::NoSuchThing ? 0 : 5;
            }),
            0);
}

}  // namespace foundry::canonical_test
