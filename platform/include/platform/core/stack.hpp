// platform/core/stack.hpp
//
// A stack that grows. `growStack(f)` calls f and gives its result: on the calling stack while more
// than a red zone is left on it, otherwise on a fresh segment of stack taken from the heap. A
// recursion that data or a user's function drives (a deferred value whose computation forces the
// next one, a reader nested in itself, a fold whose step forces its rest) checks at each level,
// and so has the depth its input asks for on any thread, whatever the thread's own stack.
//
//   #include <platform/core/stack.hpp>
//   namespace platform = foundry::platform;
//   long depth(long n) { return n == 0 ? 0 : 1 + platform::growStack([n] { return depth(n - 1); }); }
//   depth(1'000'000);                        // 1000000, on a 64 KiB thread as on the main one
//   platform::remainingStack();              // the bytes left below the caller on its stack
//
// The red zone (`kStackRedZone`, or three quarters of the thread's stack where that is smaller)
// is what may run between two checks: a level of the recursion, a user's function, an exception
// unwinding. A segment is mapped with a guard page below it; they double in size from 1 MiB up
// to 64 MiB as a thread goes deeper, and each is kept for reuse by the thread and unmapped at its
// end: the smallest two as they are, the others with their pages given back to the system as the
// calls on them return.
//
// The computation on a segment runs on the same thread: its thread-locals, its thread identity,
// its masking state and its signal mask are the caller's. Its result, and every exception it
// raises (synchronous or asynchronous), come back to the caller as if it had run in place; a
// forced unwind (`pthread_exit`, a cancellation) goes on through the caller's frames, as on one
// stack.
//
// Bound: at most `kStackSegmentLimit` bytes of segments in use on a thread at once. A check that
// would need more raises `AsyncException` "stack overflow" (system/thread.hpp), an asynchronous
// exception: a deferred value it interrupts stays unevaluated.
//
// Not checked: a stack the thread's attributes do not describe, when the caller runs above the
// thread's own stack (a coroutine's of its own, a signal handler's alternate stack).
//
// Thread-safety: every thread has its own segments and bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace foundry::platform {

class Exception;

// What a check leaves for the code that runs before the next one.
inline constexpr std::size_t kStackRedZone = 64 * 1024;
// The most a thread may hold in segments at once.
inline constexpr std::size_t kStackSegmentLimit = std::size_t{1} << 30;

// The bytes left below the caller on the stack it runs on (the thread's, or a segment).
[[nodiscard]] std::size_t remainingStack() noexcept;

namespace detail {
// The lowest address the calling stack may reach before a check moves on to a segment: its
// lowest address plus its red zone; all ones until the thread's first check finds its stack.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local std::uintptr_t stackFloor;
// Calls fn(ctx) on a fresh segment, or in place if the stack has room after all (the thread's
// first check); the exception fn raises comes back from here.
void onGrownStack(void (*fn)(void*), void* ctx);
// Raises AsyncException "stack overflow" (defined in the system layer, which has it).
[[noreturn]] void raiseStackOverflow();
// True when e is that exception (for the layers below, which cannot name it).
[[nodiscard]] bool isStackOverflow(const Exception& e) noexcept;
// True when e is the "stack overflow" that this thread's check raised last (that object, or a copy
// of it): a caller that turns the overflow of its own computation into a result tells it from one
// another thread threw to it, and from one of its own that a handler already ended.
[[nodiscard]] bool isOwnStackOverflow(const Exception& e) noexcept;
// How many times this thread's checks have raised it.
[[nodiscard]] std::size_t stackOverflowsRaised() noexcept;

// Out of line, so that what it keeps for the switch takes no room in its caller's frame (a level
// of the recursion) while the stack has room.
template <class F>
[[gnu::noinline]] auto growStackSlow(F&& f) -> decltype(std::forward<F>(f)()) {
  using R = decltype(std::forward<F>(f)());
  using Fn = std::remove_reference_t<F>;
  if constexpr (std::is_void_v<R>) {
    onGrownStack([](void* p) { std::forward<F>(*static_cast<Fn*>(p))(); },
                 static_cast<void*>(std::addressof(f)));
  } else if constexpr (std::is_reference_v<R>) {
    struct Call {
      Fn* f;
      std::remove_reference_t<R>* out;
    } c{std::addressof(f), nullptr};
    onGrownStack(
        [](void* p) {
          Call& k = *static_cast<Call*>(p);
          k.out = std::addressof(static_cast<R>(std::forward<F>(*k.f)()));
        },
        &c);
    return static_cast<R>(*c.out);
  } else {
    struct Call {
      Fn* f;
      std::optional<R> out;
    } c{std::addressof(f), std::nullopt};
    onGrownStack(
        [](void* p) {
          Call& k = *static_cast<Call*>(p);
          k.out.emplace(std::forward<F>(*k.f)());
        },
        &c);
    return std::move(*c.out);
  }
}
}  // namespace detail

// f(), on a fresh segment when less than the red zone is left on the calling stack (see above).
template <class F>
[[gnu::always_inline]] inline decltype(auto) growStack(F&& f) {
  if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) >= detail::stackFloor)
      [[likely]]
    return std::forward<F>(f)();
  return detail::growStackSlow(std::forward<F>(f));
}

// True while more than the red zone is left below the caller, where growStack calls f in place.
// It asks for no frame of the caller's own, so that a function whose last act is a call may
// test it first and still end in a jump: `if (!stackHasRoom()) return growStack(...);`.
[[gnu::always_inline]] inline bool stackHasRoom() noexcept {
  std::uintptr_t sp;
  __asm__ __volatile__("mov %%rsp, %0" : "=r"(sp));
  return sp >= detail::stackFloor;
}

}  // namespace foundry::platform
