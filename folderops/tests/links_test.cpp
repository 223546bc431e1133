// Symbolic and hard links, renaming and removing files, on a real temporary tree.
#include <gtest/gtest.h>

#include "System/Directory/Internal/Posix.hpp"
#include "System/Directory/OsPath.hpp"
#include "folder_fixture.hpp"

namespace foundry::links_test {

namespace b = system_directory_internal_posix;
namespace d = system_directory_ospath;
using folder_fixture::bytesOf;
using folder_fixture::expectErrno;
using folder_fixture::ioErrorOf;
using folder_fixture::osp;
using folder_fixture::TempDir;

// Reads the stored target with the system call, as a second opinion on the library's own reader.
// readlink writes no terminator, so the string is built from the returned length; a failure gives
// the empty string.
std::string readLink(const std::string& p) {
  char buf[4096];
  ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

TEST(Links, TargetsAreStoredAndReadByteForByte) {
  TempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  // The targets are ones that a normalising or decoding step would change: "missing/../x" would
  // shrink to "x", the byte 0xff is not valid UTF-8, and the last would lose its trailing slash.
  const std::string targets[] = {"missing/../x", "sub", "caf\xc3\xa9\xff", "/absolute/target/"};
  int k = 0;
  for (const std::string& t : targets) {
    SCOPED_TRACE(t);
    // k grows before the parity test, so l0 and l2 go through createFileLink, l1 and l3 through
    // createDirectoryLink.
    std::string link = dir / ("l" + std::to_string(k++));
    if (k % 2 == 0) {
      d::createDirectoryLink(osp(t), osp(link));
    } else {
      d::createFileLink(osp(t), osp(link));
    }
    EXPECT_EQ(readLink(link), t);
    EXPECT_EQ(bytesOf(d::getSymbolicLinkTarget(osp(link))), t);
    EXPECT_TRUE(d::pathIsSymbolicLink(osp(link)));
  }
  // A dangling link counts as absent, its link as a link.
  EXPECT_FALSE(d::doesPathExist(dir.at("l0")));
}

TEST(Links, FailuresCarryBothPathsInTheLocation) {
  TempDir dir;
  folder_fixture::writeFile(dir / "f", "");
  std::string taken = dir / "f";
  // A link is not put over an existing file. Two paths are involved, so both are quoted in the
  // location and the file name field stays empty.
  expectErrno(ioErrorOf([&] { d::createFileLink(osp("t"), osp(taken)); }), EEXIST,
              U"createFileLink:createSymbolicLink 't' to '" + platform::fromUtf8(taken) + U"'", std::nullopt);
  expectErrno(ioErrorOf([&] { d::createDirectoryLink(osp("t"), osp(taken)); }), EEXIST,
              U"createDirectoryLink:createSymbolicLink 't' to '" + platform::fromUtf8(taken) + U"'",
              std::nullopt);
  // With a single path the record carries it as the file name instead. EINVAL is readlink's answer
  // for something that is not a symbolic link.
  expectErrno(ioErrorOf([&] { (void)d::getSymbolicLinkTarget(osp(taken)); }), EINVAL,
              U"getSymbolicLinkTarget:readSymbolicLink", taken);
  std::string missing = dir / "missing";
  expectErrno(ioErrorOf([&] { d::renamePath(osp(missing), osp(dir / "x")); }), ENOENT,
              U"renamePath:rename '" + platform::fromUtf8(missing) + U"' to '" + platform::fromUtf8(dir / "x") + U"'",
              std::nullopt);
  // This calls the backend directly, so the location starts at createLink with no public operation
  // in front.
  expectErrno(ioErrorOf([&] { b::createHardLink(osp(missing), osp(dir / "h")); }), ENOENT,
              U"createLink '" + platform::fromUtf8(missing) + U"' to '" + platform::fromUtf8(dir / "h") + U"'",
              std::nullopt);
  // A NUL byte in either path fails before any call.
  platform::IOException nul = ioErrorOf([&] { d::createFileLink(osp(std::string("a\0b", 3)), osp(dir / "n")); });
  EXPECT_EQ(nul.ioe_location(), U"createFileLink:checkForInteriorNuls");
  struct stat st;
  // lstat, not stat: had the target been cut at the NUL, "n" would be a link to a missing "a",
  // which stat would also report as absent.
  EXPECT_NE(::lstat((dir / "n").c_str(), &st), 0);
}

TEST(Links, RemovingADirectoryLinkLeavesItsTarget) {
  TempDir dir;
  ::mkdir((dir / "sub").c_str(), 0755);
  folder_fixture::writeFile(dir / "sub/keep", "");
  ::symlink("sub", (dir / "link").c_str());
  // The link holds the relative target "sub", so the library has to unlink the name itself and not
  // follow it to the directory.
  d::removeDirectoryLink(dir.at("link"));
  EXPECT_FALSE(d::doesPathExist(dir.at("link")));
  EXPECT_TRUE(d::doesFileExist(dir.at("sub/keep")));
  // A real directory is refused and not removed, even though the operation's name speaks of
  // directories.
  expectErrno(ioErrorOf([&] { d::removeDirectoryLink(dir.at("sub")); }), EISDIR,
              U"removeDirectoryLink:removeLink", dir / "sub");
}

TEST(Links, RenamePathMovesAnyKindAsRenameDoes) {
  TempDir dir;
  ::mkdir((dir / "a").c_str(), 0755);
  folder_fixture::writeFile(dir / "a/inside", "x");
  ::mkdir((dir / "empty").c_str(), 0755);
  // rename(2) may put a directory over an empty one, so "empty" now is the former "a", with its
  // file inside.
  d::renamePath(dir.at("a"), dir.at("empty"));
  EXPECT_TRUE(d::doesFileExist(dir.at("empty/inside")));
  EXPECT_FALSE(d::doesPathExist(dir.at("a")));
  ::symlink("empty", (dir / "link").c_str());
  // The link itself moves, not the directory it points to, and its target text stays as written.
  d::renamePath(dir.at("link"), dir.at("moved"));
  EXPECT_EQ(readLink(dir / "moved"), "empty");
  // A non-empty directory is not replaced, and nothing moves.
  ::mkdir((dir / "b").c_str(), 0755);
  // "empty" has held "inside" since the first rename, so in spite of its name it can no longer be
  // replaced.
  expectErrno(ioErrorOf([&] { d::renamePath(dir.at("b"), dir.at("empty")); }), ENOTEMPTY,
              U"renamePath:rename '" + platform::fromUtf8(dir / "b") + U"' to '" +
                  platform::fromUtf8(dir / "empty") + U"'",
              std::nullopt);
  EXPECT_TRUE(d::doesDirectoryExist(dir.at("b")));
}

TEST(Links, RemoveFileUnlinksFilesOnly) {
  TempDir dir;
  folder_fixture::writeFile(dir / "f", "");
  // Both names refer to one inode, so removing "f" takes away a name and the content stays
  // reachable through "g".
  b::createHardLink(dir.at("f"), dir.at("g"));
  d::removeFile(dir.at("f"));
  EXPECT_FALSE(d::doesPathExist(dir.at("f")));
  EXPECT_TRUE(d::doesFileExist(dir.at("g")));
  ::mkdir((dir / "sub").c_str(), 0755);
  // The location is the bare backend operation here, without a removeFile prefix.
  expectErrno(ioErrorOf([&] { d::removeFile(dir.at("sub")); }), EISDIR, U"removeLink", dir / "sub");
  expectErrno(ioErrorOf([&] { d::removeFile(dir.at("f")); }), ENOENT, U"removeLink", dir / "f");
  // The path comes back unsimplified: if "a" is a symbolic link, "a/.." need not be the directory
  // that holds "a", so dropping the pair could name another file.
  EXPECT_EQ(bytesOf(b::canonicalizePathSimplify(osp("a/../b"))), "a/../b");
}

}  // namespace foundry::links_test
