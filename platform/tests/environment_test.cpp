// The environment look-up, the locale encoding and the program's argument vector.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/system/environment.hpp>

namespace foundry::environment_test {

namespace {

TEST(LocaleEncoding, AnyBytesRoundTrip) {
  const std::string bytes = "caf\xC3\xA9 \xFF\xC3 \xED\xA0\x80 \xF0\x9F\x98\x80";
  const platform::String text = platform::localeDecode(bytes);
  EXPECT_EQ(text, U"café \xDCFF\xDCC3 \xDCED\xDCA0\xDC80 \U0001F600");
  EXPECT_EQ(platform::localeEncode(text), bytes);
  EXPECT_EQ(platform::localeEncode(U"\xD800x"), "?x");
}

// Every sequence of up to three bytes from the ranges that decide a decoding, against Python's
// UTF-8 decoder with surrogate escapes (the same rule).
TEST(LocaleEncoding, DecodesAsPythonsSurrogateEscape) {
  const unsigned char kBytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                  0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::vector<std::string> inputs;
  for (unsigned char a : kBytes)
    for (unsigned char b : kBytes)
      for (unsigned char c : kBytes) inputs.push_back(std::string{char(a), char(b), char(c)});
  std::string hex;
  for (const std::string& in : inputs) {
    for (unsigned char b : in) {
      char buf[3];
      std::snprintf(buf, sizeof buf, "%02x", b);
      hex += buf;
    }
    hex += '\n';
  }
  // Python prints the code points of each decoding, one line per input.
  const std::string script =
      "python3 -c \"import sys\n"
      "for l in sys.stdin.read().split():\n"
      "  print(' '.join('%x' % ord(c) for c in bytes.fromhex(l).decode('utf-8', 'surrogateescape')))\"";
  std::string file = ::testing::TempDir() + "locale_hex.txt";
  std::FILE* f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs(hex.c_str(), f);
  std::fclose(f);
  std::FILE* p = ::popen((script + " < " + file).c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  std::remove(file.c_str());
  std::size_t pos = 0, wrong = 0;
  for (const std::string& in : inputs) {
    std::size_t end = out.find('\n', pos);
    ASSERT_NE(end, std::string::npos);
    std::string expected = out.substr(pos, end - pos);
    pos = end + 1;
    std::string ours;
    for (char32_t c : platform::localeDecode(in)) {
      char cp[16];
      std::snprintf(cp, sizeof cp, ours.empty() ? "%x" : " %x", static_cast<unsigned>(c));
      ours += cp;
    }
    if (ours != expected && wrong++ < 5) ADD_FAILURE() << ours << " vs " << expected;
    EXPECT_EQ(platform::localeEncode(platform::localeDecode(in)), in);
  }
}

TEST(Environment, LookUpAndTheMissingVariable) {
  ::setenv("FOUNDRY_ENV_TEST", "v\xC3\xA9", 1);
  EXPECT_EQ(platform::lookupEnv(U"FOUNDRY_ENV_TEST"), std::optional<platform::String>(U"vé"));
  EXPECT_EQ(platform::getEnv(U"FOUNDRY_ENV_TEST"), U"vé");
  ::unsetenv("FOUNDRY_ENV_TEST");
  EXPECT_EQ(platform::lookupEnv(U"FOUNDRY_ENV_TEST"), std::nullopt);
  try {
    (void)platform::getEnv(U"FOUNDRY_ENV_TEST");
    ADD_FAILURE() << "no exception";
  } catch (const platform::IOException& e) {
    EXPECT_EQ(e.ioe_type(), platform::IOErrorType::NoSuchThing);
    EXPECT_EQ(e.ioe_location(), U"getEnv");
    EXPECT_EQ(e.ioe_description(), U"no environment variable");
    EXPECT_EQ(e.ioe_filename(), std::optional<platform::String>(U"FOUNDRY_ENV_TEST"));
  }
}

TEST(ProgArgv, TheVectorTheProcessWasStartedWith) {
  // /proc's record of the command line: the arguments, each ended by a NUL.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> expected;
  for (std::string arg; std::getline(in, arg, '\0');) expected.push_back(arg);
  std::span<char* const> argv = platform::getProgArgv();
  ASSERT_EQ(argv.size(), expected.size());
  for (std::size_t k = 0; k < argv.size(); ++k) EXPECT_EQ(std::string(argv[k]), expected[k]);
}

}  // namespace

}  // namespace foundry::environment_test
