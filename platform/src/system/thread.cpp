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
#include <deque>
#include <limits>
#include <mutex>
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

// The thread's own record; marks the thread as ended when it exits.
struct ForeignGuard {
  std::shared_ptr<ThreadRec> rec;
  ~ForeignGuard();
};
thread_local ForeignGuard foreignGuard;

void finishLocked(ThreadRec& t) {
  t.finished = true;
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
    sigaction(SIGURG, &sa, nullptr);
    return true;
  }();
  static_cast<void>(once);
}

void kickLocked(ThreadRec& t) {
  t.cv.notify_all();
  if (t.efd >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(t.efd, &one, sizeof one);
  }
  if (t.inCall) pthread_kill(t.handle, SIGURG);
}

}  // namespace

void lock() { rtMutex().lock(); }
void unlock() { rtMutex().unlock(); }

ThreadRec& self() {
  if (selfRec == nullptr) adopt(newRec());
  return *selfRec;
}

void wakeLocked(ThreadRec& t) { t.cv.notify_all(); }

bool waitLocked(ThreadRec& me, const bool* done) {
  std::unique_lock<std::mutex> lk(rtMutex(), std::adopt_lock);
  for (;;) {
    if (*done) break;
    if (deliverable(me, true)) break;
    me.cv.wait(lk);
  }
  lk.release();
  return *done;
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

std::size_t liveThreads() { return live.load(std::memory_order_acquire); }

ThreadId fork(Body body, MaskingState start) {
  auto rec = newRec();
  rec->forked = true;
  live.fetch_add(1, std::memory_order_acq_rel);
  std::thread([rec, body = std::move(body), start]() mutable {
    rec->handle = pthread_self();
    adopt(rec);
    maskState = start;
    struct Finish {
      ThreadRec& r;
      ~Finish() {
        {
          std::lock_guard<std::mutex> g(rtMutex());
          finishLocked(r);
          if (r.efd >= 0) ::close(r.efd), r.efd = -1;
        }
        selfRec = nullptr;
        pendingFlag = nullptr;
        foreignGuard.rec.reset();
        live.fetch_sub(1, std::memory_order_acq_rel);
      }
    } finish{*rec};
    try {
      body->run();
    } catch (const abi::__forced_unwind&) {
      throw;
    } catch (...) {
      SomeException e = SomeException::current();
      const auto* a = e.fromException<AsyncException>();
      if (a == nullptr || a->kind() != AsyncException::ThreadKilled) {
        std::string text = "<thread " + std::to_string(rec->id) + ">: " + utf8(e.displayException()) + "\n";
        std::fputs(text.c_str(), stderr);
      }
    }
    body.reset();
  }).detach();
  return ThreadId(std::move(rec));
}

}  // namespace detail::async

using detail::async::ThreadRec;

void AsyncException::showsPrec(int, String& out) const {
  out += kind_ == ThreadKilled ? U"thread killed" : U"user interrupt";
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
      if (!th->delivered && target.inCall) pthread_kill(target.handle, SIGURG);
    } else {
      me.cv.wait(lk);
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

void threadDelay(Int microseconds) {
  if (microseconds <= 0) return;
  ThreadRec& me = detail::async::self();
  using Clock = std::chrono::steady_clock;
  Clock::time_point now = Clock::now();
  auto maxAhead = std::chrono::duration_cast<std::chrono::microseconds>(Clock::time_point::max() - now);
  bool forever = microseconds >= maxAhead.count() - 1;
  Clock::time_point deadline =
      forever ? Clock::time_point::max() : now + std::chrono::microseconds(microseconds);
  std::unique_lock<std::mutex> lk(detail::async::rtMutex());
  for (;;) {
    if (detail::async::deliverable(me, true)) {
      lk.release();
      detail::async::raiseLocked(me);
    }
    if (forever) {
      me.cv.wait(lk);
    } else {
      if (Clock::now() >= deadline) return;
      me.cv.wait_until(lk, deadline);
    }
  }
}

namespace {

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

}  // namespace

void threadWaitRead(int fd) { waitFd(fd, POLLIN); }
void threadWaitWrite(int fd) { waitFd(fd, POLLOUT); }

void threadWaitProcess(pid_t pid) {
  int pfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pfd < 0) throwErrno(U"threadWaitProcess");
  struct Close {
    int fd;
    ~Close() { ::close(fd); }
  } closer{pfd};
  waitFd(pfd, POLLIN);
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
