// Runs a function on a thread with a small stack (256 KiB, or a size of the test's: 8 MiB is a
// program's main thread), so that code whose stack depth grows with its input crashes the test
// instead of passing by luck; and the depth such a test reaches.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <stdexcept>
#include <utility>

namespace foundry::platform::testing {

inline constexpr std::size_t smallStack = 256 * 1024;
inline constexpr std::size_t mainStack = 8 * 1024 * 1024;

// How deep a test nests (or how long a fold it runs) to show that the depth takes no stack:
// 10^6 levels. Under the sanitizers a tenth as deep, which still overflows the small stack if a
// level nests any frame, and keeps the test binary in its time.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t deepNesting = 100000;
#else
inline constexpr std::size_t deepNesting = 1000000;
#endif
// How deep a recursion that keeps a frame per level (on the growing stack) goes in a test that
// the thread sanitizer runs: it keeps a call stack of its own per thread and fails past 65,536
// frames, so there 10^4 levels; elsewhere `deepNesting`.
#if defined(__SANITIZE_THREAD__)
inline constexpr std::size_t deepRecursion = 10000;
#else
inline constexpr std::size_t deepRecursion = deepNesting;
#endif

// Runs f on a new thread whose attributes `set` sets (on a fresh pthread_attr_t; false: they
// could not be set), and joins it; what f throws is thrown here.
template <class Set, class F>
void onThreadSetBy(Set set, F f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  struct Destroy {
    pthread_attr_t* a;
    ~Destroy() { pthread_attr_destroy(a); }
  } destroy{&attr};
  if (!set(attr)) throw std::runtime_error("the thread's attributes could not be set");
  struct Box {
    F* f;
    std::exception_ptr failure;
  } box{&f, nullptr};
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    auto* b = static_cast<Box*>(arg);
    try {
      (*b->f)();
    } catch (...) {
      b->failure = std::current_exception();
    }
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, &box) != 0)
    throw std::runtime_error("pthread_create failed");
  pthread_join(thread, nullptr);
  if (box.failure) std::rethrow_exception(box.failure);
}

// Runs f on a thread whose stack is `size` bytes (at least PTHREAD_STACK_MIN): a test of what
// a small stack still does. On the smallest stacks f should do little but its work, and leave
// its checks to the caller.
template <class F>
void onStackOf(std::size_t size, F f) {
  onThreadSetBy([size](pthread_attr_t& a) { return pthread_attr_setstacksize(&a, size) == 0; },
                std::move(f));
}

template <class F>
void onSmallStack(F f) {
  onStackOf(smallStack, std::move(f));
}

}  // namespace foundry::platform::testing
