// The environment look-up, the locale encoding, the program's argument vector and the runtime's
// interval timer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/system/environment.hpp>
#include <platform/system/timer.hpp>

namespace environment_test {

namespace {

TEST(LocaleEncoding, AnyBytesRoundTrip) {
  const std::string bytes = "caf\xC3\xA9 \xFF\xC3 \xED\xA0\x80 \xF0\x9F\x98\x80";
  const platform::String text = platform::localeDecode(bytes);
  EXPECT_EQ(text, U"café \xDCFF\xDCC3 \xDCED\xDCA0\xDC80 \U0001F600");
  EXPECT_EQ(platform::localeEncode(text), bytes);
  EXPECT_EQ(platform::localeEncode(U"\xD800x"), "?x");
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

TEST(Timer, RunsUntilStopped) {
  EXPECT_TRUE(platform::timerRunning());
  platform::stopTimer();
  platform::stopTimer();
  EXPECT_FALSE(platform::timerRunning());
  platform::startTimer();
  EXPECT_TRUE(platform::timerRunning());
}

}  // namespace

}  // namespace environment_test
