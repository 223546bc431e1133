// Creating directories, singly and as chains, on a real temporary tree.
#include <gtest/gtest.h>

#include "System/Directory/OsPath.hpp"
#include "folder_fixture.hpp"

namespace directories_test {

namespace d = system_directory_ospath;
using folder_fixture::expectErrno;
using folder_fixture::ioErrorOf;
using folder_fixture::osp;
using folder_fixture::TempDir;

bool isDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
bool exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

TEST(CreateDirectoryIfMissing, CreatesAChainTwoHundredDeep) {
  TempDir dir;
  std::string chain = dir.str();
  for (int i = 0; i < 200; ++i) chain += "/d" + std::to_string(i);
  d::createDirectoryIfMissing(true, osp(chain + "/"));
  EXPECT_TRUE(isDir(chain));
  // Again: nothing to do, no error; each level is a directory.
  d::createDirectoryIfMissing(true, osp(chain));
  d::createDirectoryIfMissing(false, osp(chain));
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
  d::createDirectoryIfMissing(true, osp(base + "/a/./b/../c"));
  EXPECT_TRUE(isDir(base + "/a/b"));
  EXPECT_TRUE(isDir(base + "/a/c"));
  EXPECT_FALSE(exists(base + "/c"));
  d::createDirectoryIfMissing(true, osp(base + "//a//x///"));
  EXPECT_TRUE(isDir(base + "/a/x"));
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
  expectErrno(ioErrorOf([&] { d::createDirectoryIfMissing(true, dir.at("file/x/y")); }), ENOTDIR,
              U"createDirectory", dir / "file/x/y");
  // A dangling link is no directory, and is left as it is.
  expectErrno(ioErrorOf([&] { d::createDirectoryIfMissing(true, dir.at("dangling")); }), EEXIST,
              U"createDirectory", dir / "dangling");
  EXPECT_FALSE(exists(dir / "nowhere"));
  // A NUL byte and a path beyond PATH_MAX fail before anything is made.
  platform::IOException nul =
      ioErrorOf([&] { d::createDirectoryIfMissing(true, osp(dir / std::string("n\0m/x", 5))); });
  EXPECT_EQ(nul.ioe_location(), U"checkForInteriorNuls");
  EXPECT_FALSE(exists(dir / "n"));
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
  int code = folder_fixture::inChild([&] {
    if (!folder_fixture::dropToNobody()) return 98;
    d::createDirectoryIfMissing(true, dir.at("locked/inner"));
    try {
      d::createDirectoryIfMissing(true, dir.at("locked/new/deeper"));
    } catch (const platform::IOException& e) {
      bool named = e.ioe_filename() == platform::fromUtf8(dir / "locked/new") &&
                   e.ioe_type() == platform::IOErrorType::PermissionDenied &&
                   e.ioe_location() == U"createDirectory";
      return named ? 0 : 2;
    }
    return 1;
  });
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(exists(dir / "locked/new"));
}

}  // namespace directories_test
