#include <platform/core/lazylist.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include <sched.h>

#include <platform/core/exception.hpp>

namespace foundry::platform::detail {

void endlessList(std::string_view what) {
  String message;
  for (char c : what) message += static_cast<char32_t>(static_cast<unsigned char>(c));
  message += U": endless list";
  error(message);
}

void endlessListEnded() { error(U"LazyList.endlessFrom: the list ended"); }

void endlessListLoop() { error(U"LazyList: an element depends on itself"); }

[[gnu::tls_model("initial-exec")]] constinit thread_local EndlessSeen endlessSeen;

std::uint64_t newEndlessSerial() noexcept {
  static std::atomic<std::uint64_t> serials{0};
  return serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

// A spin's clock: the processor's time-stamp counter (about 1 to 4 ticks a nanosecond), or the
// steady clock's nanoseconds where there is none.
inline std::uint64_t ticks() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_ia32_rdtsc();
#else
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}
inline void pause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}
// How long a waiting reader spins between looks at the list. A look reads the count of made
// elements, which the producing thread writes for every element: every look by another thread
// takes that cache line from it, and its next locked instruction waits for the line to come back
// (100 to 300 ns between cores). Readers that follow a producer through the list (a reader that
// finds itself waiting again soon after its last wait) look less and less often, from about a
// microsecond up to about 30, each look then finding many elements made; a reader that waits now
// and then sees its element within about a microsecond.
constexpr std::uint64_t kFirstLook = 2048;        // ticks
constexpr std::uint64_t kLongestLook = 1u << 17;
constexpr std::uint64_t kFollowing = 1u << 20;   // a wait this soon after the last one follows it
// The spin before a sleep, and the moment a light hold is left to its thread before another
// reader takes the role over (at least one look: a reader that follows a producer, looking
// seldom, leaves it longer, and so takes the role over less often).
constexpr std::uint64_t kSpinBeforeSleep = 1u << 19;
constexpr std::uint64_t kLightHold = 8192;

struct Patience {
  std::uint64_t lastWaitEnded = 0;
  std::uint64_t look = kFirstLook;
};
constinit thread_local Patience patience;

void spinFor(std::uint64_t span) noexcept {
  const std::uint64_t from = ticks();
  for (std::uint64_t k = 0; k < span && ticks() - from < span; ++k) pause();
}

// Moves the progress word on (clearing a sleeper's mark), waking its sleepers if it was marked.
void bump(std::atomic<std::uint32_t>& progress) noexcept {
  std::uint32_t old = progress.load(std::memory_order_relaxed);
  while (!progress.compare_exchange_weak(old, (old | 1) + 1, std::memory_order_acq_rel,
                                         std::memory_order_relaxed)) {
  }
  if ((old & 1) != 0) wakeWord(wordAddress(progress));
}

// Without the process-wide barrier every publication comes to the wakes below: a full fence
// orders the producing thread's store (of `made`, or of the role) before its look at what the
// sleepers asked for.
void fenceWithoutTheBarrier() noexcept {
  if (!asymmetricFences.load(std::memory_order_relaxed)) fullFence();
}

}  // namespace

EndlessProgress::Waited EndlessProgress::await(std::size_t i, std::uint32_t holder, bool spin) {
  if (spin || isLight(holder)) {
    Patience& pt = patience;
    const std::uint64_t from = ticks();
    if (from - pt.lastWaitEnded > kFollowing) pt.look = kFirstLook;
    const std::uint64_t most = isLight(holder) ? kLightHold : kSpinBeforeSleep;
    for (bool first = true;; first = false) {
      // A reader that follows a producer, or waits past its first look, also gives its processor
      // up between looks, so that a producing thread that waits for one (the machine busy) runs.
      if (!first || pt.look > kFirstLook) sched_yield();
      spinFor(pt.look);
      const bool madeNow = made.load(std::memory_order_acquire) > i;
      if (madeNow || role.load(std::memory_order_relaxed) != holder) {
        pt.lastWaitEnded = ticks();
        if (madeNow) pt.look = std::min(2 * pt.look, kLongestLook);
        return Waited::kChanged;
      }
      if (ticks() - from > most) break;
    }
    if (isLight(holder)) return Waited::kLeft;
  }
  // An event count: the producing thread moves `progress` on after each change a sleeper waits
  // for, so a sleep on the value seen before the last look at the list ends at once if anything
  // changed since. The position is asked for in `awaited` before the barrier, so that the
  // producing thread sees it whenever this thread misses its element.
  const std::uint32_t seen = progress.load(std::memory_order_acquire) & ~std::uint32_t{1};
  std::size_t least = awaited.load(std::memory_order_relaxed);
  while (least > i + 1 && !awaited.compare_exchange_weak(least, i + 1, std::memory_order_relaxed)) {
  }
  const Waiting waiting;
  if (made.load(std::memory_order_acquire) > i || role.load(std::memory_order_acquire) != holder)
    return Waited::kChanged;
  std::uint32_t cur = progress.load(std::memory_order_acquire);
  if (cur == seen && progress.compare_exchange_strong(cur, seen | 1, std::memory_order_acq_rel)) cur = seen | 1;
  if (cur != (seen | 1)) return Waited::kChanged;
  waitOnWordInterruptibly(wordAddress(progress), seen | 1);
  return Waited::kSlept;
}

void EndlessProgress::wakeMade(std::size_t n) noexcept {
  fenceWithoutTheBarrier();
  if (awaited.load(std::memory_order_relaxed) > n) return;
  // Every sleeper wakes and looks again; those still waiting ask again.
  awaited.store(~std::size_t{0}, std::memory_order_relaxed);
  bump(progress);
}

void EndlessProgress::wakeAsked(std::size_t n) noexcept {
  // A reader asks before it looks at the role: either it sees the light hold (and takes the role
  // over after a moment) or this look sees what it asked for.
  fenceWithoutTheBarrier();
  if (wanted.load(std::memory_order_relaxed) > n) wakeAll();
}

void EndlessProgress::wakeAll() noexcept {
  fenceWithoutTheBarrier();
  awaited.store(~std::size_t{0}, std::memory_order_relaxed);
  bump(progress);
}

}  // namespace foundry::platform::detail
