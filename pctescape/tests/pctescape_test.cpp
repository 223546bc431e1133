// Percent-encoding: the worked cases, the byte-string conversions, and encode and decode against
// python3's urllib.parse.quote(s, safe="") and unquote on random strings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <platform/core/uri.hpp>
#include <platform/text/text.hpp>

#include "Data/ByteString/UTF8.hpp"
#include "Network/Pctescape.hpp"

namespace foundry {
namespace np = network_pctescape;
using platform::ByteString;
using platform::Char;
using platform::String;
using platform::Text;

namespace {

ByteString bytes(std::string_view s) { return ByteString::fromString(s); }
std::string str(const ByteString& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

constexpr const char* kPython = "/usr/bin/python3";
// Each request is "E <code points>" (answered with quote(s, safe="")) or "D <code points>"
// (answered with unquote(s)); code points in hexadecimal, separated by blanks.
constexpr const char* kScript = R"(
import sys, urllib.parse
out = []
for line in open(sys.argv[1]):
    kind, _, data = line.rstrip("\n").partition(" ")
    s = "".join(chr(int(x, 16)) for x in data.split())
    r = urllib.parse.quote(s, safe="") if kind == "E" else urllib.parse.unquote(s)
    out.append(" ".join("%X" % ord(c) for c in r))
open(sys.argv[2], "w").write("\n".join(out) + "\n")
)";

std::string codePoints(const String& s) {
  std::ostringstream o;
  for (std::size_t i = 0; i < s.size(); ++i)
    o << (i ? " " : "") << std::hex << std::uppercase << static_cast<unsigned>(s[i]);
  return o.str();
}

std::vector<std::string> askPython(const std::vector<std::string>& requests) {
  std::string base = ::testing::TempDir() + "/pctescape_oracle_" + std::to_string(::getpid());
  std::ofstream(base + ".py") << kScript;
  {
    std::ofstream in(base + ".in");
    for (const std::string& r : requests) in << r << "\n";
  }
  std::string cmd = std::string(kPython) + " " + base + ".py " + base + ".in " + base + ".out";
  std::vector<std::string> answers;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream out(base + ".out");
    for (std::string line; std::getline(out, line);) answers.push_back(line);
  }
  for (const char* ext : {".py", ".in", ".out"}) std::remove((base + ext).c_str());
  return answers;
}

}  // namespace

TEST(Pctescape, WorkedCases) {
  EXPECT_EQ(np::encode(U"a b"), U"a%20b");
  EXPECT_EQ(np::encode(U"AZaz09-._~"), U"AZaz09-._~");
  EXPECT_EQ(np::encode(U""), U"");
  EXPECT_EQ(np::encode(U"/?+%&"), U"%2F%3F%2B%25%26");
  EXPECT_EQ(np::encode(U"\u00e9"), U"%C3%A9");
  EXPECT_EQ(np::encode(U"\u20ac"), U"%E2%82%AC");
  EXPECT_EQ(np::encode(U"\U0001F600"), U"%F0%9F%98%80");
  EXPECT_EQ(np::decode(U"a%20b"), U"a b");
  EXPECT_EQ(np::decode(U"a+b"), U"a+b");
  EXPECT_EQ(np::decode(U"%c3%A9"), U"\u00e9");
  EXPECT_EQ(np::encodeWith([](Char) { return false; }, U"a-"), U"%61%2D");
  EXPECT_EQ(np::encodeWith([](Char c) { return c == U'/' || np::isAllowed(c); }, U"a/b c"),
            U"a/b%20c");
  EXPECT_TRUE(np::isAllowed(U'~') && !np::isAllowed(U'/') && !np::isAllowed(U'\u00e9'));
}

TEST(Pctescape, MalformedEscapes) {
  // A "%" without two hexadecimal digits is copied; escaped bytes that are not UTF-8 give
  // U+FFFD per maximal subpart; raw characters pass.
  struct Case {
    const char32_t* in;
    const char32_t* out;
  };
  const Case cases[] = {
      {U"%", U"%"},
      {U"%4", U"%4"},
      {U"%zz%41", U"%zzA"},
      {U"100%", U"100%"},
      {U"%FF", U"\uFFFD"},
      {U"%C3", U"\uFFFD"},
      {U"%C3%28", U"\uFFFD("},
      {U"%E2%82", U"\uFFFD"},
      {U"%E2%82%41", U"\uFFFDA"},
      {U"%C0%80", U"\uFFFD\uFFFD"},
      {U"%ED%A0%80", U"\uFFFD\uFFFD\uFFFD"},
      {U"%F4%90%80%80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {U"%F0%9F%98", U"\uFFFD"},
      {U"%E2%82x%AC", U"\uFFFDx\uFFFD"},
      {U"\u00e9%20", U"\u00e9 "},
  };
  for (const Case& c : cases) EXPECT_EQ(np::decode(c.in), c.out) << platform::utf8(c.in);
  // A long run of escapes is decoded in pieces without splitting a character.
  String run, want;
  for (int i = 0; i < 100; ++i) {
    run += U"%E2%82%AC%80";
    want += U"\u20ac\uFFFD";
  }
  EXPECT_EQ(np::decode(run), want);
}

TEST(Pctescape, ByteStrings) {
  EXPECT_EQ(str(np::encodeByteString(bytes("\xc3\xa9"))), "%C3%A9");
  EXPECT_EQ(str(np::encodeByteString(bytes("a b"))), "a%20b");
  // Kept as they are, and different: the plain form reads UTF-8, the With form one character
  // per byte.
  EXPECT_EQ(str(np::encodeByteStringWith(np::isAllowed, bytes("\xc3\xa9"))), "%C3%83%C2%A9");
  EXPECT_EQ(str(np::encodeByteString(bytes("\xff"))), "%EF%BF%BD");
  EXPECT_EQ(str(np::decodeByteString(bytes("\xe9"))), "\xc3\xa9");
  EXPECT_EQ(str(np::decodeByteString(bytes("a%20b%C3%A9+"))), "a b\xc3\xa9+");
  EXPECT_EQ(str(np::decodeByteString(bytes("%FF"))), "\xef\xbf\xbd");
  EXPECT_EQ(str(np::encodeByteStringWith([](Char) { return true; }, bytes("a\xe9"))), "a\xe9");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Round trips of well-formed UTF-8 and of every byte.
  std::string utf8 = "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80/?";
  EXPECT_EQ(str(np::decodeByteString(np::encodeByteString(bytes(utf8)))), utf8);
  ByteString latin = np::decodeByteString(np::encodeByteStringWith(np::isAllowed, bytes(all)));
  EXPECT_EQ(platform::fromUtf8(str(latin)).size(), 256u);
}

TEST(Pctescape, AgainstPython) {
  std::mt19937 rng(120);
  auto pick = [&](Char lo, Char hi) {
    return static_cast<Char>(std::uniform_int_distribution<unsigned>(lo, hi)(rng));
  };
  std::vector<String> plain, escaped;
  for (int i = 0; i < 400; ++i) {
    String s;
    int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) {
      switch (rng() % 6) {
        case 0:
          s += pick(0x20, 0x7E);
          break;
        case 1:
          s += pick(0, 0x1F);
          break;
        case 2:
          s += pick(0x80, 0x7FF);
          break;
        case 3: {
          Char c = pick(0x800, 0xFFFF);
          s += (c >= 0xD800 && c <= 0xDFFF) ? U'x' : c;
          break;
        }
        case 4:
          s += pick(0x10000, 0x10FFFF);
          break;
        default:
          s += U"%+/"[rng() % 3];
          break;
      }
    }
    plain.push_back(s);
    // Percent-strings: escapes of random bytes (mostly high), lone and truncated "%", raw text.
    String e;
    for (int k = 0; k < n; ++k) {
      const char32_t* hex = U"0123456789abcdefABCDEF";
      switch (rng() % 5) {
        case 0:
        case 1: {
          unsigned b = rng() % 4 == 0 ? rng() % 256 : 0x80 + rng() % 0x80;
          e += U'%';
          e += U"0123456789ABCDEF"[b >> 4];
          e += (rng() % 2 ? U"0123456789ABCDEF" : U"0123456789abcdef")[b & 0xF];
          break;
        }
        case 2:
          e += U'%';
          if (rng() % 2) e += hex[rng() % 22];
          break;
        case 3:
          e += pick(0x20, 0x7E);
          break;
        default:
          e += pick(0xA0, 0x3000);
          break;
      }
    }
    escaped.push_back(e);
  }
  // Long runs of escapes (past the unescape's piece size), mostly of bytes that lead or continue
  // sequences, some of them plain ASCII.
  for (int i = 0; i < 40; ++i) {
    String e;
    int n = 50 + static_cast<int>(rng() % 250);
    const unsigned leads[] = {0xC2, 0xC3, 0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int k = 0; k < n; ++k) {
      unsigned b = rng() % 3 == 0 ? leads[rng() % 11] : rng() % 8 == 0 ? rng() % 0x80
                                                                        : 0x80 + rng() % 0x40;
      e += U'%';
      e += U"0123456789ABCDEF"[b >> 4];
      e += U"0123456789ABCDEF"[b & 0xF];
    }
    escaped.push_back(e);
  }
  std::vector<std::string> requests;
  for (const String& s : plain) requests.push_back("E " + codePoints(s));
  for (const String& s : escaped) requests.push_back("D " + codePoints(s));
  std::vector<std::string> answers = askPython(requests);
  ASSERT_EQ(answers.size(), requests.size()) << "python3 did not answer";
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(codePoints(np::encode(plain[i])), answers[i]) << requests[i];
    EXPECT_EQ(codePoints(np::encodeText(Text::pack(plain[i])).unpack()), answers[i])
        << requests[i];
    EXPECT_EQ(np::decode(np::encode(plain[i])), plain[i]);
  }
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    EXPECT_EQ(codePoints(np::decode(escaped[i])), answers[plain.size() + i])
        << requests[plain.size() + i];
    EXPECT_EQ(codePoints(np::decodeText(Text::pack(escaped[i])).unpack()),
              answers[plain.size() + i])
        << requests[plain.size() + i];
  }
}

// The fused byte-string forms against their definitions: UTF-8 decoding by the strict rules,
// escape, one byte per character; one character per byte, unescape, UTF-8 encoding.
TEST(Pctescape, ByteStringsAreTheirCompositions) {
  std::mt19937 rng(7);
  auto asBytes = [](const String& s) {
    std::string b;
    for (Char c : s) b += static_cast<char>(static_cast<unsigned char>(c));
    return b;
  };
  for (int i = 0; i < 3000; ++i) {
    std::string in;
    int n = static_cast<int>(rng() % 16);
    for (int k = 0; k < n; ++k) {
      switch (rng() % 4) {
        case 0:
          in += static_cast<char>(rng() % 128);
          break;
        case 1:
          in += static_cast<char>(0x80 + rng() % 128);
          break;
        case 2:
          in += "%";
          break;
        default:
          in += "0123456789abcdefABCDEF"[rng() % 22];
          break;
      }
    }
    ByteString b = bytes(in);
    String chars = platform::collect<String>(data_bytestring_utf8::toString(b));
    ASSERT_EQ(str(np::encodeByteString(b)), asBytes(np::encode(chars))) << in;
    String latin(b.data(), b.data() + b.size());
    ASSERT_EQ(str(np::decodeByteString(b)), platform::utf8(np::decode(latin))) << in;
    ASSERT_EQ(str(np::encodeByteStringWith(np::isAllowed, b)), asBytes(np::encode(latin))) << in;
  }
  // Every well-formed two-byte sequence, and the three- and four-byte ones at their edges.
  for (unsigned b0 = 0xC2; b0 <= 0xF4; ++b0)
    for (unsigned c : {0x80u, 0x8Fu, 0x90u, 0x9Fu, 0xA0u, 0xBFu}) {
      std::string in{static_cast<char>(b0), static_cast<char>(c), '\x80', '\xBF'};
      ByteString b = bytes(in);
      String chars = platform::collect<String>(data_bytestring_utf8::toString(b));
      ASSERT_EQ(str(np::encodeByteString(b)), asBytes(np::encode(chars))) << b0 << " " << c;
    }
}

TEST(Pctescape, Texts) {
  auto text = [](const char32_t* s) { return Text::pack(s); };
  EXPECT_EQ(np::encodeText(text(U"a b/\u00e9\U0001F600")), text(U"a%20b%2F%C3%A9%F0%9F%98%80"));
  EXPECT_EQ(np::encodeText(Text()), Text());
  EXPECT_EQ(str(np::encodeTextToBS(text(U"\u20ac~"))), "%E2%82%AC~");
  EXPECT_EQ(np::encodeTextWith([](Char c) { return c > 0x7F; }, text(U"\u00e9 a")),
            text(U"\u00e9%20%61"));
  EXPECT_EQ(str(np::encodeTextToBSWith(np::isAllowed, text(U"\u00e9-"))), "%C3%A9-");
  EXPECT_EQ(np::decodeText(text(U"%C3%A9 \u00e8%2b+%zz%")), text(U"\u00e9 \u00e8++%zz%"));
  EXPECT_EQ(np::decodeText(text(U"\u00e9%FF%E2%82\u20ac")), text(U"\u00e9\uFFFD\uFFFD\u20ac"));
  EXPECT_EQ(np::decodeBSToText(bytes("a%20b%C3%A9")), text(U"a b\u00e9"));
  // A raw byte of 0x80 or more stands for the character of its code.
  EXPECT_EQ(np::decodeBSToText(bytes("\xe9")), text(U"\u00e9"));
  EXPECT_EQ(np::decodeBSToText(bytes("%FF\xff")), text(U"\uFFFD\u00ff"));
}

// Kept as it is: the byte form of the text encoder writes the low 8 bits of each character, so a
// predicate that keeps characters above U+00FF loses their high bits.
TEST(Pctescape, TextToBytesDropsHighBits) {
  auto all = [](Char) { return true; };
  EXPECT_EQ(str(np::encodeTextToBSWith(all, Text::pack(U"\u0101"))), "\x01");
  EXPECT_EQ(str(np::encodeTextToBSWith(all, Text::pack(U"a\u00e9\U0001F600"))), std::string("a\xe9\x00", 3));
}

// The text forms against their definitions over character strings, on random texts and
// percent-strings (raw non-ASCII characters, escapes of any byte, stray "%").
TEST(Pctescape, TextsAreTheirCompositions) {
  std::mt19937 rng(22);
  auto lowBytes = [](const String& s) {
    std::string b;
    for (Char c : s) b += static_cast<char>(static_cast<unsigned char>(c));
    return b;
  };
  auto keepSome = [](Char c) { return c % 3 == 0; };
  for (int i = 0; i < 2000; ++i) {
    String s;
    int n = static_cast<int>(rng() % 14);
    for (int k = 0; k < n; ++k) {
      switch (rng() % 5) {
        case 0:
          s += static_cast<Char>(rng() % 0x80);
          break;
        case 1:
          s += static_cast<Char>(0x80 + rng() % 0x780);
          break;
        case 2:
          s += static_cast<Char>(0x10000 + rng() % 0x100000);
          break;
        case 3: {
          unsigned b = rng() % 256;
          s += U'%';
          s += U"0123456789abcdefABCDEF"[(b >> 4) + (rng() % 2 && (b >> 4) > 9 ? 6 : 0)];
          s += U"0123456789ABCDEF"[b & 0xF];
          break;
        }
        default:
          s += U'%';
          break;
      }
    }
    Text t = Text::pack(s);
    ASSERT_EQ(np::encodeText(t).unpack(), np::encode(s));
    ASSERT_EQ(np::encodeTextWith(keepSome, t).unpack(), np::encodeWith(keepSome, s));
    ASSERT_EQ(str(np::encodeTextToBS(t)), lowBytes(np::encode(s)));
    ASSERT_EQ(str(np::encodeTextToBSWith(keepSome, t)), lowBytes(np::encodeWith(keepSome, s)));
    ASSERT_EQ(np::decodeText(t).unpack(), np::decode(s)) << platform::utf8(s);
    // Every text comes back from its encoding.
    ASSERT_EQ(np::decodeText(np::encodeText(t)), t);
    ASSERT_EQ(np::decodeText(np::encodeTextWith(keepSome, t)), t);
    std::string raw = lowBytes(s);
    String latin(raw.begin(), raw.end());
    for (Char& c : latin) c &= 0xFF;
    ASSERT_EQ(np::decodeBSToText(bytes(raw)).unpack(), np::decode(latin));
  }
}
}  // namespace foundry
