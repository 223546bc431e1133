// Waits until a thread sleeps, by its state in /proc: a test whose thread has come to a read
// that waits for another thread's computation (and nothing else it does before the read
// sleeps) learns so without a fixed delay.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace foundry::platform::testing {

// True once the thread tid of this process is asleep (its state S), false after ten seconds
// without it.
[[nodiscard]] inline bool awaitSleeping(pid_t tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    std::ifstream in(path);
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The state follows the command's closing parenthesis.
    auto close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S')
      return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace foundry::platform::testing
