// platform/memory/shared_function.hpp
//
// `SharedFunction<R(Args...)>`: an immutable callable shared by reference. Copying one copies a
// pointer (the captures are never duplicated), so continuations can be handed around freely; the
// callable lives in a counted node made by `makeCounted` (counted.hpp), so a chain of callables
// that capture one another is released link by link.
//
//   namespace platform = foundry::platform;
//   platform::SharedFunction<int(int)> f([k = 3](int x) { return x + k; });
//   auto g = f;          // same callable
//   g(4);                // 7
//
// Thread-safety: a shared function may be called from any number of threads at once; its callable
// is invoked as const.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include <platform/memory/counted.hpp>

namespace foundry::platform {

template <class Sig>
class SharedFunction;

template <class R, class... Args>
class SharedFunction<R(Args...)> {
 public:
  SharedFunction() noexcept = default;
  SharedFunction(std::nullptr_t) noexcept {}
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, SharedFunction> &&
             std::is_invocable_r_v<R, const std::decay_t<F>&, Args...>)
  SharedFunction(F&& f)  // NOLINT: implicit, like std::function
      : callable_(makeCounted<Holder<std::decay_t<F>>>(std::forward<F>(f))) {}

  R operator()(Args... args) const { return callable_->call(std::forward<Args>(args)...); }
  explicit operator bool() const noexcept { return static_cast<bool>(callable_); }

 private:
  // The counted node of a callable, and the one that holds an F.
  struct Callable : Counted {
    virtual R call(Args... args) const = 0;
  };
  template <class F>
  struct Holder : Callable {
    explicit Holder(F fn) : f(std::move(fn)) {}
    R call(Args... args) const override { return f(std::forward<Args>(args)...); }
    F f;
  };
  Ref<Callable> callable_;
};

}  // namespace foundry::platform
