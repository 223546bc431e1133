// System.Posix.Signals, its handlers: what `installHandler` hands back, handlers running on
// threads of their own while the main thread is blocked, a storm of signals, SIGCHLD's
// information against waitpid's view of the same children, the stopped-child flag, refused
// installs, sending, waiting and the alarm clock.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <platform/system/mvar.hpp>
#include <platform/system/signals.hpp>
#include <platform/system/thread.hpp>

#include "System/Posix/Signals.hpp"
#include "expect_throw.hpp"
#include "process_fixture.hpp"

namespace foundry::thread_signals_test {

namespace sg = system_posix_signals;
namespace pr = system_posix_process;
namespace pi = system_posix_process_internals;
using posix_fixture::expectErrnoRecord;
using posix_fixture::ioErrorOf;
using process_fixture::ProcessStatus;
using process_fixture::statusOf;

// Puts the default disposition (and no table entry) back on the signals a test used, and waits
// for the handler threads it started to end.
struct Restore {
  std::initializer_list<int> sigs;
  ~Restore() {
    for (int s : sigs) sg::installHandler(s, sg::Default{});
    for (int i = 0; i < 2000 && platform::liveThreadCount() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(platform::liveThreadCount(), 0u);
  }
};

std::size_t kindOf(const sg::Handler& h) { return h.index(); }
enum Kind { kDefault, kIgnore, kCatch, kCatchOnce, kCatchInfo, kCatchInfoOnce };

bool hasDefaultDisposition(int sig) {
  struct sigaction sa {};
  ::sigaction(sig, nullptr, &sa);
  return sa.sa_handler == SIG_DFL;
}

TEST(InstallHandler, HandsBackWhatWasInForce) {
  Restore restore{{SIGUSR1, SIGUSR2}};
  ASSERT_TRUE(hasDefaultDisposition(SIGUSR1));
  sg::Handler first = sg::installHandler(sg::sigUSR1, sg::Ignore{});
  EXPECT_EQ(kindOf(first), kDefault);
  EXPECT_EQ(kindOf(sg::installHandler(sg::sigUSR1, first)), kIgnore);
  EXPECT_TRUE(hasDefaultDisposition(SIGUSR1));
  // A Catch comes back holding the same action.
  auto ran = std::make_shared<std::atomic<int>>(0);
  sg::installHandler(sg::sigUSR1, sg::Catch{[ran] { ++*ran; }});
  sg::Handler back = sg::installHandler(sg::sigUSR1, sg::Default{});
  ASSERT_EQ(kindOf(back), kCatch);
  std::get<sg::Catch>(back).action();
  EXPECT_EQ(ran->load(), 1);
  // Each kind comes back as itself, with a mask given or not.
  for (int k = kCatch; k <= kCatchInfoOnce; ++k) {
    SCOPED_TRACE(k);
    sg::Handler h = k == kCatch       ? sg::Handler(sg::Catch{[] {}})
                    : k == kCatchOnce ? sg::Handler(sg::CatchOnce{[] {}})
                    : k == kCatchInfo
                        ? sg::Handler(sg::CatchInfo{[](const sg::SignalInfo&) {}})
                        : sg::Handler(sg::CatchInfoOnce{[](const sg::SignalInfo&) {}});
    sg::installHandler(sg::sigUSR2, h,
                       k % 2 == 0 ? std::optional(sg::fullSignalSet()) : std::nullopt);
    EXPECT_EQ(kindOf(sg::installHandler(sg::sigUSR2, sg::Ignore{})), static_cast<std::size_t>(k));
  }
  // A plain action that another user put in the table reads as Catch of it; anything else as
  // Default; a caught signal without an entry as Ignore.
  platform::swapSignalHandler(
      SIGUSR2, std::make_shared<platform::SignalHandlerEntry>(platform::SignalHandlerEntry{
                   [](const platform::SignalDelivery&) {},
                   std::any(std::function<void()>([ran] { *ran = 7; }))}));
  platform::installSignal(SIGUSR2, platform::signalHandle, nullptr);
  sg::Handler plain = sg::installHandler(sg::sigUSR2, sg::Ignore{});
  ASSERT_EQ(kindOf(plain), kCatch);
  std::get<sg::Catch>(plain).action();
  EXPECT_EQ(ran->load(), 7);
  platform::swapSignalHandler(
      SIGUSR2, std::make_shared<platform::SignalHandlerEntry>(platform::SignalHandlerEntry{
                   [](const platform::SignalDelivery&) {}, std::any(42)}));
  platform::installSignal(SIGUSR2, platform::signalHandle, nullptr);
  EXPECT_EQ(kindOf(sg::installHandler(sg::sigUSR2, sg::Ignore{})), kDefault);
  platform::installSignal(SIGUSR2, platform::signalHandle, nullptr);
  EXPECT_EQ(kindOf(sg::installHandler(sg::sigUSR2, sg::Default{})), kIgnore);
}

TEST(InstallHandler, IgnoreAndRestoreAsTheInterruptDelegationDoes) {
  sg::Handler oldInt = sg::installHandler(sg::keyboardSignal, sg::Ignore{});
  sg::Handler oldQuit = sg::installHandler(sg::keyboardTermination, sg::Ignore{});
  struct sigaction sa {};
  ::sigaction(SIGINT, nullptr, &sa);
  EXPECT_EQ(sa.sa_handler, SIG_IGN);
  sg::installHandler(sg::keyboardSignal, oldInt);
  sg::installHandler(sg::keyboardTermination, oldQuit);
  EXPECT_TRUE(hasDefaultDisposition(SIGINT));
  EXPECT_TRUE(hasDefaultDisposition(SIGQUIT));
}

TEST(InstallHandler, RefusedInstallRaisesAndLeavesTheTableAsItWas) {
  Restore restore{{}};
  for (int sig : {sg::sigKILL, sg::sigSTOP, sg::sigURG, 0, 65}) {
    SCOPED_TRACE(sig);
    expectErrnoRecord(ioErrorOf([&] { sg::installHandler(sig, sg::Catch{[] {}}); }), EINVAL,
                      U"installHandler", std::nullopt);
    expectErrnoRecord(ioErrorOf([&] { sg::installHandler(sig, sg::Default{}); }), EINVAL,
                      U"installHandler", std::nullopt);
    EXPECT_EQ(platform::swapSignalHandler(sig, nullptr), nullptr);
  }
  // The runtime's own signal still breaks an interruptible call.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  auto done = platform::newEmptyMVar<bool>();
  platform::ThreadId reader = platform::forkIO([=] {
    try {
      char c;
      platform::interruptibleCall([&]() -> long { return ::read(fds[0], &c, 1); });
      platform::putMVar(done, false);
    } catch (const platform::AsyncException&) {
      platform::putMVar(done, true);
    }
  });
  platform::threadDelay(20'000);
  platform::killThread(reader);
  EXPECT_TRUE(platform::takeMVar(done));
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(Handlers, RunOnThreadsOfTheirOwnWhileTheMainThreadIsBlocked) {
  Restore restore{{SIGUSR1}};
  auto got = platform::newEmptyMVar<std::pair<std::uint64_t, int>>();
  std::uint64_t main = platform::myThreadId().number();
  sg::installHandler(sg::sigUSR1, sg::CatchInfo{[got](const sg::SignalInfo& i) {
                       platform::putMVar(got,
                                         std::pair(platform::myThreadId().number(),
                                                   static_cast<int>(i.siginfoSpecific.index())));
                     }});
  // Another process signals this one while this thread waits on the cell.
  platform::ProcessID parent = pr::getProcessID();
  platform::ProcessID sender = pr::forkProcess([parent] {
    platform::threadDelay(30'000);
    sg::signalProcess(sg::sigUSR1, parent);
  });
  auto [thread, specific] = platform::takeMVar(got);
  EXPECT_NE(thread, main);
  EXPECT_EQ(specific, 0);  // NoSignalSpecificInfo
  EXPECT_EQ(pr::getProcessStatus(true, false, sender),
            std::optional<ProcessStatus>(process_fixture::Exited{platform::ExitSuccess}));
  EXPECT_THROW_TEXT(sg::siginfoPid(sg::NoSignalSpecificInfo{}), platform::RecSelError,
                    U"No match in record selector siginfoPid");
  EXPECT_THROW_TEXT(sg::siginfoUid(sg::NoSignalSpecificInfo{}), platform::RecSelError,
                    U"No match in record selector siginfoUid");
  EXPECT_THROW_TEXT(sg::siginfoStatus(sg::NoSignalSpecificInfo{}), platform::RecSelError,
                    U"No match in record selector siginfoStatus");
}

TEST(Handlers, StormRunsAtLeastOnceAndNeverMoreOftenThanSent) {
  Restore restore{{SIGUSR1, SIGUSR2}};
  constexpr int kSent = 10'000;
  struct Runs {
    std::mutex m;
    std::set<std::uint64_t> threads;
    std::atomic<int> count{0};
  };
  auto runs = std::make_shared<Runs>();
  sg::installHandler(sg::sigUSR1, sg::Catch{[runs] {
                       {
                         std::lock_guard<std::mutex> g(runs->m);
                         runs->threads.insert(platform::myThreadId().number());
                       }
                       ++runs->count;
                       platform::threadDelay(200);  // a handler may block
                     }});
  auto last = platform::newEmptyMVar<platform::Unit>();
  sg::installHandler(sg::sigUSR2,
                     sg::CatchOnce{[last] { platform::putMVar(last, platform::Unit{}); }});
  platform::ProcessID parent = pr::getProcessID();
  platform::ProcessID sender = pr::forkProcess([parent] {
    for (int k = 0; k < kSent; ++k) ::kill(parent, SIGUSR1);
    ::kill(parent, SIGUSR2);
  });
  platform::takeMVar(last);
  EXPECT_TRUE(pr::getProcessStatus(true, false, sender).has_value());
  // Let the last runs finish.
  for (int seen = -1; seen != runs->count.load();) {
    seen = runs->count.load();
    platform::threadDelay(50'000);
  }
  sg::installHandler(sg::sigUSR1, sg::Default{});
  int n = runs->count.load();
  EXPECT_GE(n, 1);
  EXPECT_LE(n, kSent);
  std::lock_guard<std::mutex> g(runs->m);
  EXPECT_EQ(runs->threads.size(), static_cast<std::size_t>(n));
}

TEST(Handlers, SigChldInformationMatchesWaitpidOnTheSameChildren) {
  Restore restore{{SIGCHLD}};
  posix_fixture::TempDir dir;
  auto infos = platform::newEmptyMVar<sg::SignalInfo>();
  sg::installHandler(sg::sigCHLD, sg::CatchInfo{[infos](const sg::SignalInfo& i) {
                       platform::putMVar(infos, i);
                     }});
  std::string where = dir.path();
  struct Case {
    const char* what;
    std::function<void()> child;
    int signal;  // sent by the parent, 0 for none
  };
  std::vector<Case> cases = {
      {"exits", [] { ::_exit(42); }, 0},
      {"killed",
       [] {
         for (;;) ::pause();
       },
       SIGKILL},
      {"dumped",
       [where] {
         rlimit r{RLIM_INFINITY, RLIM_INFINITY};
         ::setrlimit(RLIMIT_CORE, &r);
         if (::chdir(where.c_str()) != 0) ::_exit(90);
         ::execl("/bin/sh", "sh", "-c", "kill -SEGV $$", static_cast<char*>(nullptr));
       },
       0},
      {"stopped",
       [] {
         for (;;) ::pause();
       },
       SIGSTOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::ProcessID pid = pr::forkProcess(c.child);
    if (c.signal != 0) ::kill(pid, c.signal);
    // The delivery first: a wait that takes a child's stop before the stop's report is made
    // leaves a report whose signal is 0 (seen with a child of several threads, as under the
    // thread sanitizer, where the report comes once its last thread has stopped).
    sg::SignalInfo i = platform::takeMVar(infos);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    EXPECT_EQ(i.siginfoSignal, SIGCHLD);
    EXPECT_EQ(sg::siginfoPid(i.siginfoSpecific), pid);
    EXPECT_EQ(sg::siginfoUid(i.siginfoSpecific), ::getuid());
    EXPECT_EQ(sg::siginfoStatus(i.siginfoSpecific), pi::decipherWaitStatus(status))
        << process_fixture::shown(sg::siginfoStatus(i.siginfoSpecific));
    if (WIFSTOPPED(status)) {
      // Killed while stopped: no continued report in between.
      ::kill(pid, SIGKILL);
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_EQ(sg::siginfoStatus(platform::takeMVar(infos).siginfoSpecific),
                ProcessStatus(process_fixture::Terminated{SIGKILL, false}));
    }
  }
  // Kept: a continued child has no `ProcessStatus`; its delivery's status is undecodable.
  EXPECT_THROW(
      (void)pi::decipherWaitStatus(pi::detail::waitStatusOfChildSignal(CLD_CONTINUED, SIGCONT)),
      platform::IOException);
}

TEST(StoppedChildFlag, FalseKeepsStopsFromRaisingSigchld) {
  // In a child of its own, whose flag starts as a fresh process's does.
  ProcessStatus s = statusOf([] {
    platform::nocldstop().store(0);
    if (!sg::queryStoppedChildFlag()) ::_exit(10);
    if (!sg::setStoppedChildFlag(false)) ::_exit(11);
    if (sg::queryStoppedChildFlag()) ::_exit(12);
    auto stops = std::make_shared<std::atomic<int>>(0);
    auto ends = platform::newEmptyMVar<platform::Unit>();
    sg::installHandler(
        sg::sigCHLD, sg::CatchInfo{[=](const sg::SignalInfo& i) {
          if (std::holds_alternative<pi::Stopped>(sg::siginfoStatus(i.siginfoSpecific)))
            ++*stops;
          else
            platform::putMVar(ends, platform::Unit{});
        }});
    platform::ProcessID g = pr::forkProcess([] {
      for (;;) ::pause();
    });
    ::kill(g, SIGSTOP);
    int status = 0;
    ::waitpid(g, &status, WUNTRACED);
    platform::threadDelay(50'000);
    ::kill(g, SIGKILL);
    ::waitpid(g, &status, 0);
    platform::takeMVar(ends);
    if (stops->load() != 0) ::_exit(13);
    if (sg::setStoppedChildFlag(true)) ::_exit(14);
  });
  EXPECT_EQ(s, ProcessStatus(process_fixture::Exited{platform::ExitSuccess}))
      << process_fixture::shown(s);
}

TEST(Signalling, SendingToProcessesAndGroups) {
  sg::signalProcess(sg::nullSignal, pr::getProcessID());
  sg::signalProcessGroup(sg::nullSignal, pr::getProcessGroupID());
  const int none = 0x3fffffff;
  expectErrnoRecord(ioErrorOf([&] { sg::signalProcess(sg::nullSignal, none); }), ESRCH,
                    U"signalProcess", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { sg::signalProcessGroup(sg::sigINT, none); }), ESRCH,
                    U"signalProcessGroup", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { sg::raiseSignal(-3); }), EINVAL, U"raiseSignal", std::nullopt);
  // A group of children signalled at once.
  platform::ProcessID leader = pr::forkProcess([] {
    ::setpgid(0, 0);
    for (;;) ::pause();
  });
  ::setpgid(leader, leader);
  sg::signalProcessGroup(sg::sigTERM, leader);
  EXPECT_EQ(pr::getProcessStatus(true, false, leader),
            std::optional<ProcessStatus>(process_fixture::Terminated{SIGTERM, false}));
}

TEST(Signalling, AwaitSignalReturnsOnceTheHandlerRan) {
  Restore restore{{SIGUSR1}};
  sg::SignalSet before = sg::getSignalMask();
  auto ran = platform::newEmptyMVar<platform::Unit>();
  sg::installHandler(sg::sigUSR1, sg::Catch{[ran] { platform::putMVar(ran, platform::Unit{}); }});
  sg::blockSignals(sg::addSignal(sg::sigUSR1, sg::emptySignalSet()));
  sg::raiseSignal(sg::sigUSR1);  // pending until the wait lets it in
  sg::awaitSignal(sg::deleteSignal(sg::sigUSR1, sg::fullSignalSet()));
  platform::takeMVar(ran);
  EXPECT_FALSE(sg::inSignalSet(sg::sigUSR1, sg::getPendingSignals()));
  EXPECT_TRUE(sg::inSignalSet(sg::sigUSR1, sg::getSignalMask()));
  // Without a set: the current mask, which lets SIGUSR1 in. Another thread signals this one
  // until the wait is over (a signal that came before the wait began would not end it).
  sg::setSignalMask(before);
  auto count = std::make_shared<std::atomic<int>>(0);
  sg::installHandler(sg::sigUSR1, sg::Catch{[count] { ++*count; }});
  std::atomic<bool> over{false};
  pthread_t self = ::pthread_self();
  std::thread sender([&] {
    while (!over.load()) {
      ::pthread_kill(self, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  sg::awaitSignal(std::nullopt);
  over.store(true);
  sender.join();
  while (count->load() == 0) platform::threadDelay(1000);
}

TEST(Signalling, AlarmClock) {
  ProcessStatus s = statusOf([] {
    if (sg::scheduleAlarm(0) != 0) ::_exit(10);
    if (sg::scheduleAlarm(100) != 0) ::_exit(11);
    platform::Int left = sg::scheduleAlarm(0);
    if (left < 99 || left > 100) ::_exit(12);
    if (sg::scheduleAlarm(0) != 0) ::_exit(13);
    sg::scheduleAlarm(1);
    for (;;) ::pause();
  });
  EXPECT_EQ(s, ProcessStatus(process_fixture::Terminated{SIGALRM, false}))
      << process_fixture::shown(s);
}

}  // namespace foundry::thread_signals_test
