#include <platform/system/thread.hpp>
#include <platform/system/detail/runtime.hpp>
#include <platform/core/detail/deferred_wait.hpp>

#include <cxxabi.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace foundry {
namespace platform {

namespace detail::async {

namespace {

std::mutex& rtMutex() {
  static auto* m = new std::mutex;  // never destroyed: threads may outlive main
  return *m;
}
std::atomic<std::uint64_t> nextId{1};
std::atomic<std::size_t> forkStack{0};
std::atomic<std::size_t> live{0};

constinit thread_local ThreadRec* selfRec = nullptr;
// The owning handle of the thread's record: the start record's for a forked thread, the guard's
// for any other (so that a forked thread registers no thread-local destructor, which allocates).
constinit thread_local const std::shared_ptr<ThreadRec>* selfShared = nullptr;

// ---- Deadlock detection ------------------------------------------------------------------------
// Under the runtime lock: the threads the runtime knows that have not ended, and the blocked ones
// among them, linked in a list. When the two counts meet (a thread goes to sleep blocked, or a
// running thread ends), no thread the runtime knows can wake another; but a thread it has not
// seen (a `std::thread` that has not called into it yet) may be about to. So the kernel's list of
// the process's threads is consulted: when each of them is a known thread (all blocked then), a
// service thread of the runtime or the thread that is ending, no thread can run that could wake
// the others, and each thread blocked on a cell or in a transaction is told so, and leaves its
// wait with a blocked-indefinitely exception. Otherwise one blocked thread, the poller, looks
// again after a while (and every change of the census looks again at once), so that a deadlock
// is still told once the unseen threads have ended.
struct Census {
  std::size_t known = 0;
  std::size_t blocked = 0;
  ThreadRec* head = nullptr;
  // Every record of a thread that has not finished (a fork of the process resets them).
  ThreadRec* live = nullptr;
  // The blocked thread that looks at the kernel's threads again after `kPollInterval`, while
  // every known thread is blocked and some thread the runtime has not seen exists.
  ThreadRec* poller = nullptr;
  // The kernel thread ids of the service threads: threads outside the census that never fill a
  // cell or write a variable (the sanitizer's own threads, a test's watchdog).
  static constexpr int kServiceSlots = 16;
  pid_t service[kServiceSlots] = {};
};
constinit Census census;
constexpr auto kPollInterval = std::chrono::milliseconds(50);

pid_t ownTid() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

bool serviceLocked(pid_t tid) {
  for (pid_t s : census.service)
    if (s == tid) return true;
  return false;
}

// Calls each(tid) for every thread /proc/self/task (open as dir) lists; false when the kernel
// cannot tell. A buffer on the stack: nothing is allocated.
template <class Each>
bool forEachTask(int dir, Each&& each) {
  alignas(8) char buf[2048];
  for (;;) {
    long n = ::syscall(SYS_getdents64, dir, buf, sizeof buf);
    if (n < 0) return false;
    if (n == 0) return true;
    for (long off = 0; off < n;) {
      struct Entry {
        std::uint64_t ino;
        std::int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
      };
      const auto* e = reinterpret_cast<const Entry*>(buf + off);
      off += e->reclen;
      if (e->name[0] < '0' || e->name[0] > '9') continue;
      pid_t tid = 0;
      for (const char* c = e->name; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
      each(tid);
    }
  }
}

// The number of the process's kernel threads that are neither service threads nor `exiting`, nor
// a main thread that has ended (a zombie until the process ends); -1 when the kernel cannot tell.
long otherKernelThreadsLocked(pid_t exiting) {
  int dir = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  long count = 0;
  bool leaderListed = false;
  bool listed = forEachTask(dir, [&](pid_t tid) {
    if (tid == exiting || serviceLocked(tid)) return;
    if (tid == ::getpid()) leaderListed = true;
    ++count;
  });
  if (!listed) {
    ::close(dir);
    return -1;
  }
  if (leaderListed) {
    // The state is the first field after the command's closing parenthesis.
    char stat[512];
    char path[32];
    std::snprintf(path, sizeof path, "%d/stat", static_cast<int>(::getpid()));
    int fd = ::openat(dir, path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ssize_t len = ::read(fd, stat, sizeof stat - 1);
      ::close(fd);
      if (len > 0) {
        stat[len] = 0;
        const char* close = std::strrchr(stat, ')');
        if (close != nullptr && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X')) --count;
      }
    }
  }
  ::close(dir);
  return count;
}

// Adds (or removes) tid to the service threads; false when every slot is taken.
bool markServiceLocked(pid_t tid, bool on) {
  for (pid_t& s : census.service)
    if (s == (on ? 0 : tid)) {
      s = on ? tid : 0;
      return true;
    }
  return !on;
}

#if defined(__SANITIZE_THREAD__)
#define PLATFORM_TSAN_THREADS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PLATFORM_TSAN_THREADS 1
#endif
#endif

#if defined(PLATFORM_TSAN_THREADS)
// ThreadSanitizer runs a thread of its own from the process's first thread start (and again in a
// forked child): every thread but the caller that exists once a thread has started and ended is
// one of its service threads. Run when the library loads (the main thread alone), and in a
// forked child.
void markSanitizerThreadsLocked(pid_t keep) {
  int dir = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  (void)forEachTask(dir, [&](pid_t tid) {
    if (tid != keep && tid != ::getpid() && !serviceLocked(tid)) markServiceLocked(tid, true);
  });
  ::close(dir);
}
[[gnu::constructor]] void markSanitizerThreadsAtLoad() {
  pthread_t t;
  static pid_t started = 0;
  if (pthread_create(&t, nullptr, [](void*) -> void* {
        started = ownTid();
        return nullptr;
      }, nullptr) != 0)
    return;
  pthread_join(t, nullptr);
  markSanitizerThreadsLocked(started);
}
#endif

void listLocked(ThreadRec& t) {
  t.prevLive = nullptr;
  t.nextLive = census.live;
  if (census.live != nullptr) census.live->prevLive = &t;
  census.live = &t;
  t.listed = true;
}
void unlistLocked(ThreadRec& t) {
  if (!t.listed) return;
  if (t.prevLive != nullptr) t.prevLive->nextLive = t.nextLive;
  else census.live = t.nextLive;
  if (t.nextLive != nullptr) t.nextLive->prevLive = t.prevLive;
  t.prevLive = t.nextLive = nullptr;
  t.listed = false;
}

void unblockLocked(ThreadRec& t) {
  if (t.blocked == Blocked::No) return;
  if (t.prevBlocked != nullptr) t.prevBlocked->nextBlocked = t.nextBlocked;
  else census.head = t.nextBlocked;
  if (t.nextBlocked != nullptr) t.nextBlocked->prevBlocked = t.prevBlocked;
  t.prevBlocked = t.nextBlocked = nullptr;
  t.blocked = Blocked::No;
  --census.blocked;
}

// A thread asleep in `sleepBlockedLocked` (an idle service thread sleeps elsewhere).
bool sleepsBlocked(const ThreadRec& t) {
  return t.blocked != Blocked::No && t.blocked != Blocked::Idle;
}

// `exiting` is the kernel thread id of a thread that the census has just forgotten and that is
// about to end (0 for none).
void checkDeadlockLocked(pid_t exiting = 0) {
  if (census.known == 0 || census.blocked != census.known) return;
  // Every known thread is blocked, so each is one of the kernel's threads: the counts are equal
  // when the kernel has no other thread that could run.
  long others = otherKernelThreadsLocked(exiting);
  if (others < 0 || static_cast<std::size_t>(others) != census.known) {
    if (census.poller != nullptr && sleepsBlocked(*census.poller)) return;
    census.poller = nullptr;
    for (ThreadRec* t = census.head; t != nullptr; t = t->nextBlocked)
      if (sleepsBlocked(*t)) {
        census.poller = t;
        t->cv.notify_all();  // it now sleeps for a while only
        break;
      }
    return;
  }
  for (ThreadRec* t = census.head; t != nullptr;) {
    ThreadRec* next = t->nextBlocked;
    if (t->blocked != Blocked::OnThrow && t->blocked != Blocked::Idle) {
      t->deadlocked = true;
      unblockLocked(*t);
      t->cv.notify_all();
    }
    t = next;
  }
}

// The calling thread, whose record is me, sleeps blocked on `why` until woken (or, as the poller,
// for a while: its caller looks at its condition and sleeps again, which looks at the census
// again).
void sleepBlockedLocked(ThreadRec& me, std::unique_lock<std::mutex>& lk, Blocked why) {
  me.blocked = why;
  me.blockedInterruptibly = maskState != MaskingState::MaskedUninterruptible;
  me.prevBlocked = nullptr;
  me.nextBlocked = census.head;
  if (census.head != nullptr) census.head->prevBlocked = &me;
  census.head = &me;
  ++census.blocked;
  checkDeadlockLocked();
  if (me.blocked != Blocked::No) {
    if (census.poller == &me) me.cv.wait_for(lk, kPollInterval);
    else me.cv.wait(lk);
  }
  if (census.poller == &me) census.poller = nullptr;
  unblockLocked(me);
}

// A thread the runtime did not know; one that ended.
void knowLocked(ThreadRec& t) {
  ++census.known;
  listLocked(t);
}
void forgetLocked(pid_t exiting) {
  --census.known;
  checkDeadlockLocked(exiting);
}

// The thread's own record; marks the thread as ended when it exits. The main thread stays known
// until the process ends.
struct ForeignGuard {
  std::shared_ptr<ThreadRec> rec;
  ~ForeignGuard();
};
thread_local ForeignGuard foreignGuard;

void kickLocked(ThreadRec& t);

// Queues th for its target, or counts it delivered when the target has ended.
void startThrowLocked(std::shared_ptr<Throw> th);

// th has been raised in its target, or the target has ended: its thrower goes on, and the throw
// that follows it in a sequence starts.
void deliveredLocked(Throw& th) {
  th.delivered = true;
  if (th.thrower != nullptr) wakeLocked(*th.thrower);
  th.target.reset();
  if (th.then != nullptr) startThrowLocked(std::move(th.then));
}

void startThrowLocked(std::shared_ptr<Throw> th) {
  ThreadRec& target = *th->target;
  if (target.finished) {
    deliveredLocked(*th);
    return;
  }
  target.queue.push(th);
  target.pending.store(true, std::memory_order_release);
  kickLocked(target);
}

void finishLocked(ThreadRec& t) {
  t.finished = true;
  unlistLocked(t);
  while (!t.queue.empty()) deliveredLocked(*t.queue.pop());
  t.pending.store(false, std::memory_order_release);
}

ForeignGuard::~ForeignGuard() {
  if (!rec) return;
  std::lock_guard<std::mutex> g(rtMutex());
  finishLocked(*rec);
  if (ownTid() != ::getpid()) forgetLocked(ownTid());
}

std::shared_ptr<ThreadRec> newRec() {
  auto r = std::make_shared<ThreadRec>();
  r->id = nextId.fetch_add(1, std::memory_order_relaxed);
  r->handle = pthread_self();
  return r;
}

void adopt(const std::shared_ptr<ThreadRec>& r) {
  foreignGuard.rec = r;
  selfShared = &foreignGuard.rec;
  selfRec = r.get();
  pendingFlag = &r->pending;
}

bool deliverable(const ThreadRec& me, bool interruptibleSite) {
  if (me.queue.empty()) return false;
  MaskingState m = maskState;
  return m == MaskingState::Unmasked || (interruptibleSite && m == MaskingState::MaskedInterruptible);
}

void breakSignal(int) {}

void installBreakSignal() {
  static const bool once = [] {
    struct sigaction sa {};
    sa.sa_handler = breakSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the blocked call returns EINTR
    sigaction(kBreakSignal, &sa, nullptr);
    return true;
  }();
  static_cast<void>(once);
}

// Tells t that an exception waits for it: a wait it can be interrupted in is over.
void kickLocked(ThreadRec& t) {
  t.cv.notify_all();
  if (t.blockedInterruptibly) unblockLocked(t);
  if (t.efd >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(t.efd, &one, sizeof one);
  }
  if (t.inCall) pthread_kill(t.handle, kBreakSignal);
  if (t.waitWord != nullptr) wakeWord(t.waitWord);
}

// Whether a thrower must tell t again until its exception is delivered: a signal or a wake may
// come before t's call or sleep starts, and is then lost.
bool toldAgainLocked(const ThreadRec& t) { return t.inCall || t.waitWord != nullptr; }

// The start of a forked thread; a service thread of the runtime is not counted as live.
struct Start {
  std::shared_ptr<ThreadRec> rec;
  Body body;
  MaskingState mask;
  bool counted;
};

bool quietEnd(const SomeException& e) {
  const auto* a = e.fromException<AsyncException>();
  if (a != nullptr) return a->kind() == AsyncException::ThreadKilled;
  return e.fromException<BlockedIndefinitelyOnMVar>() != nullptr ||
         e.fromException<BlockedIndefinitelyOnSTM>() != nullptr;
}

void* threadMain(void* arg) {
  std::unique_ptr<Start> start(static_cast<Start*>(arg));
  ThreadRec& rec = *start->rec;
  rec.handle = pthread_self();
  selfShared = &start->rec;
  selfRec = &rec;
  pendingFlag = &rec.pending;
  maskState = start->mask;
  struct Finish {
    ThreadRec& r;
    ~Finish() {
      {
        std::lock_guard<std::mutex> g(rtMutex());
        finishLocked(r);
        if (r.efd >= 0) ::close(r.efd), r.efd = -1;
        forgetLocked(ownTid());
      }
      selfRec = nullptr;
      selfShared = nullptr;
      pendingFlag = nullptr;
      if (counted) live.fetch_sub(1, std::memory_order_acq_rel);
    }
    bool counted;
  } finish{rec, start->counted};
  try {
    start->body->run();
  } catch (const abi::__forced_unwind&) {
    throw;
  } catch (...) {
    SomeException e = SomeException::current();
    if (!quietEnd(e)) {
      std::string text = "<thread " + std::to_string(rec.id) + ">: " + utf8(e.displayException()) + "\n";
      std::fputs(text.c_str(), stderr);
    }
  }
  start->body.reset();
  return nullptr;
}

}  // namespace

void lock() { rtMutex().lock(); }
void unlock() { rtMutex().unlock(); }

ThreadRec& self() {
  if (selfRec == nullptr) {
    adopt(newRec());
    std::lock_guard<std::mutex> g(rtMutex());
    knowLocked(*selfRec);
  }
  return *selfRec;
}

void setIdleLocked(ThreadRec& t, bool idle) {
  if (!idle) {
    if (t.blocked == Blocked::Idle) unblockLocked(t);
    return;
  }
  if (t.blocked != Blocked::No) return;
  t.blocked = Blocked::Idle;
  t.blockedInterruptibly = false;
  t.prevBlocked = nullptr;
  t.nextBlocked = census.head;
  if (census.head != nullptr) census.head->prevBlocked = &t;
  census.head = &t;
  ++census.blocked;
  checkDeadlockLocked();
}

void wakeLocked(ThreadRec& t) {
  unblockLocked(t);
  t.cv.notify_all();
}

bool deadlockedLocked(const ThreadRec& t) { return t.deadlocked; }

bool markServiceThread(bool on) {
  std::lock_guard<std::mutex> g(rtMutex());
  return markServiceLocked(ownTid(), on);
}

WaitEnd waitLocked(ThreadRec& me, const bool* done, WaitOn on) {
  std::unique_lock<std::mutex> lk(rtMutex(), std::adopt_lock);
  WaitEnd end;
  for (;;) {
    if (me.deadlocked) {
      end = WaitEnd::Deadlocked;
      break;
    }
    if (*done) {
      end = WaitEnd::Done;
      break;
    }
    if (deliverable(me, true)) {
      end = WaitEnd::Interrupted;
      break;
    }
    if (me.injectedDeadlocks > 0) {
      --me.injectedDeadlocks;
      end = WaitEnd::Deadlocked;
      break;
    }
    sleepBlockedLocked(me, lk, on == WaitOn::Cell ? Blocked::OnCell : Blocked::OnTransaction);
  }
  me.deadlocked = false;
  lk.release();
  return end;
}

[[noreturn]] void raiseLocked(ThreadRec& me) {
  std::shared_ptr<Throw> th = me.queue.pop();
  if (me.queue.empty()) me.pending.store(false, std::memory_order_release);
  SomeException e = th->e;
  deliveredLocked(*th);
  th.reset();
  unlock();
  e.rethrow();
}

void deliverPending(bool interruptibleSite) {
  ThreadRec* me = selfRec;
  if (me == nullptr) return;
  lock();
  if (deliverable(*me, interruptibleSite)) raiseLocked(*me);
  unlock();
}

namespace {
ThreadId startThread(Body body, MaskingState start, std::size_t stackSize, bool counted) {
  self();  // the forking thread is known from now on: it may be the one to wake the new thread
  auto rec = newRec();
  rec->forked = true;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0)
    pthread_attr_setstacksize(&attr, std::max<std::size_t>(stackSize, PTHREAD_STACK_MIN));
  {
    std::lock_guard<std::mutex> g(rtMutex());
    knowLocked(*rec);
  }
  if (counted) live.fetch_add(1, std::memory_order_acq_rel);
  auto* arg = new Start{rec, std::move(body), start, counted};
  pthread_t thread;
  int err = pthread_create(&thread, &attr, threadMain, arg);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    delete arg;
    if (counted) live.fetch_sub(1, std::memory_order_acq_rel);
    {
      std::lock_guard<std::mutex> g(rtMutex());
      unlistLocked(*rec);
      forgetLocked(0);
    }
    throwErrnoWith(err, U"forkIO");
  }
  return ThreadId(std::move(rec));
}
}  // namespace

ThreadId fork(Body body, MaskingState start, std::size_t stackSize) {
  return startThread(std::move(body), start, stackSize, true);
}
ThreadId forkService(Body body, MaskingState start, std::size_t stackSize) {
  return startThread(std::move(body), start, stackSize, false);
}

}  // namespace detail::async

using detail::async::ThreadRec;

void AsyncException::showsPrec(int, String& out) const {
  switch (kind_) {
    case StackOverflow:
      out += U"stack overflow";
      return;
    case ThreadKilled:
      out += U"thread killed";
      return;
    case UserInterrupt:
      out += U"user interrupt";
      return;
  }
}
void BlockedIndefinitelyOnMVar::showsPrec(int, String& out) const {
  out += U"thread blocked indefinitely in an MVar operation";
}
void BlockedIndefinitelyOnSTM::showsPrec(int, String& out) const {
  out += U"thread blocked indefinitely in an STM transaction";
}

std::size_t forkStackSize() noexcept {
  return detail::async::forkStack.load(std::memory_order_relaxed);
}
void setForkStackSize(std::size_t bytes) noexcept {
  detail::async::forkStack.store(bytes, std::memory_order_relaxed);
}

std::size_t liveThreadCount() { return detail::async::live.load(std::memory_order_acquire); }

void injectBlockedIndefinitely(const ThreadId& t, int times) {
  std::lock_guard<std::mutex> g(detail::async::rtMutex());
  t.record()->injectedDeadlocks += times;
}

std::uint64_t ThreadId::number() const noexcept { return rec_->id; }

void Show<ThreadId>::showsPrec(int d, const ThreadId& t, String& out) {
  if (d > 10) out += U'(';
  out += U"ThreadId ";
  for (char c : std::to_string(t.number())) out += static_cast<Char>(c);
  if (d > 10) out += U')';
}

ThreadId myThreadId() {
  detail::async::self();
  return ThreadId(*detail::async::selfShared);
}

void throwToSome(const ThreadId& t, SomeException e) {
  ThreadRec& me = detail::async::self();
  ThreadRec& target = *t.record();
  if (&target == &me) e.rethrow();
  auto th = std::make_shared<detail::async::Throw>(detail::async::Throw{std::move(e), &me});
  std::unique_lock<std::mutex> lk(detail::async::rtMutex());
  if (target.finished) return;
  target.queue.push(th);
  target.pending.store(true, std::memory_order_release);
  detail::async::kickLocked(target);
  for (;;) {
    if (th->delivered) return;
    if (detail::async::deliverable(me, true)) {
      // Interrupted while waiting: the exception is not thrown after all.
      auto& q = target.queue;
      q.remove(th.get());
      if (q.empty()) target.pending.store(false, std::memory_order_release);
      lk.release();
      detail::async::raiseLocked(me);
    }
    if (detail::async::toldAgainLocked(target)) {
      // The signal or the wake may have come before the call or the sleep started: tell it again
      // until delivery.
      me.cv.wait_for(lk, std::chrono::milliseconds(5));
      if (!th->delivered) {
        if (target.inCall) pthread_kill(target.handle, detail::async::kBreakSignal);
        if (target.waitWord != nullptr) detail::wakeWord(target.waitWord);
      }
    } else {
      detail::async::sleepBlockedLocked(me, lk, detail::async::Blocked::OnThrow);
    }
  }
}

void killThread(const ThreadId& t) { throwTo(t, threadKilled()); }

ThrowSequence::ThrowSequence(const SomeException& e, std::size_t n) {
  throws_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    throws_.push_back(std::make_shared<detail::async::Throw>(detail::async::Throw{e}));
  }
}

ThrowSequence::~ThrowSequence() = default;

void ThrowSequence::start(std::initializer_list<const ThreadId*> targets) noexcept {
  std::size_t n = 0;
  for (const ThreadId* t : targets) {
    if (n == throws_.size()) break;
    throws_[n++]->target = t->record();
  }
  if (n == 0) return;
  for (std::size_t i = 0; i + 1 < n; ++i) throws_[i]->then = throws_[i + 1];
  std::shared_ptr<detail::async::Throw> first = throws_[0];
  throws_.erase(throws_.begin(), throws_.begin() + static_cast<std::ptrdiff_t>(n));
  std::lock_guard<std::mutex> g(detail::async::rtMutex());
  detail::async::startThrowLocked(std::move(first));
}

void yield() {
  detail::async::pollUnmasked();
  std::this_thread::yield();
}

void allowInterrupt() {
  if (getMaskingState() != MaskingState::MaskedUninterruptible && detail::async::hasPending())
    detail::async::deliverPending(true);
}

namespace {
using Clock = std::chrono::steady_clock;
// The time `microseconds` after now, or nothing when it lies past the clock's range.
std::optional<Clock::time_point> deadlineAfter(Int microseconds) {
  Clock::time_point now = Clock::now();
  auto room = std::chrono::duration_cast<std::chrono::microseconds>(Clock::time_point::max() - now);
  if (microseconds >= room.count()) return std::nullopt;
  return now + std::chrono::microseconds(microseconds);
}
}  // namespace

void threadDelay(Int microseconds) {
  if (microseconds <= 0) return;
  ThreadRec& me = detail::async::self();
  std::optional<Clock::time_point> deadline = deadlineAfter(microseconds);
  std::unique_lock<std::mutex> lk(detail::async::rtMutex());
  for (;;) {
    if (detail::async::deliverable(me, true)) {
      lk.release();
      detail::async::raiseLocked(me);
    }
    if (!deadline) {
      me.cv.wait(lk);
    } else {
      if (Clock::now() >= *deadline) return;
      me.cv.wait_until(lk, *deadline);
    }
  }
}

namespace detail::async {

void waitFd(int fd, short events) {
  ThreadRec& me = detail::async::self();
  std::unique_lock<std::mutex> lk(detail::async::rtMutex());
  if (me.efd < 0) {
    me.efd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (me.efd < 0) throwErrno(U"threadWait");
  }
  for (;;) {
    if (detail::async::deliverable(me, true)) {
      lk.release();
      detail::async::raiseLocked(me);
    }
    int efd = me.efd;
    lk.unlock();
    pollfd fds[2] = {{fd, events, 0}, {efd, POLLIN, 0}};
    int r = ::poll(fds, 2, -1);
    int err = errno;
    std::uint64_t drained;
    while (::read(efd, &drained, sizeof drained) > 0) {
    }
    lk.lock();
    if (r < 0) {
      if (err == EINTR) continue;
      lk.unlock();
      throwErrnoWith(err, U"threadWait");
    }
    if (fds[0].revents != 0) return;
  }
}

}  // namespace detail::async

void threadWaitRead(int fd) { detail::async::waitFd(fd, POLLIN); }
void threadWaitWrite(int fd) { detail::async::waitFd(fd, POLLOUT); }

void threadWaitProcess(pid_t pid) {
  int pfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pfd < 0) throwErrno(U"threadWaitProcess");
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closer{pfd};
  detail::async::waitFd(pfd, POLLIN);
}

namespace detail {

void waitOnWordInterruptibly(const std::uint32_t* word, std::uint32_t value) {
  async::ThreadRec* me = async::selfRec;
  if (me == nullptr) {  // no thread can throw to a thread the runtime has never seen
    waitOnWord(word, value);
    return;
  }
  std::unique_lock<std::mutex> lk(async::rtMutex());
  if (async::deliverable(*me, true)) {
    lk.release();
    async::raiseLocked(*me);
  }
  me->waitWord = word;
  lk.unlock();
  waitOnWord(word, value);
  lk.lock();
  me->waitWord = nullptr;
  if (async::deliverable(*me, true)) {
    lk.release();
    async::raiseLocked(*me);
  }
}

}  // namespace detail

long interruptibleCall(long (*f)(void*), void* arg) {
  detail::async::installBreakSignal();
  ThreadRec& me = detail::async::self();
  std::unique_lock<std::mutex> lk(detail::async::rtMutex());
  for (;;) {
    if (detail::async::deliverable(me, true)) {
      lk.release();
      detail::async::raiseLocked(me);
    }
    me.inCall = true;
    me.handle = pthread_self();
    lk.unlock();
    long r = f(arg);
    int err = errno;
    lk.lock();
    me.inCall = false;
    if (r == -1 && err == EINTR) continue;
    errno = err;
    return r;
  }
}

}  // namespace platform

namespace platform::detail::forking {

using async::census;
using async::ThreadRec;

void lockRuntime() { async::rtMutex().lock(); }
void unlockRuntime() { async::rtMutex().unlock(); }

void resetRuntimeInChild() {
  ThreadRec* me = async::selfRec;
  // The other threads are gone: their records end as if they had finished, and the blocking
  // cells pass their waits by (as they pass a waiter told of a deadlock).
  for (ThreadRec* t = census.live; t != nullptr;) {
    ThreadRec* next = t->nextLive;
    if (t != me) {
      t->finished = true;
      t->deadlocked = true;
      t->queue.clear();
      t->pending.store(false, std::memory_order_relaxed);
      t->blocked = async::Blocked::No;
      t->prevBlocked = t->nextBlocked = nullptr;
      t->inCall = false;
      t->waitWord = nullptr;
      if (t->efd >= 0) ::close(t->efd), t->efd = -1;
      t->prevLive = t->nextLive = nullptr;
      t->listed = false;
    }
    t = next;
  }
  census.live = nullptr;
  census.head = nullptr;
  census.poller = nullptr;
  for (pid_t& t : census.service) t = 0;
#if defined(PLATFORM_TSAN_THREADS)
  async::markSanitizerThreadsLocked(0);
#endif
  census.blocked = 0;
  census.known = 0;
  async::live.store(0, std::memory_order_relaxed);
  if (me == nullptr) return;
  // The caller alone: exceptions thrown to it by threads that are gone are dropped, and its event
  // descriptor, shared with the parent's thread, is made anew when it next waits.
  me->queue.clear();
  me->pending.store(false, std::memory_order_relaxed);
  me->blocked = async::Blocked::No;
  me->prevBlocked = me->nextBlocked = nullptr;
  me->deadlocked = false;
  if (me->efd >= 0) ::close(me->efd), me->efd = -1;
  async::listLocked(*me);
  census.known = 1;
  if (me->forked) async::live.store(1, std::memory_order_relaxed);
}

}  // namespace platform::detail::forking
}  // namespace foundry
