// A function run on a new thread of either kind the runtime serves: a `std::thread`, or a task
// of the runtime (`forkIO`), for tests that run the same case on both.
#pragma once

#include <functional>
#include <thread>
#include <utility>

#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

namespace foundry::platform::testing {

enum class On { StdThread, Task };
inline const char* name(On on) { return on == On::StdThread ? "std::thread" : "task"; }

// Runs f on a new thread of the kind given; join() waits for it to end.
class Runner {
 public:
  Runner(On on, std::function<void()> f) {
    if (on == On::StdThread) {
      thread_ = std::thread(std::move(f));
    } else {
      platform::forkIO([f = std::move(f), done = done_] {
        f();
        platform::putMVar(done, true);
      });
    }
  }
  void join() {
    if (thread_.joinable()) {
      thread_.join();
    } else {
      static_cast<void>(platform::takeMVar(done_));
    }
  }

 private:
  std::thread thread_;
  platform::MVar<bool> done_ = platform::newEmptyMVar<bool>();
};

}  // namespace foundry::platform::testing
