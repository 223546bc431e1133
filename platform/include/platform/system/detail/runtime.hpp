// platform/system/detail/runtime.hpp: the runtime's thread record, shared by the sources of the
// thread runtime. Not to be included outside platform/src/system.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>

#include <platform/core/exception.hpp>
#include <platform/system/thread.hpp>

namespace foundry {
namespace platform::detail::async {

// One `throwTo` in flight: the exception and the thread that waits for its delivery (none for a
// throw of a `ThrowSequence`, which names its target and the throw that follows it instead).
struct Throw {
  SomeException e;
  ThreadRec* thrower = nullptr;
  bool delivered = false;
  // The next throw in the target's queue.
  std::shared_ptr<Throw> next;
  // A sequence's: the thread this goes to, and the throw started once this one is delivered.
  std::shared_ptr<ThreadRec> target;
  std::shared_ptr<Throw> then;
};

// A thread's queue of throws, oldest first, linked through the throws themselves: queueing one
// allocates nothing.
struct ThrowQueue {
  std::shared_ptr<Throw> head;
  Throw* tail = nullptr;
  [[nodiscard]] bool empty() const noexcept { return head == nullptr; }
  void push(const std::shared_ptr<Throw>& t) noexcept {
    t->next.reset();
    if (tail != nullptr) tail->next = t;
    else head = t;
    tail = t.get();
  }
  std::shared_ptr<Throw> pop() noexcept {
    std::shared_ptr<Throw> t = std::move(head);
    head = std::move(t->next);
    if (head == nullptr) tail = nullptr;
    return t;
  }
  // Takes t out of the queue, if it is there.
  void remove(const Throw* t) noexcept {
    Throw* prev = nullptr;
    for (Throw* q = head.get(); q != nullptr; prev = q, q = q->next.get()) {
      if (q != t) continue;
      std::shared_ptr<Throw> keep = prev != nullptr ? std::move(prev->next) : std::move(head);
      if (prev != nullptr) prev->next = std::move(keep->next);
      else head = std::move(keep->next);
      if (tail == t) tail = prev;
      return;
    }
  }
  void clear() noexcept {
    while (head != nullptr) head = std::move(std::shared_ptr<Throw>(std::move(head))->next);
    tail = nullptr;
  }
};

// What a blocked thread waits for, as the deadlock detector counts it: a blocking cell, a
// retrying transaction, or the delivery of its `throwTo`. A thread that runs, or waits on a
// timer, a descriptor, a child or a signal-broken call, is not blocked: it can wake others. A
// runtime service with nothing to do (the signal dispatcher while no handler is installed) is
// `Idle`: it counts as blocked, and is never told of a deadlock.
enum class Blocked : std::uint8_t { No, OnCell, OnTransaction, OnThrow, Idle };

// The signal that breaks an interruptible call (thread.cpp); the runtime keeps it for itself.
inline constexpr int kBreakSignal = SIGURG;

struct ThreadRec {
  std::uint64_t id = 0;
  std::atomic<bool> pending{false};
  std::condition_variable cv;
  ThrowQueue queue;
  bool finished = false;
  bool forked = false;
  // Descriptor waits: the event descriptor that a thrower writes to wake a poll.
  int efd = -1;
  // Signal-broken calls: set while the thread is inside one.
  bool inCall = false;
  // Waits for a memo cell that another thread computes: the word the thread sleeps on, which a
  // thrower wakes (core/detail/deferred_wait.hpp).
  const std::uint32_t* waitWord = nullptr;
  pthread_t handle{};
  // Set when a variable that the thread's retrying transaction read is written.
  bool stmWoken = false;

  // Deadlock detection, all under the runtime lock. `blocked` is set by the thread as it goes to
  // sleep in a wait and cleared by whoever meets its condition (`wakeLocked`), or by a `throwTo`
  // that can interrupt the wait (`blockedInterruptibly`); blocked threads are linked in one list.
  Blocked blocked = Blocked::No;
  bool blockedInterruptibly = false;
  ThreadRec* prevBlocked = nullptr;
  ThreadRec* nextBlocked = nullptr;
  // Set by the detector (or the test hook): the thread's wait ends with a blocked-indefinitely
  // exception.
  bool deadlocked = false;
  // The test hook's count of waits still to end that way.
  int injectedDeadlocks = 0;
  // Every record of a thread that has not finished, linked under the runtime lock (a fork resets
  // them in the child).
  ThreadRec* prevLive = nullptr;
  ThreadRec* nextLive = nullptr;
  bool listed = false;
};

// Starts body in a new runtime thread as `fork` does; a service thread of the runtime itself is
// not counted by `liveThreadCount`.
ThreadId forkService(Body body, MaskingState start, std::size_t stackSize);

// With the runtime lock held: marks t, a service thread that waits on a descriptor, as idle (it
// can wake no thread; the deadlock detector counts it as blocked) or as able to wake others.
void setIdleLocked(ThreadRec& t, bool idle);

// Waits until fd has one of the events, an error or a hang-up: an interruptible point, through
// `poll` with the thread's event descriptor. Failure: IOException "threadWait".
void waitFd(int fd, short events);

}  // namespace platform::detail::async

// What the process-fork facility (system/process.hpp) asks of each part of the runtime: each
// part's locks are taken before the fork, in this order, and given back after it in both
// processes; in the child, each part then resets what the child must not keep of the parent's
// (other threads, shared kernel objects).
namespace platform::detail::forking {
void lockSignals();
void unlockSignals();
void lockTransactions();
void unlockTransactions();
void lockRuntime();
void unlockRuntime();
// With the runtime lock held, in the child: the calling thread is the only one left.
void resetRuntimeInChild();
// With the signal lock held, in the child, once the runtime is reset: the dispatcher anew.
void resetSignalsInChild();
// In the child: the standard handles' locks made anew (the fork does not take them), and the
// standard output handle written out, if it was made.
void resetHandlesInChild();
void flushStandardOutput() noexcept;
}  // namespace platform::detail::forking
}  // namespace foundry
