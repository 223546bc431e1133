// Helpers of the taskfork tests: the exception tasks fail with, a gate tasks wait on, a check
// that every forked thread has ended, and a look at an outcome's exception.
#pragma once

#include "Control/Concurrent/Async/Internal.hpp"

#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace foundry::tasks {

using namespace platform;
namespace ca = control_concurrent_async_internal;

// The failure of the tests' actions: "boom n".
class Boom : public Exception {
 public:
  explicit Boom(int n = 0) : n(n) {}
  void showsPrec(int, String& out) const override {
    out += U"boom ";
    for (char c : std::to_string(n)) out += static_cast<Char>(c);
  }
  int n;
};

// A cell that actions wait on until it is opened.
struct Gate {
  MVar<Unit> cell = newEmptyMVar<Unit>();
  void wait() const { static_cast<void>(readMVar(cell)); }
  void open() const { static_cast<void>(tryPutMVar(cell, unit)); }
  // Opens the gate after the delay, from a thread on a timer (which the deadlock detector counts
  // as one that can wake the others), so that the caller may block meanwhile.
  void openAfter(Int micros) const {
    forkIO([g = *this, micros] {
      threadDelay(micros);
      g.open();
    });
  }
};

// Counts the actions that have started and not ended yet (also those that ended by an
// exception): zero once a call has returned means that no action it ran is still running.
class Running {
 public:
  template <class F>
  auto wrap(F f) const {
    return [n = n_, f = std::move(f)] {
      struct Leave {
        std::atomic<int>& n;
        ~Leave() { --n; }
      } leave{*n};
      ++*n;
      return f();
    };
  }
  [[nodiscard]] int now() const { return n_->load(); }

 private:
  std::shared_ptr<std::atomic<int>> n_ = std::make_shared<std::atomic<int>>(0);
};

// Waits until every forked thread has ended (2 s at most); then none may be left.
inline void expectNoThreadLeft() {
  for (int i = 0; i < 2000 && liveThreadCount() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(liveThreadCount(), 0u);
}

// The exception of a failed outcome as an E, or null.
template <class E, class A>
const E* failureOf(const ca::Outcome<A>& o) {
  return o.isLeft() ? o.fromLeft().template fromException<E>() : nullptr;
}

// The display of the exception f raises, or "no exception".
template <class F>
std::string raised(F f) {
  try {
    f();
  } catch (...) {
    return utf8(SomeException::current().show());
  }
  return "no exception";
}

}  // namespace foundry::tasks
