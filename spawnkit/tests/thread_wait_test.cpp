#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/system/handle.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "System/Process.hpp"
#include "System/Process/Internals.hpp"
#include "expect_throw.hpp"
#include "spawn_fixture.hpp"

namespace foundry::thread_wait_test {

namespace sp = system_process;
namespace sc = system_process_common;
using platform::ExitCode;
using platform::ExitFailure;
using platform::ExitSuccess;
using platform::IOException;
using platform::String;

TEST(WaitForProcess, ExitCodesAndStoredResults) {
  struct Row {
    String line;
    ExitCode code;
  };
  const std::vector<Row> rows = {
      {U"exit 0", ExitSuccess},
      {U"exit 3", ExitFailure(3)},
      {U"kill -KILL $$", ExitFailure(-9)},
      {U"kill -TERM $$", ExitFailure(-15)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(spawn_fixture::u8(r.line));
    sp::ProcessHandle ph = sp::spawnCommand(r.line);
    EXPECT_EQ(sp::waitForProcess(ph), r.code);
    // Answered from the handle: the child is gone, a second waitpid would fail.
    EXPECT_EQ(sp::waitForProcess(ph), r.code);
    EXPECT_EQ(sp::getProcessExitCode(ph), r.code);
    EXPECT_EQ(sp::getPid(ph), std::nullopt);
    sp::terminateProcess(ph);  // does nothing now
  }
}

TEST(GetProcessExitCode, PollsWithoutBlocking) {
  sp::ProcessHandle ph = sp::spawnProcess(U"sleep", {U"10"});
  EXPECT_EQ(sp::getProcessExitCode(ph), std::nullopt);
  std::optional<platform::ProcessID> pid = sp::getPid(ph);
  ASSERT_TRUE(pid.has_value());
  sp::terminateProcess(ph);
  std::optional<ExitCode> code;
  EXPECT_TRUE(
      spawn_fixture::eventually([&] { return (code = sp::getProcessExitCode(ph)).has_value(); }));
  EXPECT_EQ(code, ExitFailure(-15));
  EXPECT_EQ(sp::waitForProcess(ph), ExitFailure(-15));  // a wait after a poll
}

TEST(GetProcessExitCode, AnswersNothingWhileAnotherThreadWaits) {
  sp::ProcessHandle ph = sp::spawnProcess(U"sleep", {U"10"});
  auto done = platform::newEmptyMVar<ExitCode>();
  platform::forkIO([ph, done] { platform::putMVar(done, sp::waitForProcess(ph)); });
  ASSERT_TRUE(spawn_fixture::eventually([&] { return platform::isEmptyMVar(ph.waitpidLock); }));
  EXPECT_EQ(sp::getProcessExitCode(ph), std::nullopt);
  EXPECT_TRUE(sp::getPid(ph).has_value());  // the state cell is not held across the wait
  sp::terminateProcess(ph);
  EXPECT_EQ(platform::takeMVar(done), ExitFailure(-15));
  EXPECT_EQ(sp::getProcessExitCode(ph), ExitFailure(-15));
}

TEST(WaitForProcess, AChildReapedElsewhere) {
  sp::ProcessHandle ph = sp::spawnCommand(U"exit 5");
  int status;
  ASSERT_EQ(::waitpid(*sp::getPid(ph), &status, 0), *sp::getPid(ph));
  EXPECT_THROW_TEXT((void)sp::waitForProcess(ph), IOException,
                    U"waitForProcess: does not exist (No child processes)");
  EXPECT_EQ(sp::getProcessExitCode(ph), ExitSuccess);
  EXPECT_EQ(sp::waitForProcess(ph), ExitSuccess);
}

TEST(WaitForProcess, OpenExtHandleStates) {
  sc::ProcessHandle ext{platform::newMVar(sc::ProcessHandle__::OpenExtHandle(1, 2)), false,
                        platform::newMVar(platform::unit)};
  EXPECT_EQ(sp::waitForProcess(ext), ExitFailure(-1));
  EXPECT_THROW_TEXT(sp::terminateProcess(ext), platform::ErrorCall,
                    U"terminateProcess with OpenExtHandle should not happen on POSIX.");
  EXPECT_EQ(sp::getPid(ext), std::nullopt);
}

// A wait is an interruptible point: `throwTo` ends it, the child stays unreaped, and
// `cleanupProcess` reaps it afterwards.
TEST(WaitForProcess, ThrowToEndsTheWaitAndCleanupReaps) {
  sp::Spawned s = sp::createProcess(sp::proc(U"sleep", {U"100"}));
  const sp::ProcessHandle& ph = std::get<3>(s);
  auto outcome = platform::newEmptyMVar<int>();
  platform::ThreadId waiter = platform::forkIO([ph, outcome] {
    try {
      (void)sp::waitForProcess(ph);
      platform::putMVar(outcome, 0);
    } catch (const platform::AsyncException&) {
      platform::putMVar(outcome, 1);
    }
  });
  ASSERT_TRUE(spawn_fixture::eventually([&] { return platform::isEmptyMVar(ph.waitpidLock); }));
  platform::throwTo(waiter, platform::threadKilled());
  EXPECT_EQ(platform::takeMVar(outcome), 1);
  EXPECT_TRUE(sp::getPid(ph).has_value());              // not reaped
  EXPECT_FALSE(platform::isEmptyMVar(ph.waitpidLock));  // the lock is back
  sp::cleanupProcess(s);
  EXPECT_TRUE(spawn_fixture::eventually([&] { return !sp::getPid(ph).has_value(); }));
  EXPECT_EQ(sp::getProcessExitCode(ph), ExitFailure(-15));
  EXPECT_TRUE(spawn_fixture::eventually([] { return spawn_fixture::children().empty(); }));
}

// The input handle of a child that has exited, with text still in its buffer: the clean-up's
// close meets the broken pipe and ignores it, and returns before the child is reaped.
TEST(CleanupProcess, IgnoresABrokenInputPipe) {
  sp::CreateProcess cp = sp::proc(U"true", {});
  cp.std_in = sp::CreatePipe;
  cp.std_out = sp::CreatePipe;
  sp::Spawned s = sp::createProcess(cp);
  platform::Handle out = *std::get<1>(s);
  char c;
  EXPECT_EQ(platform::hGetBuf(out, &c, 1), 0);  // the child has closed its end: it has exited
  platform::hPutStr(*std::get<0>(s), U"buffered");
  sp::cleanupProcess(s);
  EXPECT_TRUE(spawn_fixture::eventually([&] { return !sp::getPid(std::get<3>(s)).has_value(); }));
}

TEST(InterruptProcessGroupOf, SignalsTheChildsGroupOnly) {
  sp::CreateProcess cp = sp::proc(U"sleep", {U"100"});
  cp.create_group = true;
  sp::ProcessHandle ph = std::get<3>(sp::createProcess(cp));
  system_process_internals::interruptProcessGroupOf(ph);
  EXPECT_EQ(sp::waitForProcess(ph), ExitFailure(-2));
  system_process_internals::interruptProcessGroupOf(ph);  // reaped: nothing
}

// Any number of threads may spawn, wait and read at once; the pipes of one child never reach
// another (a reader sees the end of its input as soon as its own writer closes).
TEST(Runners, ConcurrentSpawnsKeepTheirPipes) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 20;
  auto done = platform::newEmptyMVar<int>();
  for (int t = 0; t < kThreads; ++t) {
    platform::forkIO([t, done] {
      int bad = 0;
      for (int i = 0; i < kRounds; ++i) {
        String input = U"thread " + platform::show(t) + U" round " + platform::show(i) + U"\n";
        try {
          bad += sp::readProcess(U"cat", {}, input) != input;
          bad += sp::waitForProcess(sp::spawnProcess(U"sleep", {U"0.01"})) != ExitSuccess;
        } catch (const std::exception&) {
          ++bad;
        }
      }
      platform::putMVar(done, bad);
    });
  }
  int bad = 0;
  for (int t = 0; t < kThreads; ++t) bad += platform::takeMVar(done);
  EXPECT_EQ(bad, 0);
}

}  // namespace foundry::thread_wait_test
