#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/system/thread.hpp>
#include <platform/system/timeout.hpp>

#include "System/Process.hpp"
#include "expect_throw.hpp"
#include "spawn_fixture.hpp"

namespace thread_read_test {

namespace sp = system_process;
using platform::ExitFailure;
using platform::ExitSuccess;
using platform::IOException;
using platform::String;
using spawn_fixture::u8;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(ReadProcess, CopiesItsInputExactly) {
  // Text of every width, and an undecodable byte that round-trips through the locale encoding.
  String input;
  for (int i = 0; i < 20000; ++i)
    input += U"line \u00e9\u20ac\U0001F600 \xDCFF " + platform::show(i) + U"\n";
  EXPECT_EQ(sp::readProcess(U"cat", {}, input), input);
  EXPECT_EQ(sp::readProcess(U"cat", {}, U""), U"");  // end of input at once
}

TEST(ReadProcess, AChildThatNeverReadsItsInput) {
  String input(1 << 20, U'x');
  String out =
      sp::readProcess(U"/bin/sh", {U"-c", U"exec head -c 300000 /dev/zero | tr '\\0' y"}, input);
  EXPECT_EQ(out, String(300000, U'y'));
}

TEST(ReadProcess, FailingExitsNameTheCommand) {
  EXPECT_THROW_TEXT((void)sp::readProcess(U"/bin/sh", {U"-c", U"echo text; exit 2"}, U""),
                    IOException,
                    U"readCreateProcess: /bin/sh \"-c\" \"echo text; exit 2\" (exit 2): failed");
  auto [code, out, err] =
      sp::readProcessWithExitCode(U"/bin/sh", {U"-c", U"echo text; echo e >&2; exit 2"}, U"");
  EXPECT_EQ(code, ExitFailure(2));
  EXPECT_EQ(out, U"text\n");
  EXPECT_EQ(err, U"e\n");
  EXPECT_THROW_TEXT((void)sp::readCreateProcess(sp::shell(U"exit 1"), U""), IOException,
                    U"readCreateProcess: exit 1 (exit 1): failed");
  // A spawn failure propagates under the runner's name.
  EXPECT_THROW_TEXT((void)sp::readProcessWithExitCode(U"/no/such", {}, U""), IOException,
                    U"/no/such: readCreateProcessWithExitCode: exec: does not exist (No such file "
                    U"or directory)");
}

TEST(ReadCreateProcess, AnErrorPipeIsMadeButNotDrained) {
  sp::CreateProcess cp = sp::shell(U"echo out; echo err >&2");
  cp.std_err = sp::CreatePipe;
  EXPECT_EQ(sp::readCreateProcess(cp, U""), U"out\n");
}

// Both outputs far beyond a pipe's capacity: each is drained by a thread of its own.
TEST(ReadProcessWithExitCode, DrainsBothOutputsAtOnce) {
  String line =
      U"head -c 2000000 /dev/zero | tr '\\0' o & head -c 3000000 /dev/zero | tr '\\0' e >&2; wait";
  auto [code, out, err] =
      sp::readProcessWithExitCode(U"/bin/sh", {U"-c", line}, String(500000, U'i'));
  EXPECT_EQ(code, ExitSuccess);
  EXPECT_EQ(out, String(2000000, U'o'));
  EXPECT_EQ(err, String(3000000, U'e'));
}

// An asynchronous exception while the caller waits for the drain: the drain thread is killed,
// the child terminated and reaped, every handle closed, and the exception reaches the caller.
TEST(ReadProcess, ATimeoutCleansUp) {
  std::size_t threads = platform::liveThreadCount();
  int fds = spawn_fixture::openFds();
  std::optional<String> r =
      platform::timeout(200000, [] { return sp::readProcess(U"sleep", {U"100"}, U""); });
  EXPECT_FALSE(r.has_value());
  EXPECT_TRUE(spawn_fixture::eventually([] { return spawn_fixture::children().empty(); }));
  EXPECT_TRUE(spawn_fixture::eventually([&] { return platform::liveThreadCount() == threads; }));
  EXPECT_EQ(spawn_fixture::openFds(), fds);
}

// 100 MiB on each output: the memory the run holds at its peak is the two results and little
// more. In a process of its own, whose peak is its own.
TEST(ReadProcessWithExitCode, HundredsOfMegabytesInBoundedMemory) {
  EXPECT_EQ(spawn_fixture::runScenario("Scenario.BigOutputs", "big"), 0);
}
TEST(Scenario, BigOutputs) {
  if (!spawn_fixture::inScenario("big")) GTEST_SKIP() << "runs in its own process";
#if defined(__SANITIZE_THREAD__)
  constexpr std::size_t kBytes = std::size_t{10} << 20;  // a tenth under ThreadSanitizer
#else
  constexpr std::size_t kBytes = std::size_t{100} << 20;
#endif
  String line = U"head -c " + platform::show(kBytes) + U" /dev/zero | tr '\\0' a & head -c " +
                platform::show(kBytes) + U" /dev/zero | tr '\\0' b >&2; wait";
  auto [code, out, err] = sp::readProcessWithExitCode(U"/bin/sh", {U"-c", line}, U"");
  EXPECT_EQ(code, ExitSuccess);
  ASSERT_EQ(out.size(), kBytes);
  ASSERT_EQ(err.size(), kBytes);
  EXPECT_EQ(out.find_first_not_of(U'a'), String::npos);
  EXPECT_EQ(err.find_first_not_of(U'b'), String::npos);
  std::ifstream status("/proc/self/status");
  long peakKiB = 0;
  for (std::string l; std::getline(status, l);)
    if (l.rfind("VmHWM:", 0) == 0) peakKiB = std::stol(l.substr(6));
  const long resultsKiB = static_cast<long>(2 * kBytes * sizeof(char32_t) / 1024);
  std::printf("peak %ld KiB for results of %ld KiB\n", peakKiB, resultsKiB);
  // The allocators of the sanitizers keep freed memory a while; only the plain build is held to
  // the bound.
  if (!kSanitized) {
    EXPECT_LT(peakKiB, resultsKiB + 96 * 1024);
  }
}

}  // namespace thread_read_test
