// Forking and waiting with real children: every exit code, every signal that ends a process,
// core dumps by the core limit, stops and continues, the waits' forms and failures, the child's
// masking state, `exitImmediately`; and the wait-status decoder against /usr/bin/python3's os
// module over every 16-bit status.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "System/Posix/Process/ByteString.hpp"
#include "expect_throw.hpp"
#include "process_fixture.hpp"

#if defined(__SANITIZE_THREAD__)
// The children of this multi-threaded program start threads (the signal dispatcher, forked
// threads), which ThreadSanitizer refuses by default.
namespace foundry {
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }
}  // namespace foundry
#endif

namespace foundry::thread_process_test {

namespace pr = system_posix_process;
namespace pi = system_posix_process_internals;
using namespace process_fixture;
using platform::ExitFailure;
using platform::ExitSuccess;
using posix_fixture::expectErrnoRecord;
using posix_fixture::ioErrorOf;

TEST(ProcessStatus, EveryExitCodeOfARealChild) {
  std::vector<int> raw;
  for (int code = 0; code <= 256; ++code) {
    SCOPED_TRACE(code);
    ProcessStatus s = statusOf([code] { ::_exit(code); });
    // Only the low 8 bits reach the wait status: 256 is success.
    int low = code & 0xff;
    EXPECT_EQ(s, ProcessStatus(Exited{low == 0 ? ExitSuccess : ExitFailure(low)}));
    if (code % 37 == 0) raw.push_back(rawStatusOf([code] { ::_exit(code); }));
  }
  std::vector<std::string> python = pythonReadings(raw);
  ASSERT_EQ(python.size(), raw.size());
  for (std::size_t k = 0; k < raw.size(); ++k) EXPECT_EQ(ourReading(raw[k]), python[k]);
}

TEST(ProcessStatus, EverySignalThatEndsAProcess) {
  // The signals whose default action ends the process, with or without a core image; the core
  // limit is 0 in the child, so no image is written and the flag stays clear (the kernel sets
  // it only when it wrote one).
  const int ending[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                        SIGFPE,  SIGKILL, SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM,
                        SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGSYS};
  std::vector<int> raw;
  for (int sig : ending) {
    SCOPED_TRACE(sig);
    // The child says when it is ready, so that the signal finds its default action.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    platform::ProcessID pid = pr::forkProcess([sig, ready] {
      rlimit none{0, 0};
      ::setrlimit(RLIMIT_CORE, &none);
      kernelDefaultAction(sig);
      ::close(ready[0]);
      ::close(ready[1]);
      for (;;) ::pause();
    });
    ::close(ready[1]);
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 0);
    ::close(ready[0]);
    ASSERT_EQ(::kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    raw.push_back(status);
    EXPECT_EQ(pi::decipherWaitStatus(status), ProcessStatus(Terminated{sig, false}));
  }
  std::vector<std::string> python = pythonReadings(raw);
  ASSERT_EQ(python.size(), raw.size());
  for (std::size_t k = 0; k < raw.size(); ++k) EXPECT_EQ(ourReading(raw[k]), python[k]);
}

TEST(ProcessStatus, CoreImageSetsTheFlag) {
  posix_fixture::TempDir dir;
  // A small program dumps its core into the directory: the shell, killing itself.
  for (bool limited : {true, false}) {
    SCOPED_TRACE(limited);
    std::string where = dir.path();
    ProcessStatus s = statusOf([where, limited] {
      rlimit r{limited ? 0 : RLIM_INFINITY, limited ? 0 : RLIM_INFINITY};
      ::setrlimit(RLIMIT_CORE, &r);
      if (::chdir(where.c_str()) != 0) ::_exit(90);
      ::execl("/bin/sh", "sh", "-c", "kill -SEGV $$", static_cast<char*>(nullptr));
      ::_exit(91);
    });
    EXPECT_EQ(s, ProcessStatus(Terminated{SIGSEGV, !limited})) << shown(s);
    bool wrote = !std::filesystem::is_empty(where);
    EXPECT_EQ(wrote, !limited);
  }
}

TEST(ProcessStatus, DecoderAgreesWithPythonOnEverySixteenBitStatus) {
  std::vector<int> all(1 << 16);
  for (int s = 0; s < (1 << 16); ++s) all[static_cast<std::size_t>(s)] = s;
  std::vector<std::string> python = pythonReadings(all);
  ASSERT_EQ(python.size(), all.size());
  int differ = 0;
  for (int s = 0; s < (1 << 16); ++s)
    if (ourReading(s) != python[static_cast<std::size_t>(s)] && ++differ < 5)
      ADD_FAILURE() << s << ": " << ourReading(s) << " vs " << python[static_cast<std::size_t>(s)];
  // The edges by name.
  EXPECT_EQ(pi::decipherWaitStatus(0), ProcessStatus(Exited{ExitSuccess}));
  EXPECT_EQ(pi::decipherWaitStatus(127), ProcessStatus(Stopped{0}));
  for (int bad : {255, 0xffff}) {
    platform::IOException e = ioErrorOf([bad] { (void)pi::decipherWaitStatus(bad); });
    EXPECT_EQ(e, platform::IOException(std::nullopt, platform::IOErrorType::IllegalOperation,
                                       U"waitStatus", U"", std::nullopt, std::nullopt));
  }
}

TEST(ProcessStatus, EqualityOrderAndDisplay) {
  std::vector<ProcessStatus> ordered = {Exited{ExitSuccess},
                                        Exited{ExitFailure(1)},
                                        Exited{ExitFailure(3)},
                                        Terminated{-2, true},
                                        Terminated{9, false},
                                        Terminated{9, true},
                                        Stopped{-1},
                                        Stopped{19}};
  for (std::size_t a = 0; a < ordered.size(); ++a)
    for (std::size_t b = 0; b < ordered.size(); ++b) {
      EXPECT_EQ(ordered[a] == ordered[b], a == b);
      EXPECT_EQ(ordered[a] < ordered[b], a < b);
    }
  struct Row {
    ProcessStatus s;
    int d;
    const char* text;
  } rows[] = {
      {Exited{ExitSuccess}, 0, "Exited ExitSuccess"},
      {Exited{ExitFailure(3)}, 0, "Exited (ExitFailure 3)"},
      {Exited{ExitFailure(3)}, 11, "(Exited (ExitFailure 3))"},
      {Terminated{9, false}, 0, "Terminated 9 False"},
      {Terminated{-2, true}, 10, "Terminated (-2) True"},
      {Stopped{19}, 0, "Stopped 19"},
      {Stopped{19}, 11, "(Stopped 19)"},
  };
  for (const Row& r : rows) {
    platform::String out;
    platform::showsPrec(r.d, r.s, out);
    EXPECT_EQ(platform::utf8(out), r.text);
  }
  EXPECT_EQ(
      platform::utf8(platform::show(std::vector<ProcessStatus>{Stopped{1}, Exited{ExitSuccess}})),
      "[Stopped 1,Exited ExitSuccess]");
}

TEST(Waits, StopAndContinueAreReportedWhenAskedFor) {
  // The child leads a process group of its own, whose parent (this process) is in another group
  // of the session: the kernel discards the terminal stop signals sent to an orphaned group, and
  // the test program's own group is orphaned when whoever started it has gone.
  platform::ProcessID pid = pr::forkProcess([] {
    ::setpgid(0, 0);
    for (;;) ::pause();
  });
  ASSERT_EQ(::setpgid(pid, pid) == 0 || errno == EACCES, true);
  EXPECT_EQ(pr::getProcessStatus(false, true, pid), std::nullopt);
  for (int sig : {SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU}) {
    SCOPED_TRACE(sig);
    ASSERT_EQ(::kill(pid, sig), 0);
    EXPECT_EQ(pr::getProcessStatus(true, true, pid), std::optional<ProcessStatus>(Stopped{sig}));
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
  }
  // A stop is not reported without `stopped`: the non-blocking wait sees nothing.
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  platform::threadDelay(20'000);
  EXPECT_EQ(pr::getProcessStatus(false, false, pid), std::nullopt);
  ::kill(pid, SIGKILL);
  EXPECT_EQ(pr::getProcessStatus(true, false, pid),
            std::optional<ProcessStatus>(Terminated{SIGKILL, false}));
}

TEST(Waits, GroupAndAnyChildFormsAndTheirFailures) {
  platform::ProcessID a = pr::forkProcess([] { ::_exit(4); });
  auto r = pr::getGroupProcessStatus(true, false, 0);  // the caller's own group
  EXPECT_EQ(r, (std::optional<std::pair<platform::ProcessID, ProcessStatus>>(
                   std::pair(a, ProcessStatus(Exited{ExitFailure(4)})))));
  platform::ProcessID b = pr::forkProcess([] { ::_exit(5); });
  EXPECT_EQ(pr::getAnyProcessStatus(true, false),
            (std::optional<std::pair<platform::ProcessID, ProcessStatus>>(
                std::pair(b, ProcessStatus(Exited{ExitFailure(5)})))));
  platform::ProcessID c = pr::forkProcess([] { ::_exit(6); });
  EXPECT_EQ(pr::getProcessStatus(true, false, -1),
            std::optional<ProcessStatus>(Exited{ExitFailure(6)}));
  static_cast<void>(c);
  // A child in a group of its own, waited for by its group.
  platform::ProcessID d = pr::forkProcess([] {
    ::setpgid(0, 0);
    ::_exit(7);
  });
  ::setpgid(d, d);
  EXPECT_EQ(pr::getGroupProcessStatus(true, false, d),
            (std::optional<std::pair<platform::ProcessID, ProcessStatus>>(
                std::pair(d, ProcessStatus(Exited{ExitFailure(7)})))));
  expectErrnoRecord(ioErrorOf([] { (void)pr::getAnyProcessStatus(true, false); }), ECHILD,
                    U"getGroupProcessStatus", std::nullopt);
  expectErrnoRecord(ioErrorOf([] { (void)pr::getAnyProcessStatus(false, false); }), ECHILD,
                    U"getGroupProcessStatus", std::nullopt);
  expectErrnoRecord(ioErrorOf([] { (void)pr::getProcessStatus(true, true, pr::getProcessID()); }),
                    ECHILD, U"getProcessStatus", std::nullopt);
}

TEST(Waits, BlockingWaitIsAnInterruptiblePoint) {
  platform::ProcessID pid = pr::forkProcess([] {
    for (;;) ::pause();
  });
  for (bool stopped : {false, true}) {
    auto done = platform::newEmptyMVar<std::string>();
    platform::ThreadId waiter = platform::forkIO([=] {
      try {
        static_cast<void>(pr::getProcessStatus(true, stopped, pid));
        platform::putMVar(done, std::string("returned"));
      } catch (const platform::AsyncException&) {
        platform::putMVar(done, std::string("killed"));
      }
    });
    platform::threadDelay(20'000);
    platform::killThread(waiter);
    EXPECT_EQ(platform::takeMVar(done), "killed");
  }
  ::kill(pid, SIGKILL);
  EXPECT_EQ(pr::getProcessStatus(true, false, pid),
            std::optional<ProcessStatus>(Terminated{SIGKILL, false}));
}

TEST(ForkProcess, ChildRunsInTheCallersMaskingState) {
  auto stateOfChild = [] {
    return statusOf([] { ::_exit(static_cast<int>(platform::getMaskingState())); });
  };
  EXPECT_EQ(stateOfChild(), ProcessStatus(Exited{ExitSuccess}));
  EXPECT_EQ(platform::mask_(stateOfChild), ProcessStatus(Exited{ExitFailure(1)}));
  EXPECT_EQ(platform::uninterruptibleMask_(stateOfChild), ProcessStatus(Exited{ExitFailure(2)}));
  // The unmask handed to the child unmasks its work even under an uninterruptible mask.
  ProcessStatus s = platform::uninterruptibleMask_([] {
    platform::ProcessID pid = pr::forkProcessWithUnmask([](platform::Unmask unmask) {
      int inside = unmask([] { return static_cast<int>(platform::getMaskingState()); });
      int outside = static_cast<int>(platform::getMaskingState());
      ::_exit(inside * 10 + outside);
    });
    return pr::getProcessStatus(true, false, pid).value();
  });
  EXPECT_EQ(s, ProcessStatus(Exited{ExitFailure(2)}));
}

TEST(ForkProcess, ExceptionEndsTheChildWithItsText) {
  auto [out, s] = outputOf([] { throw platform::ErrorCall(U"no luck"); });
  EXPECT_EQ(s, ProcessStatus(Exited{ExitFailure(1)}));
  EXPECT_EQ(out, std::string(program_invocation_short_name) + ": no luck\n");
  auto [out2, s2] = outputOf([] {});
  EXPECT_EQ(s2, ProcessStatus(Exited{ExitSuccess}));
  EXPECT_EQ(out2, "");
}

TEST(ForkProcess, RefusedForkRaisesItsErrno) {
  // Without root and with no process to spare for the user, fork fails with EAGAIN.
  int code = posix_fixture::inChild([] {
    if (!posix_fixture::dropToNobody()) return 20;
    rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return 21;
    try {
      static_cast<void>(pr::forkProcess([] {}));
      return 22;
    } catch (const platform::IOException& e) {
      return e.ioe_location() == U"forkProcess" && e.ioe_errno() == EAGAIN ? 0 : 23;
    }
  });
  EXPECT_EQ(code, 0);
}

// The children of these rows end through the C library's exit, whose leak check (under the
// sanitizers) takes what the parent's other threads held for leaked, since they are gone in the
// child: the rows run in a fresh copy of this program, with one thread, before its tests.
int exitRows() {
  struct Row {
    platform::ExitCode code;
    ProcessStatus seen;
  } rows[] = {
      {ExitSuccess, Exited{ExitSuccess}},
      {ExitFailure(3), Exited{ExitFailure(3)}},
      {ExitFailure(257), Exited{ExitFailure(1)}},
      {ExitFailure(-1), Exited{ExitFailure(255)}},
      // Mended: 256 and 0 would read as success in the parent.
      {ExitFailure(256), Exited{ExitFailure(255)}},
      {ExitFailure(512), Exited{ExitFailure(255)}},
      {ExitFailure(0), Exited{ExitFailure(255)}},
  };
  int wrong = 0;
  for (const Row& r : rows) {
    platform::ProcessID pid = pr::forkProcess([c = r.code] { pr::exitImmediately(c); });
    ProcessStatus s = pr::getProcessStatus(true, false, pid).value();
    if (s != r.seen) {
      std::fprintf(stderr, "exitImmediately (%s): %s\n",
                   platform::utf8(platform::show(r.code)).c_str(), shown(s).c_str());
      ++wrong;
    }
  }
  // The C library's exit: its streams are flushed.
  int fds[2];
  if (::pipe(fds) != 0) return 2;
  platform::ProcessID pid = pr::forkProcess([fds] {
    ::dup2(fds[1], 1);
    std::fputs("buffered", stdout);
    pr::exitImmediately(ExitFailure(9));
  });
  ::close(fds[1]);
  char buf[16] = {};
  ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
  ProcessStatus s = pr::getProcessStatus(true, false, pid).value();
  if (n != 8 || std::string(buf) != "buffered" || s != ProcessStatus(Exited{ExitFailure(9)})) {
    std::fprintf(stderr, "exitImmediately after output: %s, %s\n", buf, shown(s).c_str());
    ++wrong;
  }
  return wrong == 0 ? 0 : 1;
}
const bool kExitRows = [] {
  if (std::getenv("POSIXCALL_EXIT_ROWS") != nullptr) std::_Exit(exitRows());
  return false;
}();

TEST(ExitImmediately, FailureNeverEndsWithTheStatusOfSuccess) {
  namespace pb = system_posix_process_bytestring;
  pb::Environment env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    env.emplace_back(platform::ByteString::fromString(entry.substr(0, eq)),
                     platform::ByteString::fromString(entry.substr(eq + 1)));
  }
  env.emplace_back(platform::ByteString::fromString("POSIXCALL_EXIT_ROWS"),
                   platform::ByteString::fromString("1"));
  ProcessStatus s = statusOf([&env] {
    pb::executeFile(platform::ByteString::fromString("/proc/self/exe"), false, {}, env);
  });
  EXPECT_EQ(s, ProcessStatus(Exited{ExitSuccess})) << shown(s);
  static_cast<void>(kExitRows);
}

}  // namespace foundry::thread_process_test
