// platform/core/memo.hpp
//
// The protocol of the platform's memo cells (`Lazy`, a vector's generated slots, an endless
// list's producers, a deferred lazy byte string's chunks), for a library's own kind of cell, so
// that it has what they have: a 32-bit state word that the computing thread claims with its
// running word (so that a read by the thread computing the cell tells at once that the value
// needs itself), a frame that holds the cell's node while it is computed and while its value is
// handed back, a wait for another thread's computation that is an interruptible point, and a
// publication that wakes the waiters without a locked instruction while none waits. The
// computation itself runs on the growing stack (`growStack`, core/stack.hpp).
//
//   #include <platform/core/stack.hpp>
//   namespace platform = foundry::platform;
//   constexpr std::uint32_t kIdle = 0, kDone = 1, kFailed = 2;  // below kLeastMemoRunningWord
//   // cell: the library's node (a platform::Counted) with a std::atomic<std::uint32_t> state.
//   const std::uint32_t me = platform::memoRunningWord();
//   for (;;) {
//     std::uint32_t st = kIdle;
//     if (cell.state.compare_exchange_strong(st, me, std::memory_order_acquire)) {
//       const platform::MemoComputing held(cell);
//       try {
//         platform::growStack([&] { cell.compute(); });
//       } catch (...) {
//         // The thread's interruption leaves the cell idle; a failure of its own is kept.
//         const bool passes = platform::memoFailurePassesOn();
//         if (!passes) cell.keepFailure(std::current_exception());
//         platform::memoPublish(cell.state, passes ? kIdle : kFailed, platform::memoMarked(me));
//         throw;
//       }
//       platform::memoPublish(cell.state, kDone, platform::memoMarked(me));
//       return cell.value();
//     }
//     if (st == kDone) return cell.value();
//     if (st == kFailed) cell.raiseFailure();
//     if (platform::memoRunningHere(st)) cell.raiseNeedsItself();
//     // Another thread computes it: wait (an interruptible point), then look again.
//     platform::memoAwait(cell.state, platform::memoUnmarked(st), platform::memoMarked(st));
//   }
//
// A cell's other states are below `kLeastMemoRunningWord`. A computation that an asynchronous
// exception or a forced unwind ends is the thread's, not the value's (`memoFailurePassesOn`): the
// cell goes back to idle (a publication like done), its computation kept.
#pragma once

#include <atomic>
#include <cstdint>

#include <platform/core/detail/deferred_wait.hpp>
#include <platform/core/detail/memo_cell.hpp>
#include <platform/core/detail/memo_failure.hpp>

namespace foundry::platform {

// Holds a memo cell's node while this thread computes it: a scope around the computation and the
// publication of its outcome, in the frame that hands the value back. If its reference turns out
// to be the last, the node is kept for the caller: until the computation that forced it ends, or,
// forced outside every computation, until the thread has kept 8 more such nodes or ends.
using MemoComputing = detail::Computing;

// The least running word: a cell's other states are below it. A running word is even; a waiter
// marks it by setting its low bit.
inline constexpr std::uint32_t kLeastMemoRunningWord = detail::kLeastRunningWord;
// This thread's running word, which it stores in a cell's state word as it claims the cell.
[[gnu::always_inline]] inline std::uint32_t memoRunningWord() noexcept { return detail::runningWord(); }
constexpr std::uint32_t memoMarked(std::uint32_t running) noexcept { return detail::marked(running); }
constexpr std::uint32_t memoUnmarked(std::uint32_t running) noexcept { return detail::unmarked(running); }
// Whether a cell found running (its state `running`, marked or not) is being computed by this
// thread: reading it would wait for itself.
[[gnu::always_inline]] inline bool memoRunningHere(std::uint32_t running) noexcept {
  return detail::runningHere(running);
}

// Publishes the outcome of a cell whose state this thread moved to its running word, waking the
// threads that wait for it (`waited`: the running word marked).
[[gnu::always_inline]] inline void memoPublish(std::atomic<std::uint32_t>& state, std::uint32_t outcome,
                                               std::uint32_t waited) noexcept {
  detail::publish(state, detail::wordAddress(state), outcome, waited);
}
// Waits once for a cell that another thread computes (its state `running`, or `waited` once
// marked) to change; the caller loads the state again. An interruptible point: an asynchronous
// exception (unless the thread is masked uninterruptibly) leaves the wait and the cell as it was.
inline void memoAwait(std::atomic<std::uint32_t>& state, std::uint32_t running, std::uint32_t waited) {
  detail::awaitRunning(state, detail::wordAddress(state), running, waited);
}

// Inside a handler of a cell's computation: whether the failure being handled passes on at once
// (an asynchronous exception, or a forced unwind) instead of being kept as the value's.
[[nodiscard]] inline bool memoFailurePassesOn() noexcept { return detail::failurePassesOn(); }

}  // namespace foundry::platform
