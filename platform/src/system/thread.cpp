#include <platform/system/thread.hpp>
#include <platform/system/detail/runtime.hpp>

#include <cxxabi.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform {

namespace detail::async {

namespace {

std::mutex& rtMutex() {
  static auto* m = new std::mutex;  // never destroyed: threads may outlive main
  return *m;
}
std::atomic<std::uint64_t> nextId{1};
std::atomic<std::size_t> live{0};

constinit thread_local ThreadRec* selfRec = nullptr;

// ---- Deadlock detection ------------------------------------------------------------------------
// Under the runtime lock: the threads the runtime knows that have not ended, and the blocked ones
// among them, linked in a list. When the two counts meet (a thread goes to sleep blocked, or a
// running thread ends), no thread can wake another: each thread blocked on a cell or in a
// transaction is told so, and leaves its wait with a blocked-indefinitely exception.
struct Census {
  std::size_t known = 0;
  std::size_t blocked = 0;
  ThreadRec* head = nullptr;
  // Every record of a thread that has not finished (a fork of the process resets them).
  ThreadRec* live = nullptr;
};
constinit Census census;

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

void checkDeadlockLocked() {
  if (census.known == 0 || census.blocked != census.known) return;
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

// The calling thread, whose record is me, sleeps blocked on `why` until woken.
void sleepBlockedLocked(ThreadRec& me, std::unique_lock<std::mutex>& lk, Blocked why) {
  me.blocked = why;
  me.blockedInterruptibly = maskState != MaskingState::MaskedUninterruptible;
  me.prevBlocked = nullptr;
  me.nextBlocked = census.head;
  if (census.head != nullptr) census.head->prevBlocked = &me;
  census.head = &me;
  ++census.blocked;
  checkDeadlockLocked();
  if (me.blocked != Blocked::No) me.cv.wait(lk);
  unblockLocked(me);
}

// A thread the runtime did not know; one that ended.
void knowLocked(ThreadRec& t) {
  ++census.known;
  listLocked(t);
}
void forgetLocked() {
  --census.known;
  checkDeadlockLocked();
}

// The thread's own record; marks the thread as ended when it exits. The main thread stays known
// until the process ends.
struct ForeignGuard {
  std::shared_ptr<ThreadRec> rec;
  ~ForeignGuard();
};
thread_local ForeignGuard foreignGuard;

void finishLocked(ThreadRec& t) {
  t.finished = true;
  unlistLocked(t);
  for (auto& th : t.queue) {
    th->delivered = true;
    wakeLocked(*th->thrower);
  }
  t.queue.clear();
  t.pending.store(false, std::memory_order_release);
}

ForeignGuard::~ForeignGuard() {
  if (!rec) return;
  std::lock_guard<std::mutex> g(rtMutex());
  finishLocked(*rec);
  if (::syscall(SYS_gettid) != ::getpid()) forgetLocked();
}

std::shared_ptr<ThreadRec> newRec() {
  auto r = std::make_shared<ThreadRec>();
  r->id = nextId.fetch_add(1, std::memory_order_relaxed);
  r->handle = pthread_self();
  return r;
}

void adopt(const std::shared_ptr<ThreadRec>& r) {
  foreignGuard.rec = r;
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
}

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
  adopt(start->rec);
  maskState = start->mask;
  struct Finish {
    ThreadRec& r;
    ~Finish() {
      {
        std::lock_guard<std::mutex> g(rtMutex());
        finishLocked(r);
        if (r.efd >= 0) ::close(r.efd), r.efd = -1;
        forgetLocked();
      }
      selfRec = nullptr;
      pendingFlag = nullptr;
      foreignGuard.rec.reset();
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
  std::shared_ptr<Throw> th = std::move(me.queue.front());
  me.queue.pop_front();
  if (me.queue.empty()) me.pending.store(false, std::memory_order_release);
  th->delivered = true;
  wakeLocked(*th->thrower);
  SomeException e = th->e;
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
  if (stackSize != 0) pthread_attr_setstacksize(&attr, stackSize);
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
      forgetLocked();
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
  out += kind_ == ThreadKilled ? U"thread killed" : U"user interrupt";
}
void BlockedIndefinitelyOnMVar::showsPrec(int, String& out) const {
  out += U"thread blocked indefinitely in an MVar operation";
}
void BlockedIndefinitelyOnSTM::showsPrec(int, String& out) const {
  out += U"thread blocked indefinitely in an STM transaction";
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
  return ThreadId(detail::async::foreignGuard.rec);
}

void throwToSome(const ThreadId& t, SomeException e) {
  ThreadRec& me = detail::async::self();
  ThreadRec& target = *t.record();
  if (&target == &me) e.rethrow();
  auto th = std::make_shared<detail::async::Throw>(detail::async::Throw{std::move(e), &me});
  std::unique_lock<std::mutex> lk(detail::async::rtMutex());
  if (target.finished) return;
  target.queue.push_back(th);
  target.pending.store(true, std::memory_order_release);
  detail::async::kickLocked(target);
  for (;;) {
    if (th->delivered) return;
    if (detail::async::deliverable(me, true)) {
      // Interrupted while waiting: the exception is not thrown after all.
      auto& q = target.queue;
      for (auto it = q.begin(); it != q.end(); ++it)
        if (*it == th) {
          q.erase(it);
          break;
        }
      if (q.empty()) target.pending.store(false, std::memory_order_release);
      lk.release();
      detail::async::raiseLocked(me);
    }
    if (target.inCall) {
      // The signal may have come before the call started: send it again until delivery.
      me.cv.wait_for(lk, std::chrono::milliseconds(5));
      if (!th->delivered && target.inCall) pthread_kill(target.handle, detail::async::kBreakSignal);
    } else {
      detail::async::sleepBlockedLocked(me, lk, detail::async::Blocked::OnThrow);
    }
  }
}

void killThread(const ThreadId& t) { throwTo(t, threadKilled()); }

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
      if (t->efd >= 0) ::close(t->efd), t->efd = -1;
      t->prevLive = t->nextLive = nullptr;
      t->listed = false;
    }
    t = next;
  }
  census.live = nullptr;
  census.head = nullptr;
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
