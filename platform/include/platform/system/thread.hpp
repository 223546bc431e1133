// platform/system/thread.hpp
//
// Threads and asynchronous exceptions. Every thread is an operating-system thread
// (`std::thread`); a thread forked here starts in its forker's masking state (control/mask.hpp),
// and an exception that leaves it ends it through a top-level handler, which prints it on
// standard error unless it is `ThreadKilled`. `throwTo` raises an exception in another thread at
// that thread's next delivery point and returns once it was raised there.
//
//   #include <platform/system/mvar.hpp>
//   namespace platform = foundry::platform;
//   auto done = platform::newEmptyMVar<int>();
//   platform::ThreadId t = platform::forkIO([done] {
//     try { platform::threadDelay(10'000'000); } catch (const platform::AsyncException&) {}
//     platform::putMVar(done, 1);
//   });
//   platform::killThread(t);                                // returns once ThreadKilled was raised
//   platform::takeMVar(done);                               // 1
//
// Delivery points: while unmasked, every step of an `IO` run and every unmasking; unless masked
// uninterruptibly, every interruptible point: each blocking wait of the runtime (`takeMVar`,
// `putMVar`, `readMVar`, `retry`, `throwTo` itself, `threadDelay`, `threadWaitRead`,
// `threadWaitWrite`, `threadWaitProcess`, `interruptibleCall`) and `allowInterrupt`. A C++ loop
// that reaches none of them is not interrupted.
//
// Operations are in the direct style (they act when called); an `IO` value is itself a nullary
// callable, so it can be forked, masked or run under `interruptible` as it is. The runtime's
// records (threads, the lock of the blocking cells) live for the whole process.
//
// Stacks: a thread of `forkIO`, `forkOn` or `forkOS` has the stack a `std::thread` gets, the
// process's default (from RLIMIT_STACK, typically 8 MiB): reserved, not resident, so tens of
// thousands of them can be alive at once. `setForkStackSize` gives the threads of `forkIO` and
// `forkOn` another size (tests of constant stack depth use `smallStackSize`).
//
// Deadlock: when no thread of the process can run that could wake the threads waiting on a
// blocking cell, in a retrying transaction or in a `throwTo`, each thread blocked on a cell
// leaves its wait with `BlockedIndefinitelyOnMVar`, each one retrying a transaction with
// `BlockedIndefinitelyOnSTM`, whatever its masking state; throwers wait on. That is when every
// thread the runtime knows is blocked so (none running, none waiting on a timer, a descriptor, a
// child or a signal-broken call), and every other thread the kernel lists for the process is one
// of the runtime's own service threads. The runtime knows a thread once it was forked here or has
// called into the runtime (a fork, a wait, `myThreadId`); a thread it has not seen, a
// `std::thread` say, may still fill the cell, so while one exists the runtime looks again at
// every change and every 50 ms, and tells the waiters once the last such thread has ended.
//
// Thread-safety: every operation may be called from any thread.
#pragma once

#include <sys/types.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/mask.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

namespace detail::async {
struct ThreadRec;
struct Throw;
}
namespace detail {
[[noreturn]] void raiseStackOverflow();
[[nodiscard]] bool isOwnStackOverflow(const Exception& e) noexcept;
}  // namespace detail

// ---- Asynchronous exceptions -------------------------------------------------------------------

// The base of the exceptions meant to be raised in a thread by another one.
class SomeAsyncException : public Exception {};

// The runtime's own asynchronous exceptions: "thread killed" (`killThread`), "user interrupt"
// and "stack overflow" (a thread past its bound of stack segments, core/stack.hpp).
class AsyncException : public SomeAsyncException {
 public:
  enum Kind { StackOverflow, ThreadKilled, UserInterrupt };
  explicit AsyncException(Kind k) : kind_(k) {}
  [[nodiscard]] Kind kind() const noexcept { return kind_; }
  void showsPrec(int d, String& out) const override;
  friend bool operator==(const AsyncException& a, const AsyncException& b) {
    return a.kind_ == b.kind_;
  }

 private:
  friend void detail::raiseStackOverflow();
  friend bool detail::isOwnStackOverflow(const Exception& e) noexcept;
  Kind kind_;
  // Which check of the growing stack raised this "stack overflow" (its copies keep it); 0 for
  // one made here, by `stackOverflow()` or the constructor.
  std::uint64_t raisedBy_ = 0;
};
inline AsyncException threadKilled() { return AsyncException(AsyncException::ThreadKilled); }
inline AsyncException userInterrupt() { return AsyncException(AsyncException::UserInterrupt); }
inline AsyncException stackOverflow() { return AsyncException(AsyncException::StackOverflow); }

// Raised in a thread blocked on a blocking cell when no thread could ever wake it (see Deadlock
// above): "thread blocked indefinitely in an MVar operation".
class BlockedIndefinitelyOnMVar : public Exception {
 public:
  void showsPrec(int d, String& out) const override;
};
// The same for a thread waiting in `retry`: "thread blocked indefinitely in an STM transaction".
class BlockedIndefinitelyOnSTM : public Exception {
 public:
  void showsPrec(int d, String& out) const override;
};

// ---- Threads -------------------------------------------------------------------------------

// A thread's identity; equal for the same thread, ordered by creation. Shown as "ThreadId 7".
class ThreadId {
 public:
  explicit ThreadId(std::shared_ptr<detail::async::ThreadRec> rec) : rec_(std::move(rec)) {}
  [[nodiscard]] std::uint64_t number() const noexcept;
  [[nodiscard]] const std::shared_ptr<detail::async::ThreadRec>& record() const noexcept {
    return rec_;
  }
  friend bool operator==(const ThreadId& a, const ThreadId& b) noexcept { return a.rec_ == b.rec_; }
  friend std::strong_ordering operator<=>(const ThreadId& a, const ThreadId& b) noexcept {
    return a.number() <=> b.number();
  }

 private:
  std::shared_ptr<detail::async::ThreadRec> rec_;
};
template <>
struct Show<ThreadId> {
  static void showsPrec(int d, const ThreadId& t, String& out);
};

// The calling thread's identity.
[[nodiscard]] ThreadId myThreadId();

namespace detail::async {
using Body = std::unique_ptr<struct BodyBase>;
struct BodyBase {
  virtual ~BodyBase() = default;
  virtual void run() = 0;
};
template <class F>
struct BodyOf : BodyBase {
  explicit BodyOf(F g) : f(std::move(g)) {}
  void run() override { static_cast<void>(f()); }
  F f;
};
// Starts body in a new thread in masking state `start`, with a stack of stackSize bytes (0: the
// process's default). Failure: IOException "forkIO: resource exhausted (...)" when the system
// has no thread to give.
ThreadId fork(Body body, MaskingState start, std::size_t stackSize);
}  // namespace detail::async

// The stack size of the threads `forkIO` and `forkOn` start from now on (and of the threads that
// run signal handlers); 0, the default, is the process's default stack size.
[[nodiscard]] std::size_t forkStackSize() noexcept;
// Sets it (0: the process's default). A size below the system's least is raised to it.
void setForkStackSize(std::size_t bytes) noexcept;
// A small stack, on which code whose stack depth grows with its input overflows long before a
// long input ends: the tests of constant stack depth run on it.
inline constexpr std::size_t smallStackSize = 256 * 1024;

// Runs f() in a new thread, in the caller's masking state. An exception that leaves f ends the
// thread and is printed on standard error, unless it is `ThreadKilled` or a blocked-indefinitely
// exception.
template <class F>
ThreadId forkIO(F f) {
  return detail::async::fork(std::make_unique<detail::async::BodyOf<F>>(std::move(f)),
                             getMaskingState(), forkStackSize());
}

// The function that `forkIOWithUnmask` hands its body: `unmask(g)` runs g() unmasked.
struct Unmask {
  template <class G>
  decltype(auto) operator()(G&& g) const {
    return withMaskingStateDirect(MaskingState::Unmasked, std::forward<G>(g));
  }
};

// Runs f(unmask) in a new thread, in the caller's masking state.
template <class F>
ThreadId forkIOWithUnmask(F f) {
  return forkIO([f = std::move(f)] { return f(Unmask{}); });
}

// As `forkIO`; the processor number is a hint this runtime does not use.
template <class F>
ThreadId forkOn(Int processor, F f) {
  static_cast<void>(processor);
  return forkIO(std::move(f));
}

// As `forkIO` (every thread here is an operating-system thread of its own), always with the
// process's default stack size.
template <class F>
ThreadId forkOS(F f) {
  return detail::async::fork(std::make_unique<detail::async::BodyOf<F>>(std::move(f)),
                             getMaskingState(), 0);
}

// Raises e in the thread t and returns once it was raised there; at once if t has ended. While
// t is masked this waits (an interruptible point). Thrown to the calling thread, e is raised at
// once.
void throwToSome(const ThreadId& t, SomeException e);
template <class E>
void throwTo(const ThreadId& t, E e) {
  throwToSome(t, SomeException::of(std::move(e)));
}
// `throwTo` of `ThreadKilled`.
void killThread(const ThreadId& t);

// Throws made before they are needed, so that starting them later allocates nothing and cannot
// fail (a clean-up that must work when the system has no thread or memory left to give).
// `start({&a, &b})` raises e in a; once it was raised there (or at once if a has ended), in b;
// and so on: what a thread doing `throwTo` to each in turn would do, but no thread waits for
// the deliveries, and `start` returns at once. Each of the n throws is started once; targets
// beyond them are left alone. Failure of the constructor: `std::bad_alloc`.
class ThrowSequence {
 public:
  ThrowSequence(const SomeException& e, std::size_t n);
  ThrowSequence(const ThrowSequence&) = delete;
  ThrowSequence& operator=(const ThrowSequence&) = delete;
  ~ThrowSequence();
  void start(std::initializer_list<const ThreadId*> targets) noexcept;

 private:
  std::vector<std::shared_ptr<detail::async::Throw>> throws_;
};

// Lets other threads run; a delivery point when unmasked.
void yield();
// Waits for the given number of microseconds (an interruptible point); a negative or zero delay
// returns at once. The deadline saturates: a delay past the clock's range (`maxBound`) sleeps
// until interrupted.
void threadDelay(Int microseconds);

// Waits until the descriptor is readable (writable), or has an error or hang-up: an
// interruptible point, through `poll` with the thread's event descriptor.
void threadWaitRead(int fd);
void threadWaitWrite(int fd);
// Waits until the child process pid has ended, without reaping it (through a pidfd).
void threadWaitProcess(pid_t pid);

// Runs a blocking system call f() (returning -1 with errno set on failure) as an interruptible
// point: an asynchronous exception breaks it with a thread-directed signal whose handler does
// not restart the call. f is retried on EINTR; its result is returned.
long interruptibleCall(long (*f)(void*), void* arg);
template <class F>
long interruptibleCall(F f) {
  return interruptibleCall([](void* p) -> long { return (*static_cast<F*>(p))(); }, &f);
}

// ---- Masking -------------------------------------------------------------------------------

// The restore operation of a `mask`: `restore(g)` runs g() in the masking state that held when
// the mask was entered.
struct Restore {
  MaskingState saved;
  template <class G>
  decltype(auto) operator()(G&& g) const {
    return withMaskingStateDirect(saved, std::forward<G>(g));
  }
};

// Runs f(restore) masked interruptibly (or unchanged, when already masked).
template <class F>
decltype(auto) mask(F&& f) {
  MaskingState s = getMaskingState();
  MaskingState in = s == MaskingState::Unmasked ? MaskingState::MaskedInterruptible : s;
  return withMaskingStateDirect(in, [&]() -> decltype(auto) { return std::forward<F>(f)(Restore{s}); });
}
template <class G>
decltype(auto) mask_(G&& g) {
  return mask([&](Restore) -> decltype(auto) { return std::forward<G>(g)(); });
}
// Runs f(restore) masked uninterruptibly.
template <class F>
decltype(auto) uninterruptibleMask(F&& f) {
  MaskingState s = getMaskingState();
  return withMaskingStateDirect(MaskingState::MaskedUninterruptible,
                                [&]() -> decltype(auto) { return std::forward<F>(f)(Restore{s}); });
}
template <class G>
decltype(auto) uninterruptibleMask_(G&& g) {
  return uninterruptibleMask([&](Restore) -> decltype(auto) { return std::forward<G>(g)(); });
}
// Runs g() unmasked if the thread is masked interruptibly; otherwise in the current state.
template <class G>
decltype(auto) interruptible(G&& g) {
  if (getMaskingState() == MaskingState::MaskedInterruptible)
    return withMaskingStateDirect(MaskingState::Unmasked, std::forward<G>(g));
  return std::forward<G>(g)();
}
// An interruptible point that does nothing else.
void allowInterrupt();
// Runs g() unmasked, whatever the current state.
template <class G>
decltype(auto) unsafeUnmask(G&& g) {
  return withMaskingStateDirect(MaskingState::Unmasked, std::forward<G>(g));
}

// ---- Counting and testing ----------------------------------------------------------------------

// The number of threads forked here that have not ended (tests check with it that every thread
// they started has ended).
[[nodiscard]] std::size_t liveThreadCount();

// Test hook: the next `times` waits of t that block on a blocking cell or in `retry` end with
// `BlockedIndefinitelyOnMVar` or `BlockedIndefinitelyOnSTM` at once, as if t were deadlocked. A
// call that does not have to wait (a full cell taken, a transaction that commits) leaves the hook
// armed.
void injectBlockedIndefinitely(const ThreadId& t, int times = 1);

// ---- Runtime internals shared with the blocking cells -------------------------------------------

namespace detail::async {
struct Lock;
// The runtime's lock: held while blocking cells and thread records change.
void lock();
void unlock();
// The calling thread's record (made on first use for a thread the runtime did not fork).
ThreadRec& self();
// What a thread waits for in `waitLocked`.
enum class WaitOn { Cell, Transaction };
// How a wait ended.
enum class WaitEnd { Done, Interrupted, Deadlocked };
// With the runtime lock held: waits until *done is true (`Done`), until an asynchronous
// exception may be delivered to this thread at an interruptible point (`Interrupted`), or until
// the runtime finds that no thread can wake it (`Deadlocked`, which takes precedence: the
// waiter is told at once, as an exception raised in it, and nothing that comes later undoes it).
WaitEnd waitLocked(ThreadRec& me, const bool* done, WaitOn on);
// With the runtime lock held: raises the oldest asynchronous exception pending for this thread
// (releasing the lock).
[[noreturn]] void raiseLocked(ThreadRec& me);
// With the runtime lock held: wakes the thread waiting in `waitLocked`, whose condition is met.
void wakeLocked(ThreadRec& t);
// Test hook (a test's watchdog): marks the calling thread, which neither fills a cell nor writes
// a variable while marked, as a service thread that the deadlock detector passes by (or, with
// false, unmarks it); false when the runtime's slots for such threads are all taken.
bool markServiceThread(bool on);
// With the runtime lock held: true when the deadlock detector has ended t's wait, which then
// ends as `Deadlocked` whatever happens meanwhile; a blocking cell passes such a waiter by.
bool deadlockedLocked(const ThreadRec& t);
}  // namespace detail::async

}  // namespace foundry::platform
