#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/system/environment.hpp>
#include <platform/system/thread.hpp>
#include <platform/system/timeout.hpp>
#include <platform/text/codec.hpp>

#include "System/Process.hpp"
#include "expect_throw.hpp"
#include "spawn_fixture.hpp"

namespace foundry::thread_read_test {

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

// A character the locale encoding cannot represent (a surrogate other than the escapes of
// undecodable bytes, a value above U+10FFFF) fails the runner with the platform's encoding error,
// naming the input handle, before any of the input is written; the escapes themselves are
// written as their bytes.
TEST(ReadProcess, ACharacterTheEncodingCannotRepresentFailsBeforeWriting) {
  struct Row {
    char32_t c;
    const char32_t* text;
  };
  const std::vector<Row> rows = {{0xD800, U"UTF-8//ROUNDTRIP: cannot encode character U+D800"},
                                 {0xDC7F, U"UTF-8//ROUNDTRIP: cannot encode character U+DC7F"},
                                 {0xDFFF, U"UTF-8//ROUNDTRIP: cannot encode character U+DFFF"},
                                 {0x110000, U"UTF-8//ROUNDTRIP: cannot encode character U+110000"}};
  spawn_fixture::TempDir dir;
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<unsigned>(r.c));
    // The platform's own round-trip encoder raises the same error.
    platform::TextEncoder encoder =
        platform::mkUTF8(platform::CodingFailureMode::RoundtripFailure).mkTextEncoder();
    char32_t one[1] = {r.c};
    platform::Word8 bytes[8];
    platform::CodecBuffer<char32_t> ib{one, 1, 0, 1};
    platform::CodecBuffer<platform::Word8> ob{bytes, 8, 0, 0};
    try {
      (void)platform::fillBuffer(encoder, ib, ob);
      ADD_FAILURE() << "the platform's encoder took it";
    } catch (const IOException& e) {
      EXPECT_EQ(e.ioe_description(), r.text);
      EXPECT_EQ(e.ioe_location(), U"recoverEncode");
    }
    // A long valid prefix: a writer that wrote before looking at the whole input would have sent
    // some of it. The child ignores SIGTERM from its start (an ignored signal stays ignored in a
    // child), so that the clean-up leaves it to report how much it got.
    std::string count = dir / "count";
    String input(200000, U'a');
    input.push_back(r.c);
    input.push_back(U'b');
    sp::CreateProcess cp = sp::shell(U"wc -c > " + spawn_fixture::u32(count));
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGTERM, &ignore, &old), 0);
    for (int runner = 0; runner < 2; ++runner) {
      ::unlink(count.c_str());
      try {
        if (runner == 0) {
          (void)sp::readCreateProcess(cp, input);
        } else {
          (void)sp::readCreateProcessWithExitCode(cp, input);
        }
        ADD_FAILURE() << "no failure";
      } catch (const IOException& e) {
        EXPECT_EQ(e.ioe_type(), platform::IOErrorType::InvalidArgument);
        EXPECT_EQ(e.ioe_location(), U"recoverEncode");
        EXPECT_EQ(e.ioe_description(), r.text);
        ASSERT_TRUE(e.ioe_handle().has_value());
        EXPECT_EQ(e.ioe_handle()->substr(0, 3), U"fd:");
        EXPECT_FALSE(e.ioe_errno().has_value());
      }
      std::string got;
      EXPECT_TRUE(spawn_fixture::eventually([&] {
        std::ifstream f(count);
        std::getline(f, got);
        return !got.empty();
      }));
      EXPECT_EQ(got, "0");
    }
    ::sigaction(SIGTERM, &old, nullptr);
  }
  // The escape of an undecodable byte is that byte, a character above it is its UTF-8.
  EXPECT_EQ(sp::readProcess(U"od", {U"-An", U"-tx1"}, U"\xDCFF\U0010FFFF"),
            U" ff f4 8f bf bf\n");
}

// Bytes of every kind (ASCII runs, well-formed sequences, stray lead and continuation bytes,
// sequences broken off) through cat, crossing the drain's blocks at every offset: the output is
// what the locale decoder makes of the bytes, and the bytes are what the locale encoder makes of
// the input.
TEST(ReadProcess, DecodesAsTheLocaleCodecsDo) {
  std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed;
  };
  const std::vector<String> pieces = {
      U"a",       U"plain ascii text ", U"\u00e9",       U"\u20ac",
      U"\U0001F600", U"\xDCC3",            U"\xDCA9",       U"\xDCE2\xDC82",
      U"\xDCF0\xDC9F\xDC98", U"\xDCFF",  U"\xDC80",       U"\n"};
  for (int round = 0; round < 3; ++round) {
    String input;
    while (input.size() < 300000) {
      std::uint64_t r = next();
      input += pieces[r % pieces.size()];
      if (r % 7 == 0) input += String(r % 100, U'x');
    }
    String expected = platform::localeDecode(platform::localeEncode(input));
    EXPECT_TRUE(sp::readProcess(U"cat", {}, input) == expected) << "round " << round;
  }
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
// In a process of its own: counted beside an earlier test's thread that is still ending (a drain
// that has handed over its result), the threads would never come back to the count at the start.
TEST(ReadProcess, ATimeoutCleansUp) {
  EXPECT_EQ(spawn_fixture::runScenario("Scenario.TimeoutCleansUp", "timeout"), 0);
}
TEST(Scenario, TimeoutCleansUp) {
  if (!spawn_fixture::inScenario("timeout")) GTEST_SKIP() << "runs in its own process";
  // This thread's first wait for a child makes the descriptor the runtime keeps for its waits
  // while the thread lives: made before the counts, it is not counted as the test's.
  (void)sp::waitForProcess(std::get<3>(sp::createProcess(sp::proc(U"/bin/true", {}))));
  std::size_t threads = platform::liveThreadCount();
  int fds = spawn_fixture::openFds();
  std::optional<String> r =
      platform::timeout_(200000, [] { return sp::readProcess(U"sleep", {U"100"}, U""); });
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

}  // namespace foundry::thread_read_test
