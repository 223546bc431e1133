// The character-path face: paths converted in with the file-system encoding, in argument order
// and before any call, results converted out; names that are not UTF-8 go through both ways.
#include <gtest/gtest.h>

#include <platform/system/handle.hpp>
#include <platform/text/fsencoding.hpp>

#include "System/Directory.hpp"
#include "folder_fixture.hpp"

namespace foundry::charpath_test {

namespace d = system_directory;
using d::Locator;
using folder_fixture::inChild;
using folder_fixture::readFile;
using folder_fixture::TempDir;
using folder_fixture::writeFile;

Locator loc(const std::string& s) { return platform::fromUtf8(s); }

// A character the file-system encoding cannot encode: a lone surrogate outside the escapes of
// undecodable bytes.
const Locator unencodable = U"bad\xD800";

TEST(CharacterPaths, ConversionFailuresComeFirstAndTouchNothing) {
  TempDir dir;
  writeFile(dir / "src", "x");
  // The source fails to convert: the encoding's failure, nothing created, the destination never
  // converted.
  platform::IOException e = folder_fixture::ioErrorOf([&] { d::copyFile(unencodable, loc(dir / "dst")); });
  EXPECT_EQ(e.ioe_location(), U"recoverEncode");
  EXPECT_EQ(e.ioe_type(), platform::IOErrorType::InvalidArgument);
  EXPECT_EQ(d::listDirectory(loc(dir.str())), std::vector<Locator>{U"src"});
  EXPECT_ANY_THROW(d::copyFile(loc(dir / "src"), unencodable));
  EXPECT_EQ(d::listDirectory(loc(dir.str())), std::vector<Locator>{U"src"});
}

// A name of bytes that are not UTF-8 is listed with the encoding's escapes and found again by
// them; a non-ASCII name round-trips as its characters.
TEST(CharacterPaths, NamesOfAnyBytesGoBothWays) {
  TempDir dir;
  writeFile(dir / "caf\xc3\xa9", "utf-8");
  writeFile(dir / "raw\xff", "raw");
  std::vector<Locator> names = d::listDirectory(loc(dir.str()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<Locator>{U"caf\u00e9", U"raw\xDCFF"}));
  const Locator base = loc(dir.str());
  d::copyFile(base + U"/raw\xDCFF", base + U"/copy\xDCFE");
  EXPECT_EQ(readFile(dir / "copy\xfe"), "raw");
  EXPECT_TRUE(d::doesFileExist(base + U"/caf\u00e9"));
  EXPECT_EQ(d::canonicalizePath(base + U"/./raw\xDCFF/../x"),
            d::canonicalizePath(base) + U"/raw\xDCFF/../x");
  // The predicate sees each candidate in its character form.
  std::vector<Locator> seen;
  std::optional<Locator> hit = d::findFileWith(
      [&](const Locator& p) {
        seen.push_back(p);
        return p.back() == U'\xDCFF';
      },
      {base, base + U"/"}, U"raw\xDCFF");
  EXPECT_EQ(hit, std::optional<Locator>(base + U"/raw\xDCFF"));
  EXPECT_EQ(seen, std::vector<Locator>{base + U"/raw\xDCFF"});
  EXPECT_EQ(d::findFiles({base, base}, U"caf\u00e9"), (std::vector<Locator>{base + U"/caf\u00e9", base + U"/caf\u00e9"}));
  d::removePathForcibly(base + U"/raw\xDCFF");
  EXPECT_FALSE(d::doesPathExist(base + U"/raw\xDCFF"));
  EXPECT_TRUE(d::isSymbolicLink(base) == d::pathIsSymbolicLink(base));
}

// A name the listing gives opens with the platform's handles and is removed by `removeFile`:
// both sides read and write names through the one file-system encoding.
TEST(CharacterPaths, ListedNamesOpenWithHandlesAndAreRemoved) {
  TempDir dir;
  const std::string names[] = {"caf\xE9", "x\xC0\xAF", "caf\xC3\xA9"};
  for (const std::string& n : names) writeFile(dir / n, n);
  const Locator base = loc(dir.str());
  std::vector<Locator> listed = d::listDirectory(base);
  std::sort(listed.begin(), listed.end());
  ASSERT_EQ(listed, (std::vector<Locator>{U"caf\u00E9", U"caf\xDCE9", U"x\xDCC0\xDCAF"}));
  for (const Locator& name : listed) {
    SCOPED_TRACE(platform::utf8(name));
    platform::Handle h = platform::openBinaryFile(base + U"/" + name, platform::IOMode::AppendMode);
    platform::hPutBuf(h, "+", 1);
    platform::hClose(h);
  }
  for (const std::string& n : names) EXPECT_EQ(readFile(dir / n), n + "+");
  for (const Locator& name : listed) d::removeFile(base + U"/" + name);
  EXPECT_EQ(folder_fixture::python("import os, sys\nprint(os.listdir(sys.argv[1]))", {dir.str()}),
            std::optional<std::string>("[]\n"));
}

TEST(CharacterPaths, ConstantsAndEnvironment) {
  EXPECT_EQ(d::exeExtension(), U"");
  for (const char* tmp : {"/var/t\xc3\xa9mp", ""}) {
    SCOPED_TRACE(tmp);
    EXPECT_EQ(inChild([&] {
                ::setenv("TMPDIR", tmp, 1);
                ::setenv("PATH", "/usr/bin:/bin", 1);
                if (d::getTemporaryDirectory() != loc(tmp)) return 1;
                ::unsetenv("TMPDIR");
                if (d::getTemporaryDirectory() != U"/tmp") return 2;
                // The name is looked for unchanged: the extension adds nothing.
                std::optional<Locator> sh = d::findExecutable(U"sh");
                if (!sh || (*sh != U"/usr/bin/sh" && *sh != U"/bin/sh")) return 3;
                return d::findExecutables(U"sh").empty() ? 4 : 0;
              }),
              0);
  }
}

// The whole road once through the character face: a tree made, copied, listed, moved and
// removed, with the same errors as the native face.
TEST(CharacterPaths, TheNativeOperationsBehindThem) {
  TempDir dir;
  const Locator base = loc(dir.str());
  d::createDirectoryIfMissing(true, base + U"/a/b");
  writeFile(dir / "a/b/f", "data");
  d::copyFileWithMetadata(base + U"/a/b/f", base + U"/a/g");
  d::copyPermissions(base + U"/a/b/f", base + U"/a/g");
  d::renameFile(base + U"/a/g", base + U"/a/h");
  d::renameDirectory(base + U"/a/b", base + U"/a/c");
  d::createFileLink(U"c/f", base + U"/a/l");
  EXPECT_EQ(d::getSymbolicLinkTarget(base + U"/a/l"), U"c/f");
  std::vector<Locator> names = d::getDirectoryContents(base + U"/a");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<Locator>{U".", U"..", U"c", U"h", U"l"}));
  EXPECT_EQ(d::getFileSize(base + U"/a/l"), platform::Integer(4));
  EXPECT_EQ(d::getPermissions(base + U"/a/h"), d::getPermissions(base + U"/a/c/f"));
  EXPECT_EQ(d::makeAbsolute(base + U"/a/./c"), base + U"/a/c");
  EXPECT_EQ(d::withCurrentDirectory(base + U"/a", [] { return d::makeRelativeToCurrentDirectory(d::getCurrentDirectory() + U"/c/f"); }),
            U"c/f");
  EXPECT_EQ(inChild([&] { return ::setenv("XDG_CONFIG_DIRS", "/x:", 1) == 0 &&
                                         d::getXdgDirectoryList(d::XdgConfigDirs) == std::vector<Locator>{U"/x", U"."}
                                     ? 0
                                     : 1; }),
            0);
  platform::IOException e = folder_fixture::ioErrorOf([&] { d::removeDirectoryRecursive(base + U"/a/l"); });
  EXPECT_EQ(e.ioe_location(), U"removeDirectoryRecursive");
  EXPECT_EQ(e.ioe_filename(), std::optional<Locator>(base + U"/a/l"));
  d::removeDirectoryRecursive(base + U"/a");
  EXPECT_FALSE(d::doesDirectoryExist(base + U"/a"));
}

}  // namespace foundry::charpath_test
