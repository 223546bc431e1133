// platform/memory/shared_function.hpp
//
// `SharedFunction<R(Args...)>`: an immutable callable shared by reference. Copying one copies a
// pointer (the captures are never duplicated), so continuations can be handed around freely; the
// callable lives in a pool block.
//
//   platform::SharedFunction<int(int)> f([k = 3](int x) { return x + k; });
//   auto g = f;          // same callable
//   g(4);                // 7
//
// Thread-safety: a shared function may be called from any number of threads at once; its callable
// is invoked as const.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include <platform/memory/pool.hpp>
#include <platform/memory/release.hpp>

namespace platform {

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
      : impl_(makePooled<Impl<std::decay_t<F>>>(std::forward<F>(f))) {}

  SharedFunction(const SharedFunction&) = default;
  SharedFunction(SharedFunction&&) noexcept = default;
  SharedFunction& operator=(SharedFunction other) noexcept {
    impl_.swap(other.impl_);
    return *this;
  }
  // Callables that capture other shared functions form chains; they are released link by link.
  ~SharedFunction() { releaseIteratively(std::move(impl_)); }

  R operator()(Args... args) const { return impl_->call(std::forward<Args>(args)...); }
  explicit operator bool() const noexcept { return impl_ != nullptr; }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual R call(Args... args) const = 0;
  };
  template <class F>
  struct Impl final : Base {
    explicit Impl(F fn) : f(std::move(fn)) {}
    R call(Args... args) const override { return f(std::forward<Args>(args)...); }
    F f;
  };
  std::shared_ptr<const Base> impl_;
};

}  // namespace platform
