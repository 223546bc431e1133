// platform/lazy.hpp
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
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace platform {

template <class T>
class Lazy {
 public:
  using value_type = T;

  // A value computed by `thunk` when first forced.
  template <class F>
    requires std::is_invocable_r_v<T, F&> && (!std::is_same_v<std::decay_t<F>, Lazy>)
  explicit Lazy(F thunk) : cell_(std::make_shared<Cell>(std::function<T()>(std::move(thunk)))) {}

  // A value that is already computed.
  static Lazy ready(T value) { return Lazy(std::make_shared<Cell>(std::move(value))); }

  // The value, computed now if it has not been; rethrows the computation's failure.
  const T& force() const {
    Cell& c = *cell_;
    std::call_once(c.once, [&c] {
      try {
        c.value.emplace(c.thunk());
      } catch (...) {
        c.failure = std::current_exception();
      }
      c.thunk = nullptr;  // drop what the computation captured
      c.done.store(true, std::memory_order_release);
    });
    if (c.failure) std::rethrow_exception(c.failure);
    return *c.value;
  }
  const T& operator*() const { return force(); }
  const T* operator->() const { return &force(); }

  // True once the value (or its failure) has been computed.
  [[nodiscard]] bool isEvaluated() const {
    return cell_->done.load(std::memory_order_acquire);
  }

 private:
  struct Cell {
    explicit Cell(std::function<T()> f) : thunk(std::move(f)) {}
    explicit Cell(T v) : value(std::move(v)), done(true) { std::call_once(once, [] {}); }
    std::once_flag once;
    std::function<T()> thunk;
    std::optional<T> value;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
  };
  explicit Lazy(std::shared_ptr<Cell> c) : cell_(std::move(c)) {}
  std::shared_ptr<Cell> cell_;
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
