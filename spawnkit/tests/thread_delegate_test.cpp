#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "System/Process.hpp"
#include "System/Process/Posix.hpp"
#include "expect_throw.hpp"
#include "spawn_fixture.hpp"

namespace thread_delegate_test {

namespace sp = system_process;
namespace spx = system_process_posix;
using platform::ExitFailure;
using platform::ExitSuccess;

// The handler now in force for the signal.
void (*handlerOf(int sig))(int) {
  struct sigaction now {};
  ::sigaction(sig, nullptr, &now);
  return now.sa_handler;
}

std::atomic<int> interrupts{0};
void countInterrupt(int) { interrupts.fetch_add(1); }

// A handler of the test's own for both keys while the test runs, the process's own afterwards.
class OwnHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    struct sigaction mine {};
    mine.sa_handler = countInterrupt;
    sigemptyset(&mine.sa_mask);
    ::sigaction(SIGINT, &mine, &savedInt_);
    ::sigaction(SIGQUIT, &mine, &savedQuit_);
  }
  void TearDown() override {
    EXPECT_EQ(spx::detail::delegationCount(), 0);
    ::sigaction(SIGINT, &savedInt_, nullptr);
    ::sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  static bool keysIgnored() {
    return handlerOf(SIGINT) == SIG_IGN && handlerOf(SIGQUIT) == SIG_IGN;
  }
  static bool keysMine() {
    return handlerOf(SIGINT) == countInterrupt && handlerOf(SIGQUIT) == countInterrupt;
  }

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
};

sp::CreateProcess delegating(sp::CreateProcess cp) {
  cp.delegate_ctlc = true;
  return cp;
}

TEST_F(OwnHandlers, TwoDelegatingChildren) {
  sp::ProcessHandle a = std::get<3>(sp::createProcess(delegating(sp::proc(U"sleep", {U"100"}))));
  sp::ProcessHandle b = std::get<3>(sp::createProcess(delegating(sp::proc(U"sleep", {U"100"}))));
  EXPECT_TRUE(keysIgnored());
  EXPECT_EQ(spx::detail::delegationCount(), 2);
  sp::terminateProcess(a);
  EXPECT_EQ(sp::waitForProcess(a), ExitFailure(-15));
  EXPECT_TRUE(keysIgnored());
  EXPECT_EQ(spx::detail::delegationCount(), 1);
  sp::terminateProcess(b);
  EXPECT_EQ(sp::waitForProcess(b), ExitFailure(-15));
  EXPECT_TRUE(keysMine());
}

// Ended once per handle: the wait that reaps the first child ends its share, and the clean-up
// after it must not end it again while the second child still runs.
TEST_F(OwnHandlers, AWaitAndItsCleanupEndTheDelegationOnce) {
  sp::ProcessHandle b = std::get<3>(sp::createProcess(delegating(sp::proc(U"sleep", {U"100"}))));
  sp::withCreateProcess(delegating(sp::proc(U"true", {})),
                        [](const auto&, const auto&, const auto&, const sp::ProcessHandle& ph) {
                          EXPECT_EQ(sp::waitForProcess(ph), ExitSuccess);
                        });
  EXPECT_TRUE(keysIgnored());
  EXPECT_EQ(spx::detail::delegationCount(), 1);
  // A clean-up of an unreaped child ends its share, and its later wait does not again.
  sp::Spawned c = sp::createProcess(delegating(sp::proc(U"sleep", {U"100"})));
  EXPECT_EQ(spx::detail::delegationCount(), 2);
  sp::cleanupProcess(c);
  EXPECT_EQ(spx::detail::delegationCount(), 1);
  (void)sp::waitForProcess(std::get<3>(c));
  EXPECT_EQ(spx::detail::delegationCount(), 1);
  sp::terminateProcess(b);
  (void)sp::waitForProcess(b);
  EXPECT_TRUE(keysMine());
}

TEST_F(OwnHandlers, EndDelegateControlCCodes) {
  struct Row {
    platform::ExitCode code;
    bool interrupts;
  };
  const std::vector<Row> rows = {{ExitFailure(-2), true},
                                 {ExitFailure(-3), true},
                                 {ExitFailure(2), false},
                                 {ExitFailure(-15), false},
                                 {ExitSuccess, false}};
  for (const Row& r : rows) {
    spx::startDelegateControlC();
    EXPECT_TRUE(keysIgnored());
    if (r.interrupts) {
      EXPECT_THROW_TEXT(spx::endDelegateControlC(r.code), platform::AsyncException,
                        U"user interrupt");
    } else {
      spx::endDelegateControlC(r.code);
    }
    EXPECT_TRUE(keysMine());  // restored before the interrupt is raised
  }
  spx::stopDelegateControlC();  // nothing in force: no change
  EXPECT_TRUE(keysMine());
  EXPECT_EQ(spx::detail::delegationCount(), 0);
}

TEST_F(OwnHandlers, AChildKilledByInterruptRaisesItInTheWait) {
  sp::ProcessHandle ph = sp::spawnProcess(U"true", {});  // not delegating: no interrupt
  EXPECT_EQ(sp::waitForProcess(ph), ExitSuccess);
  ph = std::get<3>(sp::createProcess(delegating(sp::proc(U"sleep", {U"100"}))));
  ::kill(*sp::getPid(ph), SIGINT);
  EXPECT_THROW_TEXT((void)sp::waitForProcess(ph), platform::AsyncException, U"user interrupt");
  EXPECT_EQ(sp::waitForProcess(ph), ExitFailure(-2));  // a later wait just answers
  EXPECT_TRUE(keysMine());
  // callProcess delegates: its wait raises the interrupt, the clean-up follows.
  EXPECT_THROW_TEXT(sp::callCommand(U"kill -INT $$"), platform::AsyncException, U"user interrupt");
  // A failed spawn stops the delegation it started.
  EXPECT_THROW((void)sp::createProcess(delegating(sp::proc(U"/no/such", {}))),
               platform::IOException);
  EXPECT_TRUE(keysMine());
}

TEST_F(OwnHandlers, ManyThreadsStartAndStop) {
  constexpr int kThreads = 8;
  auto done = platform::newEmptyMVar<platform::Unit>();
  for (int t = 0; t < kThreads; ++t) {
    platform::forkIO([done] {
      for (int i = 0; i < 200; ++i) {
        spx::startDelegateControlC();
        spx::stopDelegateControlC();
      }
      platform::putMVar(done, platform::unit);
    });
  }
  for (int t = 0; t < kThreads; ++t) platform::takeMVar(done);
  EXPECT_TRUE(keysMine());
}

// The interrupt key pressed at the terminal: SIGINT to the whole foreground group, here sent by
// kill(1) to the group of a delegating child that shares the parent's group. The parent, which
// counts its SIGINTs, ignores it while the child runs; the child dies of it, and the wait raises
// the user interrupt. In a process of its own, leader of a group of its own.
TEST(Delegation, KillIntToTheGroupReachesTheChildOnly) {
  EXPECT_EQ(spawn_fixture::runScenario("Scenario.GroupInterrupt", "group"), 0);
}
TEST(Scenario, GroupInterrupt) {
  if (!spawn_fixture::inScenario("group")) GTEST_SKIP() << "runs in its own process";
  ASSERT_EQ(::setpgid(0, 0), 0);
  struct sigaction mine {};
  mine.sa_handler = countInterrupt;
  sigemptyset(&mine.sa_mask);
  ::sigaction(SIGINT, &mine, nullptr);
  sp::ProcessHandle ph = std::get<3>(sp::createProcess(delegating(sp::proc(U"sleep", {U"100"}))));
  // kill(1) in a group of its own, so that it does not signal itself.
  std::string group = "-" + std::to_string(::getpgrp());
  char kill[] = "/bin/kill", sig[] = "-INT", dashes[] = "--";
  char* argv[] = {kill, sig, dashes, group.data(), nullptr};
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t killer;
  ASSERT_EQ(::posix_spawn(&killer, kill, nullptr, &attr, argv, environ), 0);
  int status;
  ::waitpid(killer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_THROW_TEXT((void)sp::waitForProcess(ph), platform::AsyncException, U"user interrupt");
  EXPECT_EQ(interrupts.load(), 0);
  EXPECT_EQ(handlerOf(SIGINT), countInterrupt);
  ::kill(0, SIGINT);  // counted again now
  EXPECT_TRUE(spawn_fixture::eventually([] { return interrupts.load() == 1; }));
}

}  // namespace thread_delegate_test
