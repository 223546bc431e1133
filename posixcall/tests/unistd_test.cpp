// System.Posix.Unistd and System.Posix.Time: the identity against uname(1), the system
// variables against getconf(1), sleeps that signals interrupt, synchronising files, the epoch.
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <platform/system/thread.hpp>

#include "System/Posix/Signals.hpp"
#include "System/Posix/Time.hpp"
#include "System/Posix/Unistd.hpp"
#include "posix_fixture.hpp"

// The C library's sysconf, interposed for this test program: while `indeterminate` holds, every
// variable answers -1 and leaves errno alone, as a variable without a determinate limit does
// (the child limit under an unlimited process count, which a container may not allow).
namespace foundry::unistd_test {
// Read by the sysconf below on every call in the process. A test that sets it has to clear it
// again before it or a later test needs a real value.
std::atomic<bool> indeterminate{false};
}  // namespace foundry::unistd_test
// glibc's second name for the same function. The replacement forwards to it because calling
// sysconf there would call itself without end.
extern "C" long __sysconf(int);
namespace foundry {
// C linkage gives this the plain symbol sysconf in spite of the namespace, and the program's own
// definition is found before the shared C library's, so library code under test reaches it too.
// The noexcept agrees with glibc's declaration.
extern "C" long sysconf(int name) noexcept {
  if (unistd_test::indeterminate.load()) return -1;
  return __sysconf(name);
}

namespace unistd_test {

namespace un = system_posix_unistd;
namespace sg = system_posix_signals;
using platform::Integer;
using posix_fixture::commandOutput;
using posix_fixture::expectErrnoRecord;
using posix_fixture::ioErrorOf;

// Drops newlines and spaces at the end only. A command that failed becomes "<failed>", so a
// comparison fails with readable text instead of reading an empty optional.
std::string trimmed(std::optional<std::string> s) {
  if (!s) return "<failed>";
  while (!s->empty() && (s->back() == '\n' || s->back() == ' ')) s->pop_back();
  return *s;
}

TEST(SystemID, FieldsInUnamesOrder) {
  un::SystemID id = un::getSystemID();
  EXPECT_EQ(platform::utf8(un::systemName(id)), trimmed(commandOutput("uname -s")));
  EXPECT_EQ(platform::utf8(un::nodeName(id)), trimmed(commandOutput("uname -n")));
  EXPECT_EQ(platform::utf8(un::release(id)), trimmed(commandOutput("uname -r")));
  EXPECT_EQ(platform::utf8(un::version(id)), trimmed(commandOutput("uname -v")));
  EXPECT_EQ(platform::utf8(un::machine(id)), trimmed(commandOutput("uname -m")));
  // uname -a starts with the five in this order.
  std::string all = trimmed(commandOutput("uname -a"));
  std::string five = platform::utf8(id.systemName + U" " + id.nodeName + U" " + id.release + U" " +
                                    id.version + U" " + id.machine);
  // uname -a goes on after these five, so only its start is compared. If the output is shorter,
  // substr returns what there is and the comparison fails.
  EXPECT_EQ(all.substr(0, five.size()), five);
}

TEST(SysVar, EveryVariableAsGetconfGivesIt) {
  const std::pair<un::SysVar, const char*> vars[] = {{un::ArgumentLimit, "ARG_MAX"},
                                                     {un::ChildLimit, "CHILD_MAX"},
                                                     {un::ClockTick, "CLK_TCK"},
                                                     {un::GroupLimit, "NGROUPS_MAX"},
                                                     {un::OpenFileLimit, "OPEN_MAX"},
                                                     {un::PosixVersion, "_POSIX_VERSION"},
                                                     {un::HasSavedIDs, "_POSIX_SAVED_IDS"},
                                                     {un::HasJobControl, "_POSIX_JOB_CONTROL"}};
  for (auto [v, name] : vars) {
    SCOPED_TRACE(name);
    std::string want = trimmed(commandOutput(std::string("getconf ") + name));
    Integer got = un::getSysVar(v);
    // getconf prints this word for a variable without a value, which getSysVar reports as -1.
    if (want == "undefined")
      EXPECT_EQ(got, Integer(-1));
    else
      EXPECT_EQ(got.toString(), want);
  }
  EXPECT_EQ(un::getSysVar(un::ClockTick), Integer(::sysconf(_SC_CLK_TCK)));
  EXPECT_EQ(un::getSysVar(un::PosixVersion), Integer(::sysconf(_SC_VERSION)));
}

TEST(SysVar, IndeterminateLimitIsNoLimitWhateverErrnoHeld) {
  // Mended: errno is cleared before the call; a stale one made this an error.
  indeterminate.store(true);
  // sysconf returns -1 both for an error and for no limit, and errno alone tells them apart. The
  // leftover value must not be mistaken for the call's own.
  errno = EBADF;
  Integer got = un::getSysVar(un::ChildLimit);
  // Cleared before the checks, so that the second look-up gets through to the C library.
  indeterminate.store(false);
  EXPECT_EQ(got, Integer(-1));
  // Without the stand-in, the real limit.
  EXPECT_GT(un::getSysVar(un::ChildLimit), Integer(0));
}

// Sends SIGUSR1 to a thread after a delay, once.
struct Interrupter {
  // pthread_self() is evaluated in the constructing thread, so the signal goes to the thread that
  // is about to sleep, not to the helper.
  explicit Interrupter(std::chrono::milliseconds after)
      : target(::pthread_self()), t([this, after] {
          std::this_thread::sleep_for(after);
          ::pthread_kill(target, SIGUSR1);
        }) {}
  // Waits until the signal has been sent, so each block in the test below ends with exactly one
  // more signal behind it.
  ~Interrupter() { t.join(); }
  // Has to stay declared before t: members are initialised in this order, and the new thread reads
  // target through this.
  pthread_t target;
  std::thread t;
};

TEST(Sleeping, SignalsEndSleepButNotNanosleep) {
  auto runs = std::make_shared<std::atomic<int>>(0);
  // Installed before the first Interrupter starts, as SIGUSR1's default action ends the process.
  // The lambda shares ownership of the counter because it runs on a thread of its own.
  sg::Handler old = sg::installHandler(sg::sigUSR1, sg::Catch{[runs] { ++*runs; }});
  using Clock = std::chrono::steady_clock;
  EXPECT_EQ(un::sleep(0), 0);
  EXPECT_EQ(un::sleep(-4), 0);
  {
    Interrupter i(std::chrono::milliseconds(200));
    platform::Int left = un::sleep(3);
    // The signal comes about 0.2 s into 3 s, leaving 2.8 s; in whole seconds that is 2 or 3,
    // depending on rounding.
    EXPECT_GE(left, 2);
    EXPECT_LE(left, 3);
  }
  {
    auto start = Clock::now();
    Interrupter i(std::chrono::milliseconds(300));
    // Interrupted after about 300 ms, it has to go on for the remaining 1.2 s; returning at the
    // signal would fail the check below.
    un::nanosleep(Integer(1'500'000'000));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));
  }
  {
    auto start = Clock::now();
    Interrupter i(std::chrono::milliseconds(50));
    un::usleep(250'000);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
  }
  auto start = Clock::now();
  un::nanosleep(Integer(0));
  un::usleep(0);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
  while (runs->load() < 3) platform::threadDelay(1000);
  // The old handler goes back only once three runs are counted, one for each Interrupter, since
  // handlers may still be running after the sleeps have returned.
  sg::installHandler(sg::sigUSR1, old);
}

TEST(Sleeping, NegativeIntervalsFail) {
  // Floor division: -1 ns is -1 s and 999999999 ns, which the C library refuses.
  expectErrnoRecord(ioErrorOf([] { un::nanosleep(Integer(-1)); }), EINVAL, U"nanosleep",
                    std::nullopt);
  // -1 µs is -1000 ns, so -1 s and 999999000 ns. The error carries nanosleep's name, not usleep's.
  expectErrnoRecord(ioErrorOf([] { un::usleep(-1); }), EINVAL, U"nanosleep", std::nullopt);
}

TEST(FileSynchronise, FlushesOpenFilesAndRefusesClosedOnes) {
  posix_fixture::TempDir dir;
  int fd = ::open((dir / "f").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "x", 1), 1);
  // Returning without an exception is the whole check here.
  un::fileSynchronise(platform::Fd{fd});
  un::fileSynchroniseDataOnly(platform::Fd{fd});
  ::close(fd);
  // The number is still unused, as nothing opens a descriptor after the close, so the kernel
  // answers EBADF.
  expectErrnoRecord(ioErrorOf([fd] { un::fileSynchronise(platform::Fd{fd}); }), EBADF,
                    U"fileSynchronise", std::nullopt);
  expectErrnoRecord(ioErrorOf([fd] { un::fileSynchroniseDataOnly(platform::Fd{fd}); }), EBADF,
                    U"fileSynchroniseDataOnly", std::nullopt);
}

TEST(EpochTime, AgreesWithPython) {
  platform::EpochTime ours = system_posix_time::epochTime();
  std::string py =
      trimmed(commandOutput("/usr/bin/python3 -c 'import time; print(int(time.time()))'"));
  // Our time was read before Python started, and Python's is cut to whole seconds; the tolerance
  // covers both.
  EXPECT_NEAR(static_cast<double>(ours), std::stod(py), 2.0);
  EXPECT_NEAR(static_cast<double>(ours), static_cast<double>(std::time(nullptr)), 1.0);
}

}  // namespace unistd_test
}  // namespace foundry
