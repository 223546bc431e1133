// The runtime's own descriptors (the signal pipe, the event descriptors of waiting threads, the
// pidfds of waits on children) are close-on-exec from the start: a program started meanwhile
// sees none of them.
#include <platform/system/mvar.hpp>
#include <platform/system/process.hpp>
#include <platform/system/signals.hpp>
#include <platform/system/thread.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

extern char** environ;

namespace foundry::thread_cloexec_test {

namespace {

using namespace platform;

// The descriptors `ls /proc/self/fd` sees in a program started now, with its output on 1.
std::set<int> descriptorsOfAChild() {
  int out[2];
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  char ls[] = "/bin/ls";
  char dir[] = "/proc/self/fd";
  char* argv[] = {ls, dir, nullptr};
  pid_t pid = 0;
  EXPECT_EQ(::posix_spawn(&pid, ls, &fa, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  std::set<int> fds;
  std::istringstream in(text);
  for (int fd; in >> fd;) fds.insert(fd);
  return fds;
}

// The descriptors of this process without close-on-exec (those it inherited, say).
std::set<int> inheritable() {
  std::set<int> fds;
  for (int fd = 0; fd < 4096; ++fd) {
    int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) fds.insert(fd);
  }
  return fds;
}

TEST(RuntimeDescriptors, AreClosedInAProgramStartedMeanwhile) {
  // What this process passes on before the runtime opens the descriptors below (0, 1, 2 and
  // whatever it inherited itself).
  std::set<int> allowed = inheritable();
  allowed.insert({0, 1, 2});
  // The signal dispatcher's pipe.
  ASSERT_NE(installSignal(SIGUSR2, signalHandle, nullptr), signalError);
  // A thread waiting on a descriptor (its event descriptor), one waiting for a child (a pidfd).
  int quiet[2];
  ASSERT_EQ(::pipe2(quiet, O_CLOEXEC), 0);
  auto done = newEmptyMVar<int>();
  ThreadId reader = forkIO([fd = quiet[0], done] {
    try {
      threadWaitRead(fd);
    } catch (const AsyncException&) {
    }
    putMVar(done, 1);
  });
  pid_t sleeper = forkProcess([] { ::pause(); });
  ASSERT_GT(sleeper, 0);
  ThreadId waiter = forkIO([sleeper, done] {
    try {
      threadWaitProcess(sleeper);
    } catch (const AsyncException&) {
    }
    putMVar(done, 2);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Those, and the one ls reads its listing through: the lowest number free in the child.
  std::set<int> seen = descriptorsOfAChild();
  int own = 0;
  while (allowed.count(own) != 0) ++own;
  for (int fd : seen)
    EXPECT_TRUE(allowed.count(fd) != 0 || fd == own) << "the child has descriptor " << fd;
  killThread(reader);
  killThread(waiter);
  takeMVar(done);
  takeMVar(done);
  ::kill(sleeper, SIGKILL);
  int status = 0;
  ::waitpid(sleeper, &status, 0);
  ::close(quiet[0]);
  ::close(quiet[1]);
  EXPECT_EQ(installSignal(SIGUSR2, signalDefault, nullptr), signalHandle);
}

}  // namespace

}  // namespace foundry::thread_cloexec_test
