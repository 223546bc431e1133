// System.Posix.Process.Common: the caller's identity against /proc/self/stat, process groups and
// sessions in forked children, and the location each failure carries.
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "System/Posix/Process/Common.hpp"
#include "posix_fixture.hpp"

namespace foundry::process_common_test {

namespace pc = system_posix_process_common;
using posix_fixture::expectErrnoRecord;
using posix_fixture::inChild;
using posix_fixture::ioErrorOf;

// Fields 1, 4, 5 and 6 of /proc/self/stat: pid, parent, process group, session.
struct Stat {
  long pid, ppid, pgrp, session;
};
Stat procStat() {
  std::ifstream f("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold blanks: the fields after it follow the last ')'.
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  char state;
  Stat s{};
  s.pid = std::stol(all);
  rest >> state >> s.ppid >> s.pgrp >> s.session;
  return s;
}

// A process id that names no process: above the kernel's largest.
int noSuchProcess() {
  std::ifstream f("/proc/sys/kernel/pid_max");
  long max = 0;
  f >> max;
  return static_cast<int>(max + 1);
}

TEST(ProcessIdentity, MatchesTheKernelsRecord) {
  Stat s = procStat();
  EXPECT_EQ(pc::getProcessID(), s.pid);
  EXPECT_EQ(pc::getParentProcessID(), s.ppid);
  EXPECT_EQ(pc::getProcessGroupID(), s.pgrp);
  EXPECT_EQ(pc::getProcessGroupIDOf(0), s.pgrp);
  EXPECT_EQ(pc::getProcessGroupIDOf(pc::getProcessID()), s.pgrp);
}

TEST(ProcessIdentity, FailuresCarryTheirOperationsName) {
  const int none = noSuchProcess();
  expectErrnoRecord(ioErrorOf([&] { (void)pc::getProcessGroupIDOf(none); }), ESRCH,
                    U"getProcessGroupIDOf", std::nullopt);
  // Neither the caller nor one of its children.
  expectErrnoRecord(ioErrorOf([&] { pc::setProcessGroupIDOf(none, 0); }), ESRCH,
                    U"setProcessGroupIDOf", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { pc::setProcessGroupID(none, 0); }), ESRCH, U"setProcessGroupID",
                    std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { (void)pc::createProcessGroupFor(none); }), ESRCH,
                    U"createProcessGroupFor", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { (void)pc::createProcessGroup(none); }), ESRCH,
                    U"createProcessGroup", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { pc::joinProcessGroup(none); }), EPERM, U"joinProcessGroup",
                    std::nullopt);
}

TEST(ProcessGroups, ChildLeadsNewGroupsAndSessions) {
  // createProcessGroupFor 0 returns the 0 it was given; the child now leads a group of its id.
  EXPECT_EQ(inChild([] {
              if (pc::createProcessGroupFor(0) != 0) return 1;
              if (pc::getProcessGroupID() != pc::getProcessID()) return 2;
              if (procStat().pgrp != pc::getProcessID()) return 3;
              return 0;
            }),
            0);
  EXPECT_EQ(inChild([] {
              pc::joinProcessGroup(pc::getProcessID());
              return pc::getProcessGroupID() == pc::getProcessID() ? 0 : 1;
            }),
            0);
  // A group leader may not start a session; a process that leads nothing may, and then leads
  // its session and its group.
  EXPECT_EQ(inChild([] {
              pc::createProcessGroup(0);
              try {
                pc::createSession();
                return 1;
              } catch (const platform::IOException& e) {
                return e.ioe_location() == U"createSession" && e.ioe_errno() == EPERM ? 0 : 2;
              }
            }),
            0);
  EXPECT_EQ(inChild([] {
              platform::ProcessGroupID g = pc::createSession();
              Stat s = procStat();
              return g == pc::getProcessID() && s.session == g && s.pgrp == g ? 0 : 1;
            }),
            0);
  // Moving a child into a new group from the parent: the parent names both.
  EXPECT_EQ(inChild([] {
              pid_t child = ::fork();
              if (child == 0) {
                ::pause();
                ::_exit(0);
              }
              pc::setProcessGroupIDOf(child, child);
              int ok = pc::getProcessGroupIDOf(child) == child ? 0 : 1;
              ::kill(child, SIGKILL);
              ::waitpid(child, nullptr, 0);
              return ok;
            }),
            0);
}

}  // namespace foundry::process_common_test
