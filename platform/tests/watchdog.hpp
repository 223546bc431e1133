// A watchdog for tests that rely on the runtime's deadlock detection: until it fires, its thread
// is marked as a service thread of the runtime (a thread that could run would keep the detector
// from finding a deadlock), and after 20 s it throws `WatchdogTimeout` to the thread that made
// it, so that a deadlock the runtime fails to find ends the test instead of hanging it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <platform/core/exception.hpp>
#include <platform/system/thread.hpp>

namespace foundry::platform::testing {

class WatchdogTimeout : public Exception {
 public:
  void showsPrec(int, String& out) const override { out += U"the watchdog fired: a deadlock was not found"; }
};

class Watchdog {
 public:
  Watchdog() : target_(myThreadId()), thread_([this] { watch(); }) {}
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> g(m_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  void watch() {
    bool marked = detail::async::markServiceThread(true);
    std::unique_lock<std::mutex> l(m_);
    bool done = cv_.wait_for(l, std::chrono::seconds(20), [this] { return done_; });
    l.unlock();
    if (marked) detail::async::markServiceThread(false);
    if (!done) throwTo(target_, WatchdogTimeout());
  }
  ThreadId target_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace foundry::platform::testing
