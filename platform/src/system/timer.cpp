/*
 * Keeps one process-wide flag, true until it is cleared, which threads may flip and read
 * atomically but which orders no other memory.
 */
#include <platform/system/timer.hpp>

#include <atomic>

namespace platform {

namespace {
std::atomic<bool>& running() noexcept {
  static std::atomic<bool> r{true};
  return r;
}
}  // namespace

void stopTimer() noexcept { running().store(false, std::memory_order_relaxed); }

void startTimer() noexcept { running().store(true, std::memory_order_relaxed); }

bool timerRunning() noexcept { return running().load(std::memory_order_relaxed); }

}  // namespace platform
