// Separators, search paths, drives, trailing separators, combining and splitting, over the four
// rule families.
#include <gtest/gtest.h>

#include <cstdlib>

#include "expect_throw.hpp"
#include "families.hpp"
#include "stack_depth.hpp"

namespace foundry::drives_test {

namespace {

using fixture::t;
using fixture::U32;

// One row of a drive test. Drive and rest joined give the path again, so splitting loses nothing.
struct Split {
  U32 path, drive, rest;
};

// Runs on every family, with F::windows choosing the expected value where the two rule sets
// differ.
TEST(PathSeparators, UnitsCountOnlyForTheirRules) {
  fixture::each<fixture::AllFamilies>([]<class F>() {
    using R = typename F::R;
    EXPECT_TRUE(R::isPathSeparator(0x2F));
    // A backslash separates only under Windows rules. Under POSIX rules it is an ordinary
    // character of a name.
    EXPECT_EQ(R::isPathSeparator(0x5C), F::windows);
    EXPECT_FALSE(R::isPathSeparator(0x3A));
    EXPECT_FALSE(R::isPathSeparator(0xAF));  // a byte, unit or character that is not ASCII
    EXPECT_EQ(R::isSearchPathSeparator(F::windows ? 0x3B : 0x3A), true);
    EXPECT_TRUE(R::isExtSeparator(0x2E));
    EXPECT_EQ(R::pathSeparator(), F::windows ? 0x5C : 0x2F);
  });
  // The low byte of 0x012F is 0x2F, so a test that looked at the low byte alone would take this
  // unit for a slash.
  EXPECT_FALSE(system_ospath_windows_internal::isPathSeparator(0x012F));
  EXPECT_EQ(system_locator_windows::pathSeparators.size(), 2u);
  EXPECT_EQ(system_locator_windows::pathSeparators[0], U'\\');
}

// Each colon ends an entry, so three colons give four: "/usr/bin::/bin:" yields two names and two
// ".". Quotes have no meaning here and stay in the entry.
TEST(SplitSearchPath, PosixEmptyEntriesAreTheCurrentDirectory) {
  // Kept: under POSIX rules an empty entry means the current directory, as the shells read PATH.
  const std::vector<std::pair<U32, std::vector<U32>>> cases = {
      {U"", {U"."}},
      {U":", {U".", U"."}},
      {U"/usr/bin::/bin:", {U"/usr/bin", U".", U"/bin", U"."}},
      {U"\"a\"", {U"\"a\""}},
  };
  // Expected values are written once as U32. F::make builds the family's own string from a row and
  // t<F> brings the result back for comparison.
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& [in, out] : cases) {
      SCOPED_TRACE(fixture::show(in));
      EXPECT_UNITS(t<F>(F::R::splitSearchPath(F::make(in))), out);
    }
  });
}

// An entry is dropped for being empty before its quotes are removed, so a bare pair of quotes
// still gives an empty entry. Quotes go only as a pair around the whole entry: a single quote
// stays, and "a"b" loses just the outer two.
TEST(SplitSearchPath, WindowsDropsEmptyEntriesAndOnePairOfQuotes) {
  const std::vector<std::pair<U32, std::vector<U32>>> cases = {
      {U"", {}},
      {U";", {}},
      {U"c:\\a;;d", {U"c:\\a", U"d"}},
      {U"\"c:\\x y\"", {U"c:\\x y"}},
      {U"\"\";x", {U"", U"x"}},
      {U"\"", {U"\""}},
      {U"\"a", {U"\"a"}},
      {U"\"a\"b\"", {U"a\"b"}},
  };
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& [in, out] : cases) {
      SCOPED_TRACE(fixture::show(in));
      EXPECT_UNITS(t<F>(F::R::splitSearchPath(F::make(in))), out);
    }
  });
}

// Changes PATH for the whole process, so the old value is saved first and put back at the end.
TEST(GetSearchPath, ReadsPathUnderEachRuleSet) {
  const char* saved = std::getenv("PATH");
  // Copied into a string because the pointer from getenv may no longer be valid after setenv.
  const std::string keep = saved ? saved : "";
  ::setenv("PATH", "/bin::/usr/b\xC3\xA9n", 1);
  EXPECT_UNITS(system_locator_posix::getSearchPath(),
               (std::vector<U32>{U"/bin", U".", U"/usr/bén"}));
  ::setenv("PATH", "", 1);
  // An empty but set PATH is one empty entry, hence the current directory under POSIX rules and
  // nothing under Windows rules.
  EXPECT_UNITS(system_locator_posix::getSearchPath(), std::vector<U32>{U"."});
  EXPECT_UNITS(system_locator_windows::getSearchPath(), std::vector<U32>{});
  ::setenv("PATH", "c:\\a;\"d e\"", 1);
  EXPECT_UNITS(system_locator_windows::getSearchPath(), (std::vector<U32>{U"c:\\a", U"d e"}));
  ::unsetenv("PATH");
  // An unset PATH is not the same as an empty one: it raises NoSuchThing with the variable's name
  // in the place of a file name.
  try {
    (void)system_locator_posix::getSearchPath();
    // Records the failure without leaving the test, so PATH is still put back below.
    ADD_FAILURE() << "PATH unset did not raise";
  } catch (const platform::IOException& e) {
    EXPECT_EQ(e.ioe_type(), platform::IOErrorType::NoSuchThing);
    EXPECT_EQ(e.ioe_filename(), std::optional<platform::String>(U"PATH"));
  }
  EXPECT_THROW((void)system_locator_windows::getSearchPath(), platform::IOException);
  // If PATH was not set at the start it stays unset, as the step above left it.
  if (saved) ::setenv("PATH", keep.c_str(), 1);
}

// All leading slashes together form the drive, so "///" is a drive with nothing after it. A letter
// and colon mean nothing under these rules.
TEST(SplitDrive, PosixDriveIsTheLeadingSlashes) {
  const std::vector<Split> cases = {
      {U"/test", U"/", U"test"}, {U"//test", U"//", U"test"},
      {U"///", U"///", U""},     {U"test/file", U"", U"test/file"},
      {U"file", U"", U"file"},   {U"c:/x", U"", U"c:/x"},
      {U"", U"", U""},
  };
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& c : cases) {
      SCOPED_TRACE(fixture::show(c.path));
      EXPECT_UNITS(t<F>(F::R::splitDrive(F::make(c.path))), std::pair(c.drive, c.rest));
      // A path has a drive exactly when the drive part of its split is not empty.
      EXPECT_EQ(F::R::hasDrive(F::make(c.path)), !c.drive.empty());
    }
  });
}

TEST(SplitDrive, WindowsGrammar) {
  const std::vector<Split> cases = {
      {U"file", U"", U"file"},
      {U"c:/file", U"c:/", U"file"},
      {U"c:\\file", U"c:\\", U"file"},
      {U"c:\\/\\file", U"c:\\/\\", U"file"},
      {U"c:file", U"c:", U"file"},
      {U"c:", U"c:", U""},
      {U"\\\\shared\\test", U"\\\\shared\\", U"test"},
      {U"\\\\shared", U"\\\\shared", U""},
      {U"\\\\server\\\\\\share", U"\\\\server\\\\\\", U"share"},
      {U"//", U"//", U""},
      {U"\\\\\\server", U"\\\\\\", U"server"},
      {U"\\\\?\\UNC\\shared\\file", U"\\\\?\\UNC\\shared\\", U"file"},
      {U"//?/unc/srv/share", U"//?/unc/srv/", U"share"},
      {U"\\\\?\\d:\\file", U"\\\\?\\d:\\", U"file"},
      {U"\\\\?\\d:file", U"\\\\?\\d:", U"file"},
      {U"\\\\?\\UNCshared\\file", U"\\\\?\\", U"UNCshared\\file"},
      {U"\\\\?\\foo", U"\\\\?\\", U"foo"},
      {U"\\\\?\\", U"\\\\?\\", U""},
      {U"/", U"", U"/"},
      {U"\\foo", U"", U"\\foo"},
      {U"/d", U"", U"/d"},
      {U"1:", U"", U"1:"},
      {U"\u00E9:", U"", U"\u00E9:"},
      {U"ab:", U"", U"ab:"},
  };
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& c : cases) {
      SCOPED_TRACE(fixture::show(c.path));
      EXPECT_UNITS(t<F>(F::R::splitDrive(F::make(c.path))), std::pair(c.drive, c.rest));
      // takeDrive and dropDrive must agree with the two halves that splitDrive gives.
      EXPECT_UNITS(t<F>(F::R::takeDrive(F::make(c.path))), c.drive);
      EXPECT_UNITS(t<F>(F::R::dropDrive(F::make(c.path))), c.rest);
    }
  });
}

// Calls the readers one by one. A reader that does not recognise its form returns an empty
// optional, which leaves the path to be tried as another form.
TEST(DriveGrammar, WindowsReadersByName) {
  namespace w = system_locator_windows;
  EXPECT_UNITS(t<fixture::CharWindows>(*w::readDriveLetter(U"c:\\\\x")),
               std::pair<U32, U32>(U"c:\\\\", U"x"));
  EXPECT_FALSE(w::readDriveLetter(U"\\\\x").has_value());
  EXPECT_FALSE(w::readDriveUNC(U"\\\\x\\y").has_value());
  EXPECT_UNITS(t<fixture::CharWindows>(*w::readDriveUNC(U"\\\\?\\unc\\s\\x")),
               std::pair<U32, U32>(U"\\\\?\\unc\\s\\", U"x"));
  EXPECT_UNITS(t<fixture::CharWindows>(*w::readDriveShare(U"//s/x")),
               std::pair<U32, U32>(U"//s/", U"x"));
  // Starts after the two leading separators, and returns a pair directly rather than an optional.
  EXPECT_UNITS(t<fixture::CharWindows>(w::readDriveShareName(U"server\\\\\\x")),
               std::pair<U32, U32>(U"server\\\\\\", U"x"));
  // Moves the separators at the head of the second text to the end of the first, keeping their
  // order and kind.
  EXPECT_UNITS(t<fixture::CharWindows>(w::addSlash(U"ab", U"/\\cd")),
               std::pair<U32, U32>(U"ab/\\", U"cd"));
}

// True only when a drive is present and nothing follows it. The empty path has nothing after it
// but no drive either, so it is not one.
TEST(IsDrive, WholePathIsADrive) {
  fixture::each<fixture::PosixFamilies>([]<class F>() {
    EXPECT_TRUE(F::R::isDrive(F::make(U"/")));
    EXPECT_FALSE(F::R::isDrive(F::make(U"/foo")));
    EXPECT_FALSE(F::R::isDrive(F::make(U"")));
  });
  fixture::each<fixture::WindowsFamilies>([]<class F>() {
    for (U32 p : {U"c:\\", U"c:", U"\\\\server", U"\\\\server\\"})
      EXPECT_TRUE(F::R::isDrive(F::make(p)));
    EXPECT_FALSE(F::R::isDrive(F::make(U"c:\\foo")));
  });
}

TEST(IsRelative, UnderEachRuleSet) {
  const std::vector<std::pair<U32, bool>> posix = {
      {U"test/path", true}, {U"/test", false}, {U"", true}, {U"c:\\x", true}};
  const std::vector<std::pair<U32, bool>> windows = {{U"path\\test", true},
                                                     {U"c:\\test", false},
                                                     {U"c:/", false},
                                                     {U"c:test", true},
                                                     {U"c:", true},
                                                     {U"\\\\foo", false},
                                                     {U"\\\\?\\foo", false},
                                                     {U"\\\\?\\UNC\\foo", false},
                                                     {U"\\\\?\\c:foo", false},
                                                     {U"/foo", true},
                                                     {U"\\foo", true},
                                                     {U"", true}};
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& [p, rel] : posix) {
      SCOPED_TRACE(fixture::show(p));
      EXPECT_EQ(F::R::isRelative(F::make(p)), rel);
      // Each path is one or the other, never both and never neither.
      EXPECT_EQ(F::R::isAbsolute(F::make(p)), !rel);
    }
  });
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& [p, rel] : windows) {
      SCOPED_TRACE(fixture::show(p));
      EXPECT_EQ(F::R::isRelative(F::make(p)), rel);
      EXPECT_EQ(F::R::isAbsolute(F::make(p)), !rel);
    }
  });
}

TEST(IsRelativeDrive, PosixRuleSets) {
  // The answer is true for a letter and colon not followed by a slash. A backslash is no separator
  // under POSIX rules, so "c:\" still counts, while "c:/" does not.
  const std::vector<std::pair<U32, bool>> cases = {
      {U"c:", true},   {U"c:x", true}, {U"c:x/", true}, {U"c:\\", true},
      {U"c:/", false}, {U"/", false},  {U"", false},    {U"c", false}};
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& [p, r] : cases) {
      SCOPED_TRACE(fixture::show(p));
      EXPECT_EQ(F::R::isRelativeDrive(F::make(p)), r);
    }
  });
}

// Two inputs and the expected result, used by both the joinDrive and the combine tests.
struct Join {
  U32 a, b, out;
};

// No separator is added when either side is empty or the first already ends in one: "a" with ""
// stays "a".
TEST(JoinDrive, InsertsTheSeparatorOnlyWhenNeeded) {
  const std::vector<Join> posix = {{U"/", U"x", U"/x"},
                                   {U"a", U"b", U"a/b"},
                                   {U"c:", U"b", U"c:/b"},
                                   {U"", U"x", U"x"},
                                   {U"a", U"", U"a"}};
  // A letter and colon take no separator, since D:foo and D:\foo are different paths. 1: and /:
  // are not drives, so they are joined like ordinary names.
  const std::vector<Join> windows = {{U"D:", U"foo", U"D:foo"},
                                     {U"D:\\", U"bar", U"D:\\bar"},
                                     {U"\\\\share", U"foo", U"\\\\share\\foo"},
                                     {U"/:", U"foo", U"/:\\foo"},
                                     {U"1:", U"x", U"1:\\x"},
                                     {U"c/", U"x", U"c/x"}};
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& c : posix)
      EXPECT_UNITS(t<F>(F::R::joinDrive(F::make(c.a), F::make(c.b))), c.out);
  });
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& c : windows)
      EXPECT_UNITS(t<F>(F::R::joinDrive(F::make(c.a), F::make(c.b))), c.out);
  });
}

TEST(TrailingSeparators, AddAndDrop) {
  // Dropping removes the whole run of trailing separators, so "a//" gives "a", but a path that is
  // itself a drive keeps them: "//" stays as it is.
  const std::vector<std::tuple<U32, U32, U32>> posix = {// path, add, drop
                                                        {U"", U"/", U""},
                                                        {U".", U"./", U"."},
                                                        {U"/", U"/", U"/"},
                                                        {U"//", U"//", U"//"},
                                                        {U"a/b/", U"a/b/", U"a/b"},
                                                        {U"a//", U"a//", U"a"},
                                                        {U"/foo", U"/foo/", U"/foo"}};
  const std::vector<std::tuple<U32, U32, U32>> windows = {
      {U"", U"\\", U""},
      {U"\\", U"\\", U"\\"},
      {U"a\\b\\", U"a\\b\\", U"a\\b"},
      {U"D:\\", U"D:\\", U"D:\\"},
      {U"\\\\server\\", U"\\\\server\\", U"\\\\server\\"},
      {U"D:foo", U"D:foo\\", U"D:foo"},
      {U"D:", U"D:\\", U"D:"},
      {U"\\\\server", U"\\\\server\\", U"\\\\server"},
      {U"D:foo\\bar", U"D:foo\\bar\\", U"D:foo\\bar"},
      {U"/\\", U"/\\", U"/\\"},
      {U"a/\\", U"a/\\", U"a"}};
  // Returns a templated lambda for fixture::each to call once per family. It refers to the
  // caller's table, which must therefore live until that pass ends.
  auto run = [](const auto& cases) {
    return [&cases]<class F>() {
      for (const auto& [p, add, drop] : cases) {
        SCOPED_TRACE(fixture::show(p));
        EXPECT_UNITS(t<F>(F::R::addTrailingPathSeparator(F::make(p))), add);
        EXPECT_UNITS(t<F>(F::R::dropTrailingPathSeparator(F::make(p))), drop);
        // The expected answer follows from the add column: a path that adding leaves unchanged
        // already ended in a separator. "a/b/" gives true and "/foo", which becomes "/foo/", gives
        // false.
        EXPECT_EQ(F::R::hasTrailingPathSeparator(F::make(p)), add == p && !p.empty());
      }
    };
  };
  fixture::each<fixture::PosixFamilies>(run(posix));
  fixture::each<fixture::WindowsFamilies>(run(windows));
}

TEST(Combine, SecondWinsWhenRootedOrWithADrive) {
  // A second path with a leading slash replaces the first. An empty second path leaves the first
  // as it is, with no separator added.
  const std::vector<Join> posix = {{U"/directory", U"file.ext", U"/directory/file.ext"},
                                   {U"directory", U"/file.ext", U"/file.ext"},
                                   {U"/", U"test", U"/test"},
                                   {U"home", U"bob", U"home/bob"},
                                   {U"home/", U"bob", U"home/bob"},
                                   {U"x:", U"foo", U"x:/foo"},
                                   {U"a", U"", U"a"},
                                   {U"", U"b", U"b"},
                                   {U"", U"", U""}};
  // The second path wins if it starts with a separator or has a drive, even the same drive:
  // c:\home with c:bob gives c:bob. Otherwise the two are joined, and c: with bob gives c:bob with
  // no separator between.
  const std::vector<Join> windows = {{U"c:\\foo", U"bar", U"c:\\foo\\bar"},
                                     {U"home", U"bob", U"home\\bob"},
                                     {U"home/", U"bob", U"home/bob"},
                                     {U"c:\\home", U"\\bob", U"\\bob"},
                                     {U"home", U"/bob", U"/bob"},
                                     {U"d:\\foo", U"c:bar", U"c:bar"},
                                     {U"c:\\home", U"c:bob", U"c:bob"},
                                     {U"c:", U"bob", U"c:bob"},
                                     {U"c:\\", U"bob", U"c:\\bob"},
                                     {U"\\\\server", U"x", U"\\\\server\\x"},
                                     {U"x", U"\\\\server\\share", U"\\\\server\\share"}};
  fixture::each<fixture::PosixFamilies>([&]<class F>() {
    for (const auto& c : posix)
      EXPECT_UNITS(t<F>(F::R::combine(F::make(c.a), F::make(c.b))), c.out);
  });
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& c : windows)
      EXPECT_UNITS(t<F>(F::R::combine(F::make(c.a), F::make(c.b))), c.out);
  });
}

TEST(JoinPath, FoldsFromTheRight) {
  fixture::each<fixture::AllFamilies>([]<class F>() {
    using S = typename F::Str;
    EXPECT_UNITS(t<F>(F::R::joinPath(std::vector<S>{})), U"");
    // From the right, "/b" and "c" make "/b/c", and "a" then gives way because that path is
    // rooted.
    EXPECT_UNITS(t<F>(F::R::joinPath(std::vector<S>{F::make(U"a"), F::make(U"/b"), F::make(U"c")})),
                 F::windows ? U"/b\\c" : U"/b/c");
    // Empty parts leave no trace and no doubled separator: "c" with "" is "c", "" with "c" is "c",
    // and "a" with "c" is "a/c".
    EXPECT_UNITS(t<F>(F::R::joinPath(
                     std::vector<S>{F::make(U"a"), F::make(U""), F::make(U"c"), F::make(U"")})),
                 F::windows ? U"a\\c" : U"a/c");
    // Paths that come back unchanged when split and joined again, doubled and trailing separators
    // included.
    const std::vector<U32> back =
        F::windows ? std::vector<U32>{U"c:\\foo", U"c:foo", U"\\foo\\bar", U"\\\\server", U"a//b"}
                   : std::vector<U32>{U"/usr/bin/", U"a//b", U"//x/y"};
    for (const U32& p : back) {
      SCOPED_TRACE(fixture::show(p));
      EXPECT_UNITS(t<F>(F::R::joinPath(F::R::splitPath(F::make(p)))), p);
    }
  });
  fixture::each<fixture::WindowsFamilies>([]<class F>() {
    EXPECT_UNITS(t<F>(F::R::joinPath(F::R::splitPath(F::make(U"x\\c:y")))), U"c:y");
  });
  EXPECT_EQ(system_locator_posix::joinPath(std::vector<platform::String>{U"/", U"usr", U"bin"}),
            U"/usr/bin");
}

// A million parts on a small stack would overflow it if joining recursed once per part, so the
// length of the list must not set the depth of the stack.
TEST(JoinPath, AMillionPartsOnASmallStack) {
  std::vector<platform::ShortByteString> parts(1000000, platform::ShortByteString::pack({0x61}));
  // A rooted part in the middle discards the 500000 parts before it.
  parts[500000] = platform::ShortByteString::pack({0x2F, 0x62});
  platform::ShortByteString r;
  platform::testing::onSmallStack([&] { r = system_ospath_posix_internal::joinPath(parts); });
  // Two bytes for "/b", then a separator and a letter for each of the 499999 parts after it:
  // 1000000 bytes in all.
  EXPECT_EQ(r.size(), 2 + 2 * 499999);
  EXPECT_EQ(r[0], 0x2F);
}

// A drive comes first as a piece of its own, then each name with the separators after it, so the
// pieces joined end to end spell the path again.
TEST(SplitPath, ComponentsKeepTheirSeparators) {
  const std::vector<std::pair<U32, std::vector<U32>>> posix = {
      {U"/directory/file.ext", {U"/", U"directory/", U"file.ext"}},
      {U"test//item/", {U"test//", U"item/"}},
      {U"test/item/file", {U"test/", U"item/", U"file"}},
      {U"/", {U"/"}},
      {U"//a", {U"//", U"a"}},
      {U"a/", {U"a/"}},
      {U"", {}}};
  // \foo has no drive, yet its leading separator still stands as a piece of its own.
  const std::vector<std::pair<U32, std::vector<U32>>> windows = {
      {U"c:\\test\\path", {U"c:\\", U"test\\", U"path"}},
      {U"c:\\", {U"c:\\"}},
      {U"c:foo\\bar", {U"c:", U"foo\\", U"bar"}},
      {U"\\\\server\\share\\x", {U"\\\\server\\", U"share\\", U"x"}},
      {U"\\\\?\\UNC\\srv\\share\\x", {U"\\\\?\\UNC\\srv\\", U"share\\", U"x"}},
      {U"\\foo", {U"\\", U"foo"}}};
  auto run = [](const auto& cases) {
    return [&cases]<class F>() {
      for (const auto& [p, out] : cases) {
        SCOPED_TRACE(fixture::show(p));
        EXPECT_UNITS(t<F>(F::R::splitPath(F::make(p))), out);
      }
    };
  };
  fixture::each<fixture::PosixFamilies>(run(posix));
  fixture::each<fixture::WindowsFamilies>(run(windows));
}

// Gives the pieces of splitPath with their trailing separators dropped: "test///" becomes "test".
// Pieces made only of separators, such as "/" and "//", stay whole.
TEST(SplitDirectories, ComponentsWithoutTrailingSeparators) {
  const std::vector<std::pair<U32, std::vector<U32>>> posix = {
      {U"/test///file", {U"/", U"test", U"file"}},
      {U"/usr/local/bin", {U"/", U"usr", U"local", U"bin"}},
      {U"//a", {U"//", U"a"}},
      {U"a/", {U"a"}},
      {U"/", {U"/"}},
      {U"", {}}};
  // In x\c:\y the middle piece is itself a drive, so it keeps its backslash while x loses the one
  // after it.
  const std::vector<std::pair<U32, std::vector<U32>>> windows = {
      {U"c:\\test\\file", {U"c:\\", U"test", U"file"}},
      {U"\\\\server\\share\\x", {U"\\\\server\\", U"share", U"x"}},
      {U"\\foo", {U"\\", U"foo"}},
      {U"c:foo", {U"c:", U"foo"}},
      {U"x\\c:\\y", {U"x", U"c:\\", U"y"}}};
  auto run = [](const auto& cases) {
    return [&cases]<class F>() {
      for (const auto& [p, out] : cases) {
        SCOPED_TRACE(fixture::show(p));
        EXPECT_UNITS(t<F>(F::R::splitDirectories(F::make(p))), out);
      }
    };
  };
  fixture::each<fixture::PosixFamilies>(run(posix));
  fixture::each<fixture::WindowsFamilies>(run(windows));
}

}  // namespace

}  // namespace foundry::drives_test
