// Path validity over the four rule families, and the same body in constant expressions.
#include <gtest/gtest.h>

#include "families.hpp"

namespace foundry::validity_test {

namespace {

using fixture::t;
using fixture::U32;

// The literals' families: the same rule body over a byte store usable in constant expressions.
using ConstBytes = locator::detail::Rules<locator::detail::ByteFamily<locator::detail::ConstStore>>;
using ConstUnits =
    locator::detail::Rules<locator::detail::Word16Family<locator::detail::ConstStore>>;

constexpr std::vector<platform::Word8> le(std::u16string_view s) {
  std::vector<platform::Word8> b;
  for (char16_t c : s) {
    b.push_back(static_cast<platform::Word8>(c & 0xFF));
    b.push_back(static_cast<platform::Word8>(c >> 8));
  }
  return b;
}
constexpr std::vector<platform::Word8> bytes(std::string_view s) {
  return std::vector<platform::Word8>(s.begin(), s.end());
}

// One table, checked at compile time and at run time.
struct ValidRow {
  std::u16string_view path;
  bool posix, windows;
};
constexpr ValidRow kValidity[] = {
    {u"", false, false},
    {u"/", true, true},
    {u"//", true, false},
    {u"a*b", true, false},
    {u"c:", true, true},
    {u"what?", true, false},
    {u"c:\\test:of_test", true, false},
    {u"c:\\test", true, true},
    {u"test*", true, false},
    {u"a>b", true, false},
    {u"c:\\a\tb", true, false},
    {u"con", true, false},
    {u"CON", true, false},
    {u"Con.txt", true, false},
    {u"nul.tar.gz", true, false},
    {u"clock$", true, false},
    {u"aux  ", true, false},
    {u"c:\\nul\\file", true, false},
    {u"c:\\test\\prn.txt", true, false},
    {u"lpt1\\", true, false},
    {u" con", true, true},
    {u"COM0", true, true},
    {u"COM10", true, true},
    {u"CONSOLE", true, true},
    {u"\\\\", true, false},
    {u"\\\\\\foo", true, false},
    {u"\\\\?\\c:", true, false},
    {u"\\\\?\\c:\\", true, true},
    {u"\\\\?\\UNC\\srv", true, false},
    {std::u16string_view(u"a\0b", 3), false, false},
    {u"\u00E9\u00DF", true, true},
    {u"\xD800x", true, true},  // a lone surrogate unit is a good unit
};

constexpr bool tableHoldsAtCompileTime() {
  for (const ValidRow& r : kValidity) {
    if (r.path.find(u'\xD800') == std::u16string_view::npos) {
      std::vector<platform::Word8> b;
      for (char16_t c : r.path) b.push_back(static_cast<platform::Word8>(c));
      if (ConstBytes::isValid(b) != r.posix) return false;
    }
    if (ConstUnits::isValid(le(r.path)) != r.windows) return false;
  }
  return true;
}
static_assert(tableHoldsAtCompileTime());
static_assert(!ConstUnits::isValid(
    le(u"c:\\\u0130\u0131\u017F\\NUL.x")));  // case mapping in constant evaluation
constexpr bool sameBytes(const std::vector<platform::Word8>& a,
                         const std::vector<platform::Word8>& b) {
  return a == b;
}
static_assert(sameBytes(ConstUnits::makeValid(le(u"c:\\nul.txt")), le(u"c:\\nul_.txt")));
static_assert(sameBytes(ConstBytes::normalise(bytes("//a/./b//")), bytes("/a/b/")));

TEST(IsValid, TheCompileTimeTableAtRunTime) {
  for (const ValidRow& r : kValidity) {
    U32 p(r.path.begin(), r.path.end());
    SCOPED_TRACE(fixture::show(p));
    if (p.find(U'\xD800') == U32::npos) {
      EXPECT_EQ(fixture::CharPosix::R::isValid(fixture::CharPosix::make(p)), r.posix);
      EXPECT_EQ(fixture::BytePosix::R::isValid(fixture::BytePosix::make(p)), r.posix);
      EXPECT_EQ(fixture::CharWindows::R::isValid(fixture::CharWindows::make(p)), r.windows);
    }
    EXPECT_EQ(fixture::Word16Windows::R::isValid(fixture::Word16Windows::make(p)), r.windows);
  }
}

TEST(MakeValid, Posix) {
  fixture::each<fixture::PosixFamilies>([]<class F>() {
    EXPECT_UNITS(t<F>(F::R::makeValid(F::make(U""))), U"_");
    EXPECT_UNITS(t<F>(F::R::makeValid(F::make(U32(U"a\0b\0", 4)))), U"a_b_");
    EXPECT_UNITS(t<F>(F::R::makeValid(F::make(U"a*b"))), U"a*b");
  });
}

TEST(MakeValid, Windows) {
  const std::vector<std::pair<U32, U32>> cases = {
      {U"", U"_"},
      {U"c:\\test:of_test", U"c:\\test_of_test"},
      {U"c:\\nul.txt", U"c:\\nul_.txt"},
      {U"c:\\nul\\file", U"c:\\nul_\\file"},
      {U"aux  ", U"aux  _"},
      {U"con.txt", U"con_.txt"},
      {U"nul\\", U"nul_\\"},
      {U"\\\\", U"\\\\drive"},
      {U"//", U"//drive"},
      {U"\\\\?\\c:", U"\\\\?\\c:\\"},
      {U"\\\\?\\UNC\\srv", U"\\\\?\\UNC\\srv\\"},
      {U"a\tb|c", U"a_b_c"},
  };
  fixture::each<fixture::WindowsFamilies>([&]<class F>() {
    for (const auto& [in, out] : cases) {
      SCOPED_TRACE(fixture::show(in));
      const auto r = F::R::makeValid(F::make(in));
      EXPECT_UNITS(t<F>(r), out);
      EXPECT_TRUE(F::R::isValid(r));
    }
  });
}

TEST(MakeValid, WindowsDriveRepairsAsWritten) {
  fixture::each<fixture::WindowsFamilies>([]<class F>() {
    // Kept: a share drive of separators only becomes the first two units and "drive", and the
    // rest is dropped, so "\\\foo" (drive "\\\") loses "foo".
    EXPECT_UNITS(t<F>(F::R::makeValid(F::make(U"\\\\\\foo"))), U"\\\\drive");
    // Kept: the drive's units are left as they are, so a NUL inside a server or share name
    // survives and the repaired path is still invalid.
    const auto r = F::R::makeValid(F::make(U32(U"\\\\s\0v\\x", 7)));
    EXPECT_UNITS(t<F>(r), U32(U"\\\\s\0v\\x", 7));
    EXPECT_FALSE(F::R::isValid(r));
  });
  EXPECT_EQ(system_locator_windows::badElements().size(), 23u);
  EXPECT_EQ(system_locator_windows::badElements()[4], U"CLOCK$");
  EXPECT_UNITS(fixture::Word16Windows::text(system_ospath_windows_internal::badElements()[22]),
               U"LPT9");
}

}  // namespace

}  // namespace foundry::validity_test
