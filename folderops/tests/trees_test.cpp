// Renaming with kind checks and removing whole trees: what is removed, what is left, the errors
// and their nested locations; links are removed and never followed; permission cases run as
// uid 65534 in a forked child.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>

#include "System/Directory/OsPath.hpp"
#include "folder_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::trees_test {

namespace d = system_directory_ospath;
using folder_fixture::expectErrno;
using folder_fixture::inChild;
using folder_fixture::ioErrorOf;
using folder_fixture::osp;
using folder_fixture::readFile;
using folder_fixture::TempDir;
using folder_fixture::writeFile;

std::u32string u(const std::string& s) { return platform::fromUtf8(s); }

// The display of an error of ours: "<path>: <location>: inappropriate type (<description>)".
std::string kindText(const std::string& path, const std::string& location, const std::string& description) {
  return path + ": " + location + ": inappropriate type (" + description + ")";
}
std::string shown(const platform::IOException& e) { return platform::utf8(platform::show(e)); }

// Every path below dir (not dir itself), sorted, as python's os.walk sees them without following
// links.
std::vector<std::string> walk(const std::string& dir) {
  std::optional<std::string> out = folder_fixture::python(
      "import os, sys\n"
      "r = sys.argv[1]\n"
      "for root, dirs, files in os.walk(r):\n"
      "    for n in dirs + files: print(os.path.relpath(os.path.join(root, n), r))\n",
      {dir});
  std::vector<std::string> v = folder_fixture::lines(out.value_or(""));
  std::sort(v.begin(), v.end());
  return v;
}

// ---- Renaming ---------------------------------------------------------------------------------

TEST(RenameFile, KindChecks) {
  TempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  ::mkdir((dir / "other").c_str(), 0755);
  writeFile(dir / "f", "f");
  ::symlink("sub", (dir / "to-sub").c_str());
  EXPECT_EQ(shown(ioErrorOf([&] { d::renameFile(dir.at("sub"), dir.at("x")); })),
            kindText(dir / "sub", "renameFile", "is a directory"));
  EXPECT_TRUE(d::doesDirectoryExist(dir.at("sub")));
  // The rename fails first (EISDIR), then the check names the new path.
  EXPECT_EQ(shown(ioErrorOf([&] { d::renameFile(dir.at("f"), dir.at("other")); })),
            kindText(dir / "other", "renameFile", "is a directory"));
  // A link to a directory is a link.
  d::renameFile(dir.at("to-sub"), dir.at("moved-link"));
  EXPECT_TRUE(d::pathIsSymbolicLink(dir.at("moved-link")));
  EXPECT_TRUE(d::doesDirectoryExist(dir.at("sub")));
  // A missing file is the rename's own error.
  expectErrno(ioErrorOf([&] { d::renameFile(dir.at("missing"), dir.at("x")); }), ENOENT,
              U"renameFile:renamePath:rename '" + u(dir / "missing") + U"' to '" + u(dir / "x") + U"'", std::nullopt);
  d::renameFile(dir.at("f"), dir.at("g"));
  EXPECT_EQ(readFile(dir / "g"), "f");
}

TEST(RenameDirectory, KindChecks) {
  TempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  writeFile(dir / "f", "");
  ::symlink("sub", (dir / "to-sub").c_str());
  EXPECT_EQ(shown(ioErrorOf([&] { d::renameDirectory(dir.at("f"), dir.at("x")); })),
            kindText(dir / "f", "renameDirectory:renameDirectory", "not a directory"));
  expectErrno(ioErrorOf([&] { d::renameDirectory(dir.at("missing"), dir.at("x")); }), ENOENT,
              U"renameDirectory:pathIsDirectory:getFileStatus", dir / "missing");
  d::renameDirectory(dir.at("to-sub"), dir.at("moved-link"));
  EXPECT_TRUE(d::pathIsSymbolicLink(dir.at("moved-link")));
  d::renameDirectory(dir.at("sub"), dir.at("sub2"));
  EXPECT_TRUE(d::doesDirectoryExist(dir.at("sub2")));
}

// ---- removeDirectoryRecursive ---------------------------------------------------------------

// A tree with links out of it, to itself and to its parent, a dangling link and a FIFO: all
// removed as entries, nothing outside touched, and no loop followed.
TEST(RemoveDirectoryRecursive, RemovesLinksWithoutFollowingThem) {
  TempDir dir;
  ::mkdir((dir / "outside").c_str(), 0755);
  writeFile(dir / "outside/keep", "keep");
  ::mkdir((dir / "tree").c_str(), 0755);
  ::mkdir((dir / "tree/a").c_str(), 0755);
  ::mkdir((dir / "tree/a/b").c_str(), 0755);
  writeFile(dir / "tree/a/b/f", "");
  ::symlink((dir / "outside").c_str(), (dir / "tree/a/out").c_str());
  ::symlink(".", (dir / "tree/a/self").c_str());
  ::symlink("..", (dir / "tree/a/b/up").c_str());
  ::symlink("missing", (dir / "tree/dangling").c_str());
  ::mkfifo((dir / "tree/fifo").c_str(), 0644);
  d::removeDirectoryRecursive(dir.at("tree"));
  EXPECT_FALSE(d::doesPathExist(dir.at("tree")));
  EXPECT_EQ(walk(dir.str()), (std::vector<std::string>{"outside", "outside/keep"}));
}

TEST(RemoveDirectoryRecursive, ThePathMustBeADirectoryItself) {
  TempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  writeFile(dir / "sub/f", "");
  writeFile(dir / "file", "");
  ::symlink("sub", (dir / "link").c_str());
  EXPECT_EQ(shown(ioErrorOf([&] { d::removeDirectoryRecursive(dir.at("link")); })),
            kindText(dir / "link", "removeDirectoryRecursive", "not a directory"));
  EXPECT_EQ(shown(ioErrorOf([&] { d::removeDirectoryRecursive(dir.at("file")); })),
            kindText(dir / "file", "removeDirectoryRecursive", "not a directory"));
  EXPECT_TRUE(d::pathIsSymbolicLink(dir.at("link")));
  EXPECT_TRUE(d::doesFileExist(dir.at("sub/f")));
  expectErrno(ioErrorOf([&] { d::removeDirectoryRecursive(dir.at("missing")); }), ENOENT,
              U"removeDirectoryRecursive:getSymbolicLinkStatus", dir / "missing");
}

// lstat never calls an entry a directory link on this platform; given that kind for the path
// itself, the removal refuses it with the text and touches nothing.
TEST(RemoveDirectoryRecursive, ADirectoryLinkIsRefused) {
  TempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  writeFile(dir / "sub/f", "");
  auto asLink = [](d::FileType) { return d::DirectoryLink; };
  EXPECT_EQ(shown(ioErrorOf([&] { d::detail::removeDirectoryRecursiveWith(asLink, dir.at("sub")); })),
            dir / "sub" + ": removeDirectoryRecursive: inappropriate type (is a directory symbolic link)");
  EXPECT_TRUE(d::doesFileExist(dir.at("sub/f")));
}

// As uid 65534: an entry that may not be removed stops the walk, with the nesting in the
// location.
TEST(RemoveDirectoryRecursive, StopsAtTheFirstFailure) {
  TempDir dir;
  ::chmod(dir.str().c_str(), 0777);
  int code = inChild([&] {
    if (!folder_fixture::dropToNobody()) return 77;
    ::mkdir((dir / "t").c_str(), 0755);
    ::mkdir((dir / "t/ro").c_str(), 0755);
    writeFile(dir / "t/ro/f", "");
    ::chmod((dir / "t/ro").c_str(), 0555);
    platform::IOException e = ioErrorOf([&] { d::removeDirectoryRecursive(dir.at("t")); });
    if (e.ioe_errno() != std::optional<int>(EACCES)) return 1;
    if (e.ioe_location() != U"removeDirectoryRecursive:removeContentsRecursive:removePathRecursive:"
                            U"removeContentsRecursive:removePathRecursive:removeLink")
      return 2;
    return d::doesFileExist(dir.at("t/ro/f")) ? 0 : 3;
  });
  if (code == 77) GTEST_SKIP() << "cannot drop to uid 65534";
  EXPECT_EQ(code, 0);
}

// Builds a chain of n directories "d/d/.../d" (or of the name given) below dir (mkdirat, so no
// path grows) with a file at the bottom.
void makeChain(const std::string& dir, int n, const std::string& name = "d") {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
    int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
  }
  ::close(::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  ::close(fd);
}

// A chain 1000 deep (2000 bytes of path) is removed on a 256 KiB stack by both removals.
TEST(RemoveTrees, DeepChainsInConstantStack) {
  TempDir dir;
  makeChain(dir.str(), 1000);
  platform::testing::onSmallStack([&] { d::removeDirectoryRecursive(dir.at("d")); });
  EXPECT_FALSE(d::doesPathExist(dir.at("d")));
  makeChain(dir.str(), 1000);
  platform::testing::onSmallStack([&] { d::removePathForcibly(dir.at("d")); });
  EXPECT_FALSE(d::doesPathExist(dir.at("d")));
}

// The names left in a directory, as python's os.listdir gives them (one a line).
std::string pythonListing(const std::string& dir) {
  return folder_fixture::python("import os, sys\nfor n in os.listdir(sys.argv[1]): print(n)\n", {dir})
      .value_or("python failed");
}

// A chain 3000 deep of 200-byte names (some 600 KB of path, far over PATH_MAX) is removed by both
// removals, in a child whose descriptor limit is 64 (so the walk holds a bounded number of them)
// on a 256 KiB stack; `rm -rf` removes the same chain (python's shutil.rmtree cannot: it recurses
// past its limit), and removes whatever a removal leaves.
TEST(RemoveTrees, ChainsFarBeyondPathMax) {
  TempDir dir;
  const std::string name(200, 'n');
  auto leftover = [&] {
    std::string left = pythonListing(dir.str());
    if (!left.empty()) {
      (void)folder_fixture::runProgram({"rm", "-rf", dir / name});
    }
    return left;
  };
  for (bool forcibly : {false, true}) {
    SCOPED_TRACE(forcibly ? "removePathForcibly" : "removeDirectoryRecursive");
    makeChain(dir.str(), 3000, name);
    int code = inChild([&] {
      struct rlimit lim {64, 64};
      if (::setrlimit(RLIMIT_NOFILE, &lim) != 0) return 2;
      try {
        platform::testing::onSmallStack([&] {
          if (forcibly) {
            d::removePathForcibly(dir.at(name));
          } else {
            d::removeDirectoryRecursive(dir.at(name));
          }
        });
      } catch (const platform::IOException& e) {
        std::printf("%s: %s\n", platform::utf8(e.ioe_location()).c_str(),
                    platform::utf8(e.ioe_description()).c_str());
        return 1;
      }
      return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(leftover(), "");
  }
  makeChain(dir.str(), 3000, name);
  EXPECT_EQ(folder_fixture::runProgram({"rm", "-rf", dir / name}).status, 0);
  EXPECT_EQ(leftover(), "");
}

// ---- removePathForcibly ---------------------------------------------------------------------

TEST(RemovePathForcibly, AnythingAndNothing) {
  TempDir dir;
  d::removePathForcibly(dir.at("missing"));
  d::removePathForcibly(dir.at("missing/below"));
  writeFile(dir / "f", "");
  ::symlink("missing", (dir / "dangling").c_str());
  ::mkfifo((dir / "fifo").c_str(), 0644);
  ::mkdir((dir / "outside").c_str(), 0700);
  writeFile(dir / "outside/keep", "");
  ::symlink("outside", (dir / "to-outside").c_str());
  for (const char* p : {"f", "dangling", "fifo", "to-outside"}) {
    SCOPED_TRACE(p);
    d::removePathForcibly(dir.at(p));
    struct stat st;
    EXPECT_NE(::lstat((dir / p).c_str(), &st), 0);
  }
  // The link's target keeps its mode: only directories of the tree itself are made writable.
  EXPECT_EQ(folder_fixture::modeOf(dir / "outside"), 0700);
  EXPECT_EQ(walk(dir.str()), (std::vector<std::string>{"outside", "outside/keep"}));
}

// The reliability case, as uid 65534 over a tree of its own: read-only directories are opened
// up and emptied, links (dangling, looping, out of the tree) and FIFOs are removed, two root
// directories whose files may not be removed are left with their files, and the first failure
// met, in directory order, is raised once everything else is gone.
TEST(RemovePathForcibly, RemovesAllItCanAndRaisesTheFirstFailure) {
  TempDir dir;
  ::chmod(dir.str().c_str(), 0777);
  const std::string t = dir / "t";
  ::mkdir(t.c_str(), 0755);
  for (const char* stuck : {"root1", "root2"}) {
    ::mkdir((t + "/" + stuck).c_str(), 0755);
    writeFile(t + "/" + stuck + "/stuck", "");
  }
  ::mkdir((dir / "outside").c_str(), 0755);
  writeFile(dir / "outside/keep", "");
  ::chown(t.c_str(), 65534, 65534);
  // Which root directory readdir gives first decides which failure is the first.
  std::string first;
  if (DIR* dd = ::opendir(t.c_str())) {
    while (dirent* e = ::readdir(dd)) {
      std::string n = e->d_name;
      if (first.empty() && (n == "root1" || n == "root2")) first = n;
    }
    ::closedir(dd);
  }
  int code = inChild([&] {
    if (!folder_fixture::dropToNobody()) return 77;
    ::mkdir((t + "/ro").c_str(), 0755);
    ::mkdir((t + "/ro/deeper").c_str(), 0755);
    writeFile(t + "/ro/deeper/f", "");
    writeFile(t + "/ro/g", "");
    ::mkfifo((t + "/ro/fifo").c_str(), 0644);
    ::symlink("missing", (t + "/ro/dangling").c_str());
    ::symlink("..", (t + "/ro/deeper/up").c_str());
    ::symlink("loop", (t + "/loop").c_str());
    ::symlink((dir / "outside").c_str(), (t + "/out").c_str());
    ::chmod((t + "/ro/deeper").c_str(), 0500);
    ::chmod((t + "/ro").c_str(), 0555);
    platform::IOException e = ioErrorOf([&] { d::removePathForcibly(osp(t)); });
    if (e.ioe_errno() != std::optional<int>(EACCES)) return 1;
    if (e.ioe_location() != U"removePathForcibly:removePathForcibly:removePathForcibly:removeLink") return 2;
    if (e.ioe_filename() != std::optional<platform::String>(u(t + "/" + first + "/stuck"))) return 3;
    return 0;
  });
  if (code == 77) GTEST_SKIP() << "cannot drop to uid 65534";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(walk(dir.str()), (std::vector<std::string>{"outside", "outside/keep", "t", "t/root1",
                                                        "t/root1/stuck", "t/root2", "t/root2/stuck"}));
}

}  // namespace foundry::trees_test
