#include <platform/core/detail/deferred_wait.hpp>

#include <cerrno>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace foundry::platform::detail {

std::atomic<int> deferredWaiters{1};  // no process-wide barrier yet
std::atomic<bool> asymmetricFences{false};
#if defined(__SANITIZE_THREAD__)
std::atomic<int> fenceWord{0};
#endif
[[gnu::tls_model("initial-exec")]] constinit thread_local std::uint32_t ownRunningWord = 0;

std::uint32_t claimRunningWord() noexcept {
  // Threads are numbered 1 to 2^30 - 1 in turn; thread t's word is kLeastRunningWord + 2t.
  static std::atomic<std::uint32_t> made{0};
  constexpr std::uint32_t kNumbers = (std::uint32_t{1} << 30) - 1;
  std::uint32_t t = made.fetch_add(1, std::memory_order_relaxed) % kNumbers + 1;
  ownRunningWord = kLeastRunningWord + 2 * t;
  return ownRunningWord;
}

namespace {

long membarrier(int cmd) noexcept { return ::syscall(SYS_membarrier, cmd, 0U, 0); }

// A forked child has only the forking thread, which waits on nothing.
void resetWaitersInChild() noexcept {
  deferredWaiters.store(asymmetricFences.load(std::memory_order_relaxed) ? 0 : 1, std::memory_order_relaxed);
}

// Registers for the process-wide barrier when the library loads, before the program's threads
// run; until then (and where the system lacks it) publishers exchange the word and waiters use
// full fences.
[[maybe_unused]] const bool registered = [] {
  ::pthread_atfork(nullptr, nullptr, resetWaitersInChild);
  long have = membarrier(MEMBARRIER_CMD_QUERY);
  if (have < 0 || (have & MEMBARRIER_CMD_PRIVATE_EXPEDITED) == 0) return false;
  if (membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) != 0) return false;
  asymmetricFences.store(true, std::memory_order_release);
  deferredWaiters.fetch_sub(1, std::memory_order_release);  // publishers may store from now on
  return true;
}();

}  // namespace

void heavyFence() noexcept {
  if (asymmetricFences.load(std::memory_order_acquire)) {
    int saved = errno;
    long r = membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
    if (r != 0 && errno == EPERM && membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0)
      r = membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
    errno = saved;
    if (r == 0) return;
  }
  fullFence();
}

void waitOnWord(const std::uint32_t* word, std::uint32_t value) noexcept {
  int saved = errno;
  // 20 ms at most: a publisher that raced a failing process-wide barrier may not wake the word.
  const timespec most{0, 20'000'000};
  ::syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, value, &most, nullptr, 0);
  errno = saved;
}

void wakeWord(const std::uint32_t* word) noexcept {
  int saved = errno;
  ::syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
  errno = saved;
}

}  // namespace foundry::platform::detail
