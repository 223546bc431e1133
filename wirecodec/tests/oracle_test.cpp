// The wire forms against bytes that python3 writes by its standard modules (struct, math.frexp,
// int.to_bytes, str.encode with surrogatepass) for random Int64, Word16, Integer (to 4096 bits),
// Double (subnormals too) and strings of astral and surrogate code points.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "class_fixture.hpp"

namespace foundry::oracle_test {

namespace {

// Each output line holds a kind letter, the value and the expected bytes in hexadecimal. The fixed
// seed makes the sample repeatable. An integer outside the signed 32-bit range takes the long
// form: 2**31 gives tag 01, sign 01, an eight-byte count of 4, then 00 00 00 80.
constexpr const char* kScript = R"(
import sys, struct, math, random
r = random.Random(20261217)
def i64(n): return struct.pack('>q', n)
def integer(n):
    if -2**31 <= n < 2**31: return b'\0' + struct.pack('>i', n)
    m = abs(n); mag = m.to_bytes((m.bit_length() + 7) // 8, 'little')
    return b'\1' + (b'\1' if n > 0 else b'\xff') + i64(len(mag)) + mag
out = []
for _ in range(200):
    n = r.randint(-2**63, 2**63 - 1)
    out.append('I %d %s' % (n, i64(n).hex()))
for _ in range(100):
    n = r.randint(0, 2**16 - 1)
    out.append('W %d %s' % (n, struct.pack('>H', n).hex()))
for _ in range(200):
    n = r.randint(-2**r.randint(1, 4096), 2**r.randint(1, 4096))
    out.append('N %d %s' % (n, integer(n).hex()))
for _ in range(300):
    bits = r.getrandbits(64)
    if r.random() < 0.2: bits &= (1 << 63) | ((1 << 52) - 1)   # subnormals
    x = struct.unpack('>d', struct.pack('>Q', bits))[0]
    if math.isnan(x) or math.isinf(x): continue
    if x == 0: enc = integer(0) + i64(0)
    else:
        m, e = math.frexp(x)
        enc = integer(int(m * 2**53)) + i64(e - 53)
    out.append('D %016x %s' % (bits, enc.hex()))
for _ in range(100):
    cs = [r.choice([r.randint(0, 0x7F), r.randint(0x80, 0x7FF), r.randint(0xD800, 0xDFFF),
                    r.randint(0x10000, 0x10FFFF), r.randint(0x800, 0xFFFF)])
          for _ in range(r.randint(0, 12))]
    s = ''.join(map(chr, cs))
    enc = i64(len(s)) + s.encode('utf-8', 'surrogatepass')
    out.append('S %s %s' % (','.join('%x' % c for c in cs) or '-', enc.hex()))
open(sys.argv[1], 'w').write('\n'.join(out) + '\n')
)";

// Returns no lines if the command fails, which the caller must check. The process id in the file
// names keeps concurrent runs apart, and both files are removed on either path.
std::vector<std::string> askPython() {
  std::string base = ::testing::TempDir() + "/wirecodec_oracle_" + std::to_string(::getpid());
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // python3 opens it.
  std::ofstream(base + ".py") << kScript;
  std::string cmd = "/usr/bin/python3 " + base + ".py " + base + ".out";
  std::vector<std::string> lines;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream in(base + ".out");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  std::remove((base + ".py").c_str());
  std::remove((base + ".out").c_str());
  return lines;
}

// Writes lower-case digits without separators, since the script's hex() does the same and the
// strings are compared directly.
std::string lowerHex(const platform::ByteString& b) {
  static const char* digits = "0123456789abcdef";
  std::string h;
  for (platform::Word8 x : b) {
    h += digits[x >> 4];
    h += digits[x & 15];
  }
  return h;
}

// Takes two digits at a time, so "0aff" becomes 0A FF.
platform::ByteString fromHex(const std::string& h) {
  std::vector<platform::Word8> v;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    v.push_back(static_cast<platform::Word8>(std::stoul(h.substr(i, 2), nullptr, 16)));
  return platform::ByteString::pack(v);
}

// Checks both directions against the script's bytes: encoding must produce them, and decoding them
// must give the value back. Chunks of 7 bytes split the eight-byte fields, so the decoder has to
// resume inside them.
template <class T>
void agree(const T& x, const std::string& expected) {
  EXPECT_EQ(lowerHex(cls::enc(x)), expected);
  auto back = cls::dec<T>(fromHex(expected), 7);
  ASSERT_TRUE(back.ok) << cls::utf8(back.message);
  EXPECT_TRUE(*back.value == x);
}

TEST(Oracle, Python3WritesTheSameBytes) {
  std::vector<std::string> lines = askPython();
  // The script makes 900 samples and drops infinite and NaN doubles. The other kinds make up 600
  // lines, so passing this also requires more than 200 doubles.
  ASSERT_GT(lines.size(), 800U) << "python3 did not answer";
  for (const std::string& line : lines) {
    // Integers of up to 4096 bits run to over a thousand digits, so the trace is cut short.
    SCOPED_TRACE(line.substr(0, 120));
    std::istringstream in(line);
    std::string kind, value, bytes;
    in >> kind >> value >> bytes;
    if (kind == "I") {
      agree(static_cast<platform::Int64>(std::stoll(value)), bytes);
    } else if (kind == "W") {
      agree(static_cast<platform::Word16>(std::stoul(value)), bytes);
    } else if (kind == "N") {
      agree(platform::Integer::fromString(value), bytes);
    } else if (kind == "D") {
      // The double travels as its bit pattern and is copied into place, which avoids rounding
      // through decimal text.
      platform::Word64 bits = std::stoull(value, nullptr, 16);
      double x;
      std::memcpy(&x, &bits, 8);
      // A negative zero reads back as a positive one; compare bytes for it.
      if (x == 0) {
        EXPECT_EQ(lowerHex(cls::enc(x)), bytes);
      } else {
        agree(x, bytes);
      }
    } else {
      platform::String s;
      // The script writes a dash for an empty string, because an empty field would be skipped by
      // the stream and the bytes read as the value.
      if (value != "-") {
        std::istringstream cps(value);
        for (std::string c; std::getline(cps, c, ',');)
          s += static_cast<platform::Char>(std::stoul(c, nullptr, 16));
      }
      agree(s, bytes);
    }
  }
}

}  // namespace

}  // namespace foundry::oracle_test
