// The environment look-up, the locale encoding and the program's argument vector.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>
#include <platform/system/environment.hpp>
#include <platform/text/fsencoding.hpp>

#include "read_all.hpp"

extern char** environ;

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

// Everything the child writes to the pipe (whose writing end it holds) until it ends; the child
// reaped after.
std::string outputOf(pid_t pid, const int fds[2]) {
  ::close(fds[1]);
  std::string out = platform::testing::readAllAndClose(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

// What body() gives back, run in a forked child, whose environment it may change.
std::string inChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out;
    try {
      out = body();
    } catch (...) {
      out = "the child's body raised";
    }
    for (std::size_t at = 0; at < out.size();) {
      ssize_t n = ::write(fds[1], out.data() + at, out.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  return outputOf(pid, fds);
}

// What python3 prints, started straight with this process's environment (a shell between
// would drop the variables whose names are no shell names).
std::string pythonSays(const std::string& script) {
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::string program = "/usr/bin/python3", dashC = "-c", text = script;
  char* argv[] = {program.data(), dashC.data(), text.data(), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return "posix_spawn failed";
  }
  return outputOf(pid, fds);
}

// A look-up as one line: the value, "unset", or the display of what it raised; getEnv must
// agree with lookupEnv.
std::string lookUp(const platform::String& name) {
  std::string line;
  try {
    std::optional<platform::String> v = platform::lookupEnv(name);
    line = v ? platform::utf8(*v) : "unset";
  } catch (const platform::IOException& e) {
    line = platform::utf8(platform::show(e));
  }
  try {
    platform::String v = platform::getEnv(name);
    if (line != platform::utf8(v)) line += " (getEnv: " + platform::utf8(v) + ")";
  } catch (const platform::IOException& e) {
    const std::string shown = platform::utf8(platform::show(e));
    // Unset is getEnv's own failure; anything else must be what lookupEnv raised.
    if (e.ioe_location() == U"getEnv" ? line != "unset" : shown != line)
      line += " (getEnv: " + shown + ")";
  }
  return line + "\n";
}

// No variable is named with NUL or '=': the C library would look up the part before a NUL, and
// its prefix match finds "FOUNDRY_FS=X" in the entry "FOUNDRY_FS=X=v". Python's os.environ,
// run in the same environment, finds neither.
TEST(Environment, ANameHoldingNulOrEqualsIsNoVariable) {
  EXPECT_EQ(inChild([] {
              ::setenv("FOUNDRY_ENV", "whole", 1);
              ::setenv("FOUNDRY_FS", "X=v", 1);
              std::string out;
              for (const platform::String& name :
                   {platform::String(U"FOUNDRY_ENV\0X", 13), platform::String(U"FOUNDRY_FS=X"),
                    platform::String(U"FOUNDRY_ENV="), platform::String(U"FOUNDRY_FS"),
                    platform::String(U"FOUNDRY_ENV")})
                out += lookUp(name);
              out += pythonSays(
                  "import os\n"
                  "for k in [\"FOUNDRY_ENV\\0X\", \"FOUNDRY_FS=X\", \"FOUNDRY_ENV=\",\n"
                  "          \"FOUNDRY_FS\", \"FOUNDRY_ENV\"]:\n"
                  "  v = os.environ.get(k); print(\"unset\" if v is None else v)");
              return out;
            }),
            "unset\nunset\nunset\nX=v\nwhole\n"
            "unset\nunset\nunset\nX=v\nwhole\n");
}

// A character the locale encoding cannot write (a surrogate outside U+DC80 to U+DCFF, a value
// beyond U+10FFFF) would become '?' and name "FOUNDRY_ENV?": the look-up raises the error a path
// operation raises for the name, as Python's os.environ refuses it. A byte that is no UTF-8
// still names its variable through U+DC80 to U+DCFF.
TEST(Environment, ANameTheLocaleEncodingCannotWriteRaisesAsAPathDoes) {
  const std::vector<platform::String> names = {
      U"FOUNDRY_ENV\xD800", U"FOUNDRY_ENV\xDC7F",
      platform::String(U"FOUNDRY_ENV") + char32_t(0x110000)};
  std::string expected;
  for (const platform::String& name : names) {
    try {
      (void)platform::encodeFilePath(name);
      expected += "encodeFilePath raised nothing\n";
    } catch (const platform::IOException& e) {
      expected += platform::utf8(platform::show(e)) + "\n";
    }
  }
  EXPECT_EQ(expected.substr(0, expected.find('\n')),
            "recoverEncode: invalid argument (UTF-8//ROUNDTRIP: cannot encode character U+D800)");
  EXPECT_EQ(inChild([&] {
              ::setenv("FOUNDRY_ENV?", "another variable", 1);
              ::setenv("FOUNDRY_ENV\x80", "byte", 1);
              std::string out;
              for (const platform::String& name : names) out += lookUp(name);
              out += lookUp(U"FOUNDRY_ENV\xDC80");
              out += pythonSays(
                  "import os\n"
                  "for k in [\"FOUNDRY_ENV\\ud800\", \"FOUNDRY_ENV\\udc7f\"]:\n"
                  "  try: os.environ.get(k); print(\"found\")\n"
                  "  except UnicodeEncodeError: print(\"refused\")\n"
                  "print(os.environ.get(\"FOUNDRY_ENV\\udc80\"))");
              return out;
            }),
            expected + "byte\nrefused\nrefused\nbyte\n");
}

TEST(LocaleEncoding, ANameIsEncodedAsTextUnlessACharacterCannotBe) {
  EXPECT_EQ(platform::localeEncodeName(U"caf\u00E9\xDCFF?"), "caf\xC3\xA9\xFF?");
  EXPECT_TRUE(platform::localeEncodable(U"caf\u00E9\xDCFF\U0010FFFF"));
  for (char32_t c : {char32_t(0xD800), char32_t(0xDC7F), char32_t(0xDD00), char32_t(0xDFFF),
                     char32_t(0x110000)}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    const platform::String name = platform::String(U"n") + c;
    EXPECT_FALSE(platform::localeEncodable(name));
    EXPECT_EQ(platform::localeEncode(name), "n?");  // text keeps its substitute
    try {
      (void)platform::localeEncodeName(name);
      ADD_FAILURE() << "no exception";
    } catch (const platform::IOException& e) {
      try {
        (void)platform::encodeFilePath(name);
        ADD_FAILURE() << "encodeFilePath raised nothing";
      } catch (const platform::IOException& path) {
        EXPECT_EQ(platform::show(e), platform::show(path));
      }
    }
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
