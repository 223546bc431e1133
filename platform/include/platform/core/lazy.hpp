// platform/core/lazy.hpp
//
// Deferred values: `Lazy<T>` is computed at most once, on its first `force()`, and then shared by
// every copy. A computation that throws keeps its failure, and every later force rethrows it.
//
//   platform::Lazy<int> x([] { return 6 * 7; });   // nothing computed yet
//   x.force();                                      // 42, computed now
//   platform::Lazy<int> y = platform::Lazy<int>::ready(5);
//   platform::whnf(y);                              // 5
//
// Thread-safety: any number of threads may force the same value; one computes it, the others wait.
// Forcing a value from inside its own computation is a program fault (it waits forever).
#pragma once

#include <atomic>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/memory/counted.hpp>

namespace platform {

template <class T>
class Lazy {
 public:
  using value_type = T;

  // A value computed by `thunk` when first forced.
  template <class F>
    requires std::is_invocable_r_v<T, F&> && (!std::is_same_v<std::decay_t<F>, Lazy>)
  explicit Lazy(F thunk) : cell_(makeCounted<Deferred<F>>(std::move(thunk))) {}

  // A value that is already computed.
  static Lazy ready(T value) { return Lazy(makeCounted<Ready>(std::move(value))); }

  // The value, computed now if it has not been; rethrows the computation's failure.
  const T& force() const {
    const Cell& c = *cell_;
    if (!c.done.load(std::memory_order_acquire)) c.evaluate();
    if (c.failure) std::rethrow_exception(c.failure);
    return *c.value;
  }
  const T& operator*() const { return force(); }
  const T* operator->() const { return &force(); }

  // True once the value (or its failure) has been computed.
  [[nodiscard]] bool isEvaluated() const { return cell_->done.load(std::memory_order_acquire); }
  // True once the value has been computed without failure (a force gives it without running
  // anything or raising).
  [[nodiscard]] bool hasValue() const { return isEvaluated() && !cell_->failure; }

 private:
  // A counted node shared by every copy. It is immutable to its readers; the memo (state, value,
  // failure) is filled once, by the thread that wins `state`, and published through `done`.
  struct Cell : Counted {
    virtual void compute() const = 0;  // fills value or failure, drops the thunk
    // One thread computes; others that arrive meanwhile wait for it.
    void evaluate() const {
      int expected = kIdle;
      if (state.compare_exchange_strong(expected, kRunning, std::memory_order_acquire)) {
        try {
          compute();
        } catch (...) {
          failure = std::current_exception();
        }
        done.store(true, std::memory_order_release);
        state.store(kDone, std::memory_order_release);
        state.notify_all();
        return;
      }
      while (expected != kDone) {
        state.wait(expected, std::memory_order_acquire);
        expected = state.load(std::memory_order_acquire);
      }
    }
    static constexpr int kIdle = 0, kRunning = 1, kDone = 2;
    mutable std::atomic<int> state{kIdle};
    mutable std::optional<T> value;
    mutable std::exception_ptr failure;
    mutable std::atomic<bool> done{false};
  };
  struct Ready : Cell {
    explicit Ready(T v) {
      this->value.emplace(std::move(v));
      this->state.store(Cell::kDone, std::memory_order_relaxed);
      this->done.store(true, std::memory_order_relaxed);
    }
    void compute() const override {}
  };
  template <class F>
  struct Deferred : Cell {
    explicit Deferred(F f) : thunk(std::move(f)) {}
    void compute() const override {
      try {
        this->value.emplace(thunk->operator()());
      } catch (...) {
        thunk.reset();
        throw;
      }
      thunk.reset();  // drop what the computation captured
    }
    mutable std::optional<F> thunk;
  };
  explicit Lazy(Ref<Cell> c) : cell_(std::move(c)) {}
  Ref<Cell> cell_;
};

template <class T>
struct IsLazy : std::false_type {};
template <class T>
struct IsLazy<Lazy<T>> : std::true_type {};

// Evaluates to the outermost constructor: forces a `Lazy`, leaves a plain value as it is.
template <class T>
const auto& whnf(const T& x) {
  if constexpr (IsLazy<T>::value) {
    return x.force();
  } else {
    return x;
  }
}

// A deferred value built from a thunk, its type deduced.
template <class F>
auto defer(F thunk) {
  return Lazy<std::invoke_result_t<F&>>(std::move(thunk));
}

}  // namespace platform
