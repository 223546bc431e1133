// The native path facades, the conversions and the path literals.
#include <gtest/gtest.h>

#include <platform/reflect/q.hpp>
#include <platform/text/codec.hpp>

#include "System/OsPath.hpp"
#include "System/OsPath/Internal.hpp"
#include "System/OsPath/Posix.hpp"
#include "System/OsPath/Windows.hpp"
#include "families.hpp"

namespace foundry::facade_test {

namespace {

namespace fp = system_ospath;
namespace pp = system_ospath_posix;
namespace wp = system_ospath_windows;
using fp::operator""_osp;
using fixture::U32;

// Takes one char32_t per byte, as BytePosix::make narrows each unit: a non-ASCII character has to
// be spelled out as its UTF-8 bytes.
fp::OsPath os(std::u32string_view s) {
  return fp::OsPath{pp::PosixPath{fixture::BytePosix::make(s)}};
}
U32 text(const fp::OsPath& p) { return fixture::BytePosix::text(p.getOsString.getPosixString); }
U32 text(const wp::WindowsPath& p) { return fixture::Word16Windows::text(p.getWindowsString); }

TEST(OsPathFacade, SameUnitsAsThePosixFacade) {
  // The rows c:x and a\b would come out differently under Windows rules, where the colon and the
  // backslash have a meaning, so they show which rules the native facade follows.
  for (U32 s : {U"", U"/", U"//a/./b/", U"a/b.tar.gz", U"/home/bob/", U"c:x", U"..", U"a\\b"}) {
    SCOPED_TRACE(fixture::show(s));
    const fp::OsPath o = os(s);
    const pp::PosixPath p = o.getOsString;
    EXPECT_EQ(fp::normalise(o).getOsString, pp::normalise(p));
    EXPECT_EQ(fp::splitFileName(o).first.getOsString, pp::splitFileName(p).first);
    EXPECT_EQ(fp::takeExtensions(o).getOsString, pp::takeExtensions(p));
    // Only the number of pieces is compared here, not their contents.
    EXPECT_EQ(fp::splitDirectories(o).size(), pp::splitDirectories(p).size());
    EXPECT_EQ(fp::isValid(o), pp::isValid(p));
    // Of the rows, only /home/bob/ lies below /home; the others check that both facades agree when
    // there is nothing to take off.
    EXPECT_EQ(fp::makeRelative(os(U"/home"), o).getOsString, pp::makeRelative(pp::PosixPath{os(U"/home").getOsString}, p));
  }
}

TEST(OsPathFacade, ComposedRows) {
  EXPECT_UNITS(text(fp::joinPath({})), U"");
  // An absolute element discards what was joined before it, so the a is lost.
  EXPECT_UNITS(text(fp::joinPath({os(U"a"), os(U"/b"), os(U"c")})), U"/b/c");
  const auto dirs = fp::splitDirectories(os(U"/usr/local/"));
  // The root counts as a piece of its own and the trailing slash adds none: /, usr, local.
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_UNITS(text(dirs[0]), U"/");
  EXPECT_UNITS(text(dirs[2]), U"local");
  // The placeholder directory is written with a forward slash under Windows rules too.
  EXPECT_UNITS(text(wp::splitFileName(wp::WindowsPath{fixture::Word16Windows::make(U"file")}).first), U"./");
  EXPECT_UNITS(text(os(U"/usr") / os(U"bin")), U"/usr/bin");
  EXPECT_UNITS(text(os(U"/usr") / os(U"/bin")), U"/bin");
  EXPECT_FALSE(fp::stripExtension(os(U"x"), os(U"foo")).has_value());
  EXPECT_TRUE(fp::isPathSeparator(fp::pathSeparator));
  // Windows has more than one separator, and one beyond the first must be recognised as well.
  EXPECT_TRUE(wp::isPathSeparator(wp::pathSeparators[1]));
}

TEST(PathLiterals, ValidLiteralsAreConstants) {
  // Being constexpr, the literal is encoded and checked at compile time. The nine characters take
  // 10 bytes, since the last one needs two in UTF-8.
  constexpr fp::OsPath p = U"/srv/caf\u00e9"_osp;
  EXPECT_EQ(p.getOsString.getPosixString.size(), 10u);
  EXPECT_UNITS(text(fp::takeFileName(p)), U32(U"caf\xC3\xA9"));
  using pp::operator""_pstr;
  EXPECT_EQ((U"a*b:c"_pstr).getPosixString.size(), 5u);  // POSIX rules accept '*' and ':'
  {
    using wp::operator""_pstr;
    // Both facades name their suffix _pstr; the using-declaration of this inner block hides the
    // outer one, so the scope decides which rules a literal is checked against.
    const wp::WindowsPath w = U"c:\\dir\\\U0001F4C1.txt"_pstr;
    EXPECT_UNITS(text(w), U32(U"c:\\dir\\\xD83D\xDCC1.txt"));
    EXPECT_TRUE(wp::isValid(w));
  }
}

struct QuoteRow {
  const char* quoter;
  U32 text;
  std::optional<std::string> failure;  // the message, or success
};

TEST(PathLiterals, TheReflectionModelsHooks) {
  // The message shows the text as a quoted literal, with backslashes doubled and a zero written as
  // \NUL. The Windows rows fail for a forbidden character, for a colon after the drive, and for a
  // device name, which stays reserved with an extension added; x/nul passes under POSIX rules.
  // Texts with a zero need an explicit length, or they would end there.
  const std::vector<QuoteRow> rows = {
      {"osp", U"", "locator not valid: \"\""},
      {"pstr", U"", "locator not valid: \"\""},
      {"wpstr", U"", "locator not valid: \"\""},
      {"osp", U32(U"a\0b", 3), "locator not valid: \"a\\NULb\""},
      {"wpstr", U32(U"a\0b", 3), "locator not valid: \"a\\NULb\""},
      {"osp", U"a*b", std::nullopt},
      {"pstr", U"x/nul", std::nullopt},
      {"wpstr", U"a*b", "locator not valid: \"a*b\""},
      {"wpstr", U"c:\\a:b", "locator not valid: \"c:\\\\a:b\""},
      {"wpstr", U"x\\con.txt", "locator not valid: \"x\\\\con.txt\""},
      {"wpstr", U"c:\\x", std::nullopt},
  };
  // A name other than osp and pstr falls through to the Windows quoter.
  auto quoter = [](const std::string& n) -> const platform::QuasiQuoter& {
    return n == "osp" ? system_ospath_internal::osp() : n == "pstr" ? pp::pstr() : wp::pstr();
  };
  for (const QuoteRow& r : rows) {
    SCOPED_TRACE(std::string(r.quoter) + " " + fixture::show(r.text));
    const auto got = platform::runQ(quoter(r.quoter).quoteExp(r.text));
    if (r.failure) {
      ASSERT_TRUE(got.isLeft());
      EXPECT_EQ(platform::utf8(got.fromLeft()), *r.failure);
    } else {
      EXPECT_TRUE(got.isRight());
    }
  }
  // Encoding comes before validity: an unencodable, invalid text reports the encoding failure.
  for (const char* q : {"osp", "pstr", "wpstr"}) {
    const auto got = platform::runQ(quoter(q).quoteExp(U32(U"\xD800\0", 2)));
    ASSERT_TRUE(got.isLeft());
    // Searching backwards from position 0 is a test for a prefix, so npos means that the message
    // does not begin with the validity text.
    EXPECT_EQ(platform::utf8(got.fromLeft()).rfind("locator not valid", 0), std::string::npos) << q;
    // These quoters work as expressions only; their other three hooks fail whatever the text is.
    for (auto [hook, as] : {std::pair{0, "a pattern"}, std::pair{1, "a type"}, std::pair{2, "a declaration"}}) {
      const std::string want = std::string("illegal QuasiQuote (allowed as expression only, used as ") + as + ")";
      const platform::QuasiQuoter& qq = quoter(q);
      std::string msg;
      if (hook == 0) msg = platform::utf8(platform::runQ(qq.quotePat(U"x")).fromLeft());
      if (hook == 1) msg = platform::utf8(platform::runQ(qq.quoteType(U"x")).fromLeft());
      if (hook == 2) msg = platform::utf8(platform::runQ(qq.quoteDec(U"x")).fromLeft());
      EXPECT_EQ(msg, want);
    }
  }
}

TEST(OsPathConversions, ForwardToTheNativeString) {
  const fp::OsPath p = fp::encodeUtf(U"/tmp/caf\u00e9");
  EXPECT_EQ(fp::decodeUtf(p), U"/tmp/caf\u00e9");
  // A lone high surrogate has no strict UTF-8 form, and encodeWith reports that as a left value.
  const auto bad = fp::encodeWith(platform::utf8Encoding(), platform::utf16leEncoding(), U"\xD800");
  EXPECT_TRUE(bad.isLeft());
  // The size counts bytes: eight ASCII characters and two bytes for the accented letter.
  EXPECT_EQ(fp::unpack(fp::pack(fp::unpack(p))).size(), 10u);
}

}  // namespace

}  // namespace foundry::facade_test
