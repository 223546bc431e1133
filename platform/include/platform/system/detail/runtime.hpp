// platform/system/detail/runtime.hpp: the runtime's thread record, shared by the sources of the
// thread runtime. Not to be included outside platform/src/system.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>

#include <platform/core/exception.hpp>
#include <platform/system/thread.hpp>

namespace platform::detail::async {

// One `throwTo` in flight: the exception and the thread that waits for its delivery.
struct Throw {
  SomeException e;
  ThreadRec* thrower;
  bool delivered = false;
};

// What a blocked thread waits for, as the deadlock detector counts it: a blocking cell, a
// retrying transaction, or the delivery of its `throwTo`. A thread that runs, or waits on a
// timer, a descriptor, a child or a signal-broken call, is not blocked: it can wake others.
enum class Blocked : std::uint8_t { No, OnCell, OnTransaction, OnThrow };

struct ThreadRec {
  std::uint64_t id = 0;
  std::atomic<bool> pending{false};
  std::condition_variable cv;
  std::deque<std::shared_ptr<Throw>> queue;  // oldest first
  bool finished = false;
  bool forked = false;
  // Descriptor waits: the event descriptor that a thrower writes to wake a poll.
  int efd = -1;
  // Signal-broken calls: set while the thread is inside one.
  bool inCall = false;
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
};

}  // namespace platform::detail::async
