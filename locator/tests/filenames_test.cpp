// File names, directories, extensions and base names, over the four rule families.
#include <gtest/gtest.h>

#include <tuple>

#include "families.hpp"

namespace foundry::filenames_test {

namespace {

using fixture::t;
using fixture::U32;

// takeDirectory has its own column because it is not simply dir: trailing separators go, and the
// placeholder ./ becomes a single dot.
struct FileCase {
  U32 path, dir, name, takeDirectory;
};

TEST(SplitFileName, PosixTable) {
  // A path without a directory gets ./ as its directory part. Separators at the end of a directory
  // are all dropped by takeDirectory, a// giving a, but a path of nothing except slashes is the
  // root and keeps them. D: is an ordinary file name here.
  const std::vector<FileCase> cases = {
      {U"", U"./", U"", U"."},
      {U".", U"./", U".", U"."},
      {U"..", U"./", U"..", U"."},
      {U".bashrc", U"./", U".bashrc", U"."},
      {U"file.tar.gz", U"./", U"file.tar.gz", U"."},
      {U"dir.d/file", U"dir.d/", U"file", U"dir.d"},
      {U"/", U"/", U"", U"/"},
      {U"//", U"//", U"", U"//"},
      {U"/foo", U"/", U"foo", U"/"},
      {U"a/b/", U"a/b/", U"", U"a/b"},
      {U"a//", U"a//", U"", U"a"},
      {U"D:", U"./", U"D:", U"."},
  };
  // The body is a template lambda that runs once per family: F::make builds the family's string
  // type from the row, and t turns results back into comparable text.
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& c : cases) {
      SCOPED_TRACE(fixture::show(c.path));
      const auto p = F::make(c.path);
      EXPECT_UNITS(t<F>(F::R::splitFileName(p)), std::pair(c.dir, c.name));
      EXPECT_UNITS(t<F>(F::R::takeFileName(p)), c.name);
      EXPECT_UNITS(t<F>(F::R::dropFileName(p)), c.dir);
      EXPECT_UNITS(t<F>(F::R::takeDirectory(p)), c.takeDirectory);
    }
  });
}

TEST(SplitFileName, WindowsTableWithTheDriveAwareCoreSplit) {
  // The drive is cut off first and never becomes part of the file name: D:foo splits after the
  // colon, and a server name alone is all directory. In the long form, A: counts as a drive only
  // with a backslash after it; without one it is the file name. A long-form UNC share is a drive
  // as a whole.
  const std::vector<FileCase> cases = {
      {U"", U"./", U"", U"."},
      {U"\\", U"\\", U"", U"\\"},
      {U"a\\b\\", U"a\\b\\", U"", U"a\\b"},
      {U"D:", U"D:", U"", U"D:"},
      {U"D:\\", U"D:\\", U"", U"D:\\"},
      {U"D:foo", U"D:", U"foo", U"D:"},
      {U"D:\\foo", U"D:\\", U"foo", U"D:\\"},
      {U"D:foo\\bar", U"D:foo\\", U"bar", U"D:foo"},
      {U"\\\\server", U"\\\\server", U"", U"\\\\server"},
      {U"\\\\server\\", U"\\\\server\\", U"", U"\\\\server\\"},
      {U"\\\\server\\share", U"\\\\server\\", U"share", U"\\\\server\\"},
      {U"\\\\?\\A:\\data", U"\\\\?\\A:\\", U"data", U"\\\\?\\A:\\"},
      {U"\\\\?\\A:", U"\\\\?\\", U"A:", U"\\\\?\\"},
      {U"\\\\?\\UNC\\srv\\share", U"\\\\?\\UNC\\srv\\share", U"", U"\\\\?\\UNC\\srv\\share"},
  };
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& c : cases) {
      SCOPED_TRACE(fixture::show(c.path));
      const auto p = F::make(c.path);
      EXPECT_UNITS(t<F>(F::R::splitFileName(p)), std::pair(c.dir, c.name));
      // The core split leaves a missing directory empty, and splitFileName puts ./ there. Deriving
      // the expected value this way works as long as no row has a real ./ as its directory.
      EXPECT_UNITS(t<F>(F::R::splitFileName_(p)),
                   std::pair(c.dir == U"./" ? U32() : c.dir, c.name));
      EXPECT_UNITS(t<F>(F::R::takeDirectory(p)), c.takeDirectory);
    }
  });
}

TEST(ReplaceFileNameAndDirectory, JoinAsCombineAndJoinDrive) {
  using Row = std::tuple<U32, U32, U32>;
  // The new name is joined to the directory as combine does it: an absolute /c replaces the whole
  // path, and an empty name leaves the directory with its slash.
  const std::vector<Row> posixName = {{U"/srv/notes.txt", U"log.txt", U"/srv/log.txt"},
                                      {U"file", U"x", U"x"},
                                      {U"a/b", U"/c", U"/c"},
                                      {U"a/b", U"", U"a/"}};
  // No separator is put between a bare drive and the name, since D:bar and D:\bar are different
  // paths. A name with a drive of its own replaces everything.
  const std::vector<Row> windowsName = {{U"D:foo", U"bar", U"D:bar"},
                                        {U"D:\\a\\b", U"E:x", U"E:x"}};
  // An empty directory leaves the file name alone, with no leading slash. A path ending in a slash
  // has an empty file name, so only the new directory remains.
  const std::vector<Row> posixDir = {{U"old/log.txt", U"/srv/", U"/srv/log.txt"},
                                     {U"file", U"dir", U"dir/file"},
                                     {U"a/b", U"", U"b"},
                                     {U"a/", U"dir", U"dir"}};
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& [p, n, out] : posixName)
      EXPECT_UNITS(t<F>(F::R::replaceFileName(F::make(p), F::make(n))), out);
    for (const auto& [p, d, out] : posixDir)
      EXPECT_UNITS(t<F>(F::R::replaceDirectory(F::make(p), F::make(d))), out);
  });
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& [p, n, out] : windowsName)
      EXPECT_UNITS(t<F>(F::R::replaceFileName(F::make(p), F::make(n))), out);
    EXPECT_UNITS(t<F>(F::R::replaceDirectory(F::make(U"file"), F::make(U"dir"))), U"dir\\file");
    EXPECT_UNITS(t<F>(F::R::takeFileName(F::make(U"\\\\server\\share"))), U"share");
  });
}

// base and ext are split at the last dot of the file name, bases and exts at its first dot.
struct ExtCase {
  U32 path, base, ext, bases, exts;
  bool has;
};

TEST(SplitExtension, PosixTable) {
  // Only dots in the file name count, so dir.d/file and doc/notes.txt/, whose file name is empty,
  // have no extension. A leading dot does count: .bashrc is all extension. For two dots the last
  // one gives a base of one dot, the first one an empty base.
  const std::vector<ExtCase> cases = {
      {U"", U"", U"", U"", U"", false},
      {U".", U"", U".", U"", U".", true},
      {U"..", U".", U".", U"", U"..", true},
      {U".bashrc", U"", U".bashrc", U"", U".bashrc", true},
      {U"file.tar.gz", U"file.tar", U".gz", U"file", U".tar.gz", true},
      {U"file.", U"file", U".", U"file", U".", true},
      {U"dir.d/file", U"dir.d/file", U"", U"dir.d/file", U"", false},
      {U"a.b/c.d.e", U"a.b/c.d", U".e", U"a.b/c", U".d.e", true},
      {U"doc/notes.txt/", U"doc/notes.txt/", U"", U"doc/notes.txt/", U"", false},
      {U"/", U"/", U"", U"/", U"", false},
      {U"a/b/", U"a/b/", U"", U"a/b/", U"", false},
      {U"/dir/.config.x", U"/dir/.config", U".x", U"/dir/", U".config.x", true},
  };
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& c : cases) {
      SCOPED_TRACE(fixture::show(c.path));
      const auto p = F::make(c.path);
      EXPECT_UNITS(t<F>(F::R::splitExtension(p)), std::pair(c.base, c.ext));
      EXPECT_UNITS(t<F>(F::R::takeExtension(p)), c.ext);
      EXPECT_UNITS(t<F>(F::R::dropExtension(p)), c.base);
      EXPECT_UNITS(t<F>(F::R::splitExtensions(p)), std::pair(c.bases, c.exts));
      EXPECT_UNITS(t<F>(F::R::takeExtensions(p)), c.exts);
      EXPECT_UNITS(t<F>(F::R::dropExtensions(p)), c.bases);
      EXPECT_EQ(F::R::hasExtension(p), c.has);
    }
  });
}

TEST(SplitExtension, WindowsTable) {
  // A dot inside the server name belongs to the drive and starts no extension, while one directly
  // after D: does. Both slashes separate, so the dot in a/b.c\d lies in a directory.
  const std::vector<ExtCase> cases = {
      {U"D:", U"D:", U"", U"D:", U"", false},
      {U"D:\\", U"D:\\", U"", U"D:\\", U"", false},
      {U"D:.txt", U"D:", U".txt", U"D:", U".txt", true},
      {U"dir.d\\file", U"dir.d\\file", U"", U"dir.d\\file", U"", false},
      {U"a/b.c\\d", U"a/b.c\\d", U"", U"a/b.c\\d", U"", false},
      {U"\\\\server.com", U"\\\\server.com", U"", U"\\\\server.com", U"", false},
      {U"\\\\server\\share.txt", U"\\\\server\\share", U".txt", U"\\\\server\\share", U".txt",
       true},
      // Kept: the last extension is read with the drive grammar on the dotted prefix, all the
      // extensions with the core split, which puts a long-form share's whole path in the
      // directory part; so the two disagree here, as the rules are written.
      {U"\\\\?\\UNC\\srv\\share.txt", U"\\\\?\\UNC\\srv\\share", U".txt",
       U"\\\\?\\UNC\\srv\\share.txt", U"", false},
  };
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& c : cases) {
      SCOPED_TRACE(fixture::show(c.path));
      const auto p = F::make(c.path);
      EXPECT_UNITS(t<F>(F::R::splitExtension(p)), std::pair(c.base, c.ext));
      EXPECT_UNITS(t<F>(F::R::splitExtensions(p)), std::pair(c.bases, c.exts));
      // In the long-form share row this is false although splitExtension finds .txt: the flag
      // agrees with the result for all the extensions.
      EXPECT_EQ(F::R::hasExtension(p), c.has);
    }
  });
}

TEST(AddExtension, DottedOrNotAndJoinedAfterTheDrive) {
  using Row = std::tuple<U32, U32, U32>;
  // A dot is added unless the extension already begins with one, and an empty extension changes
  // nothing. A dot at the end of the path is not taken into account, hence file..txt.
  const std::vector<Row> all = {
      {U"file", U"txt", U"file.txt"},  {U"file", U".txt", U"file.txt"},
      {U"file", U"", U"file"},         {U"", U"txt", U".txt"},
      {U"file", U"..x", U"file..x"},   {U"file.txt", U"gz", U"file.txt.gz"},
      {U"file.", U"txt", U"file..txt"}};
  // The extension goes after a trailing slash and so makes a new file name instead of extending
  // the directory's.
  const std::vector<Row> posix = {{U"a/b/", U"txt", U"a/b/.txt"}, {U"/", U"txt", U"/.txt"}};
  // The extension is added to the part after the drive, and the two are then joined again. That
  // join can insert a backslash: after a server name, and after the long-form drive, where D:foo
  // becomes D:\foo.txt. A plain D: gets none.
  const std::vector<Row> windows = {{U"\\\\srv", U"txt", U"\\\\srv\\.txt"},
                                    {U"D:", U"txt", U"D:.txt"},
                                    {U"D:\\", U"txt", U"D:\\.txt"},
                                    {U"D:foo", U"txt", U"D:foo.txt"},
                                    {U"\\\\?\\D:foo", U"txt", U"\\\\?\\D:\\foo.txt"}};
  // Makes a test body from a list of rows. The body refers to the list without copying it, so the
  // list must still exist while each runs; a temporary passed here would be gone by then.
  auto run = [](const std::vector<Row>& rows) {
    return [&rows]<class F>() {
      for (const auto& [p, e, out] : rows) {
        SCOPED_TRACE(fixture::show(p) + " " + fixture::show(e));
        EXPECT_UNITS(t<F>(F::R::addExtension(F::make(p), F::make(e))), out);
      }
    };
  };
  fixture::each<fixture::AllFamilies>(run(all));
  fixture::each<fixture::PosixFamilies>(run(posix));
  fixture::each<fixture::WindowsFamilies>(run(windows));
}

TEST(ReplaceExtension, LastOrAllExtensions) {
  fixture::each<fixture::AllFamilies>([]<class F>() {
    auto re = [](U32 p, U32 e) { return t<F>(F::R::replaceExtension(F::make(p), F::make(e))); };
    EXPECT_UNITS(re(U"file.txt", U"md"), U"file.md");
    EXPECT_UNITS(re(U"file.txt", U".md"), U"file.md");
    EXPECT_UNITS(re(U"file.txt", U""), U"file");
    // Only the last extension is exchanged, so .tar stays; replaceExtensions below removes both.
    EXPECT_UNITS(re(U"file.tar.gz", U"zip"), U"file.tar.zip");
    // The base of .bashrc is empty, so only the new extension is left.
    EXPECT_UNITS(re(U".bashrc", U"x"), U".x");
    // The dot is in the directory, so there is nothing to replace and the extension is appended.
    // Each system's own separator is used for this.
    EXPECT_UNITS(re(F::windows ? U"a.b\\c" : U"a.b/c", U"x"),
                 F::windows ? U"a.b\\c.x" : U"a.b/c.x");
    EXPECT_UNITS(t<F>(F::R::replaceExtensions(F::make(U"file.tar.gz"), F::make(U"zip"))),
                 U"file.zip");
  });
}

TEST(BaseName, TakeAndReplace) {
  // The base name is the file name without its last extension only: file.tar.gz keeps .tar, two
  // dots leave one, and .bashrc leaves nothing.
  const std::vector<std::pair<U32, U32>> posix = {{U"", U""},
                                                  {U".", U""},
                                                  {U"..", U"."},
                                                  {U".bashrc", U""},
                                                  {U"file.tar.gz", U"file.tar"},
                                                  {U"dir.d/file", U"file"},
                                                  {U"/", U""},
                                                  {U"/foo", U"foo"},
                                                  {U"a/b/", U""},
                                                  {U"D:", U"D:"}};
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& [p, b] : posix) {
      SCOPED_TRACE(fixture::show(p));
      EXPECT_UNITS(t<F>(F::R::takeBaseName(F::make(p))), b);
    }
    auto rb = [](U32 p, U32 b) { return t<F>(F::R::replaceBaseName(F::make(p), F::make(b))); };
    // The last extension is kept and .tar goes with the old base. In the next line the old base is
    // empty, so the new one lands in front of the whole name.
    EXPECT_UNITS(rb(U"a/file.tar.gz", U"b"), U"a/b.gz");
    EXPECT_UNITS(rb(U".bashrc", U"x"), U"x.bashrc");
    EXPECT_UNITS(rb(U"dir.d/file", U"x"), U"dir.d/x");
  });
  // Without a backslash after it, A: is the file name and not the drive, as in the table for
  // splitFileName.
  fixture::each<fixture::WindowsFamilies>(
      []<class F>() { EXPECT_UNITS(t<F>(F::R::takeBaseName(F::make(U"\\\\?\\A:"))), U"A:"); });
}

TEST(IsExtensionOfAndStripExtension, SuffixTests) {
  fixture::each<fixture::AllFamilies>([]<class F>() {
    // The extension comes first and the path second, here and in strip.
    auto is = [](U32 e, U32 p) { return F::R::isExtensionOf(F::make(e), F::make(p)); };
    auto strip = [](U32 e, U32 p) { return t<F>(F::R::stripExtension(F::make(e), F::make(p))); };
    EXPECT_TRUE(is(U"png", U"/img/logo.png"));
    // Only the file name is looked at; the matching x.txt is a directory.
    EXPECT_FALSE(is(U"txt", U"x.txt/y"));
    // An empty extension stands for a single dot: file has none at its end, file. has one.
    EXPECT_FALSE(is(U"", U"file"));
    EXPECT_TRUE(is(U"", U"file."));
    EXPECT_TRUE(is(U"tar.gz", U"file.tar.gz"));
    // The match has to begin at a dot: .ar.gz is no suffix of .tar.gz.
    EXPECT_FALSE(is(U"ar.gz", U"file.tar.gz"));
    EXPECT_UNITS(strip(U"tar.gz", U"backup.old.tar.gz"), std::optional<U32>(U"backup.old"));
    EXPECT_UNITS(strip(U".tar.gz", U"backup.old.tar.gz"), std::optional<U32>(U"backup.old"));
    // Unlike in isExtensionOf, an empty extension always succeeds here and returns the path as it
    // is.
    EXPECT_UNITS(strip(U"", U"foo"), std::optional<U32>(U"foo"));
    EXPECT_UNITS(strip(U"x", U"foo"), std::optional<U32>());
    // The slash after the extension stops the match, since the path itself must end with it.
    EXPECT_UNITS(strip(U"o", U"foo.o/"), std::optional<U32>());
    // An empty path is a result and differs from the missing value that stands for no match.
    EXPECT_UNITS(strip(U".o", U".o"), std::optional<U32>(U""));
    // The dot is added before comparing, so the path o does not end with .o and nothing is
    // stripped.
    EXPECT_UNITS(strip(U"o", U"o"), std::optional<U32>());
    EXPECT_UNITS(strip(U"log", U"app.log.old"), std::optional<U32>());
  });
}

}  // namespace

}  // namespace foundry::filenames_test
