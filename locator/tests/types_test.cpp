/*
 * Checks the wrapper types for native strings and characters: ordering, joining, display,
 * unwrapping, reflection and lifting into syntax trees. The string wrappers accept arbitrary
 * bytes, so comparing and joining work on the bytes as they stand, and an odd length matters only
 * once a wide string is turned into characters. The platform-independent string is tested with the
 * POSIX form inside, and is expected to behave just as that form does.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Control/Fullforce.hpp"
#include "System/OsString/Internal/Types.hpp"
#include "word16_fixture.hpp"

namespace foundry::types_test {

namespace t = system_osstring_internal_types;
using locator_test::bytes;
using locator_test::units;
using locator_test::utf8;
using platform::ShortByteString;

TEST(NativeStrings, OrderIsByteWise) {
  struct Row {
    ShortByteString a, b;
    // Expected sign of comparing a with b: -1, 0 or 1.
    int sign;
  };
  // A prefix sorts before the longer string, but the first differing byte outweighs length: FF
  // alone comes after FE FF.
  for (const Row& r : std::vector<Row>{{bytes({}), bytes({}), 0},
                                       {bytes({}), bytes({0}), -1},
                                       {bytes({0x61, 0x62}), bytes({0x61, 0x62, 0x63}), -1},
                                       {bytes({0x61, 0x62, 0x63}), bytes({0x61, 0x62, 0x64}), -1},
                                       {bytes({0xFF}), bytes({0xFE, 0xFF}), 1}}) {
    // Reduces the ordering object to a number that can be held against the table.
    auto sign = [](auto c) { return c < 0 ? -1 : c > 0 ? 1 : 0; };
    EXPECT_EQ(sign(t::PS(r.a) <=> t::PS(r.b)), r.sign);
    EXPECT_EQ(sign(t::WS(r.a) <=> t::WS(r.b)), r.sign);
    EXPECT_EQ(sign(t::OsString{t::PS(r.a)} <=> t::OsString{t::PS(r.b)}), r.sign);
    EXPECT_EQ(t::PS(r.a) == t::PS(r.b), r.sign == 0);
    EXPECT_EQ(t::PS(r.a) != t::PS(r.b), r.sign != 0);
  }
  // By little-endian bytes, not by unit value: 0x0100 (00 01) before 0x00FF (FF 00).
  EXPECT_LT(t::WS(units({0x0100})), t::WS(units({0x00FF})));
  // Single wide characters compare by value, so this pair comes out the opposite way from the
  // strings above.
  EXPECT_LT(t::WW(0x00FF), t::WW(0x0100));
  // Bytes compare as unsigned; as signed values 0xFF would come first.
  EXPECT_LT(t::PW(0x7F), t::PW(0xFF));
}

TEST(NativeStrings, Concatenation) {
  t::OsString a{t::PS(bytes({'a'}))};
  t::OsString b{t::PS(bytes({'b', 'c'}))};
  EXPECT_EQ(a + b, (t::OsString{t::PS(bytes({'a', 'b', 'c'}))}));
  // Joining an empty list gives the default, empty string, so callers need no special case for it.
  EXPECT_EQ(platform::mconcat(std::vector<t::OsString>{}), t::OsString{});
  EXPECT_EQ(platform::mconcat(std::vector<t::OsString>{a, b, a}),
            (t::OsString{t::PS(bytes({'a', 'b', 'c', 'a'}))}));
  EXPECT_EQ(platform::sconcat(std::vector<t::OsString>{b}), b);
  EXPECT_EQ(platform::stimes(2, a), (t::OsString{t::PS(bytes({'a', 'a'}))}));
  EXPECT_EQ(platform::mappend(t::PS(bytes({1})), platform::mempty<t::PosixString>()),
            t::PS(bytes({1})));
  // Three bytes concatenate and compare although they do not show.
  t::WindowsString odd = t::WS(bytes({1, 2, 3}));
  // Joining does not look at parity: 3 + 3 bytes make 6, an even count whose middle unit straddles
  // the seam.
  EXPECT_EQ((odd + odd).getWindowsString.size(), 6u);
  EXPECT_EQ(odd, odd);
}

TEST(NativeStrings, DisplayForms) {
  struct Row {
    platform::String shown;
    const char* expected;
  };
  // Strings show as quoted text, with unprintable or non-ASCII values as decimal escapes, so the
  // unit 0xD800 becomes \55296. Single characters show as bare numbers, so '/' is 47.
  for (const Row& r : std::vector<Row>{
           {platform::show(t::PS(bytes({'/', 'a', 0x00, 0xFF}))), "\"/a\\NUL\\255\""},
           {platform::show(t::OsString{t::PS(bytes({'x'}))}), "\"x\""},
           {platform::show(t::WS(units({0x41}))), "\"A\""},
           {platform::show(t::WS(units({0xD800, 0x62}))), "\"\\55296b\""},
           {platform::show(t::PW('/')), "47"},
           {platform::show(t::OsChar{t::PW(0xFF)}), "255"},
           {platform::show(t::WW(0xD800)), "55296"},
           {platform::show(std::vector<t::PosixChar>{t::PW(1), t::PW(2)}), "[1,2]"},
       }) {
    EXPECT_EQ(utf8(r.shown), r.expected);
  }
  platform::String at11;
  // Precedence 11 is where a constructor application would gain parentheses. None appear, because
  // the wrapper shows as its text alone.
  platform::Show<t::PosixString>::showsPrec(11, t::PS(bytes({'a'})), at11);
  EXPECT_EQ(utf8(at11), "\"a\"");
  // Showing has to read whole units, so this is where an odd length finally fails.
  locator_test::expectUneven([] { return platform::show(t::WS(bytes({1, 2, 3}))); }, 3);
  // Units turn into characters one for one, in order, and surrogates are not combined.
  EXPECT_EQ(utf8(t::windowsUnitsToChars(t::WS(units({0xDC00, 0xD800})))), utf8(U"\xDC00\xD800"));
}

TEST(NativeStrings, PatternsWrapAndUnwrap) {
  ShortByteString b = bytes({1, 2, 3});
  // Wrapping and unwrapping keep the same array, with no copy made.
  EXPECT_TRUE(t::unPS(t::PS(b)).sameArray(b));
  EXPECT_TRUE(t::unWS(t::WS(b)).sameArray(b));  // any bytes: the type checks nothing
  EXPECT_EQ(t::unWW(t::WW(0xD800)), 0xD800);
  EXPECT_EQ(t::unPW(t::PW(7)), t::getPosixChar(t::PW(7)));
  auto [bytesOf] = t::PS(b);  // the one field, as a pattern would bind it
  EXPECT_TRUE(bytesOf.sameArray(b));
}

TEST(NativeStrings, ReflectedNames) {
  EXPECT_EQ(utf8(platform::show(platform::typeRep<t::PosixString>())), "PosixString");
  EXPECT_EQ(utf8(platform::tyConModule(platform::Typeable<t::OsChar>::dataCon())),
            "System.OsString.Internal.Types.Hidden");
  // The leading quote marks the promoted constructor and tells it apart from the type of the same
  // name.
  EXPECT_EQ(utf8(platform::tyConName(platform::Typeable<t::WindowsString>::dataCon())),
            "'WindowsString");
  EXPECT_EQ(utf8(platform::tyConPackage(platform::Typeable<t::WindowsChar>::dataCon())), "locator");
  using G = platform::Generic<t::OsString>;
  EXPECT_EQ(G::constructorCount(), 1u);
  t::OsString s{t::PS(bytes({9}))};
  // The generic view exposes the wrapped string as the single field.
  EXPECT_EQ(std::get<0>(G::fields(s)), s.getOsString);
  // Passes if full evaluation finishes without throwing.
  control_fullforce::rnf(s);
}

TEST(NativeStrings, LiftRebuildsTheBytesWithGlobalNames) {
  using platform::QK;
  auto r = platform::runQ(platform::lift<QK>(t::PS(bytes({0x2F, 0xFF}))));
  // Fatal on failure, since the tree is taken from the right side next.
  ASSERT_TRUE(r.isRight());
  // The lifted expression rebuilds the value from a list of byte literals, 0x2F as 47 and 0xFF as
  // 255. Names are fully qualified and the type is spelled out, so it does not depend on what is
  // in scope where it is spliced.
  EXPECT_EQ(utf8(platform::show(r.fromRight())),
            "SigE (AppE (ConE System.OsString.Internal.Types.Hidden.PosixString) (AppE (VarE "
            "Platform.Bytes.pack) (ListE [LitE (IntegerL 47),LitE (IntegerL 255)]))) (ConT "
            "System.OsString.Internal.Types.Hidden.PosixString)");
  auto w = platform::runQ(platform::lift<QK>(t::WS(units({0x0102}))));
  // The literals follow storage order: the unit 0x0102 is listed as 2, then 1.
  EXPECT_EQ(utf8(platform::show(w.fromRight())),
            "SigE (AppE (ConE System.OsString.Internal.Types.Hidden.WindowsString) (AppE (VarE "
            "Platform.Bytes.pack) (ListE [LitE (IntegerL 2),LitE (IntegerL 1)]))) (ConT "
            "System.OsString.Internal.Types.Hidden.WindowsString)");
  t::OsString o{t::PS(bytes({0x61}))};
  auto os = platform::runQ(platform::lift<QK>(o));
  // Lifting nests: the outer constructor is applied to the inner one, and a single type annotation
  // surrounds the whole.
  EXPECT_EQ(utf8(platform::show(os.fromRight())),
            "SigE (AppE (ConE System.OsString.Internal.Types.Hidden.OsString) (AppE (ConE "
            "System.OsString.Internal.Types.Hidden.PosixString) (AppE (VarE Platform.Bytes.pack) "
            "(ListE [LitE (IntegerL 97)])))) (ConT System.OsString.Internal.Types.Hidden.OsString)");
  // With its type wrapper removed, the typed form must be the very same tree as the untyped one.
  auto typed = platform::runQ(platform::unTypeCode(platform::liftTyped<QK>(o)));
  EXPECT_EQ(typed.fromRight(), os.fromRight());
}

}  // namespace foundry::types_test
