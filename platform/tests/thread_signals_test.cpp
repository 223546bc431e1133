// The runtime's signal table, its install call and the dispatcher: handlers run on threads of
// their own while the caller is blocked, deliveries carry their siginfo, once-only dispositions
// reset themselves, refused installs report errno, and the deadlock detector counts the
// dispatcher only while a handler is installed.
#include <platform/system/mvar.hpp>
#include <platform/system/signals.hpp>
#include <platform/system/thread.hpp>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "watchdog.hpp"

namespace foundry::thread_signals_test {

namespace {

using namespace platform;

SignalHandlerRef entryOf(std::function<void(const SignalDelivery&)> f) {
  return std::make_shared<SignalHandlerEntry>(SignalHandlerEntry{std::move(f), {}});
}

// The disposition of sig as the C library reports it: SIG_DFL, SIG_IGN or a handler.
bool isDefault(int sig) {
  struct sigaction sa {};
  ::sigaction(sig, nullptr, &sa);
  return sa.sa_handler == SIG_DFL;
}

void expectNoThreadLeft() {
  for (int i = 0; i < 2000 && liveThreadCount() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(liveThreadCount(), 0u);
}

// Restores SIGUSR1 to its default disposition and no entry at the end of a test.
struct RestoreUsr1 {
  ~RestoreUsr1() {
    installSignal(SIGUSR1, signalDefault, nullptr);
    swapSignalHandler(SIGUSR1, nullptr);
    expectNoThreadLeft();
  }
};

TEST(Signals, HandlerRunsOnAThreadOfItsOwnWhileTheCallerIsBlocked) {
  RestoreUsr1 restore;
  platform::testing::Watchdog dog;
  struct Seen {
    int signo;
    int code;
    pid_t pid;
    bool otherThread;
  };
  auto seen = newEmptyMVar<Seen>();
  std::thread::id raiser = std::this_thread::get_id();
  EXPECT_EQ(swapSignalHandler(SIGUSR1, entryOf([=](const SignalDelivery& d) {
                                siginfo_t info;
                                std::memcpy(&info, d.info, sizeof info);
                                putMVar(seen, Seen{d.signo(), info.si_code, info.si_pid,
                                                   std::this_thread::get_id() != raiser});
                              })),
            nullptr);
  EXPECT_EQ(installSignal(SIGUSR1, signalHandle, nullptr), signalDefault);
  // A thread raises after this one is blocked on the cell only the handler fills: the runtime
  // must not take it for a deadlock.
  forkIO([] {
    threadDelay(20'000);
    ::kill(::getpid(), SIGUSR1);
  });
  Seen s = takeMVar(seen);
  EXPECT_EQ(s.signo, SIGUSR1);
  EXPECT_EQ(s.code, SI_USER);
  EXPECT_EQ(s.pid, ::getpid());
  EXPECT_TRUE(s.otherThread);
  EXPECT_EQ(installSignal(SIGUSR1, signalHandle, nullptr), signalHandle);
}

TEST(Signals, OnceOnlyDispositionResetsAfterItsDelivery) {
  RestoreUsr1 restore;
  auto ran = newEmptyMVar<int>();
  swapSignalHandler(SIGUSR1, entryOf([=](const SignalDelivery& d) { putMVar(ran, d.signo()); }));
  EXPECT_EQ(installSignal(SIGUSR1, signalHandleOnce, nullptr), signalDefault);
  EXPECT_EQ(installSignal(SIGUSR1, signalHandleOnce, nullptr), signalHandleOnce);
  ASSERT_EQ(::raise(SIGUSR1), 0);
  EXPECT_EQ(takeMVar(ran), SIGUSR1);
  // The kernel put the default back as it delivered the signal.
  EXPECT_TRUE(isDefault(SIGUSR1));
  EXPECT_EQ(installSignal(SIGUSR1, signalIgnore, nullptr), signalDefault);
  EXPECT_EQ(installSignal(SIGUSR1, signalDefault, nullptr), signalIgnore);
}

TEST(Signals, RefusedInstallsReportTheirErrno) {
  struct Case {
    int sig;
    int code;
  } cases[] = {{SIGKILL, signalHandle}, {SIGSTOP, signalIgnore},          {0, signalDefault},
               {65, signalHandle},      {runtimeSignal(), signalDefault}, {SIGUSR2, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sig);
    errno = 0;
    EXPECT_EQ(installSignal(c.sig, c.code, nullptr), signalError);
    EXPECT_EQ(errno, EINVAL);
  }
  EXPECT_EQ(runtimeSignal(), SIGURG);
  EXPECT_TRUE(isDefault(SIGUSR2));
  // Numbers without an entry set nothing.
  EXPECT_EQ(swapSignalHandler(0, entryOf([](const SignalDelivery&) {})), nullptr);
  EXPECT_EQ(swapSignalHandler(65, entryOf([](const SignalDelivery&) {})), nullptr);
}

TEST(Signals, EmptyTableLetsTheDeadlockDetectorSeeABlockedThread) {
  platform::testing::Watchdog dog;
  RestoreUsr1 restore;
  swapSignalHandler(SIGUSR1, entryOf([](const SignalDelivery&) {}));
  installSignal(SIGUSR1, signalHandle, nullptr);
  // A handler is installed: a blocked thread could be woken by it, so a wait is not a deadlock.
  auto never = newEmptyMVar<int>();
  auto done = newEmptyMVar<bool>();
  ThreadId waiter = forkIO([=] {
    try {
      takeMVar(never);
      putMVar(done, false);
    } catch (const AsyncException&) {
      putMVar(done, true);
    }
  });
  threadDelay(50'000);
  killThread(waiter);
  EXPECT_TRUE(takeMVar(done));
  // Without entries the dispatcher can wake nobody.
  installSignal(SIGUSR1, signalDefault, nullptr);
  swapSignalHandler(SIGUSR1, nullptr);
  EXPECT_THROW(takeMVar(never), BlockedIndefinitelyOnMVar);
}

TEST(Signals, AHandlerThreadMayBlockWithoutHoldingUpLaterDeliveries) {
  RestoreUsr1 restore;
  auto gate = newEmptyMVar<Unit>();
  auto count = std::make_shared<std::atomic<int>>(0);
  auto second = newEmptyMVar<Unit>();
  swapSignalHandler(SIGUSR1, entryOf([=](const SignalDelivery&) {
                      if (count->fetch_add(1) == 0) {
                        takeMVar(gate);  // the first run waits until the second has run
                      } else {
                        putMVar(second, Unit{});
                      }
                    }));
  installSignal(SIGUSR1, signalHandle, nullptr);
  ::raise(SIGUSR1);
  while (count->load() == 0) threadDelay(1000);
  ::raise(SIGUSR1);
  takeMVar(second);
  putMVar(gate, Unit{});
  EXPECT_EQ(count->load(), 2);
}

TEST(Signals, StoppedChildWordIsProcessWide) {
  std::atomic<Word64>& w = nocldstop();
  EXPECT_EQ(&w, &nocldstop());
  Word64 old = w.exchange(1);
  EXPECT_EQ(nocldstop().load(), 1u);
  w.store(old);
}

}  // namespace

}  // namespace foundry::thread_signals_test
