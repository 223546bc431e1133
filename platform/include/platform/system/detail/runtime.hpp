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
};

}  // namespace platform::detail::async
