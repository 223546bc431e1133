/*
 * Checks the encoding module from the inside outwards: first its error type and the surrogate
 * conversions, then single encode and decode steps, then whole conversions and the Posix and
 * Windows marshalling. Single steps run through the step helper over hand-made CodecBuffers, while
 * encodeWithTE and decodeWithTE drive a complete codec and hand back a failure as a left value.
 * Recording wraps the UTF-8 encoder to make buffer sizes and closes visible. The Posix tests
 * depend on a global file system encoding, so their fixture puts the earlier one back after each
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Control/Fullforce.hpp"
#include "System/OsPath/Encoding.hpp"
#include "System/OsPath/Encoding/Internal.hpp"
#include "word16_fixture.hpp"

namespace foundry::encoding_test {

namespace e = system_ospath_encoding_internal;
using locator_test::bytes;
using locator_test::hex;
using locator_test::utf8;
using platform::Char;
using platform::CodecBuffer;
using platform::CodingProgress;
using platform::Int;
using platform::ShortByteString;
using platform::String;
using platform::Word16;
using platform::Word8;

TEST(EncodingException, DisplayTexts) {
  EXPECT_EQ(utf8(e::showEncodingException(e::EncodingError(U"bad", std::nullopt))),
            "Cannot decode input: bad");
  struct Row {
    Word8 b;
    const char* text;
  };
  // The byte is printed in lower-case hex without padding, so 0x0A reads \xa. The zero row makes
  // sure that a byte of 0 is still treated as present and does not fall back to the text for a
  // missing byte.
  for (Row r : {Row{0, "Cannot decode byte '\\x0': d"}, Row{0x0A, "Cannot decode byte '\\xa': d"},
                Row{0xFF, "Cannot decode byte '\\xff': d"}}) {
    e::EncodingException x = e::EncodingError(U"d", r.b);
    // The same text has to come out by all three routes: the function, the generic show and the
    // member.
    EXPECT_EQ(utf8(e::showEncodingException(x)), r.text);
    EXPECT_EQ(utf8(platform::show(x)), r.text);
    EXPECT_EQ(utf8(x.displayException()), r.text);
  }
  EXPECT_EQ(control_fullforce::force(e::EncodingError(U"a", 1)), e::EncodingError(U"a", 1));
  // Equality covers both fields: a byte of 1 differs from no byte, and equal bytes do not hide
  // different texts.
  EXPECT_FALSE(e::EncodingError(U"a", 1) == e::EncodingError(U"a", std::nullopt));
  EXPECT_FALSE(e::EncodingError(U"a", 1) == e::EncodingError(U"b", 1));
}

TEST(EncodingException, ToAndFromTheRootException) {
  e::EncodingException x = e::EncodingError(U"d", 7);
  platform::SomeException s = e::toException(x);
  // The root exception gives the value back only when it holds this very type; the ErrorCall below
  // yields an empty optional instead of a failed cast.
  EXPECT_EQ(e::fromException(s), std::optional<e::EncodingException>(x));
  EXPECT_FALSE(e::fromException(platform::SomeException::of(platform::ErrorCall(U"no"))));
  EXPECT_EQ(utf8(platform::show(platform::typeRep<e::EncodingException>())), "EncodingException");
  // The constructor's name carries a leading tick, which keeps it apart from the name of the type.
  EXPECT_EQ(utf8(platform::tyConName(platform::Typeable<e::EncodingException>::dataCon())),
            "'EncodingError");
}

TEST(Utf16Units, CharsToCWcharsAndBack) {
  // A pair is built from the character minus 0x10000: the upper ten bits are added to 0xD800, the
  // lower ten to 0xDC00. 0x10000 leaves 0 and gives D800 DC00; 0x10FFFF leaves 0xFFFFF, ten set
  // bits on either side, and gives DBFF DFFF.
  EXPECT_EQ(e::charsToCWchars(U"\U00010000"), (std::vector<Word16>{0xD800, 0xDC00}));
  EXPECT_EQ(e::charsToCWchars(U"\U0010FFFF"), (std::vector<Word16>{0xDBFF, 0xDFFF}));
  // A character that is itself a surrogate becomes one unit, unchanged, and is not rejected.
  EXPECT_EQ(e::charsToCWchars(U"\xD800"), (std::vector<Word16>{0xD800}));
  struct Row {
    std::vector<Word16> units;
    String chars;
  };
  // Only a high unit directly followed by a low one is joined. The reversed pair, the high unit
  // before a letter and the high unit at the end stay as they are, and the last row also needs the
  // look ahead to stop at the end of the input. The third text is split in two literals because a
  // hex escape would swallow the A as a further digit.
  for (const Row& r : std::vector<Row>{{{0xD800, 0xDC00}, U"\U00010000"},
                                       {{0xDC00, 0xD800}, U"\xDC00\xD800"},
                                       {{0xD800, 0x0041},
                                        U"\xD800"
                                        U"A"},
                                       {{0xDBFF}, U"\xDBFF"}}) {
    EXPECT_EQ(e::cWcharsToChars(r.units), r.chars);
  }
  // The UCS2 variant keeps each unit as a character, even where the two form a proper pair.
  EXPECT_EQ(e::cWcharsToChars_UCS2(std::vector<Word16>{0xD800, 0xDC00}), String(U"\xD800\xDC00"));
}

namespace {
// Runs a step over the bytes or characters with `room` elements of output.
template <class From, class To, class Step>
std::pair<CodingProgress, std::vector<To>> step(Step s, std::vector<From> input, Int room,
                                                Int* pending = nullptr) {
  // The output has exactly room elements, so a test can make a codec run out of space on purpose.
  std::vector<To> out(static_cast<std::size_t>(room));
  // The buffer fields are the data, the capacity, and the start and end of the live range. The
  // input therefore starts full and the output starts empty.
  CodecBuffer<From> in{input.data(), static_cast<Int>(input.size()), 0,
                       static_cast<Int>(input.size())};
  CodecBuffer<To> ob{out.data(), room, 0, 0};
  CodingProgress p = s(in, ob);
  // The output began at 0, so its end position is the number of elements written; the cut removes
  // the unused zeros.
  out.resize(static_cast<std::size_t>(ob.bufR));
  // Has to be read after the step: it then tells how much input the step left unconsumed.
  if (pending) *pending = in.pending();
  return {p, out};
}
}  // namespace

TEST(Utf16leB, EncodingStep) {
  auto [full, none] = step<Char, Word8>(e::utf16le_b_encode, {0x1F600}, 3);
  // The character needs four bytes and there is room for three. The step must report the shortage
  // without writing half a pair, or a caller that goes on with a new buffer would send out a
  // broken one.
  EXPECT_EQ(full, CodingProgress::OutputUnderflow);
  EXPECT_TRUE(none.empty());
  auto [done, four] = step<Char, Word8>(e::utf16le_b_encode, {0x1F600}, 4);
  EXPECT_EQ(done, CodingProgress::InputUnderflow);
  // 0x1F600 minus 0x10000 is 0xF600; its upper ten bits are 0x3D and its lower ten 0x200, which
  // gives the units D83D DE00, written low byte first.
  EXPECT_EQ(four, (std::vector<Word8>{0x3D, 0xD8, 0x00, 0xDE}));
  auto [lone, unit] = step<Char, Word8>(e::utf16le_b_encode, {0xDC00}, 8);
  EXPECT_EQ(lone, CodingProgress::InputUnderflow);
  EXPECT_EQ(unit, (std::vector<Word8>{0x00, 0xDC}));
}

TEST(Utf16leB, DecodingStep) {
  Int pending = 0;
  auto [p, chars] = step<Word8, Char>(e::utf16le_b_decode, {0x41, 0x00, 0x42}, 8, &pending);
  // An odd last byte is no error at the level of a step: 0x42 stays in the input as the start of a
  // unit whose other half may still come.
  EXPECT_EQ(p, CodingProgress::InputUnderflow);
  EXPECT_EQ(chars, (std::vector<Char>{0x41}));
  EXPECT_EQ(pending, 1);
  // A high unit at the end of the input is given out at once as a character of its own; the step
  // does not hold it back to wait for a low one.
  EXPECT_EQ((step<Word8, Char>(e::utf16le_b_decode, {0x3D, 0xD8}, 8).second),
            (std::vector<Char>{0xD83D}));
  EXPECT_EQ((step<Word8, Char>(e::utf16le_b_decode, {0x3D, 0xD8, 0x41, 0x00}, 8).second),
            (std::vector<Char>{0xD83D, 0x41}));
  EXPECT_EQ((step<Word8, Char>(e::utf16le_b_decode, {0x3D, 0xD8, 0x00, 0xDE}, 8).second),
            (std::vector<Char>{0x1F600}));
  // The raise-an-error recovery turns the pending byte into the platform's decoding error.
  auto r = e::decodeWithTE(e::utf16le_b(), bytes({0x41, 0x00, 0x42}));
  ASSERT_TRUE(r.isLeft());
  EXPECT_EQ(
      utf8(e::showEncodingException(r.fromLeft())),
      "Cannot decode input: recoverDecode: invalid argument (UTF-16LE_b: cannot decode byte 0x42)");
  // The byte 0x42 appears only inside the message taken over from the platform's error; the
  // separate byte field stays empty.
  EXPECT_EQ(r.fromLeft().byte(), std::nullopt);
}

// The pairs at the corners of the surrogate ranges (high 0xD800 or 0xDBFF, low 0xDC00 or
// 0xDFFF), and units just outside them, through every 16-bit codec: the unit conversions, the
// "UTF-16LE_b" steps and conversions, the platform's strict UTF-16LE, the Windows marshalling
// and "UCS-2LE" (which joins nothing).
TEST(SurrogatePairs, TheBoundaryPairsInEveryCodec) {
  struct Pair {
    Word16 hi, lo;
    Char c;
  };
  // Each character is 0x10000 + (hi - 0xD800) * 0x400 + (lo - 0xDC00). For DBFF DC00 that is
  // 0x10000 + 0x3FF * 0x400 = 0x10FC00.
  const Pair pairs[] = {{0xD800, 0xDC00, 0x10000},
                        {0xD800, 0xDFFF, 0x103FF},
                        {0xDBFF, 0xDC00, 0x10FC00},
                        {0xDBFF, 0xDFFF, 0x10FFFF}};
  // Lays out units low byte first by hand, 0xD83D as 3D D8, so that the expected bytes do not come
  // from a codec under test.
  auto le = [](std::vector<Word16> us) {
    std::vector<Word8> b;
    for (Word16 u : us) {
      b.push_back(static_cast<Word8>(u & 0xFF));
      b.push_back(static_cast<Word8>(u >> 8));
    }
    return b;
  };
  auto sbs = [](const std::vector<Word8>& b) { return ShortByteString(b.data(), b.size()); };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(::testing::Message() << std::hex << p.hi << " " << p.lo);
    const std::vector<Word16> units{p.hi, p.lo};
    const std::vector<Word8> b = le(units);
    const String c(1, p.c);
    EXPECT_EQ(e::charsToCWchars(c), units);
    EXPECT_EQ(e::cWcharsToChars(units), c);
    EXPECT_EQ((step<Char, Word8>(e::utf16le_b_encode, {p.c}, 8).second), b);
    EXPECT_EQ((step<Word8, Char>(e::utf16le_b_decode, b, 8).second), std::vector<Char>{p.c});
    EXPECT_EQ(e::encodeWithTE(e::utf16le_b(), c).fromRight(), sbs(b));
    EXPECT_EQ(e::decodeWithTE(e::utf16le_b(), sbs(b)).fromRight(), c);
    EXPECT_EQ(e::encodeWithTE(platform::utf16leEncoding(), c).fromRight(), sbs(b));
    EXPECT_EQ(e::decodeWithTE(platform::utf16leEncoding(), sbs(b)).fromRight(), c);
    EXPECT_EQ(e::encodeWithBaseWindows(c), sbs(b));
    EXPECT_EQ(e::decodeWithBaseWindows(sbs(b)), c);
    EXPECT_EQ(e::peekLocatorWin(units.data(), 2), c);
    // The callback gets a count of 16-bit units, not of bytes or characters: 2 for each of these
    // pairs.
    e::withLocatorWin(c, [&](Int n, Word16* q) {
      EXPECT_EQ(std::vector<Word16>(q, q + n), units);
    });
    // UCS-2LE works in one direction only here: the bytes decode to two surrogate characters, but
    // the single character above 0xFFFF has no one-unit form and fails to encode.
    EXPECT_EQ(e::cWcharsToChars_UCS2(units), String({Char{p.hi}, Char{p.lo}}));
    EXPECT_EQ(e::decodeWithTE(e::ucs2le(), sbs(b)).fromRight(), String({Char{p.hi}, Char{p.lo}}));
    EXPECT_TRUE(e::encodeWithTE(e::ucs2le(), c).isLeft());
  }
  // Just outside the ranges nothing is joined: each unit is a character of its own.
  const std::vector<std::vector<Word16>> apart = {
      {0xD7FF, 0xDC00}, {0xDC00, 0xDC00}, {0xD800, 0xDBFF}, {0xDBFF, 0xE000}, {0xDFFF, 0xDFFF}};
  // Each row misses a pair by the edge of a range: 0xD7FF is one below the first high unit, 0xE000
  // one past the last low unit, a second 0xDBFF is still high, and a first 0xDC00 or 0xDFFF is
  // already low. A range check that is off by one would join one of them.
  for (const auto& units : apart) {
    SCOPED_TRACE(::testing::Message() << std::hex << units[0] << " " << units[1]);
    const String chars{Char{units[0]}, Char{units[1]}};
    EXPECT_EQ(e::cWcharsToChars(units), chars);
    EXPECT_EQ((step<Word8, Char>(e::utf16le_b_decode, le(units), 8).second),
              std::vector<Char>(chars.begin(), chars.end()));
    EXPECT_EQ(e::decodeWithTE(e::utf16le_b(), sbs(le(units))).fromRight(), chars);
    EXPECT_EQ(e::decodeWithBaseWindows(sbs(le(units))), chars);
    EXPECT_EQ(e::peekLocatorWin(units.data(), 2), chars);
  }
}

TEST(Ucs2le, Steps) {
  Int pending = 0;
  auto [p, none] = step<Char, Word8>(e::ucs2le_encode, {0x10000}, 8, &pending);
  // The character that cannot be encoded stays pending and nothing is written, so that the
  // recovery chosen by the failure mode can still see it and decide.
  EXPECT_EQ(p, CodingProgress::InvalidSequence);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(pending, 1);
  EXPECT_EQ((step<Word8, Char>(e::ucs2le_decode, {0x00, 0xD8}, 8).second),
            (std::vector<Char>{0xD800}));
  EXPECT_EQ(utf8(e::ucs2le().textEncodingName), "UCS-2LE");
  // The failure mode changes how a codec recovers but leaves no mark in its name.
  EXPECT_EQ(utf8(e::mkUcs2le(platform::CodingFailureMode::IgnoreCodingFailure).textEncodingName),
            "UCS-2LE");
  EXPECT_EQ(utf8(e::mkUTF16le_b(platform::CodingFailureMode::RoundtripFailure).textEncodingName),
            "UTF-16LE_b");
}

TEST(EncodeWithTE, CodecsAndFailures) {
  auto ucs = e::encodeWithTE(e::ucs2le(), U"a\U00010000");
  // The letter before the bad character does not survive: a failure gives no partial result.
  ASSERT_TRUE(ucs.isLeft());
  EXPECT_EQ(utf8(e::showEncodingException(ucs.fromLeft())),
            "Cannot decode input: recoverEncode: invalid argument (UCS-2LE: cannot encode "
            "character U+10000)");
  auto b = e::encodeWithTE(e::utf16le_b(), U"\U00010000");
  ASSERT_TRUE(b.isRight());
  EXPECT_EQ(hex(b.fromRight()), "00 D8 00 DC");
  // Bytes 1 and 2 make a unit; the third is left over when the input ends, which a whole
  // conversion reports as a failure.
  EXPECT_TRUE(e::decodeWithTE(e::utf16le_b(), bytes({1, 2, 3})).isLeft());
  EXPECT_EQ(e::decodeWithTE(e::utf16le_b(), bytes({0x41, 0x00})).fromRight(), String(U"A"));
  // Other modes recover instead of failing.
  auto ignore = e::mkUcs2le(platform::CodingFailureMode::IgnoreCodingFailure);
  // Ignoring drops the character and goes on, so the b after it is still encoded.
  EXPECT_EQ(hex(e::encodeWithTE(ignore, U"a\U00010000b").fromRight()), "61 00 62 00");
  auto translit = e::mkUcs2le(platform::CodingFailureMode::TransliterateCodingFailure);
  // Transliteration puts a question mark, 0x3F, in place of the character.
  EXPECT_EQ(hex(e::encodeWithTE(translit, U"\U00010000").fromRight()), "3F 00");
  EXPECT_TRUE(e::encodeWithTE(e::ucs2le(), U"").fromRight().empty());
  EXPECT_EQ(e::decodeWithTE(e::ucs2le(), ShortByteString()).fromRight(), String());
}

namespace {
// A UTF-8 encoder that records the room of each output buffer it is given, and a count of the
// times it is closed.
struct Recording {
  std::vector<Int> rooms;
  int closed = 0;
  // The encoder made here keeps a pointer to this Recording, so the Recording must outlive each
  // use of the returned encoding.
  platform::TextEncoding encoding(bool failInStep = false) {
    platform::TextEncoding base = platform::utf8Encoding();
    platform::TextEncoding t = base;
    t.mkTextEncoder = [this, base, failInStep] {
      platform::TextEncoder enc = base.mkTextEncoder();
      // The original step is copied out before the member is replaced; otherwise the new function
      // would call itself.
      auto step = enc.encode;
      enc.encode = [this, step, failInStep](CodecBuffer<Char>& in, CodecBuffer<Word8>& out) {
        // An end position of 0 marks a buffer with nothing in it yet. Steps that go on in a partly
        // filled buffer are not recorded.
        if (out.bufR == 0) rooms.push_back(out.size);
        if (failInStep) throw std::runtime_error("step failed");
        return step(in, out);
      };
      enc.close = [this] { ++closed; };
      return enc;
    };
    return t;
  }
};
}  // namespace

TEST(EncodeWithTE, DoublesTheBufferUntilTheTextFits) {
  Recording rec;
  auto r = e::encodeWithTE(rec.encoding(), U"\u00e9\u00e9\u00e9\u00e9");  // 8 bytes
  ASSERT_TRUE(r.isRight());
  EXPECT_EQ(r.fromRight().size(), 8u);
  // A buffer of 5 bytes cannot hold the four two-byte characters, so an empty one of twice the
  // size follows, and the 8 bytes fit in 10. The encoder is closed just once for both.
  EXPECT_EQ(rec.rooms, (std::vector<Int>{5, 10}));
  EXPECT_EQ(rec.closed, 1);
}

TEST(EncodeWithTE, AnyExceptionBecomesAValueAndTheCodecIsClosed) {
  Recording rec;
  auto r = e::encodeWithTE(rec.encoding(true), U"x");
  ASSERT_TRUE(r.isLeft());
  // An ordinary C++ exception from the middle of a step ends up as an EncodingError with its
  // what() text, and the encoder is closed on this path as well.
  EXPECT_EQ(utf8(e::showEncodingException(r.fromLeft())), "Cannot decode input: step failed");
  EXPECT_EQ(rec.closed, 1);
}

TEST(EncodeWithTE, AsynchronousExceptionsPassOn) {
  platform::TextEncoding t = platform::utf8Encoding();
  // An asynchronous exception asks the running thread to stop. Turned into a left value, it would
  // let the caller carry on as if only the text had been bad.
  t.mkTextEncoder = []() -> platform::TextEncoder { throw platform::threadKilled(); };
  EXPECT_THROW((void)e::encodeWithTE(t, U"x"), platform::AsyncException);
  t.mkTextDecoder = []() -> platform::TextDecoder { throw platform::userInterrupt(); };
  EXPECT_THROW((void)e::decodeWithTE(t, bytes({1})), platform::AsyncException);
}

class FileSystemEncoding : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a changed setting does not leak into later tests.
  void TearDown() override { platform::setFileSystemEncoding(saved_); }

 private:
  // Read while the fixture is built, before the test body can change the setting.
  platform::TextEncoding saved_ = *platform::getFileSystemEncoding();
};

TEST_F(FileSystemEncoding, PosixMarshalling) {
  int calls = 0;
  e::withLocatorPosix(U"", [&](e::CStringLen p) {
    ++calls;
    EXPECT_EQ(p.second, 0);
  });
  // The callback runs once for an empty path too, with length 0.
  EXPECT_EQ(calls, 1);
  // The expectations from here to the first change of the setting rest on the initial encoding
  // being UTF-8 with round-trip recovery.
  EXPECT_EQ(hex(e::encodeWithBasePosix(U"\u00e9\u00e9\u00e9\u00e9")), "C3 A9 C3 A9 C3 A9 C3 A9");
  // Lengths are counted, so a zero byte in the middle is kept. The expected String needs its
  // explicit 3 for the same reason: built from the bare literal it would stop after the a.
  EXPECT_EQ(e::decodeWithBasePosix(bytes({0x61, 0x00, 0x62})), String(U"a\0b", 3));
  // Undecodable bytes round-trip through U+DC80 to U+DCFF.
  EXPECT_EQ(e::decodeWithBasePosix(bytes({0x61, 0xFF, 0xC3})), String(U"a\xDCFF\xDCC3"));
  // An undecodable byte b is held as 0xDC00 + b, so U+DCFF turns back into FF and U+DCC3 into C3.
  // U+D800 lies outside that range, and the next line expects an exception, not a left value.
  EXPECT_EQ(hex(e::encodeWithBasePosix(U"a\xDCFF\xDCC3")), "61 FF C3");
  EXPECT_THROW((void)e::encodeWithBasePosix(U"\xD800"), platform::IOException);
  // A change of the setting is seen by the next call.
  platform::setFileSystemEncoding(platform::utf8Encoding());
  // Plain UTF-8 has no round-trip recovery: the byte 0xFF, accepted above, now throws.
  EXPECT_THROW((void)e::decodeWithBasePosix(bytes({0xFF})), platform::IOException);
  const char raw[] = "ab\xff";
  platform::setFileSystemEncoding(
      platform::mkUTF8(platform::CodingFailureMode::TransliterateCodingFailure));
  // Only the three counted bytes are read, not the literal's closing zero. The broken last byte
  // becomes the replacement character.
  EXPECT_EQ(e::peekLocatorPosix({raw, 3}), String(U"ab\uFFFD"));
}

TEST(WindowsMarshalling, Utf16Units) {
  // Starts at -1 so that a callback that is never run cannot pass for a count.
  Int count = -1;
  e::withLocatorWin(U"\U0001F600", [&](Int n, Word16* p) {
    count = n;
    EXPECT_EQ(p[0], 0xD83D);
  });
  EXPECT_EQ(count, 2);
  EXPECT_EQ(hex(e::encodeWithBaseWindows(U"A\U0001F600\xDC00")), "41 00 3D D8 00 DE 00 DC");
  EXPECT_TRUE(e::encodeWithBaseWindows(U"").empty());
  EXPECT_EQ(e::peekLocatorWin(nullptr, 0), String());  // nothing read
  // The first two units join; the low unit after them has no partner left and stays alone.
  EXPECT_EQ(e::decodeWithBaseWindows(bytes({0x3D, 0xD8, 0x00, 0xDE, 0x00, 0xDC})),
            String(U"\U0001F600\xDC00"));
  // Three bytes do not divide into 16-bit units, and the odd one must be reported, not dropped.
  // The call sits in a lambda so that the helper can run it itself.
  locator_test::expectUneven([] { return e::decodeWithBaseWindows(bytes({0x41, 0x00, 0x42})); }, 3);
}

}  // namespace foundry::encoding_test
