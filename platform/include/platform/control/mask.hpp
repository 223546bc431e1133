// platform/control/mask.hpp
//
// The calling thread's masking state: whether asynchronous exceptions (raised in this thread by
// another one with `throwTo`, system/thread.hpp) may arrive. `Unmasked`: they arrive at every
// step of an `IO` run, at every interruptible point (each blocking wait of the runtime) and when
// the thread unmasks. `MaskedInterruptible`: only at interruptible points. `MaskedUninterruptible`:
// never; they wait until the thread unmasks.
//
//   namespace platform = foundry::platform;
//   platform::getMaskingState();                                   // Unmasked
//   platform::withMaskingStateDirect(platform::MaskingState::MaskedInterruptible, [] {
//     platform::getMaskingState();                                 // MaskedInterruptible
//   });                                                            // Unmasked again
//
// A C++ loop that reaches no interruptible point and runs no `IO` step is never interrupted.
// The state is per thread; nothing here is shared between threads.
#pragma once

#include <atomic>
#include <exception>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

enum class MaskingState { Unmasked, MaskedInterruptible, MaskedUninterruptible };

// "Unmasked", "MaskedInterruptible", "MaskedUninterruptible".
template <>
struct Show<MaskingState> {
  static void showsPrec(int d, MaskingState m, String& out);
};

namespace detail::async {
// The thread's masking state, and the pending flag of its runtime record (null until the thread
// has one: only a thread with a ThreadId can be thrown to).
[[gnu::tls_model("initial-exec")]] extern constinit thread_local MaskingState maskState;
[[gnu::tls_model("initial-exec")]] extern constinit thread_local std::atomic<bool>* pendingFlag;

// Raises the oldest asynchronous exception waiting for this thread, if the masking state lets it
// in at an ordinary point (unmasked); `interruptible` makes it an interruptible point as well.
void deliverPending(bool interruptible);

inline bool hasPending() noexcept {
  std::atomic<bool>* p = pendingFlag;
  return p != nullptr && p->load(std::memory_order_acquire);
}
// A delivery point that is not interruptible: an `IO` step.
inline void pollUnmasked() {
  if (hasPending() && maskState == MaskingState::Unmasked) deliverPending(false);
}
}  // namespace detail::async

// The calling thread's masking state.
[[nodiscard]] inline MaskingState getMaskingState() noexcept { return detail::async::maskState; }

// Runs f() in masking state s and restores the state at entry on every exit. Unmasking is a
// point where a waiting asynchronous exception arrives (before f starts, and after it returns to
// an unmasked state).
template <class F>
decltype(auto) withMaskingStateDirect(MaskingState s, F&& f) {
  struct Restore {
    MaskingState saved;
    int unwinding;
    ~Restore() noexcept(false) {
      detail::async::maskState = saved;
      if (saved == MaskingState::Unmasked && std::uncaught_exceptions() == unwinding)
        detail::async::pollUnmasked();
    }
  } restore{detail::async::maskState, std::uncaught_exceptions()};
  detail::async::maskState = s;
  if (s == MaskingState::Unmasked) detail::async::pollUnmasked();
  return std::forward<F>(f)();
}

}  // namespace foundry::platform
