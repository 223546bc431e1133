// The process tests' shared pieces: a child forked with `forkProcess` and waited for, its
// output through a pipe, and the oracle for wait statuses (/usr/bin/python3's os module).
#pragma once

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/show.hpp>

#include "System/Posix/Process.hpp"
#include "posix_fixture.hpp"
#include "read_all.hpp"

namespace foundry::process_fixture {

namespace pr = system_posix_process;
using system_posix_process_internals::Exited;
using system_posix_process_internals::ProcessStatus;
using system_posix_process_internals::Stopped;
using system_posix_process_internals::Terminated;

// Puts the signal's default action back with the system call itself: the sanitizers' own
// handlers for faults (SIGSEGV, SIGBUS, SIGFPE, ...) are out of reach of sigaction(2) calls
// through the C library, which they intercept.
inline void kernelDefaultAction(int sig) {
  struct {
    void* handler;
    unsigned long flags;
    void* restorer;
    unsigned long mask;
  } action{};
  ::syscall(SYS_rt_sigaction, sig, &action, nullptr, sizeof action.mask);
}

// Forks a child running body and waits for it.
template <class F>
ProcessStatus statusOf(F body) {
  platform::ProcessID pid = pr::forkProcess(std::move(body));
  std::optional<ProcessStatus> s = pr::getProcessStatus(true, false, pid);
  EXPECT_TRUE(s.has_value());
  return s.value_or(Exited{platform::ExitSuccess});
}

// The raw wait status of a child running body.
template <class F>
int rawStatusOf(F body) {
  platform::ProcessID pid = pr::forkProcess(std::move(body));
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  return status;
}

// Everything a child running body writes to its standard output and error, and its status.
template <class F>
std::pair<std::string, ProcessStatus> outputOf(F body) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  platform::ProcessID pid = pr::forkProcess([&body, fds] {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    body();
  });
  ::close(fds[1]);
  std::string out = platform::testing::readAllAndClose(fds[0]);
  std::optional<ProcessStatus> s = pr::getProcessStatus(true, false, pid);
  EXPECT_TRUE(s.has_value());
  return {out, s.value_or(Exited{platform::ExitSuccess})};
}

inline std::string shown(const ProcessStatus& s) { return platform::utf8(platform::show(s)); }

// /usr/bin/python3's reading of raw wait statuses, one line each: "exited n", "signalled n
// core", "stopped n", or "none" when it is neither.
inline std::vector<std::string> pythonReadings(const std::vector<int>& statuses) {
  std::string list;
  for (int s : statuses) list += std::to_string(s) + ",";
  std::string script =
      "import os\n"
      "for s in [" +
      list +
      "]:\n"
      "  if os.WIFEXITED(s): print('exited', os.waitstatus_to_exitcode(s))\n"
      "  elif os.WIFSIGNALED(s): print('signalled', -os.waitstatus_to_exitcode(s), "
      "os.WCOREDUMP(s))\n"
      "  elif os.WIFSTOPPED(s): print('stopped', os.WSTOPSIG(s))\n"
      "  else: print('none')\n";
  std::string path = "/tmp/posixcall-waitstatus-" + std::to_string(::getpid()) + ".py";
  posix_fixture::writeFile(path, script);
  std::optional<std::string> out = posix_fixture::commandOutput("/usr/bin/python3 " + path);
  ::unlink(path.c_str());
  std::vector<std::string> lines;
  if (!out) return lines;
  std::string line;
  for (char c : *out) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return lines;
}

// Our reading in the same words.
inline std::string ourReading(int status) {
  try {
    ProcessStatus s = system_posix_process_internals::decipherWaitStatus(status);
    if (const auto* e = std::get_if<Exited>(&s))
      return "exited " + std::to_string(e->exitCode.code());
    if (const auto* t = std::get_if<Terminated>(&s))
      return "signalled " + std::to_string(t->signal) + (t->coreDumped ? " True" : " False");
    return "stopped " + std::to_string(std::get<Stopped>(s).signal);
  } catch (const platform::IOException&) {
    return "none";
  }
}

}  // namespace foundry::process_fixture
