// Tasks at the system's limits: a task's stack is that of a `std::thread`; ten thousand tasks
// alive at once reserve their stacks without making them resident; when the system has no
// thread left to give, `race` and `concurrently` still cancel and drain what they started
// before they return or raise; out of memory, a task's outcome is still recorded. The limits
// are set in forked children (the thread limit only binds an ordinary user: the child drops
// to uid 65534 first).
#include "Control/Concurrent/Async.hpp"

#include <platform/system/process.hpp>

#include <dirent.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tasks.hpp"

#if defined(__SANITIZE_THREAD__)
// The children of this multi-threaded program start threads of their own.
namespace foundry {
extern "C" const char* __tsan_default_options() { return "die_after_fork=0"; }
}  // namespace foundry
#endif

namespace foundry::thread_limits_test {

namespace {

using namespace tasks;

#if defined(__SANITIZE_THREAD__)
constexpr long kTsanThreads = 1;  // its own background thread
#else
constexpr long kTsanThreads = 0;
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
constexpr int kManyTasks = 2'000;
#else
constexpr bool kSanitized = false;
constexpr int kManyTasks = 10'000;
#endif

// Touches every page of a 600 KiB local array, as a C++ library with a big frame would.
std::size_t touchBigFrame() {
  volatile unsigned char big[600 * 1024];
  for (std::size_t i = 0; i < sizeof big; i += 512) big[i] = static_cast<unsigned char>(i);
  std::size_t sum = 0;
  for (std::size_t i = 0; i < sizeof big; i += 4096) sum += big[i];
  return sum;
}

TEST(Tasks, RunAFrameOf600KiB) {
  std::size_t want = 0;
  for (std::size_t i = 0; i < 600 * 1024; i += 4096) want += static_cast<unsigned char>(i);
  EXPECT_EQ(ca::wait(ca::async(touchBigFrame)), want);
  EXPECT_EQ(ca::concurrently(touchBigFrame, touchBigFrame), std::pair(want, want));
  expectNoThreadLeft();
}

// A field of /proc/self/status in KiB ("VmRSS", "VmSize").
long statusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

TEST(Tasks, TenThousandAliveAtOnceReserveTheirStacksWithoutMakingThemResident) {
  long rssBefore = statusKiB("VmRSS");
  long sizeBefore = statusKiB("VmSize");
  Gate gate;
  std::vector<ca::Async<int>> tasks;
  tasks.reserve(kManyTasks);
  for (int i = 0; i < kManyTasks; ++i)
    tasks.push_back(ca::async([gate, i] {
      gate.wait();
      return i;
    }));
  // Every task has started and waits.
  for (;;) {
    detail::async::lock();
    bool all = gate.cell.cell()->readers.size() == static_cast<std::size_t>(kManyTasks);
    detail::async::unlock();
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  long rss = statusKiB("VmRSS") - rssBefore;
  long reserved = statusKiB("VmSize") - sizeBefore;
  std::printf("%d tasks alive: %ld KiB resident (%.1f KiB a task), %ld MiB reserved\n", kManyTasks,
              rss, static_cast<double>(rss) / kManyTasks, reserved / 1024);
  gate.open();
  for (int i = 0; i < kManyTasks; ++i) ASSERT_EQ(ca::wait(tasks[i]), i);
  // Each reserves a whole default stack (at least a MiB), and keeps far less of it resident.
  EXPECT_GE(reserved / kManyTasks, 1024);
  if (!kSanitized) {
    EXPECT_LT(rss / kManyTasks, 64);
  }
  expectNoThreadLeft();
}

// Runs body in a forked child and expects it to end with status 0; a failure's text reaches
// standard error as "<program>: <text>".
template <class F>
void inChild(F body) {
  // No thread of an earlier test is still ending: one that frees its allocator's caches while
  // the process forks would leave the child a lock nobody releases (AddressSanitizer's).
  const long alone = kTsanThreads + 1;
  for (int i = 0; i < 5000 && statusKiB("Threads") > alone; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  pid_t pid = forkProcess(std::move(body));
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitProcess(pid, status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

[[noreturn]] void fail(const std::string& why) {
  throw ErrorCall(String(why.begin(), why.end()));
}

// The number of threads of every process whose real user is 65534.
long threadsOfNobody() {
  long n = 0;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return 0;
  while (dirent* e = ::readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::ifstream in(std::string("/proc/") + e->d_name + "/status");
    bool nobody = false;
    for (std::string l; std::getline(in, l);) {
      if (l.rfind("Uid:", 0) == 0) nobody = std::strtol(l.c_str() + 4, nullptr, 10) == 65534;
      if (l.rfind("Threads:", 0) == 0 && nobody) n += std::strtol(l.c_str() + 8, nullptr, 10);
    }
  }
  ::closedir(proc);
  return n;
}

// In the child: uid and gid 65534, and a limit of the threads this user may have: the ones it
// has now and `room` more.
void dropToNobodyWithThreadRoom(long room) {
  if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
    fail("cannot drop to uid 65534");
  rlim_t n = static_cast<rlim_t>(threadsOfNobody() + room);
  rlimit lim{n, n};
  if (::setrlimit(RLIMIT_NPROC, &lim) != 0) fail("cannot limit the threads");
}

// Waits (10 s at most) until the process has no more than n threads: one that has left the
// runtime may still count against the limit for a while, the longer under the sanitizers.
void waitForThreads(long n) {
  for (int i = 0; i < 10000 && statusKiB("Threads") > n; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Threads that wait until released, started until the system gives no more.
struct ThreadHoard {
  std::vector<MVar<Unit>> gates;
  // Waits until the process has no more threads than `threads`, then fills the room.
  void fillFrom(long threads) {
    while (statusKiB("Threads") > threads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    fill();
  }
  void fill() {
    for (;;) {
      auto g = newEmptyMVar<Unit>();
      try {
        forkIO([g] { takeMVar(g); });
      } catch (const IOException&) {
        return;
      }
      gates.push_back(g);
    }
  }
  // Ends one of them, and waits until the system has its thread back.
  void releaseOne() {
    long before = statusKiB("Threads");
    putMVar(gates.back(), unit);
    gates.pop_back();
    while (statusKiB("Threads") >= before) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void releaseAll() {
    for (auto& g : gates) putMVar(g, unit);
    gates.clear();
    for (int i = 0; i < 4000 && liveThreadCount() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

// The runner's caller returns or raises with no action of its left running, now or later (an
// action started late would run for its whole 10 s).
void expectNothingRunning(const Running& running, const std::string& when) {
  if (running.now() != 0) fail(when + ": an action runs after the call");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  if (running.now() != 0) fail(when + ": an action started after the call");
}

int blocker() {
  threadDelay(10'000'000);
  return -1;
}

// What the runner raised: "" for nothing, else its display.
template <class F>
std::string raisedBy(F f) {
  try {
    f();
  } catch (...) {
    return utf8(SomeException::current().show());
  }
  return "";
}

TEST(Limits, WhenTheRightForkFailsTheLeftSideIsCancelledAndDrained) {
  inChild([] {
    dropToNobodyWithThreadRoom(40);
    const long threads = statusKiB("Threads");
    Running running;
    auto sides = {std::string("race"), std::string("concurrently")};
    for (const std::string& runner : sides) {
      ThreadHoard hoard;
      hoard.fillFrom(threads);
      if (hoard.gates.size() < 2) fail("no room for the test's threads");
      hoard.releaseOne();  // room for the left side's thread, none for the right one's
      std::string e = raisedBy([&] {
        if (runner == "race") ca::race(running.wrap(blocker), running.wrap(blocker));
        else ca::concurrently(running.wrap(blocker), running.wrap(blocker));
      });
      if (e.rfind("forkIO: resource exhausted", 0) != 0) fail(runner + " raised: " + e);
      expectNothingRunning(running, runner);
      hoard.releaseAll();
      waitForThreads(threads);
    }
  });
}

TEST(Limits, WithNoThreadLeftTheCleanUpStillCancelsAndDrains) {
  inChild([] {
    dropToNobodyWithThreadRoom(40);
    const long threads = statusKiB("Threads");
    Running running;
    struct Row {
      std::string name;
      std::string raises;
      std::function<void(const std::shared_ptr<ThreadHoard>&)> call;
    };
    // The clean-up finds the room full: the collector takes every thread the system has left
    // (once the side it took from has ended), or a side does, and then the call ends.
    std::vector<Row> rows = {
        {"a collector taking one outcome", "", [&](const std::shared_ptr<ThreadHoard>& hoard) {
           int r = ca::concurrentlyPrime([] { return 1; }, running.wrap(blocker), [&](const auto& take) {
             int v = take().fromRight().fromLeft();
             hoard->fillFrom(threads + 1);
             return v;
           });
           if (r != 1) fail("the collector's value was lost");
         }},
        {"a collector raising", "boom 8", [&](const std::shared_ptr<ThreadHoard>& hoard) {
           ca::concurrentlyPrime(running.wrap(blocker), running.wrap(blocker), [&](const auto&) -> int {
             hoard->fillFrom(threads + 2);
             throw Boom(8);
           });
         }},
        {"race", "", [&](const std::shared_ptr<ThreadHoard>& hoard) {
           auto r = ca::race([hoard, threads] { hoard->fillFrom(threads + 2); return 1; },
                             running.wrap(blocker));
           if (!r.isLeft() || r.fromLeft() != 1) fail("race gave the wrong side");
         }},
        {"concurrently", "boom 9", [&](const std::shared_ptr<ThreadHoard>& hoard) {
           ca::concurrently([hoard, threads]() -> int { hoard->fillFrom(threads + 2); throw Boom(9); },
                            running.wrap(blocker));
         }},
    };
    for (const Row& row : rows) {
      auto hoard = std::make_shared<ThreadHoard>();
      std::string e = raisedBy([&] { row.call(hoard); });
      if (e != row.raises) fail(row.name + " raised: " + e);
      expectNothingRunning(running, row.name);
      hoard->releaseAll();
      waitForThreads(threads);
    }
  });
}

// Memory taken until the allocator gives no more, kept in a list through the blocks themselves.
struct MemoryHoard {
  void* head = nullptr;
  void fill() {
    for (std::size_t size = 1 << 20; size >= 16; size /= 2)
      while (void* p = std::malloc(size)) {
        *static_cast<void**>(p) = head;
        head = p;
      }
  }
  void release() {
    while (head != nullptr) {
      void* next = *static_cast<void**>(head);
      std::free(head);
      head = next;
    }
  }
};

TEST(Limits, OutOfMemoryATasksOutcomeIsStillRecorded) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers' allocators reserve what an address-space limit bounds";
  inChild([] {
    for (bool fails : {false, true}) {
      Gate gate;
      auto hoard = std::make_shared<MemoryHoard>();
      auto exhausted = std::make_shared<std::atomic<bool>>(false);
      // The action waits, then takes all the memory there is and ends (with a value, or failing
      // to allocate): the task records its outcome with no memory to be had.
      auto a = ca::async([gate, hoard, exhausted, fails] {
        gate.wait();
        hoard->fill();
        void* probe = std::malloc(16);
        exhausted->store(probe == nullptr);
        std::free(probe);
        if (fails) return static_cast<int>(std::make_unique<char[]>(1 << 20)[0]);  // std::bad_alloc
        return 42;
      });
      for (;;) {
        detail::async::lock();
        bool waiting = !gate.cell.cell()->readers.empty();
        detail::async::unlock();
        if (waiting) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      rlimit old{};
      ::getrlimit(RLIMIT_AS, &old);
      rlim_t room = static_cast<rlim_t>(statusKiB("VmSize") + 64 * 1024) * 1024;
      rlimit lim{room, old.rlim_max};
      if (::setrlimit(RLIMIT_AS, &lim) != 0) fail("cannot limit the address space");
      gate.open();
      while (liveThreadCount() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      hoard->release();
      ::setrlimit(RLIMIT_AS, &old);
      if (!exhausted->load()) fail("the memory was not exhausted");
      ca::Outcome<int> o = ca::waitCatch(a);
      if (fails ? failureOf<std::bad_alloc>(o) == nullptr : (o.isLeft() || o.fromRight() != 42))
        fail(std::string("the outcome was lost: ") + (o.isLeft() ? utf8(o.fromLeft().show()) : "a value"));
    }
  });
}

}  // namespace

}  // namespace foundry::thread_limits_test
