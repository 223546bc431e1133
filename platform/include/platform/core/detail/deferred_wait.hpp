// platform/core/detail/deferred_wait.hpp
//
// The waiting side of the deferred values (`Lazy`, a vector's generated slots). A deferred value
// has a 32-bit state word: the thread that moves it from idle to running by a compare-and-swap
// computes the value and publishes the outcome with a plain release store, and a reader that
// finds the outcome there needs one acquire load. A reader that finds the value running waits:
// it counts itself in `deferredWaiters`, marks the word "running, waited" and sleeps on it.
//
// The publishing thread learns of waiters without a locked instruction of its own: it stores the
// outcome, then (past `lightFence`) reads the waiter count; a waiter raises the count, then (past
// `heavyFence`, which makes every running thread of the process pass a full barrier) reads the
// word. So either the waiter sees the outcome or the publisher sees the waiter and wakes the
// word. While any thread waits on any deferred value, publishers exchange the word instead and
// wake only words that were marked (`publish`). Where the system has no process-wide barrier,
// the count holds one more, so that publishers always exchange the word (a read-modify-write of
// the word the waiter marks, which needs no fence beside it), and the waiter's fence is a full
// fence.
//
// A running word names the thread computing the value: it is that thread's own running word
// (`runningWord`: even, `kLeastRunningWord` or more), plus one once a waiter has marked it; the
// words below are each kind of value's other states. So a reader that finds a value running
// tells at once whether the value's own computation is asking for it (`runningHere`): that read
// would wait for itself, and raises instead.
#pragma once

#include <atomic>
#include <cstdint>

namespace foundry::platform::detail {

// The number of threads waiting on some deferred value now, and one more while the process-wide
// barrier is not at hand.
extern std::atomic<int> deferredWaiters;
// Whether the process-wide barrier is at hand (set once, when the library loads).
extern std::atomic<bool> asymmetricFences;

#if defined(__SANITIZE_THREAD__)
// ThreadSanitizer models no fence: under it a read-modify-write of one shared word stands for
// the full fence (a full barrier on this machine, and an order the sanitizer sees).
extern std::atomic<int> fenceWord;
[[gnu::always_inline]] inline void fullFence() noexcept {
  fenceWord.fetch_add(0, std::memory_order_seq_cst);
}
#else
[[gnu::always_inline]] inline void fullFence() noexcept {
  std::atomic_thread_fence(std::memory_order_seq_cst);
}
#endif

// The publisher's side of the pairing with heavyFence, which a publisher reaches only while the
// process-wide barrier is at hand (it exchanges the word otherwise).
[[gnu::always_inline]] inline void lightFence() noexcept { std::atomic_signal_fence(std::memory_order_seq_cst); }
// The waiter's side: every running thread of the process passes a full barrier.
void heavyFence() noexcept;
// The publisher's look at the waiters, after its release store of what a waiter looks for (an
// outcome, a count of made elements): whether some thread waits on a deferred value now. The
// count hands nothing over (a waiter reads what it waits for from the word it was stored in), so
// its load needs no order of its own: `lightFence` pairs with the waiter's `heavyFence`, and
// without the process-wide barrier the count is never 0.
[[gnu::always_inline]] inline bool waitersAfterStore() noexcept {
  lightFence();
  return deferredWaiters.load(std::memory_order_relaxed) != 0;
}

// Sleeps while the word at `word` holds value, until woken or for a short while at most (a
// safety net should a wake ever be missed: callers look again and wait once more).
void waitOnWord(const std::uint32_t* word, std::uint32_t value) noexcept;
// The same as an interruptible point of the thread runtime: unless the thread is masked
// uninterruptibly, an asynchronous exception thrown to it is raised from here, before or during
// the sleep (a `throwTo` wakes the word). The system layer defines it, since it alone knows the
// thread's pending exceptions; a thread the runtime has never seen can have none.
void waitOnWordInterruptibly(const std::uint32_t* word, std::uint32_t value);
// Wakes every thread sleeping on the word at `word`.
void wakeWord(const std::uint32_t* word) noexcept;

// The least running word: the other states of a value are below it.
inline constexpr std::uint32_t kLeastRunningWord = 8;
// This thread's running word, 0 until the thread first claims a value (`claimRunningWord`). The
// threads of the runtime's tasks are the system's, so a task's word is its thread's.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local std::uint32_t ownRunningWord;
// Gives this thread a running word of its own (kept in `ownRunningWord`): among the threads
// alive, no two share one unless 2^30 threads were made meanwhile.
[[gnu::noinline]] std::uint32_t claimRunningWord() noexcept;

// The running word a thread stores when it claims a value.
[[gnu::always_inline]] inline std::uint32_t runningWord() noexcept {
  std::uint32_t w = ownRunningWord;
  if (w == 0) [[unlikely]]
    w = claimRunningWord();
  return w;
}
// A running word (marked or not) as its claimer stored it, and marked by a waiter.
constexpr std::uint32_t unmarked(std::uint32_t running) noexcept { return running & ~std::uint32_t{1}; }
constexpr std::uint32_t marked(std::uint32_t running) noexcept { return running | 1; }
// Whether a value found running (its word `running`, marked or not) is being computed by this
// thread: reading it would wait for itself.
[[gnu::always_inline]] inline bool runningHere(std::uint32_t running) noexcept {
  return unmarked(running) == ownRunningWord;
}

// The address of an atomic word, for the system's wait and wake.
inline const std::uint32_t* wordAddress(const std::atomic<std::uint32_t>& w) noexcept {
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
  return reinterpret_cast<const std::uint32_t*>(&w);
}

// How `storeOutcome` left a value's word.
enum class Stored {
  kAlone,          // the outcome is stored, and no thread waits on any deferred value
  kWaitersBefore,  // nothing is stored: some thread waits; `exchangeOutcome` publishes it
  kWaitersAfter,   // the outcome is stored, and a waiter came meanwhile: wake the word
};

// The common part of a publication, for callers that keep the waiters' side out of line: stores
// the outcome `done` when no thread waits on any deferred value. W is a
// `std::atomic<std::uint32_t>` or a `std::atomic_ref<std::uint32_t>`.
template <class W>
[[gnu::always_inline]] inline Stored storeOutcome(W&& w, std::uint32_t done) noexcept {
  if (deferredWaiters.load(std::memory_order_relaxed) != 0) [[unlikely]]
    return Stored::kWaitersBefore;
  w.store(done, std::memory_order_release);
  // A waiter came meanwhile (perhaps on another value): it may have marked this word.
  if (waitersAfterStore()) [[unlikely]]
    return Stored::kWaitersAfter;
  return Stored::kAlone;
}
// Publishes `done` while some thread waits: exchanges the word and wakes it when a waiter marked
// it (`waited`).
template <class W>
void exchangeOutcome(W&& w, const std::uint32_t* addr, std::uint32_t done, std::uint32_t waited) noexcept {
  if (w.exchange(done, std::memory_order_acq_rel) == waited) wakeWord(addr);
}

// Publishes the outcome `done` of a value whose word the caller moved to `running`, waking the
// threads that wait for it; `waited` is the mark a waiter leaves on a running word. W is a
// `std::atomic<std::uint32_t>` or a `std::atomic_ref<std::uint32_t>` on the word at addr.
template <class W>
[[gnu::always_inline]] inline void publish(W&& w, const std::uint32_t* addr, std::uint32_t done, std::uint32_t waited) noexcept {
  switch (storeOutcome(w, done)) {
    case Stored::kAlone:
      return;
    case Stored::kWaitersBefore:
      exchangeOutcome(w, addr, done, waited);
      return;
    case Stored::kWaitersAfter:
      wakeWord(addr);
      return;
  }
}

// A waiter's side of the pairing (above), for its scope: the thread counts itself among the
// waiters and passes the process-wide barrier before it looks at the word it will sleep on, and
// leaves the count as the scope ends (by an exception too).
struct Waiting {
  Waiting() noexcept {
    deferredWaiters.fetch_add(1, std::memory_order_seq_cst);
    heavyFence();
  }
  ~Waiting() { deferredWaiters.fetch_sub(1, std::memory_order_release); }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
};

// Waits once for a running word (one of `running` or `waited`) to change: marks it waited and
// sleeps; returns when it may have changed (the caller loads it again). The wait is an
// interruptible point (`waitOnWordInterruptibly`): an asynchronous exception leaves it with the
// word as it was, marked or not, and the computing thread goes on (a mark without a waiter costs
// its publication one wake).
template <class W>
void awaitRunning(W&& w, const std::uint32_t* addr, std::uint32_t running, std::uint32_t waited) {
  const Waiting waiting;
  std::uint32_t cur = w.load(std::memory_order_acquire);
  if (cur == running && w.compare_exchange_strong(cur, waited, std::memory_order_acq_rel)) cur = waited;
  if (cur == waited) waitOnWordInterruptibly(addr, waited);
}

}  // namespace foundry::platform::detail
