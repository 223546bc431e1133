#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cbits/runProcess.h"
#include "cbits/runProcess_detail.h"
#include "spawn_fixture.hpp"

namespace foundry::native_test {

// One call of the native entry with a program and its arguments, the three stream codes and the
// flags; the parent's pipe ends, the failed step and errno are kept.
struct Spawn {
  int pid = 0;
  int in = -1, out = -1, err = -1;
  const char* failed = nullptr;
  int error = 0;
};

Spawn spawn(std::vector<std::string> args, int fin, int fout, int ferr, int flags = 0,
            const char* cwd = nullptr, char* const* env = nullptr, const gid_t* group = nullptr,
            const uid_t* user = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  Spawn s;
  s.pid = foundry_runInteractiveProcess(argv.data(), cwd, env, fin, fout, ferr, &s.in, &s.out, &s.err,
                                group, user, flags, &s.failed);
  s.error = errno;
  return s;
}

std::string readAll(int fd) {
  std::string out;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

int waitCode(int pid) {
  int code = 0;
  EXPECT_EQ(foundry_waitForProcess(pid, &code), 0);
  return code;
}

// What body() gives, computed in a forked child of the test, which may change its own
// descriptors 0-3 without touching the test process's.
std::string inForkedChild(const std::function<std::string()>& body) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return "pipe2 failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    int w = ::fcntl(p[1], F_DUPFD_CLOEXEC, 200);
    ::close(p[1]);
    std::string r = body();
    for (std::size_t off = 0; off < r.size();) {
      ssize_t n = ::write(w, r.data() + off, r.size() - off);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(p[1]);
  std::string r = readAll(p[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return r;
}

// A shell line telling on its standard error whether descriptor fd is open in the shell.
// /dev/null opened at a descriptor above those the tests place (close-on-exec).
int highNull(int flags) {
  int fd = ::open("/dev/null", flags | O_CLOEXEC);
  int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 100);
  ::close(fd);
  return high;
}

std::string probeFd(int fd) {
  std::string f = "/proc/$$/fd/" + std::to_string(fd);
  return "[ -e " + f + " ] && echo open >&2 || echo closed >&2";
}

TEST(RunInteractiveProcess, MissingProgramReportsExecAndLeavesNothing) {
  int before = spawn_fixture::openFds();
  Spawn s = spawn({"/no/such/program"}, -1, -1, -1);
  EXPECT_EQ(s.pid, -1);
  ASSERT_NE(s.failed, nullptr);
  EXPECT_STREQ(s.failed, "exec");
  EXPECT_EQ(s.error, ENOENT);
  EXPECT_EQ(spawn_fixture::openFds(), before);  // all six pipe ends closed
  EXPECT_EQ(spawn_fixture::children(), "");     // the child that reported was reaped
}

TEST(RunInteractiveProcess, FailedStepsAndTheirErrors) {
  struct Row {
    std::vector<std::string> args;
    const char* cwd;
    const char* step;
    int error;
  };
  spawn_fixture::TempDir dir;
  std::string plain = dir / "plain";
  {
    std::ofstream f(plain);
    f << "#!/bin/sh\n";
  }
  const std::vector<Row> rows = {
      {{"true"}, "/no/such/dir", "chdir", ENOENT},
      {{plain}, nullptr, "exec", EACCES},  // no execute permission
      {{dir.path()}, nullptr, "exec", EACCES},
      {{"no-such-program-anywhere"}, nullptr, "exec", ENOENT},
      {{""}, nullptr, "exec", ENOENT},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.args[0]);
    Spawn s = spawn(r.args, 0, 1, 2, 0, r.cwd);
    EXPECT_EQ(s.pid, -1);
    EXPECT_STREQ(s.failed ? s.failed : "", r.step);
    EXPECT_EQ(s.error, r.error);
  }
  EXPECT_EQ(spawn_fixture::children(), "");
}

// The search along the parent's PATH, against the C library's own execvp (python3 calling it
// through ctypes in the same PATH and working directory): an element of PATH_MAX bytes or more
// is skipped (mended: its "File name too long" ended the search); a shorter one whose name
// comes out too long ends it; "Not a directory" and "Permission denied" go on to the next
// element, the second reported only when nothing is found; an empty element is the working
// directory. Each row's result is "ran <directory>" or "errno <n>".
TEST(RunInteractiveProcess, ThePathSearchIsTheCLibrarys) {
  spawn_fixture::TempDir dir;
  const std::string program = "spawnkit-path-probe";
  for (const char* d : {"good", "here", "empty", "noexec"}) {
    ASSERT_EQ(::mkdir((dir / d).c_str(), 0755), 0);
    if (std::string(d) == "empty") continue;
    const std::string file = dir / d + "/" + program;
    std::ofstream(file) << "#!/bin/sh\necho ran " << d << "\n";
    ASSERT_EQ(::chmod(file.c_str(), std::string(d) == "noexec" ? 0644 : 0755), 0);
  }
  std::ofstream(dir / "afile") << "not a directory\n";
  const std::string good = dir / "good", noexec = dir / "noexec", afile = dir / "afile";
  // Elements that name no directory, of n bytes.
  auto element = [](std::size_t n) { return "/" + std::string(n - 1, 'd'); };
  const std::string atMax = element(PATH_MAX), beyond = element(5000);
  struct Row {
    std::string path;
    const char* cwd;
    std::string expected;
    // What the C library gives instead, where it differs (empty: the same).
    std::string theirs;
  };
  const std::vector<Row> rows = {
      {beyond + ":" + good, "empty", "ran good", ""},
      {atMax + ":" + good, "empty", "ran good", ""},
      {element(PATH_MAX - 1) + ":" + good, "empty", "errno 36", ""},
      {element(PATH_MAX - 6) + ":" + good, "empty", "errno 36", ""},
      {"/no/such:" + beyond, "empty", "errno 2", ""},
      // Kept apart: after an element it skips, the C library also tries the working directory,
      // as if an empty element followed; only an empty element names the working directory here.
      {beyond + ":" + good, "here", "ran good", "ran here"},
      // Nothing tried: the C library leaves errno as it was.
      {beyond, "empty", "errno 2", "errno 0"},
      {afile + ":" + good, "empty", "ran good", ""},
      {afile, "empty", "errno 20", ""},
      {noexec + ":" + good, "empty", "ran good", ""},
      {noexec + ":/no/such", "empty", "errno 13", ""},
      {"/no/such:" + noexec + ":" + afile, "empty", "errno 13", ""},
      {":" + good, "here", "ran here", ""},
      {"/no/such:", "here", "ran here", ""},
      {"/no/such::" + good, "here", "ran here", ""},
      {"", "here", "ran here", ""},
      {"", "empty", "errno 2", ""},
  };
  const std::string execvp =
      "import ctypes, sys\n"
      "libc = ctypes.CDLL(None, use_errno=True)\n"
      "argv = (ctypes.c_char_p * 2)(sys.argv[1].encode(), None)\n"
      "ctypes.set_errno(0)\n"
      "libc.execvp(argv[0], argv)\n"
      "print(\"errno\", ctypes.get_errno())\n";
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path.substr(0, 100) + " (" + std::to_string(r.path.size()) + " bytes) in " +
                 r.cwd);
    const std::string cwd = dir / r.cwd;
    std::string ours = inForkedChild([&] {
      if (::setenv("PATH", r.path.c_str(), 1) != 0 || ::chdir(cwd.c_str()) != 0)
        return std::string("setup failed");
      Spawn s = spawn({program}, 0, -1, 2);
      if (s.pid <= 0) return "errno " + std::to_string(s.error);
      std::string out = readAll(s.out);
      waitCode(s.pid);
      return out.substr(0, out.find('\n'));
    });
    EXPECT_EQ(ours, r.expected);
    std::string theirs = spawn_fixture::oracle("cd '" + cwd + "' && PATH='" + r.path +
                                               "' /usr/bin/python3 -c '" + execvp + "' " + program);
    EXPECT_EQ(theirs, (r.theirs.empty() ? r.expected : r.theirs) + "\n");
  }
  EXPECT_EQ(spawn_fixture::children(), "");
}

TEST(RunInteractiveProcess, PipesCarryTheStreams) {
  Spawn s = spawn({"/bin/sh", "-c", "read x; echo \"out:$x\"; echo err >&2"}, -1, -1, -1);
  ASSERT_GT(s.pid, 0);
  // The parent's ends are close-on-exec.
  for (int fd : {s.in, s.out, s.err}) EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  ASSERT_EQ(::write(s.in, "hi\n", 3), 3);
  ::close(s.in);
  EXPECT_EQ(readAll(s.out), "out:hi\n");
  EXPECT_EQ(readAll(s.err), "err\n");
  EXPECT_EQ(waitCode(s.pid), 0);
}

TEST(RunInteractiveProcess, StreamCodesCloseAndInherit) {
  // -2 closes standard input; a code equal to the target installs nothing.
  Spawn s = spawn({"/bin/sh", "-c", "[ -e /proc/$$/fd/0 ] && echo open || echo closed"}, -2, -1, 2);
  ASSERT_GT(s.pid, 0);
  EXPECT_EQ(readAll(s.out), "closed\n");
  EXPECT_EQ(waitCode(s.pid), 0);
  // Flags 4 and 16 change nothing.
  s = spawn({"/bin/echo", "same"}, 0, -1, 2, FOUNDRY_RUN_PROCESS_DETACHED | FOUNDRY_RUN_PROCESS_NEW_CONSOLE);
  ASSERT_GT(s.pid, 0);
  EXPECT_EQ(readAll(s.out), "same\n");
  EXPECT_EQ(waitCode(s.pid), 0);
}

// A stream installed from one of 0-2 is copied before another stream's pipe overwrites it: the
// child's standard error goes to the parent's standard output, not into the output pipe.
TEST(RunInteractiveProcess, AStandardDescriptorAsSourceIsNotOverwritten) {
  Spawn s = spawn({"/bin/sh", "-c", "echo out; echo '(spawnkit test: to stdout)' >&2"}, 0, -1, 1);
  ASSERT_GT(s.pid, 0);
  EXPECT_EQ(readAll(s.out), "out\n");
  EXPECT_EQ(waitCode(s.pid), 0);
}

// An inherited standard descriptor reaches the child as the parent has it: one the parent marked
// close-on-exec is closed by the exec, as Python's subprocess leaves it; one without the flag is
// the child's.
TEST(RunInteractiveProcess, AnInheritedStandardDescriptorKeepsItsCloseOnExecFlag) {
  for (bool cloexec : {true, false}) {
    SCOPED_TRACE(cloexec ? "close-on-exec" : "inheritable");
    std::string python = spawn_fixture::oracle(
        "python3 -c 'import os,subprocess,sys; fd=os.open(\"/dev/null\",os.O_WRONLY); "
        "os.dup2(fd,1,inheritable=sys.argv[1]==\"1\"); subprocess.run([\"/bin/sh\",\"-c\","
        "sys.argv[2]])' " +
        std::string(cloexec ? "0" : "1") + " '" + probeFd(1) + "' 2>&1");
    EXPECT_EQ(python, cloexec ? "closed\n" : "open\n");
    std::string ours = inForkedChild([cloexec] {
      int null = highNull(O_WRONLY);
      if (::dup3(null, 1, cloexec ? O_CLOEXEC : 0) != 1) return std::string("dup3 failed");
      ::close(null);
      Spawn s = spawn({"/bin/sh", "-c", probeFd(1)}, 0, 1, -1);
      if (s.pid <= 0) return std::string("spawn failed");
      std::string seen = readAll(s.err);
      int code = 0;
      foundry_waitForProcess(s.pid, &code);
      // The parent's own flag is as it was.
      bool kept = (::fcntl(1, F_GETFD) & FD_CLOEXEC) == (cloexec ? FD_CLOEXEC : 0);
      return seen + (kept ? "" : "flag changed in the parent\n");
    });
    EXPECT_EQ(ours, python);
  }
}

// The sweep starts at 3: a descriptor there without close-on-exec is inherited without the flag
// and closed with it.
TEST(RunInteractiveProcess, CloseFdsSweepsDescriptorThree) {
  std::string seen = inForkedChild([] {
    int null = highNull(O_RDONLY);
    if (::dup2(null, 3) != 3) return std::string("dup2 failed");
    ::close(null);
    std::string r;
    for (int flags : {0, int{FOUNDRY_RUN_PROCESS_IN_CLOSE_FDS}}) {
      Spawn s = spawn({"/bin/sh", "-c", probeFd(3)}, 0, 1, -1, flags);
      if (s.pid <= 0) return std::string("spawn failed");
      r += readAll(s.err);
      int code = 0;
      foundry_waitForProcess(s.pid, &code);
    }
    return r;
  });
  EXPECT_EQ(seen, "open\nclosed\n");
}

TEST(RunInteractiveProcess, CloseFdsSweepsEveryDescriptorAboveTwo) {
  int high = ::fcntl(0, F_DUPFD, 1000);  // inherited unless swept
  ASSERT_GE(high, 1000);
  std::string list = "ls /proc/$$/fd";
  Spawn kept = spawn({"/bin/sh", "-c", list}, 0, -1, 2);
  ASSERT_GT(kept.pid, 0);
  std::string withFd = readAll(kept.out);
  EXPECT_EQ(waitCode(kept.pid), 0);
  Spawn swept = spawn({"/bin/sh", "-c", list}, 0, -1, 2, FOUNDRY_RUN_PROCESS_IN_CLOSE_FDS);
  ASSERT_GT(swept.pid, 0);
  std::string without = readAll(swept.out);
  EXPECT_EQ(waitCode(swept.pid), 0);
  ::close(high);
  EXPECT_NE(withFd.find(std::to_string(high)), std::string::npos) << withFd;
  EXPECT_EQ(without, "0\n1\n2\n");
}

// The sweep reaches descriptors beyond the descriptor limit too (close_range): a limit lowered
// below an open descriptor does not keep it from being closed. In a process of its own, since
// the limit is read once per process.
TEST(RunInteractiveProcess, CloseFdsReachesBeyondTheLimit) {
  EXPECT_EQ(spawn_fixture::runScenario("Scenario.SweepBeyondLimit", "sweep"), 0);
}
TEST(Scenario, SweepBeyondLimit) {
  if (!spawn_fixture::inScenario("sweep")) GTEST_SKIP() << "runs in its own process";
  int high = ::fcntl(0, F_DUPFD, 900);
  ASSERT_GE(high, 900);
  rlimit lim{256, 256};
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lim), 0);
  Spawn s = spawn({"/bin/sh", "-c", "ls /proc/$$/fd"}, 0, -1, 2, FOUNDRY_RUN_PROCESS_IN_CLOSE_FDS);
  ASSERT_GT(s.pid, 0);
  EXPECT_EQ(readAll(s.out), "0\n1\n2\n");
  EXPECT_EQ(waitCode(s.pid), 0);
}

// With 0, 1 and 2 closed in the parent, pipes and the failure pipe land above them and every
// stream is wired as asked; a stream of the parent's, swapped, goes where it was asked.
TEST(RunInteractiveProcess, ParentWithStandardDescriptorsClosed) {
  EXPECT_EQ(spawn_fixture::runScenario("Scenario.StandardDescriptorsClosed", "closed"), 0);
}
TEST(Scenario, StandardDescriptorsClosed) {
  if (!spawn_fixture::inScenario("closed")) GTEST_SKIP() << "runs in its own process";
  spawn_fixture::TempDir dir;
  int a = ::open((dir / "a").c_str(), O_WRONLY | O_CREAT, 0600);
  int b = ::open((dir / "b").c_str(), O_WRONLY | O_CREAT, 0600);
  // Standard output to a, standard error to b; the child swaps them.
  ::dup2(a, 1);
  ::dup2(b, 2);
  Spawn swapped = spawn({"/bin/sh", "-c", "echo to-out; echo to-err >&2"}, 0, 2, 1);
  int swappedCode = swapped.pid > 0 ? waitCode(swapped.pid) : -1;
  ::close(0);
  ::close(1);
  ::close(2);
  Spawn s = spawn({"/bin/sh", "-c", "read x; echo \"out:$x\"; echo err >&2"}, -1, -1, -1);
  bool ok = s.pid > 0 && s.in > 2 && s.out > 2 && s.err > 2;
  std::string out, err;
  if (ok) {
    ok = ::write(s.in, "x\n", 2) == 2;
    ::close(s.in);
    out = readAll(s.out);
    err = readAll(s.err);
    ok = ok && waitCode(s.pid) == 0;
  }
  // Only the exit status reaches the runner: nothing of ours is on 0-2 any more.
  Spawn closedIn = spawn({"/bin/true"}, -2, -2, -2);
  bool closeFailed =
      closedIn.pid == -1 && std::strcmp(closedIn.failed, "close") == 0 && closedIn.error == EBADF;
  std::ifstream fa(dir / "a"), fb(dir / "b");
  std::string ta((std::istreambuf_iterator<char>(fa)), {}),
      tb((std::istreambuf_iterator<char>(fb)), {});
  bool swapOk = swappedCode == 0 && ta == "to-err\n" && tb == "to-out\n";
  ::_exit(ok && out == "out:x\n" && err == "err\n" && closeFailed && swapOk ? 0 : 1);
}

// Every pipe is close-on-exec from its creation: a child started elsewhere in the process (here
// by posix_spawn, which closes nothing) holds no end of it, so the reader sees the end of its
// input when the writer closes, not when that other child exits.
TEST(RunInteractiveProcess, PipesNeverReachAnUnrelatedChild) {
  Spawn cat = spawn({"/bin/cat"}, -1, -1, 2);
  ASSERT_GT(cat.pid, 0);
  pid_t other;
  char sleep[] = "/bin/sleep";
  char two[] = "3";
  char* argv[] = {sleep, two, nullptr};
  ASSERT_EQ(::posix_spawn(&other, sleep, nullptr, nullptr, argv, environ), 0);
  auto start = std::chrono::steady_clock::now();
  ::close(cat.in);
  EXPECT_EQ(readAll(cat.out), "");
  EXPECT_EQ(waitCode(cat.pid), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ::kill(other, SIGKILL);
  EXPECT_EQ(waitCode(other), -SIGKILL);
}

// The child's steps around a pipe end, and a report cut short, made to fail through the test
// hook: the failed step reaches the caller with its text, every pipe end is closed, and a child
// whose whole step address arrived has been reaped (one whose report broke off before is left
// to its parent: the test reaps it).
TEST(RunInteractiveProcess, FaultsAtThePipeStepsAndInTheReport) {
  using runprocess_detail::Fault;
  struct Row {
    Fault fault;
    const char* step;
    int error;  // 0: not checked ("read pipe bad length" leaves whatever errno holds)
    bool reaped;
  };
  const std::vector<Row> rows = {{Fault::Dup2ChildEnd, "dup2(child_end)", EBADF, true},
                                 {Fault::CloseChildEnd, "close(child_end)", EBADF, true},
                                 {Fault::CloseParentEnd, "close(parent_end)", EBADF, true},
                                 {Fault::ShortReport, "read pipe bad length", 0, false},
                                 {Fault::ShortErrno, "read pipe bad length", 0, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.step);
    int before = spawn_fixture::openFds();
    runprocess_detail::injectFault(r.fault);
    Spawn s = spawn({"/bin/true"}, -1, -1, 2);
    runprocess_detail::injectFault(Fault::None);
    EXPECT_EQ(s.pid, -1);
    EXPECT_STREQ(s.failed ? s.failed : "", r.step);
    if (r.error != 0) {
      EXPECT_EQ(s.error, r.error);
    }
    EXPECT_EQ(spawn_fixture::openFds(), before);
    std::string left = spawn_fixture::children();
    if (r.reaped) {
      EXPECT_EQ(left, "");
    } else {
      ASSERT_NE(left, "");
      int status = 0;
      EXPECT_EQ(::waitpid(std::stoi(left), &status, 0), std::stoi(left));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 127);
    }
  }
  // Nothing injected: the spawn succeeds.
  Spawn ok = spawn({"/bin/true"}, -1, -1, 2);
  ASSERT_GT(ok.pid, 0);
  ::close(ok.in);
  ::close(ok.out);
  EXPECT_EQ(waitCode(ok.pid), 0);
}

TEST(NativeWait, CodesAndConventions) {
  Spawn s = spawn({"/bin/sh", "-c", "exit 3"}, 0, 1, 2);
  ASSERT_GT(s.pid, 0);
  EXPECT_EQ(waitCode(s.pid), 3);
  s = spawn({"/bin/sleep", "10"}, 0, 1, 2);
  ASSERT_GT(s.pid, 0);
  int code = 1;
  EXPECT_EQ(foundry_getProcessExitCode(s.pid, &code), 0);  // still running
  ::kill(s.pid, SIGKILL);
  EXPECT_EQ(waitCode(s.pid), -9);
  // Reaped by the wait above: the poll counts it as ended with 0, the wait fails with ECHILD.
  EXPECT_EQ(foundry_getProcessExitCode(s.pid, &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(foundry_waitForProcess(s.pid, &code), -1);
  EXPECT_EQ(errno, ECHILD);
  // No such process any more: 0, not -1.
  EXPECT_EQ(foundry_terminateProcess(s.pid), 0);
  EXPECT_GT(foundry_get_max_fd(), 0);
}

}  // namespace foundry::native_test
