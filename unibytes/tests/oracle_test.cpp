// The decoders and the encoder against python3's codec: bytes.decode("utf-8", errors="replace"),
// strict decoding, and str.encode("utf-8"). The rules differ from python's exactly where the
// table below says; on random bytes free of those places every decoder equals python.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Codec/Binary/UTF8/Generic.hpp"
#include "Codec/Binary/Unibytes.hpp"
#include "Data/ByteString/Lazy/UTF8.hpp"
#include "Data/ByteString/UTF8.hpp"
#include "utf8_fixture.hpp"

namespace foundry::oracle_test {

namespace cbu = codec_binary_unibytes;
namespace bsu = data_bytestring_utf8;
namespace lu = data_bytestring_lazy_utf8;
namespace gen = codec_binary_utf8_generic;
using fixture::Bytes;
using fixture::hex;
using fixture::hexOf;
using fixture::str;
using platform::ByteString;
using platform::Char;
using platform::LazyByteString;
using platform::String;
using platform::Word8;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Each request line is "D <hex bytes>" (answered "<code points in hex>;<1 if strict decoding
// succeeds, else 0>") or "E <code points in hex>" (answered with the hex bytes, surrogates
// passed through as three bytes).
constexpr const char* kScript = R"(
import sys
out = []
for line in open(sys.argv[1]):
    kind, _, data = line.rstrip("\n").partition(" ")
    if kind == "D":
        b = bytes.fromhex(data)
        try:
            b.decode("utf-8")
            ok = 1
        except UnicodeDecodeError:
            ok = 0
        out.append(" ".join("%X" % ord(c) for c in b.decode("utf-8", errors="replace")) + ";" + str(ok))
    else:
        s = "".join(chr(int(x, 16)) for x in data.split())
        out.append(s.encode("utf-8", errors="surrogatepass").hex(" ").upper())
open(sys.argv[2], "w").write("\n".join(out) + "\n")
)";

std::string codePoints(const String& s) {
  std::ostringstream o;
  for (std::size_t i = 0; i < s.size(); ++i)
    o << (i ? " " : "") << std::hex << std::uppercase << static_cast<unsigned>(s[i]);
  return o.str();
}

// Runs python over the requests and returns its answers, one per request.
std::vector<std::string> askPython(const std::vector<std::string>& requests) {
  std::string dir = ::testing::TempDir();
  std::string base = dir + "/unibytes_oracle_" + std::to_string(::getpid());
  std::ofstream(base + ".py") << kScript;
  {
    std::ofstream in(base + ".in");
    for (const std::string& r : requests) in << r << "\n";
  }
  std::string cmd = std::string(kPython) + " " + base + ".py " + base + ".in " + base + ".out";
  int rc = std::system(cmd.c_str());
  std::vector<std::string> answers;
  if (rc == 0) {
    std::ifstream out(base + ".out");
    for (std::string line; std::getline(out, line);) answers.push_back(line);
  }
  std::remove((base + ".py").c_str());
  std::remove((base + ".in").c_str());
  std::remove((base + ".out").c_str());
  return answers;
}

String byteRules(const Bytes& b) { return str(bsu::toString(ByteString::pack(b))); }
String listRules(const Bytes& b) { return str(cbu::decode(b)); }

// Changes the bytes so that no place remains where the rules differ from python's: a lead
// followed by a continuation byte outside its range, EF BF BE/BF, and for the list rules also
// C0, C1 and F8 to FD before a continuation byte.
void avoidDifferences(Bytes& b, bool list) {
  auto cont = [](Word8 x) { return (x & 0xC0) == 0x80; };
  for (std::size_t i = 0; i + 1 < b.size(); ++i) {
    Word8& n = b[i + 1];
    if (b[i] == 0xE0 && n >= 0x80 && n <= 0x9F) n = static_cast<Word8>(n + 0x20);
    if (b[i] == 0xED && n >= 0xA0 && n <= 0xBF) n = static_cast<Word8>(n - 0x20);
    if (b[i] == 0xF0 && n >= 0x80 && n <= 0x8F) n = static_cast<Word8>(n + 0x10);
    if (b[i] == 0xF4 && n >= 0x90 && n <= 0xBF) n = static_cast<Word8>(0x80 + (n & 0x0F));
    bool listLead = b[i] == 0xC0 || b[i] == 0xC1 || (b[i] >= 0xF8 && b[i] <= 0xFD);
    if (((b[i] >= 0xF5 && b[i] <= 0xF7) || (list && listLead)) && cont(n)) b[i] = 0x41;
    if (b[i] == 0xEF && n == 0xBF && i + 2 < b.size() && (b[i + 2] == 0xBE || b[i + 2] == 0xBF))
      b[i + 2] = 0xBD;
  }
}

Bytes randomBytes(std::mt19937& rng) {
  // Mostly bytes that make sequences: ASCII, continuation bytes and every kind of lead.
  std::uniform_int_distribution<int> len(0, 24), kind(0, 9), any(0, 255);
  Bytes b(static_cast<std::size_t>(len(rng)));
  for (Word8& x : b) {
    int k = kind(rng);
    x = static_cast<Word8>(k < 2   ? any(rng) % 0x80
                           : k < 6 ? 0x80 + any(rng) % 0x40
                                   : 0xC0 + any(rng) % 0x40);
  }
  return b;
}

}  // namespace

class Oracle : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access(kPython, X_OK) != 0)
      GTEST_FAIL() << kPython << " is needed (build.sh installs it)";
  }
};

TEST_F(Oracle, TableOfWhereTheRulesDiffer) {
  struct Case {
    const char* bytes;
    String list, bytesRules, python;
  };
  const String R = U"\uFFFD";
  const Case cases[] = {
      {"C3 A9 41", U"\u00E9A", U"\u00E9A", U"\u00E9A"},
      {"F0 9F 98 80", U"\U0001F600", U"\U0001F600", U"\U0001F600"},
      {"C0 80", R, R + R, R + R},  // overlong two-byte form
      {"C1 BF", R, R + R, R + R},
      {"E0 80 80", R, R, R + R + R},         // overlong three-byte form: one U+FFFD
      {"ED A0 80", R, R, R + R + R},         // a surrogate
      {"F0 80 80 80", R, R, R + R + R + R},  // overlong four-byte form
      {"F4 90 80 80", R, R, R + R + R + R},  // above U+10FFFF
      {"F5 80 80 80", R, R, R + R + R + R},
      {"EF BF BE", R, R, U"\uFFFE"},  // refused noncharacters
      {"EF BF BF", R, R, U"\uFFFF"},
      {"F8 88 80 80 80", R, R + R + R + R + R, R + R + R + R + R},  // five-byte form
      {"FC 84 80 80 80 80", R, R + R + R + R + R + R, R + R + R + R + R + R},
      {"E2 82", R, R, R},  // cut off
      {"E2 82 41", R + U"A", R + U"A", R + U"A"},
      {"80 BF 41", R + R + U"A", R + R + U"A", R + R + U"A"},  // stray continuation bytes
      {"FE FF", R + R, R + R, R + R},
      {"E0 A0 80 ED 9F BF F4 8F BF BF", U"\u0800\uD7FF\U0010FFFF", U"\u0800\uD7FF\U0010FFFF",
       U"\u0800\uD7FF\U0010FFFF"},
  };
  std::vector<std::string> requests;
  for (const Case& c : cases) requests.push_back(std::string("D ") + c.bytes);
  std::vector<std::string> answers = askPython(requests);
  ASSERT_EQ(answers.size(), requests.size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(listRules(hex(c.bytes)), c.list);
    EXPECT_EQ(byteRules(hex(c.bytes)), c.bytesRules);
    EXPECT_EQ(answers[i].substr(0, answers[i].find(';')), codePoints(c.python));
  }
}

TEST_F(Oracle, EveryDecoderEqualsPythonOnRandomBytes) {
  std::mt19937 rng(20240617);
  std::vector<Bytes> byteCases, listCases, anyCases;
  for (int i = 0; i < 3000; ++i) {
    Bytes b = randomBytes(rng);
    anyCases.push_back(b);
    avoidDifferences(b, false);
    byteCases.push_back(b);
    avoidDifferences(b, true);
    listCases.push_back(b);
  }
  std::vector<std::string> requests;
  for (auto* set : {&byteCases, &listCases, &anyCases})
    for (const Bytes& b : *set) requests.push_back("D " + hexOf(b));
  std::vector<std::string> answers = askPython(requests);
  ASSERT_EQ(answers.size(), requests.size());
  std::size_t k = 0;
  for (const Bytes& b : byteCases) {
    SCOPED_TRACE(hexOf(b));
    std::string want = answers[k++];
    want = want.substr(0, want.find(';'));
    String strictChars = byteRules(b);
    ASSERT_EQ(codePoints(strictChars), want);
    ASSERT_EQ(str(gen::toString(b)), strictChars);
    std::vector<ByteString> ones;
    for (Word8 x : b) ones.push_back(ByteString::pack({x}));
    ASSERT_EQ(str(lu::toString(LazyByteString::fromChunks(ones))), strictChars);
  }
  for (const Bytes& b : listCases) {
    SCOPED_TRACE(hexOf(b));
    std::string want = answers[k++];
    ASSERT_EQ(codePoints(listRules(b)), want.substr(0, want.find(';')));
    ASSERT_EQ(codePoints(str(cbu::decodeString(String(b.begin(), b.end())))),
              want.substr(0, want.find(';')));
  }
  for (const Bytes& b : anyCases) {
    SCOPED_TRACE(hexOf(b));
    std::string want = answers[k++];
    bool pythonOk = want.back() == '1';
    String asChars(b.begin(), b.end());
    bool refusedNonchar = false;
    for (std::size_t i = 0; i + 2 < b.size(); ++i)
      refusedNonchar |= b[i] == 0xEF && b[i + 1] == 0xBF && (b[i + 2] == 0xBE || b[i + 2] == 0xBF);
    if (!refusedNonchar) {
      ASSERT_EQ(cbu::isUTF8Encoded(asChars), pythonOk);
    }
  }
}

TEST_F(Oracle, EncodeEqualsPythonsEncoder) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> len(0, 20), plane(0, 3);
  std::vector<String> strings;
  for (int i = 0; i < 2000; ++i) {
    String s;
    for (int j = len(rng); j > 0; --j) {
      static const Char tops[] = {0x80, 0x800, 0x10000, 0x110000};
      Char c =
          static_cast<Char>(std::uniform_int_distribution<unsigned>(0, tops[plane(rng)] - 1)(rng));
      if (c >= 0xD800 && c <= 0xDFFF) c = 0xE000;  // scalar values only
      s += c;
    }
    strings.push_back(s);
  }
  // Kept: a surrogate is encoded as its three-byte form (python's "surrogatepass").
  strings.push_back(String{Char{0xD800}, Char{0xDFFF}});
  std::vector<std::string> requests;
  for (const String& s : strings) requests.push_back("E " + codePoints(s));
  std::vector<std::string> answers = askPython(requests);
  ASSERT_EQ(answers.size(), requests.size());
  for (std::size_t i = 0; i < strings.size(); ++i) {
    SCOPED_TRACE(codePoints(strings[i]));
    ASSERT_EQ(hexOf(platform::collect<Bytes>(cbu::encode(strings[i]))), answers[i]);
    ASSERT_EQ(hexOf(bsu::fromString(strings[i])), answers[i]);
    ASSERT_EQ(hexOf(lu::fromString(strings[i])), answers[i]);
  }
}

}  // namespace foundry::oracle_test
