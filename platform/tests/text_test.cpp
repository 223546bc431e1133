// Text, lazy text and the text builder; the strict decoder against python3's codec.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <platform/text/builder.hpp>
#include <platform/text/lazytext.hpp>
#include <platform/text/text.hpp>

#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::text_test {

using platform::ByteString;
using platform::Char;
using platform::Int;
using platform::LazyByteString;
using platform::LazyText;
using platform::String;
using platform::Text;
using platform::TextBuilder;
using platform::UnicodeException;
using platform::Word8;

namespace {

// The element type is Word8, so a constant that does not fit a byte is a narrowing error in the
// braces and fails to compile instead of being cut down.
ByteString bytes(std::initializer_list<Word8> b) { return ByteString::pack(b); }
// Goes through pack, so a surrogate in an expected value is replaced as well: T(String{0xD800})
// holds U+FFFD.
Text T(std::u32string_view s) { return Text::pack(s); }

// The chunks of a lazy text as character strings.
std::vector<String> chunkStrings(const LazyText& t) {
  // Keeps one string per chunk, so a test can compare where the chunks end and not just the joined
  // text.
  std::vector<String> out;
  for (const Text& c : t.chunks()) out.push_back(c.unpack());
  return out;
}

}  // namespace

TEST(Text, PackReplacesWhatIsNotAScalarValue) {
  struct Case {
    String in, out;
  };
  const Case cases[] = {
      {U"", U""},
      {U"abc", U"abc"},
      {U"caf\u00e9 \u20ac \U0001F600", U"caf\u00e9 \u20ac \U0001F600"},
      {String{0xD800, U'&', 0xDFFF}, U"\uFFFD&\uFFFD"},
      {String{0x110000, 0xFFFD, 0xFFFF}, String{0xFFFD, 0xFFFD, 0xFFFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::utf8(c.in));
    Text t = T(c.in);
    EXPECT_EQ(t.unpack(), c.out);
    // length counts characters and lengthBytes counts UTF-8 bytes. The third case has 8 characters
    // but 3 + 2 + 1 + 3 + 1 + 4 = 14 bytes.
    EXPECT_EQ(t.length(), static_cast<Int>(c.out.size()));
    EXPECT_EQ(String(t.begin(), t.end()), c.out);
    EXPECT_EQ(t.lengthBytes(), static_cast<Int>(platform::utf8(c.out).size()));
  }
}

TEST(Text, Utf8FormIsTheStorageItself) {
  ByteString b = bytes({0x61, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80});
  Text t = platform::decodeUtf8(b);
  // Equal contents would not show a copy, so the test asks for the same storage, both through
  // decodeUtf8 and back through encodeUtf8.
  EXPECT_TRUE(t.utf8().sameStorage(b));
  EXPECT_TRUE(platform::encodeUtf8(t).sameStorage(b));
  EXPECT_EQ(t.unpack(), U"a\u00e9\U0001F600");
  ByteString ascii = ByteString::fromString("ascii");
  // Sharing can hold for Latin-1 input when it is pure ASCII; a byte from 0x80 up needs two bytes
  // in UTF-8 and so a new buffer.
  EXPECT_TRUE(platform::decodeLatin1(ascii).utf8().sameStorage(ascii));
}

TEST(DecodeUtf8, RaisesNamingTheFirstByteOfTheBadSequence) {
  struct Case {
    ByteString in;
    Word8 byte;
    platform::Int64 offset;
  };
  // The expected position is where the bad sequence starts, not where decoding got stuck: in 41 E2
  // 82 41 the last byte breaks the sequence, yet E2 at offset 1 is reported.
  const Case cases[] = {
      {bytes({0x61, 0xFF}), 0xFF, 1},              // never a UTF-8 byte
      {bytes({0x80}), 0x80, 0},                    // a stray continuation byte
      {bytes({0x61, 0xC3}), 0xC3, 1},              // cut off
      {bytes({0xC0, 0x80}), 0xC0, 0},              // overlong NUL
      {bytes({0xE0, 0x9F, 0xBF}), 0xE0, 0},        // overlong three-byte form
      {bytes({0xED, 0xA0, 0x80}), 0xED, 0},        // a surrogate
      {bytes({0xF4, 0x90, 0x80, 0x80}), 0xF4, 0},  // above U+10FFFF
      {bytes({0x41, 0xE2, 0x82, 0x41}), 0xE2, 1},  // a bad third byte
      {bytes({0xF0, 0x9F, 0x98}), 0xF0, 0},        // a four-byte form cut off
  };
  for (const Case& c : cases) {
    // Caught by hand because the byte and offset are read from the exception; the line after the
    // call is reached when decoding wrongly succeeds.
    try {
      (void)platform::decodeUtf8(c.in);
      ADD_FAILURE() << "no failure for offset " << c.offset;
    } catch (const UnicodeException& e) {
      EXPECT_EQ(e.byte(), c.byte);
      EXPECT_EQ(e.offset(), c.offset);
    }
  }
  EXPECT_THROW_TEXT(platform::decodeUtf8(bytes({0x61, 0xFF})), UnicodeException,
                    U"Cannot decode byte '\\xff' at offset 1: decodeUtf8: invalid UTF-8 stream");
}

TEST(DecodeLatin1, EveryByteIsTheCharacterOfItsCode) {
  std::vector<Word8> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<Word8>(i);
  Text t = platform::decodeLatin1(ByteString::pack(all));
  String expected;
  for (int i = 0; i < 256; ++i) expected += static_cast<Char>(i);
  EXPECT_EQ(t.unpack(), expected);
  // The upper 128 bytes take two bytes each in UTF-8, so t.utf8() has 128 + 256 = 384 bytes, and
  // decoding them must give the same text.
  EXPECT_EQ(platform::decodeUtf8(t.utf8()), t);
}

TEST(Text, OrderIsTheOrderOfCodePoints) {
  // U+FFFF before U+10000 is the telling pair: by UTF-16 units the second would start with 0xD800
  // and sort first. The list also has the empty string and prefixes such as "a" and "ab".
  const String strings[] = {U"",           U"a",       U"ab",          U"b",
                            U"\u00e9",     U"\uFFFD",  U"\uFFFF",      U"\U00010000",
                            U"\U0010FFFF", U"a\u00e9", U"a\U00010000b"};
  for (const String& x : strings) {
    for (const String& y : strings) {
      SCOPED_TRACE(platform::utf8(x) + " / " + platform::utf8(y));
      // The character strings serve as the model. All 121 ordered pairs are compared, so each pair
      // is tried both ways round and each string against itself.
      EXPECT_EQ(T(x) <=> T(y), x <=> y);
      EXPECT_EQ(T(x) == T(y), x == y);
    }
  }
}

TEST(Text, SubstringSearch) {
  Text t = T(U"x</script>\u00e9");
  EXPECT_TRUE(platform::isInfixOf(T(U"</"), t));
  EXPECT_TRUE(platform::isInfixOf(T(U""), t));
  // The first two characters do occur in the text, so a partial match must not count as a hit.
  EXPECT_FALSE(platform::isInfixOf(T(U"<//"), t));
  EXPECT_TRUE(platform::isPrefixOf(T(U"x<"), t));
  EXPECT_FALSE(platform::isPrefixOf(t + T(U"!"), t));
  EXPECT_TRUE(platform::isSuffixOf(T(U">\u00e9"), t));
  EXPECT_FALSE(platform::isSuffixOf(T(U"e"), t));
  // The split is at the match and the needle stays at the front of the second part, which is a
  // slice of the original storage.
  auto [before, rest] = platform::breakOn(T(U"</"), t);
  EXPECT_EQ(before, T(U"x"));
  EXPECT_EQ(rest, T(U"</script>\u00e9"));
  EXPECT_TRUE(rest.utf8().sameStorage(t.utf8()));
  // With no match the whole text comes first and the second part is empty.
  auto [all, none] = platform::breakOn(T(U"?"), t);
  EXPECT_EQ(all, t);
  EXPECT_TRUE(none.null());
}

TEST(Text, ShownAsAStringLiteral) {
  // Characters beyond ASCII are shown as decimal escapes: U+00E9 is 233.
  EXPECT_EQ(platform::show(T(U"a\"\u00e9\n")), U"\"a\\\"\\233\\n\"");
  EXPECT_EQ(platform::show(LazyText::fromChunks({T(U"a"), T(U"b")})), U"\"ab\"");
}

// The strict decoder accepts exactly what python's strict codec accepts, and fails at the
// position python reports.
TEST(DecodeUtf8, AgreesWithPython) {
  constexpr const char* kPython = "/usr/bin/python3";
  // Fails instead of skipping, so a machine without the interpreter cannot pass without having
  // compared anything.
  if (::access(kPython, X_OK) != 0) GTEST_FAIL() << kPython << " is needed (build.sh installs it)";
  std::mt19937 rng(18);
  std::uniform_int_distribution<int> len(0, 16), kind(0, 9), any(0, 255);
  std::vector<ByteString> inputs;
  for (int n = 0; n < 4000; ++n) {
    std::vector<Word8> b(static_cast<std::size_t>(len(rng)));
    for (Word8& x : b) {
      int k = kind(rng);
      // Three in ten bytes are ASCII, three in ten are continuation bytes (0x80 to 0xBF) and four
      // in ten lie in 0xC0 to 0xFF, so sequences that begin well and then break turn up often.
      x = static_cast<Word8>(k < 3   ? any(rng) % 0x80
                             : k < 6 ? 0x80 + any(rng) % 0x40
                                     : 0xC0 + any(rng) % 0x40);
    }
    inputs.push_back(ByteString::pack(b));
  }
  // The process id keeps runs at the same time from writing over each other's files.
  std::string base = ::testing::TempDir() + "/text_oracle_" + std::to_string(::getpid());
  // The stream is a temporary that closes at the end of this statement, so the script is complete
  // on disk before python starts.
  std::ofstream(base + ".py") << R"(
import sys
out = []
for line in open(sys.argv[1]):
    try:
        bytes.fromhex(line.strip()).decode("utf-8")
        out.append("ok")
    except UnicodeDecodeError as e:
        out.append(str(e.start))
open(sys.argv[2], "w").write("\n".join(out) + "\n")
)";
  {
    // The enclosing block closes this file before the command runs. Each input is one line of hex,
    // and an empty input is an empty line, which python decodes as "ok".
    std::ofstream in(base + ".in");
    for (const ByteString& b : inputs) {
      for (Word8 x : b) in << "0123456789abcdef"[x >> 4] << "0123456789abcdef"[x & 15];
      in << "\n";
    }
  }
  std::string cmd = std::string(kPython) + " " + base + ".py " + base + ".in " + base + ".out";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream out(base + ".out");
  std::size_t i = 0, failures = 0;
  for (std::string line; std::getline(out, line); ++i) {
    // Guards the indexing below should the output have more lines than there were inputs.
    ASSERT_LT(i, inputs.size());
    std::string mine;
    try {
      Text t = platform::decodeUtf8(inputs[i]);
      EXPECT_EQ(platform::utf8(t.unpack()), inputs[i].toString());
      mine = "ok";
    } catch (const UnicodeException& e) {
      mine = std::to_string(e.offset());
      ++failures;
    }
    // Both sides are either "ok" or the decimal offset of the bad sequence, so one comparison
    // covers acceptance and position.
    EXPECT_EQ(mine, line) << "input " << i;
  }
  // A short output would end the loop early with no mismatch, so the line count is checked too.
  EXPECT_EQ(i, inputs.size());
  // Together with the next check this shows that the random inputs reached both outcomes.
  EXPECT_GT(failures, 100u);
  EXPECT_LT(failures, inputs.size());
  std::remove((base + ".py").c_str());
  std::remove((base + ".in").c_str());
  std::remove((base + ".out").c_str());
}

TEST(LazyText, ChunksAreMadeAsTheWalkReachesThem) {
  auto runs = std::make_shared<int>(0);
  std::function<LazyText(int)> from = [&](int i) {
    // i is copied because the parameter is gone when the deferred body runs; from and runs are
    // held by reference and must outlive every walk of the text.
    return LazyText::deferred([&, i] {
      ++*runs;
      return LazyText::chunk(T(String(1, static_cast<Char>(U'a' + i % 26))), from(i + 1));
    });
  };
  LazyText endless = from(0);
  EXPECT_EQ(*runs, 0);
  auto first = endless.uncons();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->first, T(U"a"));
  // from(1) was called to make the rest, but its body has not run.
  EXPECT_EQ(*runs, 1);
  int seen = 0;
  for (const Text& c : endless.chunks()) {
    // Chunk 30 has i = 29, and 29 % 26 = 3 gives 'd'. Leaving the loop here keeps the walk from
    // asking for chunk 31.
    if (++seen == 30) {
      EXPECT_EQ(c, T(U"d"));
      break;
    }
  }
  // The chunk already made by uncons is not made again, otherwise the count would be 31.
  EXPECT_EQ(*runs, 30);
}

TEST(LazyText, EmptyChunksAreLeftOut) {
  LazyText t = LazyText::fromChunks({T(U""), T(U"ab"), T(U""), T(U"\u00e9")});
  EXPECT_EQ(chunkStrings(t), (std::vector<String>{U"ab", U"\u00e9"}));
  EXPECT_EQ(t.length(), 3);
  EXPECT_EQ(t.toStrict(), T(U"ab\u00e9"));
  EXPECT_TRUE(LazyText::fromChunks({T(U"")}).null());
  EXPECT_EQ(platform::encodeUtf8(t).toStrict().toString(), "ab\xc3\xa9");
}

TEST(LazyText, LongChainIsDroppedInConstantStack) {
  platform::testing::onSmallStack([] {
    LazyText t;
    // Moving t hands the existing chain to the new cell. The chain is dropped when the lambda
    // ends, still on the small stack, where one nested call per link would overflow.
    for (int i = 0; i < 1000000; ++i) t = LazyText::chunk(T(U"x"), std::move(t));
    EXPECT_EQ(t.toChunks().size(), 1000000u);
  });
}

TEST(TextBuilder, WritesCharactersStringsAndTexts) {
  using platform::append;
  TextBuilder b = append(append(TextBuilder::singleton(U'\u00e9'), TextBuilder::fromString(U"<x>")),
                         append(TextBuilder::fromText(T(U"\U0001F600")),
                                TextBuilder::singleton(static_cast<Char>(0xDC00))));
  EXPECT_EQ(platform::toLazyText(b).toStrict(), T(U"\u00e9<x>\U0001F600\uFFFD"));
  EXPECT_EQ(platform::toLazyText(TextBuilder::fromString(String{0xD800})).toStrict(), T(U"\uFFFD"));
  EXPECT_TRUE(platform::toLazyText(TextBuilder()).null());
  // Reusable: a second run writes the same text again.
  EXPECT_EQ(platform::toLazyText(append(b, b)).toStrict(),
            T(U"\u00e9<x>\U0001F600\uFFFD\u00e9<x>\U0001F600\uFFFD"));
}

TEST(TextBuilder, ChunksHoldWholeCharactersAndTheFirstHas112BytesAtMost) {
  std::mt19937 rng(7);
  // One character for each UTF-8 length from 1 to 4, so buffer ends often fall inside a character.
  const Char pool[] = {U'a', U'\u00e9', U'\u20ac', U'\U0001F600'};
  String s;
  for (int i = 0; i < 3000; ++i) s += pool[rng() % 4];
  Text t = T(s);
  TextBuilder b = append(TextBuilder::fromText(t), TextBuilder::fromString(s));
  for (std::size_t first : {std::size_t{1}, std::size_t{5}, platform::smallChunkSize}) {
    SCOPED_TRACE(first);
    LazyText out = first == platform::smallChunkSize ? platform::toLazyText(b)
                                                     : platform::toLazyTextWith(first, b);
    std::vector<Text> chunks = out.toChunks();
    ASSERT_GT(chunks.size(), 1u);
    // A buffer of 1 cannot hold a four-byte character, so the bound is never below 4: it is 4 for
    // 1 and 5 for 5.
    EXPECT_LE(chunks[0].lengthBytes(), static_cast<Int>(std::max<std::size_t>(first, 4)));
    // The strict decoder throws on a chunk that starts or ends inside a character.
    for (const Text& c : chunks) EXPECT_NO_THROW((void)platform::decodeUtf8(c.utf8()));
    EXPECT_EQ(out.toStrict(), t + t);
  }
}

TEST(TextBuilder, DeepAppendsRunInConstantStack) {
  platform::testing::onSmallStack([] {
    TextBuilder left, right;
    // One builder nests 200000 appends to the left and the other to the right, so recursion down
    // either side would show as an overflow.
    for (int i = 0; i < 200000; ++i) {
      left = platform::append(left, TextBuilder::singleton(U'l'));
      right = platform::append(TextBuilder::singleton(U'r'), right);
    }
    EXPECT_EQ(platform::toLazyText(left).length(), 200000);
    EXPECT_EQ(platform::toLazyText(right).length(), 200000);
  });
}

}  // namespace foundry::text_test
