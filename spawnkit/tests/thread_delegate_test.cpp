#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include <platform/core/exception.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "System/Process.hpp"
#include "System/Posix/Signals.hpp"
#include "System/Process/Posix.hpp"
#include "expect_throw.hpp"
#include "spawn_fixture.hpp"

namespace foundry::thread_delegate_test {

namespace sp = system_process;
namespace spx = system_process_posix;
namespace sg = system_posix_signals;
using platform::ExitFailure;
using platform::ExitSuccess;

std::atomic<int> interrupts{0};
void countInterrupt() { interrupts.fetch_add(1); }

// The handler in force for the signal as posixcall's table reads it back (put back at once).
sg::Handler handlerOf(int sig) {
  sg::Handler now = sg::installHandler(sig, sg::Ignore{});
  (void)sg::installHandler(sig, now);
  return now;
}

// Whether the handler is the test's own: a Catch of countInterrupt itself.
bool isMine(const sg::Handler& h) {
  const auto* c = std::get_if<sg::Catch>(&h);
  if (c == nullptr) return false;
  auto* const* f = c->action.target<void (*)()>();
  return f != nullptr && *f == &countInterrupt;
}

// Whether the kernel ignores the signal now.
bool kernelIgnores(int sig) {
  struct sigaction now {};
  ::sigaction(sig, nullptr, &now);
  return now.sa_handler == SIG_IGN;
}

// A handler of the test's own for both keys while the test runs, the process's own afterwards.
class OwnHandlers : public ::testing::Test {
 protected:
  void SetUp() override {
    interrupts = 0;
    savedInt_ = sg::installHandler(SIGINT, sg::Catch{&countInterrupt});
    savedQuit_ = sg::installHandler(SIGQUIT, sg::Catch{&countInterrupt});
  }
  void TearDown() override {
    EXPECT_EQ(spx::detail::delegationCount(), 0);
    (void)sg::installHandler(SIGINT, savedInt_);
    (void)sg::installHandler(SIGQUIT, savedQuit_);
  }
  static bool keysIgnored() { return kernelIgnores(SIGINT) && kernelIgnores(SIGQUIT); }
  static bool keysMine() { return isMine(handlerOf(SIGINT)) && isMine(handlerOf(SIGQUIT)); }

 private:
  sg::Handler savedInt_;
  sg::Handler savedQuit_;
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

// The handler saved at the first delegation is the one in force before, read back through the
// table as it was installed (a Default or an Ignore as such, a Catch with its own action), and a
// Catch runs again on SIGINT once the child has ended; a SIGINT while the child ran is dropped.
// Also a handler installed meanwhile gives way to the saved one.
TEST_F(OwnHandlers, TheSavedHandlerComesBackAndRunsAfterwards) {
  const std::vector<sg::Handler> before = {sg::Default{}, sg::Ignore{}, sg::Catch{&countInterrupt}};
  for (const sg::Handler& h : before) {
    (void)sg::installHandler(SIGINT, h);
    sp::ProcessHandle ph = std::get<3>(sp::createProcess(delegating(sp::proc(U"sleep", {U"100"}))));
    EXPECT_TRUE(std::holds_alternative<sg::Ignore>(handlerOf(SIGINT)));
    sp::terminateProcess(ph);
    EXPECT_EQ(sp::waitForProcess(ph), ExitFailure(-15));
    sg::Handler after = handlerOf(SIGINT);
    EXPECT_EQ(after.index(), h.index());
    if (std::holds_alternative<sg::Catch>(h)) {
      EXPECT_TRUE(isMine(after));
    }
  }
  sp::ProcessHandle ph = std::get<3>(sp::createProcess(delegating(sp::proc(U"sleep", {U"100"}))));
  sg::raiseSignal(SIGINT);  // ignored: the child has the key
  // A handler installed while the child runs is replaced by the saved one when it ends.
  auto others = std::make_shared<std::atomic<int>>(0);
  (void)sg::installHandler(SIGINT, sg::Catch{[others] { others->fetch_add(1); }});
  sp::terminateProcess(ph);
  (void)sp::waitForProcess(ph);
  sg::raiseSignal(SIGINT);
  EXPECT_TRUE(spawn_fixture::eventually([] { return interrupts.load() == 1; }));
  platform::threadDelay(50000);
  EXPECT_EQ(interrupts.load(), 1);
  EXPECT_EQ(others->load(), 0);
  EXPECT_TRUE(keysMine());
}

// A disposition installed with a bare sigaction (no table entry of posixcall's) comes back whole
// after the delegating runners: handler, flags and mask, also a plain SIG_DFL or SIG_IGN, when 8
// threads run them at once and the delegations overlap. In a process of its own, whose signal
// dispositions are its own to change.
TEST(Delegation, BareSigactionDispositionsComeBack) {
  EXPECT_EQ(spawn_fixture::runScenario("Scenario.BareSigaction", "bare"), 0);
}

std::atomic<int> bareInterrupts{0};
void bareAction(int, siginfo_t*, void*) { bareInterrupts.fetch_add(1); }
void bareQuit(int) {}

struct Disposition {
  const char* name;
  struct sigaction interrupt;
  struct sigaction quit;
};

Disposition bare(const char* name, void (*interrupt)(int, siginfo_t*, void*), void (*quit)(int)) {
  Disposition d{name, {}, {}};
  if (interrupt != nullptr) {
    d.interrupt.sa_sigaction = interrupt;
    d.interrupt.sa_flags = SA_SIGINFO | SA_RESTART | SA_NODEFER;
  } else {
    d.interrupt.sa_handler = quit;  // SIG_DFL or SIG_IGN for both
  }
  sigemptyset(&d.interrupt.sa_mask);
  sigaddset(&d.interrupt.sa_mask, SIGUSR2);
  d.quit.sa_handler = quit;
  d.quit.sa_flags = SA_ONSTACK;
  sigemptyset(&d.quit.sa_mask);
  sigaddset(&d.quit.sa_mask, SIGTERM);
  return d;
}

// The kernel's record as the C library reads it back, for comparison.
std::string recordOf(int sig) {
  struct sigaction now {};
  ::sigaction(sig, nullptr, &now);
  std::string r = std::to_string(reinterpret_cast<std::uintptr_t>(now.sa_handler)) + " flags " +
                  std::to_string(now.sa_flags) + " mask";
  for (int s = 1; s < 65; ++s)
    if (sigismember(&now.sa_mask, s) == 1) r += " " + std::to_string(s);
  return r;
}

TEST(Scenario, BareSigaction) {
  if (!spawn_fixture::inScenario("bare")) GTEST_SKIP() << "runs in its own process";
  const std::vector<std::pair<const char*, std::function<void()>>> runners = {
      {"system", [] { EXPECT_EQ(sp::system(U"true"), ExitSuccess); }},
      {"rawSystem", [] { EXPECT_EQ(sp::rawSystem(U"true", {}), ExitSuccess); }},
      {"callProcess", [] { sp::callProcess(U"true", {}); }},
      {"callCommand", [] { sp::callCommand(U"true"); }},
  };
  const std::vector<Disposition> dispositions = {bare("handler", &bareAction, &bareQuit),
                                                 bare("SIG_DFL", nullptr, SIG_DFL),
                                                 bare("SIG_IGN", nullptr, SIG_IGN)};
  for (const Disposition& d : dispositions) {
    for (const auto& [name, run] : runners) {
      SCOPED_TRACE(std::string(d.name) + " " + name);
      ASSERT_EQ(::sigaction(SIGINT, &d.interrupt, nullptr), 0);
      ASSERT_EQ(::sigaction(SIGQUIT, &d.quit, nullptr), 0);
      const std::string interrupt = recordOf(SIGINT), quit = recordOf(SIGQUIT);
      std::vector<std::thread> threads;
      for (int t = 0; t < 8; ++t)
        threads.emplace_back([&run] {
          for (int i = 0; i < 3; ++i) run();
        });
      for (std::thread& t : threads) t.join();
      EXPECT_EQ(spx::detail::delegationCount(), 0);
      EXPECT_EQ(recordOf(SIGINT), interrupt);
      EXPECT_EQ(recordOf(SIGQUIT), quit);
    }
  }
  // The handler runs again.
  ASSERT_EQ(::sigaction(SIGINT, &dispositions[0].interrupt, nullptr), 0);
  sp::callCommand(U"true");
  bareInterrupts = 0;
  ::raise(SIGINT);
  EXPECT_EQ(bareInterrupts.load(), 1);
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
  interrupts = 0;
  (void)sg::installHandler(SIGINT, sg::Catch{&countInterrupt});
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
  EXPECT_TRUE(isMine(handlerOf(SIGINT)));
  ::kill(0, SIGINT);  // counted again now
  EXPECT_TRUE(spawn_fixture::eventually([] { return interrupts.load() == 1; }));
}

}  // namespace foundry::thread_delegate_test
