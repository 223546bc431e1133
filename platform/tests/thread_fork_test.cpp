// The process-fork facility and the waits on children: the child's runtime is the forking
// thread alone (cells pass the gone threads' waits by, the deadlock detector counts the child's
// thread, throws to gone threads return), its signal dispatcher is its own, output the parent
// held back is not written twice, an exception ends the child with its text; waits on a child
// are interruptible points.
#include <platform/system/handle.hpp>
#include <platform/system/mvar.hpp>
#include <platform/system/process.hpp>
#include <platform/system/signals.hpp>
#include <platform/system/stm.hpp>
#include <platform/system/thread.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "watchdog.hpp"

#if defined(__SANITIZE_THREAD__)
// Children of this multi-threaded program start threads of their own (the signal dispatcher,
// forked threads), which ThreadSanitizer refuses by default.
namespace foundry {
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }
}  // namespace foundry
#endif

namespace foundry::thread_fork_test {

namespace {

using namespace platform;

// Waits for the child and gives its raw status.
int reap(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitProcess(pid, status, 0), pid);
  return status;
}

// Everything read from fd until its end.
std::string drain(int fd) {
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<std::size_t>(n));
  return out;
}

void expectNoThreadLeft() {
  for (int i = 0; i < 2000 && liveThreadCount() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(liveThreadCount(), 0u);
}

TEST(ForkProcess, ChildEndsWithZeroAfterItsBodyAndOneAfterAnException) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t ok = forkProcess([] {});
  ASSERT_GT(ok, 0);
  int s = reap(ok);
  EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << s;
  pid_t bad = forkProcess([w = fds[1]] {
    ::dup2(w, 2);
    throw ErrorCall(U"the child gave up");
  });
  ::close(fds[1]);
  std::string text = drain(fds[0]);
  ::close(fds[0]);
  s = reap(bad);
  EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 1) << s;
  EXPECT_EQ(text, std::string(program_invocation_short_name) + ": the child gave up\n");
}

TEST(ForkProcess, ChildRuntimeIsTheForkingThreadAlone) {
  platform::testing::Watchdog dog;
  // In the parent a thread waits to take from a cell, and another runs (it could wake others).
  auto cell = newEmptyMVar<int>();
  auto stop = std::make_shared<std::atomic<bool>>(false);
  ThreadId taker = forkIO([=] { static_cast<void>(takeMVar(cell)); });
  ThreadId runner = forkIO([=] {
    while (!stop->load()) threadDelay(1000);
  });
  threadDelay(20'000);
  pid_t pid = forkProcess([=] {
    // The gone taker's wait is passed by: the value stays for this thread.
    putMVar(cell, 7);
    if (takeMVar(cell) != 7) ::_exit(10);
    // A throw to a thread that is gone returns at once.
    killThread(taker);
    // No thread but this one can fill a cell: waiting on one is a deadlock.
    try {
      takeMVar(newEmptyMVar<int>());
      ::_exit(11);
    } catch (const BlockedIndefinitelyOnMVar&) {
    }
    // Threads forked in the child run and are counted there.
    if (liveThreadCount() != 0) ::_exit(12);
    auto back = newEmptyMVar<int>();
    forkIO([=] { putMVar(back, 3); });
    if (takeMVar(back) != 3) ::_exit(13);
  });
  ASSERT_GT(pid, 0);
  int s = reap(pid);
  EXPECT_TRUE(WIFEXITED(s)) << s;
  EXPECT_EQ(WEXITSTATUS(s), 0);
  stop->store(true);
  putMVar(cell, 1);
  static_cast<void>(runner);
  expectNoThreadLeft();
}

// Forks while other threads commit transactions over the same variables: no child finds a
// variable locked by a commit of a thread it does not have.
TEST(ForkProcess, ChildFindsNoVariableLockedByTheParentsCommits) {
  platform::testing::Watchdog dog;
  auto a = newTVarIO(0L);
  auto b = newTVarIO(std::string("x"));
  auto stop = std::make_shared<std::atomic<bool>>(false);
  // The committing threads are stopped and joined however the test ends.
  struct Committers {
    std::shared_ptr<std::atomic<bool>> stop;
    std::vector<std::thread> ts;
    ~Committers() {
      stop->store(true);
      for (auto& t : ts) t.join();
    }
  } committers{stop, {}};
  auto& ts = committers.ts;
  for (int t = 0; t < 3; ++t)
    ts.emplace_back([=] {
      auto both = platform::then(modifyTVar(a, [](long x) { return x + 1; }),
                                 modifyTVar(b, [](const std::string& s) {
                                   return s.size() > 64 ? std::string("x") : s + "y";
                                 }));
      while (!stop->load()) {
        atomically(both);
        atomically(modifyTVar(a, [](long x) { return x - 1; }));
        static_cast<void>(readTVarIO(b));
      }
    });
  // (Under the thread sanitizer a fork copies its shadow of the whole process: fewer of them.)
#if defined(__SANITIZE_THREAD__)
  constexpr int kForks = 10;
#else
  constexpr int kForks = 40;
#endif
  for (int i = 0; i < kForks; ++i) {
    pid_t pid = forkProcess([=] {
      atomically(platform::then(modifyTVar(a, [](long x) { return x + 1; }),
                                writeTVar(b, std::string("child"))));
      atomically(writeTVar(a, 5L));
      if (readTVarIO(a) != 5 || readTVarIO(b) != "child") ::_exit(10);
    });
    ASSERT_GT(pid, 0) << std::strerror(errno);
    int s = reap(pid);
    EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << s;
  }
}

TEST(ForkProcess, ChildDeliveriesGoToItsOwnDispatcher) {
  auto parentRuns = std::make_shared<std::atomic<int>>(0);
  auto childSeen = newEmptyMVar<int>();
  swapSignalHandler(SIGUSR2, std::make_shared<SignalHandlerEntry>(
                                 SignalHandlerEntry{[=](const SignalDelivery& d) {
                                                      ++*parentRuns;
                                                      putMVar(childSeen, d.signo());
                                                    },
                                                    {}}));
  installSignal(SIGUSR2, signalHandle, nullptr);
  pid_t parent = ::getpid();
  pid_t pid = forkProcess([=] {
    ::raise(SIGUSR2);
    if (takeMVar(childSeen) != SIGUSR2) ::_exit(10);
    if (::getpid() == parent) ::_exit(11);
  });
  ASSERT_GT(pid, 0);
  int s = reap(pid);
  EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << s;
  // The child's delivery ran nothing here.
  threadDelay(20'000);
  EXPECT_EQ(parentRuns->load(), 0);
  EXPECT_EQ(tryTakeMVar(childSeen), std::nullopt);
  installSignal(SIGUSR2, signalDefault, nullptr);
  swapSignalHandler(SIGUSR2, nullptr);
  expectNoThreadLeft();
}

TEST(ForkProcess, OutputHeldBackByTheParentIsWrittenOnce) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // A go-between whose standard output is the pipe holds "parent " back, forks a child that
  // writes a line, waits for it and then writes its own output out.
  pid_t between = forkProcess([=] {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    hSetBuffering(stdout_(), BlockBuffering());
    hPutStr(stdout_(), U"parent ");
    pid_t child = forkProcess([] { hPutStr(stdout_(), U"child\n"); });
    int s = 0;
    waitProcess(child, s, 0);
  });
  ::close(fds[1]);
  std::string out = drain(fds[0]);
  ::close(fds[0]);
  reap(between);
  EXPECT_EQ(out, "child\nparent ");
}

TEST(WaitProcess, WaitsForOneChildOrAnyAndAreInterruptible) {
  platform::testing::Watchdog dog;
  for (int options : {0, WUNTRACED}) {
    SCOPED_TRACE(options);
    for (bool anyChild : {false, true}) {
      SCOPED_TRACE(anyChild);
      pid_t pid = forkProcess([] { ::pause(); });
      ASSERT_GT(pid, 0);
      auto result = newEmptyMVar<std::string>();
      ThreadId waiter = forkIO([=] {
        int s = 0;
        try {
          waitProcess(anyChild ? -1 : pid, s, options);
          putMVar(result, std::string("returned"));
        } catch (const AsyncException&) {
          putMVar(result, std::string("killed"));
        }
      });
      threadDelay(30'000);
      killThread(waiter);
      EXPECT_EQ(takeMVar(result), "killed");
      ::kill(pid, SIGKILL);
      int s = reap(pid);
      EXPECT_TRUE(WIFSIGNALED(s) && WTERMSIG(s) == SIGKILL);
    }
  }
  int s = 0;
  errno = 0;
  EXPECT_EQ(waitProcess(::getpid(), s, 0), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(waitProcess(-1, s, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  expectNoThreadLeft();
}

}  // namespace

}  // namespace foundry::thread_fork_test
