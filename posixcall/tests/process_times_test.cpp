// Process times against /proc/self/stat (whose times are clock ticks too) and priorities in
// forked children, with the failures of each operation.
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "System/Posix/Process/Common.hpp"
#include "posix_fixture.hpp"

namespace foundry::process_times_test {

namespace pc = system_posix_process_common;
using posix_fixture::expectErrnoRecord;
using posix_fixture::inChild;
using posix_fixture::ioErrorOf;

// Field n (from 1) of /proc/self/stat.
long statField(int n) {
  std::ifstream f("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string w;
  for (int k = 3; k <= n; ++k) rest >> w;
  return std::stol(w);
}

// Burns about the CPU time asked for, in user mode.
void burn(std::chrono::milliseconds cpu) {
  auto cpuNow = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  auto end = cpuNow() + cpu;
  volatile unsigned long x = 0;
  while (cpuNow() < end)
    for (int k = 0; k < 10000; ++k) x = x + static_cast<unsigned long>(k);
}

TEST(ProcessTimes, CountClockTicksAsTheKernelDoes) {
  const long tick = ::sysconf(_SC_CLK_TCK);
  burn(std::chrono::milliseconds(300));
  pc::ProcessTimes t = pc::getProcessTimes();
  long utime = statField(14), stime = statField(15);
  // Mended: the fields are ticks of times(2) (100 a second), never the clock() unit.
  EXPECT_NEAR(static_cast<double>(pc::userTime(t)), static_cast<double>(utime), 3.0);
  EXPECT_NEAR(static_cast<double>(pc::systemTime(t)), static_cast<double>(stime), 3.0);
  EXPECT_GE(pc::userTime(t), 3 * tick / 10 - 3);
  EXPECT_EQ(pc::clocksPerSec(), 1000000);
  pc::ProcessTimes later = pc::getProcessTimes();
  EXPECT_GE(pc::elapsedTime(later), pc::elapsedTime(t));
  // A child's time counts once it has been waited for.
  posix_fixture::inChild([] {
    burn(std::chrono::milliseconds(200));
    return 0;
  });
  pc::ProcessTimes after = pc::getProcessTimes();
  EXPECT_GE(pc::childUserTime(after) + pc::childSystemTime(after),
            pc::childUserTime(t) + pc::childSystemTime(t) + 2 * tick / 10 - 3);
  EXPECT_NEAR(static_cast<double>(pc::childUserTime(after)), static_cast<double>(statField(16)),
              3.0);
}

TEST(Priorities, ReadAndSetInAChild) {
  EXPECT_EQ(pc::getProcessPriority(0), statField(19));
  EXPECT_EQ(pc::getProcessPriority(pc::getProcessID()), statField(19));
  EXPECT_EQ(inChild([] {
              // -1 is a nice value, not a failure.
              pc::setProcessPriority(0, -1);
              if (pc::getProcessPriority(0) != -1) return 1;
              if (statField(19) != -1) return 2;
              pc::nice(0);
              if (pc::getProcessPriority(0) != -1) return 3;
              pc::nice(3);
              if (pc::getProcessPriority(0) != 2) return 4;
              pc::createProcessGroupFor(0);
              pc::setProcessGroupPriority(0, 5);
              if (pc::getProcessGroupPriority(0) != 5 || pc::getProcessPriority(0) != 5) return 5;
              return 0;
            }),
            0);
}

// nice gives -1 as a new nice value: a stale errno the caller left behind is no failure.
TEST(Priorities, NiceToMinusOneIgnoresAStaleErrno) {
  for (int stale : {EPERM, EACCES, EINVAL, ESRCH}) {
    SCOPED_TRACE(stale);
    EXPECT_EQ(inChild([stale] {
                pc::setProcessPriority(0, 0);
                errno = stale;
                pc::nice(-1);
                if (pc::getProcessPriority(0) != -1 || statField(19) != -1) return 1;
                errno = stale;
                pc::nice(0);
                if (pc::getProcessPriority(0) != -1) return 2;
                return 0;
              }),
              0);
  }
}

TEST(Priorities, FailuresCarryTheirLocations) {
  const int none = 0x3fffffff;
  expectErrnoRecord(ioErrorOf([&] { (void)pc::getProcessPriority(none); }), ESRCH,
                    U"getProcessPriority", std::nullopt);
  // The group operations report the process operation's text.
  expectErrnoRecord(ioErrorOf([&] { (void)pc::getProcessGroupPriority(none); }), ESRCH,
                    U"getProcessPriority", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { pc::setProcessGroupPriority(none, 0); }), ESRCH,
                    U"setProcessPriority", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { pc::setProcessPriority(none, 0); }), ESRCH,
                    U"setProcessPriority", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { (void)pc::getUserPriority(54321); }), ESRCH, U"getUserPriority",
                    std::nullopt);
  // Without the privilege a nice value may not go down.
  EXPECT_EQ(inChild([] {
              if (!posix_fixture::dropToNobody()) return 20;
              try {
                pc::nice(-1);
                return 1;
              } catch (const platform::IOException& e) {
                if (e.ioe_location() != U"nice" || e.ioe_errno() != EPERM) return 2;
              }
              try {
                pc::setUserPriority(65534, -5);
                return 3;
              } catch (const platform::IOException& e) {
                if (e.ioe_location() != U"setUserPriority" || e.ioe_errno() != EACCES) return 4;
              }
              return 0;
            }),
            0);
}

}  // namespace foundry::process_times_test
