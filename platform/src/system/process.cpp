#include <platform/system/process.hpp>
#include <platform/system/detail/runtime.hpp>

#include <cxxabi.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace foundry::platform {

namespace detail::forking {

namespace {

// What the child writes before it ends: its standard output handle and the C streams.
void flushOutput() noexcept {
  flushStandardOutput();
  std::fflush(nullptr);
}

// The end of the child: it never returns into the parent's frames. `_exit` rather than `exit`:
// the process's exit handlers and static destructors belong to the parent's program.
[[noreturn]] void runChild(async::Body body) {
  try {
    body->run();
  } catch (const abi::__forced_unwind&) {
    // The thread was cancelled or called pthread_exit: the child's only thread ends, so the
    // child does, as a process whose last thread exits. Unwinding further would run the
    // parent's frames in the child.
    flushOutput();
    ::_exit(0);
  } catch (...) {
    flushOutput();
    std::string text = std::string(program_invocation_short_name) + ": " +
                       utf8(SomeException::current().displayException()) + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    ::_exit(1);
  }
  flushOutput();
  ::_exit(0);
}

}  // namespace

pid_t forkWith(async::Body body) {
  async::self();
  // No signal handler runs on this thread while the runtime is half reset in the child; the locks
  // are taken in the runtime's order.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  lockSignals();
  lockTransactions();
  lockRuntime();
  pid_t pid = ::fork();
  int err = errno;
  if (pid != 0) {
    unlockRuntime();
    unlockTransactions();
    unlockSignals();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = err;
    return pid;
  }
  resetRuntimeInChild();
  unlockRuntime();
  unlockTransactions();
  resetHandlesInChild();
  __fpurge(stdout);
  try {
    resetSignalsInChild();
  } catch (...) {
    std::fputs("forkProcess: the child's signal dispatcher could not start\n", stderr);
    ::_exit(1);
  }
  unlockSignals();
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  runChild(std::move(body));
}

}  // namespace detail::forking

pid_t waitProcess(pid_t pid, int& status, int options) {
  if ((options & WNOHANG) != 0) {
    for (;;) {
      pid_t r = ::waitpid(pid, &status, options);
      if (r != -1 || errno != EINTR) return r;
    }
  }
  if (pid > 0 && (options & (WUNTRACED | WCONTINUED)) == 0) {
    // The child's end makes its pidfd readable; opened before the first look, so that an end in
    // between is not missed.
    int pfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pfd >= 0) {
      struct Close {
        int fd;
        ~Close() { ::close(fd); }
      } closer{pfd};
      for (;;) {
        pid_t r = ::waitpid(pid, &status, options | WNOHANG);
        if (r == -1 && errno == EINTR) continue;
        if (r != 0) return r;
        detail::async::waitFd(pfd, POLLIN);
      }
    }
    // No pidfd (no such process): waitpid tells why.
  }
  return static_cast<pid_t>(
      interruptibleCall([&]() -> long { return ::waitpid(pid, &status, options); }));
}

}  // namespace foundry::platform
