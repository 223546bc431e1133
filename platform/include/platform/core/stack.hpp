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
// The red zone (`kStackRedZone`, on every stack) is what may run between two checks: a level of
// the recursion (its own frame counted: the check compares the stack pointer), a user's function,
// an exception unwinding. A thread whose own stack is smaller than that runs every computation it
// checks on a segment. A segment is mapped with a guard of the red zone's size below it; they
// double in size from 1 MiB up to 64 MiB as a thread goes deeper, and each is kept for reuse by
// the thread and unmapped at its end: the smallest two as they are, the others with their pages
// given back to the system once the thread is two segments shallower.
//
// The computation on a segment is called there as it would be in place: the same thread (its
// thread-locals, its thread identity, its masking state and its signal mask), its result built
// once in the caller's place (any type a plain call gives: a reference, a type that cannot be
// moved), and every exception it raises, a forced unwind (`pthread_exit`, a cancellation)
// included, unwinds from the segment straight into the caller's frames, as on one stack.
//
// Bound: at most `kStackSegmentLimit` bytes of stack for a thread's checked recursion, the part of
// its own stack it runs on (at most that much of a larger one: an unlimited main thread's) and its
// segments together. A check that would need more raises `AsyncException` "stack overflow"
// (system/thread.hpp), an asynchronous exception: a deferred value it interrupts stays unevaluated.
//
// A caller on a stack that is neither the thread's own nor a segment (a signal handler's alternate
// stack, an application's fiber or coroutine) moves to a segment at its first check, as a caller
// past the floor does.
//
// Thread-safety: every thread has its own segments and bounds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace foundry::platform {

class Exception;

// What a check leaves for the code that runs before the next one.
inline constexpr std::size_t kStackRedZone = 64 * 1024;
// The most stack a thread's checked recursion may hold at once.
inline constexpr std::size_t kStackSegmentLimit = std::size_t{1} << 30;

// The bytes left below the caller on the stack it runs on (the thread's, or a segment); all ones
// on a stack the facility does not know.
[[nodiscard]] std::size_t remainingStack() noexcept;

namespace detail {
// Where the calling stack lets a computation run in place: a stack pointer p with
// p - floor < span, floor the stack's lowest address plus the red zone. {0, 0} (nothing) until
// the thread's first check finds its stack.
struct StackBounds {
  std::uintptr_t floor;
  std::uintptr_t span;
};
[[gnu::tls_model("initial-exec")]] extern constinit thread_local StackBounds stackBounds;

// A move of a computation onto a segment, for the duration of the object: the constructor takes
// the segment (raising "stack overflow" past the bound) and readies `stackTrampoline` to call
// body there, unless the calling stack has room after all (the thread's first check); the
// destructor, on the caller's stack, gives the segment back, on return and on unwinding alike.
class StackSwitch {
 public:
  explicit StackSwitch(void (*body)());
  ~StackSwitch();
  StackSwitch(const StackSwitch&) = delete;
  StackSwitch& operator=(const StackSwitch&) = delete;
  [[nodiscard]] bool moved() const noexcept { return moved_; }

 private:
  bool moved_ = false;
  // What the thread's bookkeeping was before the switch, and the segment (stack.cpp).
  alignas(16) std::uintptr_t saved_[16];
};

// The segment's bottom frame around the computation (what the sanitizers are told of the switch).
struct OnSegment {
  OnSegment() noexcept;
  ~OnSegment();
  OnSegment(const OnSegment&) = delete;
  OnSegment& operator=(const OnSegment&) = delete;
};

// Calls the body a StackSwitch readied, on the segment's top, its argument registers untouched:
// called as `R (*)(Fn*)` it reaches `onSegment<F, R>` as such, the caller's return slot with it.
void stackTrampoline();

template <class F, class R>
R onSegment(std::remove_reference_t<F>* f) {
  OnSegment here;
  return std::forward<F>(*f)();
}

// Raises AsyncException "stack overflow" (defined in the system layer, which has it).
[[noreturn]] void raiseStackOverflow();
// True when e is that exception (for the layers below, which cannot name it).
[[nodiscard]] bool isStackOverflow(const Exception& e) noexcept;
// True when e is the "stack overflow" that this thread's check raised last (that object, or a copy
// of it): a caller that turns the overflow of its own computation into a result tells it from one
// another thread threw to it, and from one of its own that a handler already ended.
[[nodiscard]] bool isOwnStackOverflow(const Exception& e) noexcept;

// Out of line, so that what it keeps for the switch takes no room in its caller's frame (a level
// of the recursion) while the stack has room. Both calls are plain: the result is built in this
// function's return slot, which is the caller's.
template <class F>
[[gnu::noinline]] auto growStackSlow(F&& f) -> decltype(std::forward<F>(f)()) {
  using R = decltype(std::forward<F>(f)());
  using Fn = std::remove_reference_t<F>;
  StackSwitch sw(reinterpret_cast<void (*)()>(&onSegment<F, R>));
  if (!sw.moved()) return std::forward<F>(f)();
  auto* call = reinterpret_cast<R (*)(Fn*)>(&stackTrampoline);
  __asm__("" : "+r"(call));  // a call through a pointer, whatever the compiler knows of its target
  return call(std::addressof(f));
}
}  // namespace detail

// True while more than the red zone is left below the caller on the stack it runs on, where
// growStack calls f in place. It asks for no frame of the caller's own, so that a function whose
// last act is a call may test it first and still end in a jump:
// `if (!stackHasRoom()) return growStack(...);`.
[[gnu::always_inline]] inline bool stackHasRoom() noexcept {
  std::uintptr_t sp;
  __asm__ __volatile__("mov %%rsp, %0" : "=r"(sp));
  return sp - detail::stackBounds.floor < detail::stackBounds.span;
}

// f(), on a fresh segment when less than the red zone is left on the calling stack (see above).
template <class F>
[[gnu::always_inline]] inline decltype(auto) growStack(F&& f) {
  if (stackHasRoom()) [[likely]]
    return std::forward<F>(f)();
  return detail::growStackSlow(std::forward<F>(f));
}

}  // namespace foundry::platform
