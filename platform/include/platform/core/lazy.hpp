// platform/core/lazy.hpp
//
// Deferred values: `Lazy<T>` is computed at most once, on its first `force()`, and then shared by
// every copy. A computation that throws keeps its failure, and every later force rethrows it.
// An asynchronous exception (`SomeAsyncException`: a `killThread`, a `timeout_`) or a forced
// unwind that ends the computation is not the value's failure: it passes on to the thread that
// was computing it alone, and the value stays unevaluated, its computation kept, so that a
// thread waiting for it, or the next force, computes it again.
//
//   namespace platform = foundry::platform;
//   platform::Lazy<int> x([] { return 6 * 7; });   // nothing computed yet
//   x.force();                                      // 42, computed now
//   platform::Lazy<int> y = platform::Lazy<int>::ready(5);
//   platform::whnf(y);                              // 5
//
// A computation that forces its own value (directly or through other deferred values) would wait
// for itself: that force raises ErrorCall "Lazy: a value depends on itself" instead, and unless
// the computation catches it, it is the value's failure.
//
// A computation runs on the growing stack (core/stack.hpp): deferred values that force one another
// nest as deeply as they are chained, on any thread. The value lives while it is computed and the
// reference `force` gives back stays valid, even when the computation drops the last handle to it
// (a cursor moved on to the rest it is computing): see `detail::Computing` (memo_cell.hpp) for how
// long such a value is kept.
//
// Thread-safety: any number of threads may force the same value; one computes it, the others wait.
// A wait for another thread's computation is an interruptible point: an asynchronous exception
// thrown to the waiter (unless it is masked uninterruptibly) ends its wait and leaves the value to
// the computing thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/core/detail/deferred_wait.hpp>
#include <platform/core/detail/memo_cell.hpp>
#include <platform/core/detail/memo_failure.hpp>
#include <platform/core/stack.hpp>
#include <platform/memory/counted.hpp>

namespace foundry::platform {

namespace detail {
// Raises ErrorCall "Lazy: a value depends on itself".
[[noreturn]] void lazyLoop();
}  // namespace detail

template <class T>
class Lazy {
 public:
  using value_type = T;

  // A value computed by `thunk` when first forced. (A copy is told apart first: a type that
  // holds deferred values of itself is still incomplete where its copy asks about this one.)
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Lazy>) && std::is_invocable_r_v<T, F&>
  explicit Lazy(F thunk) : cell_(makeCounted<Deferred<F>>(std::move(thunk))) {}

  // A value that is already computed.
  static Lazy ready(T value) { return Lazy(makeCounted<Ready>(std::move(value))); }

  // The value, computed now if it has not been; rethrows the computation's failure.
  const T& force() const {
    const Cell& c = *cell_;
    if (c.state.load(std::memory_order_acquire) == Cell::kDone) [[likely]]
      return *c.value;
    return c.forceSlow();
  }
  const T& operator*() const { return force(); }
  const T* operator->() const { return &force(); }

  // True once the value (or its failure) has been computed.
  [[nodiscard]] bool isEvaluated() const {
    auto st = cell_->state.load(std::memory_order_acquire);
    return st == Cell::kDone || st == Cell::kFailed;
  }
  // True once the value has been computed without failure (a force gives it without running
  // anything or raising).
  [[nodiscard]] bool hasValue() const { return cell_->state.load(std::memory_order_acquire) == Cell::kDone; }

 private:
  // A counted node shared by every copy. It is immutable to its readers; the memo (value or
  // failure) is filled once, by the thread that moves `state` from idle to running, and published
  // by its store of done or failed (detail/deferred_wait.hpp). An interruption of that thread
  // publishes idle instead, the thunk kept (detail/memo_failure.hpp).
  struct Cell : Counted {
    virtual void compute() const = 0;  // fills value and drops the thunk, or throws keeping it
    virtual void dropThunk() const noexcept = 0;
    // One thread computes; others that arrive meanwhile wait for it.
    [[gnu::noinline]] const T& forceSlow() const {
      for (;;) {
        std::uint32_t st = state.load(std::memory_order_acquire);
        switch (st) {
          case kDone:
            return *value;
          case kFailed:
            std::rethrow_exception(failure);
          case kIdle: {
            const std::uint32_t running = detail::runningWord();
            if (!state.compare_exchange_strong(st, running, std::memory_order_acquire)) continue;
            const std::uint32_t waited = detail::marked(running);
            // The cell lives until its value is handed back, whatever the computation drops.
            const detail::Computing held(*this);
            try {
              // A computation that forces another nests here: on the growing stack, so that a
              // chain of deferred values as long as its input fits any thread.
              growStack([this] { compute(); });
            } catch (...) {
              fail(waited);
              throw;
            }
            publish(kDone, waited);
            return *value;
          }
          default:  // running: computed by another thread, or by this one (it needs itself)
            if (detail::runningHere(st)) detail::lazyLoop();
            detail::awaitRunning(state, detail::wordAddress(state), detail::unmarked(st), detail::marked(st));
            continue;
        }
      }
    }
    void publish(std::uint32_t outcome, std::uint32_t waited) const noexcept {
      detail::publish(state, detail::wordAddress(state), outcome, waited);
    }
    // Publishes the outcome of a computation that the failure being handled ended: idle again,
    // the thunk kept, when it interrupted this thread; else the failure, kept.
    [[gnu::noinline]] void fail(std::uint32_t waited) const noexcept {
      if (detail::failurePassesOn()) {
        publish(kIdle, waited);
        return;
      }
      failure = std::current_exception();
      dropThunk();
      publish(kFailed, waited);
    }
    // And the running words (core/detail/deferred_wait.hpp).
    static constexpr std::uint32_t kIdle = 0, kDone = 1, kFailed = 2;
    static_assert(kFailed < detail::kLeastRunningWord);
    mutable std::atomic<std::uint32_t> state{kIdle};
    mutable std::optional<T> value;
    mutable std::exception_ptr failure;
  };
  struct Ready : Cell {
    explicit Ready(T v) {
      this->value.emplace(std::move(v));
      this->state.store(Cell::kDone, std::memory_order_relaxed);
    }
    void compute() const override {}
    void dropThunk() const noexcept override {}
  };
  template <class F>
  struct Deferred : Cell {
    explicit Deferred(F f) : thunk(std::move(f)) {}
    void compute() const override {
      this->value.emplace(thunk->operator()());
      thunk.reset();  // drop what the computation captured
    }
    void dropThunk() const noexcept override { thunk.reset(); }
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

}  // namespace foundry::platform
