// Codec.Binary.Unibytes: the encoding rule, the list decoder's rules, on-demand results.
#include <gtest/gtest.h>

#include <ranges>
#include <vector>

#include "Codec/Binary/Unibytes.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"
#include "utf8_fixture.hpp"

namespace foundry::unibytes_test {

namespace cbu = codec_binary_unibytes;
using fixture::Bytes;
using fixture::hex;
using fixture::str;
using platform::Char;
using platform::String;
using platform::testing::CountingInput;

TEST(EncodeChar, GivesTheBytesOfEachRange) {
  const std::pair<Char, const char*> cases[] = {
      {0x0, "00"},
      {0x7F, "7F"},
      {0x80, "C2 80"},
      {0x7FF, "DF BF"},
      {0x800, "E0 A0 80"},
      {0xFFFF, "EF BF BF"},
      {0x10000, "F0 90 80 80"},
      {0x10FFFF, "F4 8F BF BF"},
      // Kept: a surrogate is encoded as three bytes like any other value, as the platform's
      // characters may hold one; both decoders then read those bytes as U+FFFD.
      {0xD800, "ED A0 80"},
  };
  for (auto [c, bytes] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(cbu::encodeChar(c), hex(bytes));
  }
}

TEST(Encode, EncodesStringsOnDemand) {
  EXPECT_TRUE(str(cbu::encodeString(String())).empty());
  EXPECT_EQ(str(cbu::encodeString(String(U"\u20AC"))), String(U"\u00E2\u0082\u00AC"));
  EXPECT_EQ(platform::collect<Bytes>(cbu::encode(String(U"a\u00E9"))), hex("61 C3 A9"));
  // The second character is not read until its first byte is looked at.
  CountingInput<Char> in(String(U"\u20AC"), true);
  auto bytes = cbu::encode(in);
  EXPECT_EQ(platform::collect<Bytes>(std::move(bytes) | std::views::take(3)), hex("E2 82 AC"));
  EXPECT_EQ(in.handedOut(), 1u);
}

TEST(Decode, FollowsTheListRules) {
  const std::pair<const char*, String> cases[] = {
      {"", U""},
      {"C3 A9", U"\u00E9"},
      {"E2 82 AC 41", U"\u20ACA"},
      {"F0 9F 98 80", U"\U0001F600"},
      // Kept: the list rules differ from the byte-string rules here (which give one U+FFFD per
      // byte); each module's callers see the rules they always had, so neither set is changed.
      {"C0 80", U"\uFFFD"},
      {"C1 BF", U"\uFFFD"},
      {"F8 88 80 80 80", U"\uFFFD"},
      {"FC 84 80 80 80 80", U"\uFFFD"},
      {"E0 80 80", U"\uFFFD"},
      {"ED A0 80", U"\uFFFD"},
      {"EF BF BE", U"\uFFFD"},
      {"EF BF BF", U"\uFFFD"},
      {"F4 90 80 80", U"\uFFFD"},
      {"EF BF BD", U"\uFFFD"},
      {"E2 82", U"\uFFFD"},
      {"C3", U"\uFFFD"},
      {"E2 41", U"\uFFFDA"},
      {"E2 82 41", U"\uFFFDA"},
      {"80 41", U"\uFFFDA"},
      {"FE 41", U"\uFFFDA"},
      {"FF", U"\uFFFD"},
      {"F8 41", U"\uFFFDA"},
  };
  for (const auto& [bytes, chars] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(str(cbu::decode(hex(bytes))), chars);
  }
}

TEST(Decode, ExaminesOnlyTheBytesOfTheCharactersLookedAt) {
  CountingInput<platform::Word8> ascii(hex("41 E2 82 AC"));
  auto d = cbu::decode(ascii);
  EXPECT_EQ(*d.begin(), U'A');
  EXPECT_EQ(ascii.handedOut(), 1u);
  // An offending byte is read once: it ends one sequence and starts the next.
  CountingInput<platform::Word8> broken(hex("E2 41 42"));
  auto e = cbu::decode(broken);
  auto it = e.begin();
  EXPECT_EQ(*it, U'\uFFFD');
  EXPECT_EQ(broken.handedOut(), 2u);
  ++it;
  EXPECT_EQ(*it, U'A');
  EXPECT_EQ(broken.handedOut(), 2u);
  // An endless input gives an endless result.
  CountingInput<platform::Word8> endless(hex("C3 A9"), true);
  EXPECT_EQ(str(cbu::decode(endless) | std::views::take(3)), String(U"\u00E9\u00E9\u00E9"));
}

TEST(DecodeString, RaisesOnReachingACharacterAboveAByte) {
  EXPECT_EQ(str(cbu::decodeString(String(U"\u00C3\u00A9"))), String(U"\u00E9"));
  auto d = cbu::decodeString(String(U"ab\u0100c"));
  String got;
  auto it = d.begin();
  got += *it;
  ++it;
  got += *it;
  ++it;
  EXPECT_EQ(got, U"ab");  // delivered before the decoder reaches U+0100
  EXPECT_THROW_TEXT(*it, platform::ErrorCall,
                    U"toEnum{Word8}: tag (256) is outside of bounds (0,255)");
}

TEST(IsUTF8Encoded, HoldsForWellFormedByteStrings) {
  const std::pair<String, bool> cases[] = {
      {U"", true},
      {U"plain text", true},
      {U"\u00C3\u00A9", true},
      {U"\u00C3", false},
      {U"\u00C0\u0080", false},
      {U"\u00E0\u0080\u0080", false},
      {U"\u00ED\u00A0\u0080", false},
      {U"\u00EF\u00BF\u00BF", false},
      {U"\u00F8\u0088\u0080\u0080\u0080", false},
      {U"a\u0080", false},
      {U"a\u0100", false},
      // Kept: in a continuation position only the code point's top bits of a byte are tested,
      // so a character above U+00FF whose code point masked with 0xC0 is 0x80 passes. Callers
      // rely on the test and `utf8Encode` agreeing with the walk as it stands.
      {U"\u00C3\u01A9", true},
  };
  for (const auto& [chars, ok] : cases) {
    SCOPED_TRACE(platform::utf8(chars));
    EXPECT_EQ(cbu::isUTF8Encoded(chars), ok);
  }
}

TEST(IsUTF8Encoded, StopsAtTheFirstFailure) {
  CountingInput<Char> in(String(U"\u0080a"), true);
  EXPECT_FALSE(cbu::isUTF8Encoded(in));
  EXPECT_EQ(in.handedOut(), 1u);
}

TEST(Utf8Encode, EncodesOnlyWhatIsNotUTF8Already) {
  EXPECT_EQ(cbu::utf8Encode(String(U"\u00E9")), String(U"\u00C3\u00A9"));
  EXPECT_EQ(cbu::utf8Encode(String(U"\u00C3\u00A9")), String(U"\u00C3\u00A9"));
  EXPECT_EQ(cbu::utf8Encode(String(U"ascii")), String(U"ascii"));
}

TEST(Unibytes, LongInputsRunInConstantStack) {
  platform::testing::onSmallStack([] {
    String s(10'000'000, U'\u00E9');
    std::size_t n = 0;
    for (Char c : cbu::decode(cbu::encode(s))) n += c == U'\u00E9';
    EXPECT_EQ(n, s.size());
    EXPECT_TRUE(cbu::isUTF8Encoded(str(cbu::encodeString(s))));
  });
}

}  // namespace foundry::unibytes_test
