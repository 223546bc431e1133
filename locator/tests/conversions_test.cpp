/*
 * Checks the conversions between text and the byte-backed POSIX, Windows and native strings:
 * strict, with a chosen codec, for the file system, from raw bytes, and by literal. Expected
 * results are mostly written as hex bytes or as round trips, which pins byte order and length as
 * well as characters. Failures are checked in the forms a caller can pick: a thrown
 * EncodingException, nullopt under MaybeK, a Left from decodeWith, or an exception from running an
 * IOK action. The constexpr strings are built at compile time and then compared with what the
 * encoders give at run time. The tests share only these constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "System/OsPath/Encoding.hpp"
#include "System/OsString.hpp"
#include "System/OsString/Internal.hpp"
#include "System/OsString/Posix.hpp"
#include "System/OsString/Windows.hpp"
#include "expect_throw.hpp"
#include "word16_fixture.hpp"

namespace foundry::conversions_test {

namespace os = system_osstring;
namespace px = system_osstring_posix;
namespace win = system_osstring_windows;
namespace enc = system_ospath_encoding;
using locator_test::bytes;
using locator_test::hex;
using locator_test::utf8;
using platform::ByteString;
using platform::String;

namespace {
ByteString raw(std::initializer_list<platform::Word8> b) {
  return ByteString::copy(std::data(b), b.size());
}
}  // namespace

TEST(StrictConversions, PosixRoundTripsAndFailures) {
  EXPECT_TRUE(px::encodeUtf(U"").getPosixString.empty());
  EXPECT_EQ(px::decodeUtf(px::PosixString{}), String());
  // U+00E9 takes two bytes in UTF-8, so four characters become five bytes.
  EXPECT_EQ(hex(px::encodeUtf(U"caf\u00e9").getPosixString), "63 61 66 C3 A9");
  // Caught by hand rather than with EXPECT_THROW because the message and byte() are examined too.
  try {
    (void)px::encodeUtf(U"a\xD800");
    FAIL();
  } catch (const enc::EncodingException& e) {
    EXPECT_EQ(utf8(platform::show(e)).rfind("Cannot decode input: ", 0), 0u);
    // The failure comes from a character that cannot be encoded, so there is no offending byte to
    // report.
    EXPECT_EQ(e.byte(), std::nullopt);
  }
  EXPECT_EQ(px::encodeUtf<platform::MaybeK>(U"\xD800"), std::nullopt);
  EXPECT_EQ(px::encodeUtf<platform::MaybeK>(U"ok"),
            std::optional<px::PosixString>(px::encodeUtf(U"ok")));
  // C3 opens a two-byte sequence, but 28 is not a continuation byte.
  EXPECT_TRUE(px::decodeWith(platform::utf8Encoding(), px::PS(bytes({0xC3, 0x28}))).isLeft());
  EXPECT_EQ(px::decodeWith(platform::utf8Encoding(), px::PS(bytes({0xC3, 0xA9}))).fromRight(),
            String(U"\u00e9"));
  EXPECT_EQ(px::decodeUtf<platform::MaybeK>(px::PS(bytes({0xFF}))), std::nullopt);
  // The last pair of parentheses runs the returned action, and the exception is expected from that
  // whole expression.
  EXPECT_THROW((void)px::decodeUtf<platform::IOK>(px::PS(bytes({0xFF})))(), enc::EncodingException);
}

TEST(StrictConversions, WindowsRoundTripsAndFailures) {
  // 0x1F600 - 0x10000 is 0xF600. Its top ten bits, 0x3D, give the high unit D83D and its low ten,
  // 0x200, give the low unit DE00. Each is stored low byte first.
  EXPECT_EQ(hex(win::encodeUtf(U"\U0001F600").getWindowsString), "3D D8 00 DE");
  EXPECT_EQ(win::decodeUtf(win::WS(bytes({0x3D, 0xD8, 0x00, 0xDE}))), String(U"\U0001F600"));
  EXPECT_THROW((void)win::encodeUtf(U"\xDC00"), enc::EncodingException);
  // The bytes form the unit 0xDC00, a low surrogate with no high one before it.
  EXPECT_EQ(win::decodeUtf<platform::MaybeK>(win::WS(bytes({0x00, 0xDC}))), std::nullopt);
  // encodeWith keeps what the codec wrote, even an odd count.
  EXPECT_EQ(hex(win::encodeWith(platform::utf8Encoding(), U"abc").fromRight().getWindowsString),
            "61 62 63");
}

TEST(FromBytes, PosixTakesAnyBytesWindowsWholeUnits) {
  // POSIX strings take bytes as they are, even where they are not valid UTF-8.
  EXPECT_EQ(hex(px::fromBytes(raw({0x00, 0xFF, 0xC3})).getPosixString), "00 FF C3");
  EXPECT_EQ(hex(os::fromBytes<platform::MaybeK>(raw({0x80}))->getOsString.getPosixString), "80");
  // Three bytes are one unit and a half, so the Windows side refuses them.
  EXPECT_THROW((void)win::fromBytes(raw({1, 2, 3})), enc::EncodingException);
  EXPECT_EQ(win::fromBytes<platform::MaybeK>(raw({1, 2, 3})), std::nullopt);
  // A lone surrogate unit is a whole unit: kept as it is.
  EXPECT_EQ(hex(win::fromBytes(raw({0x00, 0xD8, 0x41, 0x00})).getWindowsString), "00 D8 41 00");
}

TEST(OsStringConversions, ThePosixMemberWhateverTheWindowsCodec) {
  // The second codec is the one for Windows strings. The native string here holds a POSIX string,
  // so changing that codec must not change the bytes or the text read back.
  for (const platform::TextEncoding* w :
       {&platform::utf16leEncoding(), &enc::ucs2le(), &platform::utf8Encoding()}) {
    auto r = os::encodeWith(platform::utf8Encoding(), *w, U"\u00e9");
    EXPECT_EQ(hex(r.fromRight().getOsString.getPosixString), "C3 A9");
    EXPECT_EQ(os::decodeWith(platform::utf8Encoding(), *w, r.fromRight()).fromRight(),
              String(U"\u00e9"));
  }
  EXPECT_EQ(os::decodeUtf(os::encodeUtf(U"/tmp")), String(U"/tmp"));
  // The file-system codec maps U+DCFF to the raw byte FF (0xDCFF - 0xDC00) and back, where the
  // strict encoders refuse a surrogate.
  EXPECT_EQ(os::decodeFS(os::encodeFS(U"a\xDCFF")), String(U"a\xDCFF"));
  EXPECT_EQ(hex(os::encodeFS(U"a\xDCFF").getOsString.getPosixString), "61 FF");
}

TEST(Units, PackUnpackToCharUnsafeFromChar) {
  EXPECT_EQ(hex(px::pack({px::PW(0x2F), px::PW(0x61)}).getPosixString), "2F 61");
  EXPECT_EQ(px::unpack(px::PS(bytes({1, 2}))), (std::vector<px::PosixChar>{px::PW(1), px::PW(2)}));
  EXPECT_EQ(hex(win::pack({win::WW(0x3D0)}).getWindowsString), "D0 03");
  EXPECT_EQ(win::unpack(win::WS(bytes({0xD0, 0x03}))),
            (std::vector<win::WindowsChar>{win::WW(0x3D0)}));
  // The odd count must be reported as 3, the number of bytes and not of units.
  locator_test::expectUneven([] { return win::unpack(win::WS(bytes({1, 2, 3}))); }, 3);
  os::OsString o = os::pack({os::OsChar{px::PW(0x41)}});
  EXPECT_EQ(os::unpack(o).size(), 1u);
  EXPECT_EQ(px::toChar(px::PW(0xFF)), U'\u00ff');
  // Only the low 16 bits are kept, so 0x1F600 becomes 0xF600. On the POSIX side the low 8 bits are
  // kept, and 0x0141 becomes 0x41. The round trip holds only for characters that fit the unit.
  EXPECT_EQ(win::unsafeFromChar(U'\U0001F600'), win::WW(0xF600));
  EXPECT_EQ(px::unsafeFromChar(U'\u0141'), px::PW(0x41));
  EXPECT_EQ(os::toChar(os::unsafeFromChar(U'a')), U'a');
  EXPECT_EQ(win::toChar(win::WW(0xFFFF)), U'\uFFFF');
}

TEST(FileSystemConversions, WindowsUnits) {
  // U+10000 becomes the pair D800 DC00, and the lone surrogate after it is written as its own unit
  // instead of failing.
  EXPECT_EQ(hex(win::encodeFS(U"\U00010000\xD800").getWindowsString), "00 D8 00 DC 00 D8");
  EXPECT_EQ(win::decodeFS(win::WS(bytes({0x00, 0xD8, 0x00, 0xDC}))), String(U"\U00010000"));
}

namespace {
using os::operator""_osstr;
constexpr os::OsString kTmp = U"/tmp"_osstr;
// The lambda keeps the using-declaration local. The POSIX and Windows literals share the suffix
// _pstr, so both in one scope would make a call ambiguous.
constexpr px::PosixString kCafe = [] {
  using px::operator""_pstr;
  return U"caf\u00e9"_pstr;
}();
constexpr win::WindowsString kSmile = [] {
  using win::operator""_pstr;
  return U"\U0001F600"_pstr;
}();
}  // namespace

TEST(Literals, AreConstantsOfTheStrictEncodings) {
  // Sizes count bytes: the accented letter adds one to kCafe, and kSmile is two units of two
  // bytes.
  static_assert(kTmp.getOsString.getPosixString.size() == 4);
  static_assert(kCafe.getPosixString.size() == 5);
  static_assert(kSmile.getWindowsString.size() == 4);
  EXPECT_EQ(kTmp, os::encodeUtf(U"/tmp"));
  EXPECT_EQ(kCafe, px::encodeUtf(U"caf\u00e9"));
  EXPECT_EQ(kSmile, win::encodeUtf(U"\U0001F600"));
  EXPECT_TRUE((U""_osstr).getOsString.getPosixString.empty());
}

// The characters of the four corner surrogate pairs (high 0xD800 or 0xDBFF, low 0xDC00 or
// 0xDFFF) in every string conversion: UTF-16 for Windows strings, UTF-8 for POSIX and native
// ones, strict, file-system and literal.
namespace {
// Entry i here, in kCornersUtf8 and in the rows of the test below must be the same character,
// because the test uses one index for all three.
constexpr win::WindowsString kCorners[] = {
    [] { using win::operator""_pstr; return U"\U00010000"_pstr; }(),
    [] { using win::operator""_pstr; return U"\U000103FF"_pstr; }(),
    [] { using win::operator""_pstr; return U"\U0010FC00"_pstr; }(),
    [] { using win::operator""_pstr; return U"\U0010FFFF"_pstr; }(),
};
constexpr px::PosixString kCornersUtf8[] = {
    [] { using px::operator""_pstr; return U"\U00010000"_pstr; }(),
    [] { using px::operator""_pstr; return U"\U000103FF"_pstr; }(),
    [] { using px::operator""_pstr; return U"\U0010FC00"_pstr; }(),
    [] { using px::operator""_pstr; return U"\U0010FFFF"_pstr; }(),
};
}  // namespace

TEST(SurrogatePairs, TheCornerCharactersInEveryConversion) {
  struct Row {
    platform::Char c;
    const char* utf16;
    const char* utf8;
  };
  // For 0x10FC00 the offset from 0x10000 is 0xFFC00. Its top ten bits are all ones and its low ten
  // all zeros, which gives DBFF DC00, stored as FF DB 00 DC.
  const Row rows[] = {{0x10000, "00 D8 00 DC", "F0 90 80 80"},
                      {0x103FF, "00 D8 FF DF", "F0 90 8F BF"},
                      {0x10FC00, "FF DB 00 DC", "F4 8F B0 80"},
                      {0x10FFFF, "FF DB FF DF", "F4 8F BF BF"}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.utf16);
    const String c(1, r.c);
    win::WindowsString w = win::encodeUtf(c);
    EXPECT_EQ(hex(w.getWindowsString), r.utf16);
    EXPECT_EQ(win::decodeUtf(w), c);
    EXPECT_EQ(hex(win::encodeFS(c).getWindowsString), r.utf16);
    EXPECT_EQ(win::decodeFS(w), c);
    EXPECT_EQ(kCorners[i], w);
    px::PosixString p = px::encodeUtf(c);
    EXPECT_EQ(hex(p.getPosixString), r.utf8);
    EXPECT_EQ(px::decodeUtf(p), c);
    EXPECT_EQ(px::decodeFS(px::encodeFS(c)), c);
    EXPECT_EQ(kCornersUtf8[i], p);
    EXPECT_EQ(os::decodeUtf(os::encodeUtf(c)), c);
  }
}

TEST(Literals, ReflectionModelRecords) {
  using platform::runQ;
  auto e = runQ(os::osstr().quoteExp(U"/a"));
  // Stops the test here on a Left, since the next line reads the Right value.
  ASSERT_TRUE(e.isRight());
  // The quoted expression must equal the one got by lifting the encoded string, so both routes
  // describe the same value.
  EXPECT_EQ(e.fromRight(), runQ(platform::lift<platform::QK>(os::encodeUtf(U"/a"))).fromRight());
  auto w = runQ(win::pstr().quoteExp(U"\U0001F600"));
  EXPECT_EQ(w.fromRight(), runQ(platform::lift<platform::QK>(win::encodeUtf(U"\U0001F600"))).fromRight());
  // Text that cannot be encoded comes back as a Left with the message, not as a thrown exception.
  auto bad = runQ(px::pstr().quoteExp(U"\xD800"));
  ASSERT_TRUE(bad.isLeft());
  EXPECT_EQ(utf8(bad.fromLeft()),
            "Cannot decode input: recoverEncode: invalid argument (UTF-8: cannot encode character U+D800)");
  // The text x would encode without trouble, so the refusal depends only on where the quotation is
  // used.
  EXPECT_EQ(utf8(runQ(px::pstr().quotePat(U"x")).fromLeft()),
            "illegal QuasiQuote (allowed as expression only, used as a pattern)");
  EXPECT_EQ(utf8(runQ(win::pstr().quoteType(U"x")).fromLeft()),
            "illegal QuasiQuote (allowed as expression only, used as a type)");
  EXPECT_EQ(utf8(runQ(os::osstr().quoteDec(U"x")).fromLeft()),
            "illegal QuasiQuote (allowed as expression only, used as a declaration)");
}

TEST(RaisingConversions, CallSiteEntries) {
  EXPECT_EQ(system_osstring_posix_hidden::detail::kEncodeUtf.loc,
            (platform::SrcLoc{"locator", "System.OsString.Posix.Hidden", "System/OsString/Posix/../Common", 110, 20, 110, 26}));
  EXPECT_EQ(system_osstring_windows_hidden::detail::kFromBytes.loc,
            (platform::SrcLoc{"locator", "System.OsString.Windows.Hidden", "System/OsString/Windows/../Common", 236, 13, 236, 19}));
  // The entry carries the name throwM, not that of the conversion its constant is named after.
  EXPECT_EQ(system_osstring_windows_hidden::detail::kDecodeUtf.name, U"throwM");
}

}  // namespace foundry::conversions_test
