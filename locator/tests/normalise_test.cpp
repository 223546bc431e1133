// Normalising, comparing and relative paths, over the four rule families.
#include <gtest/gtest.h>

#include <tuple>

#include "families.hpp"

namespace foundry::normalise_test {

namespace {

using fixture::t;
using fixture::U32;

// Under the POSIX rules "." components and repeated slashes go, and a trailing "/" or "/." leaves
// one slash, so "bob/fred/." gives "bob/fred/". A ".." stays: if a is a symbolic link, "a/../b"
// and "b" can name different files. Backslashes and "D:" are ordinary characters here, and an
// empty path becomes ".".
TEST(Normalise, PosixTable) {
  const std::vector<std::pair<U32, U32>> cases = {
      {U"", U"."},
      {U".", U"."},
      {U"./", U"./"},
      {U"./.", U"./"},
      {U"/./", U"/"},
      {U"/.", U"/"},
      {U"/", U"/"},
      {U"///", U"/"},
      {U"//home", U"/home"},
      {U"//a//b/", U"/a/b/"},
      {U"a/./b/.", U"a/b/"},
      {U"a/../b", U"a/../b"},
      {U"/a/../c", U"/a/../c"},
      {U"./bob/fred/", U"bob/fred/"},
      {U"bob/fred/.", U"bob/fred/"},
      {U"a//", U"a/"},
      {U"./a", U"a"},
      {U"..", U".."},
      {U"../", U"../"},
      {U"/file/\\test////", U"/file/\\test/"},
      {U"D:/x", U"D:/x"},
  };
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& [in, out] : cases) {
      // All rows share one EXPECT line, so the trace is what tells which input failed.
      SCOPED_TRACE(fixture::show(in));
      EXPECT_UNITS(t<F>(F::R::normalise(F::make(in))), out);
    }
  });
}

// A path already in normal form comes back as the same array; another is a new one.
TEST(Normalise, NormalPathIsReturnedAsItIs) {
  using P = fixture::BytePosix;
  using W = fixture::Word16Windows;
  const auto normal = P::make(U"/usr/lib/"), other = P::make(U"//usr/./lib/");
  // sameArray checks identity, not equality: a normalise that always built a new array would still
  // pass the tables but fail here.
  EXPECT_TRUE(P::R::normalise(normal).sameArray(normal));
  EXPECT_EQ(P::R::normalise(other), normal);
  // The two paths differ only in the case of the drive letter, which is enough to make the second
  // one not normal.
  const auto wide = W::make(U"C:\\x"), lower = W::make(U"c:\\x");
  EXPECT_TRUE(W::R::normalise(wide).sameArray(wide));
  EXPECT_EQ(W::R::normalise(lower), wide);
}

// Slashes turn into backslashes and a leading drive letter is upper-cased, but the drive in
// "\\?\e:\file" keeps its case. After a drive with no separator the trailing separator is dropped,
// so "d:x\" gives "D:x" while "d:\.\y\" keeps its last one. A later component with a drive
// discards what stands before it: "a\d:b" gives "d:b", with the d still in lower case.
TEST(Normalise, WindowsTable) {
  const std::vector<std::pair<U32, U32>> cases = {
      {U"", U"."},
      {U"D:/x", U"D:\\x"},
      {U"d:/file", U"D:\\file"},
      {U"d:\\.\\y\\", U"D:\\y\\"},
      {U"d:\\file/bob\\", U"D:\\file\\bob\\"},
      {U"d:\\", U"D:\\"},
      {U"d:\\\\\\\\", U"D:\\"},
      {U"d:\\.", U"D:\\"},
      {U"d:", U"D:"},
      {U"D:.\\", U"D:"},
      {U"d:x\\", U"D:x"},
      {U"\\\\server\\share\\.", U"\\\\server\\share\\"},
      {U"\\\\server\\test", U"\\\\server\\test"},
      {U"//server/test", U"\\\\server\\test"},
      {U"//?/unc/srv/share", U"\\\\?\\unc\\srv\\share"},
      {U"\\\\?\\e:\\file", U"\\\\?\\e:\\file"},
      {U"/file", U"\\file"},
      {U"/", U"\\"},
      {U"\\", U"\\"},
      {U"/./", U"\\"},
      {U"/a/b//", U"\\a\\b\\"},
      {U".\\", U".\\"},
      {U"a\\..\\b", U"a\\..\\b"},
      {U"a\\d:b", U"d:b"},
      {U"D:\\E:/y", U"D:\\E:/y"},
      {U"x\\c:\\y\\z", U"c:\\y\\z"},
  };
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& [in, out] : cases) {
      SCOPED_TRACE(fixture::show(in));
      EXPECT_UNITS(t<F>(F::R::normalise(F::make(in))), out);
    }
  });
}

// Equality is looser than comparing normalised text: normalise keeps the slash of "foo/", yet
// "foo" and "foo/" are equal. It does not resolve "..", so "/a/../c" differs from "/c". On Windows
// "D:" and "D:/" differ, as the first is relative to the drive's current directory, while POSIX
// sees a name with a trailing slash.
TEST(EqualLocator, BothRules) {
  using Row = std::tuple<U32, U32, bool, bool>;  // a, b, POSIX, Windows
  const std::vector<Row> cases = {
      {U"foo", U"foo/", true, true},
      {U"foo", U"./foo", true, true},
      {U"", U".", true, true},
      {U"/", U"//", true, false},
      {U"a//b", U"a/b", true, true},
      {U"/a/../c", U"/c", false, false},
      {U"foo", U"/foo", false, false},
      {U"foo", U"FOO", false, true},
      {U"D:\\", U"d:/", false, true},
      {U"D:", U"D:/", true, false},
      {U"d:\\a", U"D:\\A\\", false, true},
      {U"\\\\server\\share", U"//SERVER/share/", false, true},
      {U"a\\b", U"a/b", false, true},
      {U"\u00C9", U"\u00E9", false, true},
  };
  fixture::each<fixture::AllFamilies>([&]<class F>() {
    for (const auto& [a, b, p, w] : cases) {
      SCOPED_TRACE(fixture::show(a) + " " + fixture::show(b));
      EXPECT_EQ(F::R::equalLocator(F::make(a), F::make(b)), F::windows ? w : p);
    }
  });
}

TEST(EqualLocator, CharactersBeyondTheBmpFoldOnlyWhole) {
  // U+10400 DESERET CAPITAL LONG I and its lower case U+10428: one character each, but two
  // surrogate units each in a 16-bit string, and surrogates have no case mapping.
  EXPECT_TRUE(system_locator_windows::equalLocator(U"\U00010400", U"\U00010428"));
  // The surrogates are written out as two units: D801 DC00 is 0x10000 + (1 << 10) + 0 = U+10400,
  // and DC28 in second place gives U+10428.
  const auto hi = fixture::Word16Windows::make(U"\xD801\xDC00");
  const auto lo = fixture::Word16Windows::make(U"\xD801\xDC28");
  EXPECT_FALSE(system_ospath_windows_internal::equalLocator(hi, lo));
  EXPECT_FALSE(system_locator_posix::equalLocator(U"\u00C9", U"\u00E9"));
}

// The mapping takes one unit value and gives one back. It reaches past ASCII (C9 to E9) and leaves
// the backslash and surrogates alone.
TEST(ToLower, UnitValues) {
  using system_ospath_windows_internal::toLower;
  EXPECT_EQ(toLower(0x0041), 0x0061);
  EXPECT_EQ(toLower(0x00C9), 0x00E9);
  EXPECT_EQ(toLower(0x005C), 0x005C);
  EXPECT_EQ(toLower(0xD801), 0xD801);
  EXPECT_EQ(toLower(0x0130), 0x0069);  // İ lower-cases to i by the simple mapping
}

// Rows are root, path and expected result. Matching goes by whole components, so "/ab" is not
// under "/a", and a path not under the root comes back exactly as given. Equal paths give "."
// first, which is why "//a" and "/a" match while "//a" and "/a/b" do not. Repeated slashes inside
// the root are ignored, but a "." component is not: "/a/./b" does not contain "/a/b/c". The
// remainder keeps its own separators, as in "y//".
TEST(MakeRelative, PosixTable) {
  using Row = std::tuple<U32, U32, U32>;
  const std::vector<Row> cases = {
      {U"/a", U"/a/b", U"b"},
      {U"/a", U"/a", U"."},
      {U"/a", U"/a/", U"."},
      {U"/a", U"/ab", U"/ab"},
      {U"/a", U"/A/b", U"/A/b"},
      {U"/a", U"a/b", U"a/b"},
      {U"/a", U"/a/b/", U"b/"},
      {U"/a", U"//a/b", U"//a/b"},
      {U"/a/", U"/a/b", U"b"},
      {U"/a/", U"/a", U"."},
      {U"/", U"/a", U"a"},
      {U"a", U"a/b", U"b"},
      {U"/home/", U"/home/bob/foo/bar", U"bob/foo/bar"},
      {U"/file/test", U"/file/test/fred/", U"fred/"},
      {U"some/path", U"some/path/a/b/c", U"a/b/c"},
      {U"/a//b", U"/a/b/c", U"c"},
      {U"/a/b", U"/a/b/../c", U"../c"},
      {U"/a/b", U"/a", U"/a"},
      {U"/fred", U"bob", U"bob"},
      {U"/Home", U"/home/bob", U"/home/bob"},
      {U"", U"a", U"a"},
      {U"", U"", U"."},
      {U"/x", U"/x//y//", U"y//"},
      {U"//a", U"/a", U"."},
      {U"//a", U"/a/b", U"/a/b"},
      {U"/a/./b", U"/a/b/c", U"/a/b/c"},
  };
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& [root, path, out] : cases) {
      SCOPED_TRACE(fixture::show(root) + " " + fixture::show(path));
      EXPECT_UNITS(t<F>(F::R::makeRelative(F::make(root), F::make(path))), out);
    }
  });
}

// Components and drives match without regard to case or kind of separator. The drives must still
// agree in form: "D:Home\Bob" is not under "D:\Home", because its drive has no separator.
TEST(MakeRelative, WindowsTable) {
  using Row = std::tuple<U32, U32, U32>;
  const std::vector<Row> cases = {
      {U"/a", U"/A/b", U"b"},
      {U"D:\\Home", U"d:\\home\\bob", U"bob"},
      {U"D:\\Home", U"d:/home/bob", U"bob"},
      {U"D:\\Home", U"E:\\Home\\Bob", U"E:\\Home\\Bob"},
      {U"D:\\Home", U"D:Home\\Bob", U"D:Home\\Bob"},
      {U"/Home", U"/home/bob", U"bob"},
      {U"/", U"//", U"//"},
      {U"d:", U"d:x", U"x"},
      {U"\\\\srv\\", U"\\\\SRV\\share\\x", U"share\\x"},
  };
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& [root, path, out] : cases) {
      SCOPED_TRACE(fixture::show(root) + " " + fixture::show(path));
      EXPECT_UNITS(t<F>(F::R::makeRelative(F::make(root), F::make(path))), out);
    }
  });
}

// Rows are path, its absolute prefix and the rest. On Windows the prefix comes back in lower case
// with backslashes, so "D:/x" and "d:\x" yield the same "d:\", while the rest keeps its case
// ("Home"). On POSIX the prefix keeps its whole run of slashes, in line with the table above,
// where "//a/b" is not under "/a".
TEST(MakeRelative, TakeAbsAndDropAbs) {
  using Row = std::tuple<U32, U32, U32>;
  const std::vector<Row> posix = {{U"/a", U"/", U"a"}, {U"//a", U"//", U"a"}, {U"a", U"", U"a"}};
  const std::vector<Row> windows = {{U"\\a", U"\\", U"a"},
                                    {U"D:/x", U"d:\\", U"x"},
                                    {U"", U"", U""},
                                    {U"D:\\Home", U"d:\\", U"Home"},
                                    {U"D:Home", U"d:", U"Home"},
                                    {U"//Server/x", U"\\\\server\\", U"x"}};
  // The returned lambda holds a reference to the rows, so the vector passed in must outlive the
  // call; both tables are locals of the test and do.
  auto run = [](const std::vector<Row>& rows) {
    return [&rows]<class F>() {
      for (const auto& [p, take, drop] : rows) {
        SCOPED_TRACE(fixture::show(p));
        EXPECT_UNITS(t<F>(F::R::makeRelative_takeAbs(F::make(p))), take);
        EXPECT_UNITS(t<F>(F::R::makeRelative_dropAbs(F::make(p))), drop);
      }
    };
  };
  fixture::each<fixture::PosixFamilies>(run(posix));
  fixture::each<fixture::WindowsFamilies>(run(windows));
}

}  // namespace

}  // namespace foundry::normalise_test
