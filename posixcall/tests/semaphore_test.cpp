// Named semaphores between threads and processes, the interruptible wait broken by throwTo and
// by a signal, the close of the last handle, and named shared-memory objects.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "System/Posix/Semaphore.hpp"
#include "System/Posix/SharedMem.hpp"
#include "expect_throw.hpp"
#include "posix_fixture.hpp"

namespace foundry::semaphore_test {

namespace s = system_posix_semaphore;
namespace m = system_posix_sharedmem;
using platform::IOException;
using platform::String;
using posix_fixture::expectErrnoRecord;
using posix_fixture::ioErrorOf;

// A name of this test's own, unlinked (as a semaphore and as a shared-memory object) at the end.
struct Name {
  String name;
  explicit Name(std::string_view what) {
    static std::atomic<int> n{0};
    std::string s = "/posixcall-test-" + std::to_string(::getpid()) + "-" + std::string(what) + "-" +
                    std::to_string(n++);
    name = String(s.begin(), s.end());
  }
  ~Name() {
    std::string s = platform::utf8(name);
    ::sem_unlink(s.c_str());
    ::shm_unlink(s.c_str());
  }
  [[nodiscard]] std::string file(const char* prefix) const { return "/dev/shm/" + std::string(prefix) + platform::utf8(name).substr(1); }
};

constexpr s::OpenSemFlags create{true, false};
constexpr s::OpenSemFlags createNew{true, true};
constexpr s::OpenSemFlags existing{false, false};

TEST(SemOpen, CreatesOpensAndFails) {
  Name n("open");
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(s::semOpen(n.name, existing, 0600, 0)); }), ENOENT,
                    U"semOpen", n.name);
  s::Semaphore a = s::semOpen(n.name, createNew, 0640, 3);
  struct stat st {};
  ASSERT_EQ(::stat(n.file("sem.").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(s::semOpen(n.name, createNew, 0600, 0)); }), EEXIST,
                    U"semOpen", n.name);
  // semCreate alone opens the one that is there, its value untouched.
  s::Semaphore b = s::semOpen(n.name, create, 0600, 0);
  EXPECT_EQ(s::semGetValue(b), 3);
  s::Semaphore c = s::semOpen(n.name, existing, 0, 0);
  EXPECT_TRUE(s::semTryWait(c));
  EXPECT_EQ(s::semGetValue(a), 2);
  s::semUnlink(n.name);
  expectErrnoRecord(ioErrorOf([&] { s::semUnlink(n.name); }), ENOENT, U"semUnlink", n.name);
  // The open ones still work once the name is gone.
  s::semPost(a);
  EXPECT_EQ(s::semGetValue(c), 3);
}

TEST(SemOpen, TheInitialValueMustBeAWord32) {
  Name n("value");
  EXPECT_THROW_TEXT(s::semOpen(n.name, create, 0600, -1), platform::ErrorCall,
                    U"Enum.toEnum{Word32}: tag (-1) is outside of bounds (0,4294967295)");
  EXPECT_THROW_TEXT(s::semOpen(n.name, create, 0600, platform::Int{1} << 32), platform::ErrorCall,
                    U"Enum.toEnum{Word32}: tag (4294967296) is outside of bounds (0,4294967295)");
  // Nothing was made.
  EXPECT_EQ(::access(n.file("sem.").c_str(), F_OK), -1);
  // The C library's own limit: a value above SEM_VALUE_MAX is EINVAL.
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(s::semOpen(n.name, create, 0600, 4294967295)); }), EINVAL,
                    U"semOpen", n.name);
}

// A name cut to its low bytes would be a different name: names with a NUL or a character above
// U+00FF are refused, with the name as file name where the operation names it.
TEST(Names, WithNulOrCharactersAboveFFAreRefused) {
  Name n("plain");
  for (const String& bad : {String(U"/posixcall-\u0141x"), String(U"/posixcall-\0x", 13), String(U"/\U0001F600")}) {
    SCOPED_TRACE(platform::utf8(platform::show(bad)));
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(s::semOpen(bad, create, 0600, 0)); }), EINVAL, U"semOpen",
                      bad);
    expectErrnoRecord(ioErrorOf([&] { s::semUnlink(bad); }), EINVAL, U"semUnlink", bad);
    expectErrnoRecord(ioErrorOf([&] { static_cast<void>(m::shmOpen(bad, {true, true, false, false}, 0600)); }),
                      EINVAL, U"shmOpen", std::nullopt);
    expectErrnoRecord(ioErrorOf([&] { m::shmUnlink(bad); }), EINVAL, U"shmUnlink", std::nullopt);
  }
  // "/posixcall-Ax" is what U+0141 would have been cut to: nothing of that name was made.
  EXPECT_EQ(::access("/dev/shm/sem.posixcall-Ax", F_OK), -1);
  // Characters up to U+00FF are one byte each.
  String latin = n.name + U"\u00e9";
  s::Semaphore sem = s::semOpen(latin, createNew, 0600, 0);
  EXPECT_EQ(::access((n.file("sem.") + "\xe9").c_str(), F_OK), 0);
  s::semUnlink(latin);
}

TEST(SemTryWait, TakesOnlyWhatIsThere) {
  Name n("try");
  s::Semaphore sem = s::semOpen(n.name, createNew, 0600, 0);
  EXPECT_FALSE(s::semTryWait(sem));
  s::semPost(sem);
  EXPECT_EQ(s::semGetValue(sem), 1);
  EXPECT_TRUE(s::semTryWait(sem));
  EXPECT_FALSE(s::semTryWait(sem));
  EXPECT_EQ(s::semGetValue(sem), 0);
  s::semPost(sem);
  s::semPost(sem);
  s::semWait(sem);
  s::semThreadWait(sem);
  EXPECT_EQ(s::semGetValue(sem), 0);
}

TEST(Semaphore, TwoProcessesTakeTurns) {
  Name ping("ping"), pong("pong");
  s::Semaphore a = s::semOpen(ping.name, createNew, 0600, 0);
  s::Semaphore b = s::semOpen(pong.name, createNew, 0600, 0);
  constexpr int kRounds = 200;
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    int code = 0;
    try {
      // The child opens the semaphores by name. (It makes no call of the thread runtime, whose
      // lock another thread may have held when the process forked.)
      s::Semaphore x = s::semOpen(ping.name, existing, 0, 0);
      s::Semaphore y = s::semOpen(pong.name, existing, 0, 0);
      for (int k = 0; k < kRounds; ++k) {
        if (k % 2 == 0) {
          s::semWait(x);
        } else {
          while (!s::semTryWait(x)) std::this_thread::yield();
        }
        s::semPost(y);
      }
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  ASSERT_GT(child, 0);
  for (int k = 0; k < kRounds; ++k) {
    s::semPost(a);
    s::semWait(b);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(s::semGetValue(a), 0);
  EXPECT_EQ(s::semGetValue(b), 0);
}

// The kernel thread id of a thread and whether it is waiting in the futex of a semaphore.
bool inFutexWait(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  std::string number;
  in >> number;
  return number == std::to_string(SYS_futex);
}
void waitUntilInFutex(const std::atomic<pid_t>& tid) {
  while (tid == 0) std::this_thread::yield();
  for (int k = 0; k < 2000 && !inFutexWait(tid); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(inFutexWait(tid));
}

TEST(SemWaitInterruptible, AThrowToBreaksTheWait) {
  Name n("throw");
  s::Semaphore sem = s::semOpen(n.name, createNew, 0600, 0);
  for (bool masked : {false, true}) {
    SCOPED_TRACE(masked);
    auto outcome = platform::newEmptyMVar<int>();
    // The id comes back through a promise: waiting for it in an MVar before the thread has
    // called into the runtime would be a deadlock in the runtime's eyes.
    std::promise<platform::ThreadId> id;
    std::future<platform::ThreadId> idReady = id.get_future();
    std::atomic<pid_t> tid{0};
    // A std::thread, joined below: a child forked by a later test calls no runtime function of
    // a thread still ending.
    std::thread waiter([&, outcome] {
      id.set_value(platform::myThreadId());
      tid = static_cast<pid_t>(::syscall(SYS_gettid));
      try {
        bool got = masked ? platform::mask_([&] { return s::semWaitInterruptible(sem); })
                          : s::semWaitInterruptible(sem);
        platform::putMVar(outcome, got ? 1 : 0);
      } catch (const platform::AsyncException& e) {
        platform::putMVar(outcome, e.kind() == platform::AsyncException::ThreadKilled ? 2 : 3);
      }
    });
    platform::ThreadId t = idReady.get();
    waitUntilInFutex(tid);
    platform::killThread(t);
    EXPECT_EQ(platform::takeMVar(outcome), 2);
    waiter.join();
    EXPECT_EQ(s::semGetValue(sem), 0);
  }
}

std::atomic<int> signalsSeen{0};
extern "C" void semaphoreTestSignal(int) { ++signalsSeen; }

TEST(SemWaitInterruptible, FalseWhenASignalInterruptsAndTrueWhenPosted) {
  Name n("signal");
  s::Semaphore sem = s::semOpen(n.name, createNew, 0600, 0);
  struct sigaction sa {}, old {};
  sa.sa_handler = semaphoreTestSignal;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR2, &sa, &old), 0);
  signalsSeen = 0;
  std::atomic<pid_t> tid{0};
  std::atomic<int> first{-1}, second{-1};
  std::thread waiter([&] {
    tid = static_cast<pid_t>(::syscall(SYS_gettid));
    first = s::semWaitInterruptible(sem) ? 1 : 0;
    second = s::semWaitInterruptible(sem) ? 1 : 0;
  });
  waitUntilInFutex(tid);
  ::pthread_kill(waiter.native_handle(), SIGUSR2);
  while (first == -1) std::this_thread::yield();
  EXPECT_EQ(signalsSeen, 1);
  // The second wait ends when another process posts.
  waitUntilInFutex(tid);
  int code = posix_fixture::inChild([&] {
    s::semPost(s::semOpen(n.name, existing, 0, 0));
    return 0;
  });
  waiter.join();
  ::sigaction(SIGUSR2, &old, nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(s::semGetValue(sem), 0);
}

// The mappings of this process that map the file (by its inode: a new semaphore is mapped
// under the temporary name it was made with).
int mappings(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return -1;
  std::ifstream in("/proc/self/maps");
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> w = posix_fixture::words(line);
    n += w.size() >= 5 && w[4] == std::to_string(st.st_ino);
  }
  return n;
}

TEST(Semaphore, TheLastCopyClosesIt) {
  Name n("close");
  const std::string file = n.file("sem.");
  {
    s::Semaphore a = s::semOpen(n.name, createNew, 0600, 1);
    EXPECT_EQ(mappings(file), 1);
    {
      s::Semaphore copy = a;
      s::Semaphore moved = std::move(copy);
      EXPECT_TRUE(s::semTryWait(moved));
    }
    EXPECT_EQ(mappings(file), 1);
    s::semPost(a);
  }
  EXPECT_EQ(mappings(file), 0);
  // Closing leaves the semaphore itself: it opens again with its value.
  EXPECT_EQ(s::semGetValue(s::semOpen(n.name, existing, 0, 0)), 1);
  EXPECT_EQ(mappings(file), 0);
}

TEST(ShmOpen, CreatesOpensReadOnlyAndUnlinks) {
  Name n("shm");
  const std::string file = n.file("");
  platform::Fd fd = m::shmOpen(n.name, {true, true, true, false}, 0640);
  struct stat st {};
  ASSERT_EQ(::fstat(fd.value, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_EQ(::write(fd.value, "shared", 6), 6);
  ::close(fd.value);
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(m::shmOpen(n.name, {true, true, true, false}, 0600)); }),
                    EEXIST, U"shmOpen", std::nullopt);
  // Every flag false: read only, the contents there.
  platform::Fd ro = m::shmOpen(n.name, {false, false, false, false}, 0);
  char buf[8] = {};
  EXPECT_EQ(::read(ro.value, buf, sizeof buf), 6);
  EXPECT_EQ(std::string(buf, 6), "shared");
  EXPECT_EQ(::write(ro.value, "x", 1), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(::fcntl(ro.value, F_GETFL) & O_ACCMODE, O_RDONLY);
  ::close(ro.value);
  // Truncated on open.
  platform::Fd rw = m::shmOpen(n.name, {true, false, false, true}, 0);
  ASSERT_EQ(::fstat(rw.value, &st), 0);
  EXPECT_EQ(st.st_size, 0);
  ::close(rw.value);
  m::shmUnlink(n.name);
  EXPECT_EQ(::access(file.c_str(), F_OK), -1);
  expectErrnoRecord(ioErrorOf([&] { m::shmUnlink(n.name); }), ENOENT, U"shmUnlink", std::nullopt);
  expectErrnoRecord(ioErrorOf([&] { static_cast<void>(m::shmOpen(n.name, {false, false, false, false}, 0)); }),
                    ENOENT, U"shmOpen", std::nullopt);
}

}  // namespace foundry::semaphore_test
