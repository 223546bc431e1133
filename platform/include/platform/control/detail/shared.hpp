// platform/control/detail/shared.hpp
//
// Not to be included directly; included by the computation headers (`io.hpp`, `transformers/*`).
//
// `Held`, a shared pointer whose last release goes through `platform::releaseIteratively`, so
// that long chains of nodes are destroyed in a loop, and the engines' node allocation
// (`platform::makePooled`).
//
//   struct Bind : Node { platform::detail::Held<Node> first; ... };   // released without nesting
#pragma once

#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

#include <platform/memory/pool.hpp>
#include <platform/memory/release.hpp>
#include <platform/memory/shared_function.hpp>

namespace platform::detail {

// A shared pointer whose last release goes through `releaseIteratively`; the member type of nodes
// that hold further nodes.
template <class T>
class Held {
 public:
  Held() = default;
  Held(std::shared_ptr<const T> p) : p_(std::move(p)) {}  // NOLINT: implicit by design
  Held(const Held&) = default;
  Held(Held&&) noexcept = default;
  Held& operator=(const Held&) = default;
  Held& operator=(Held&&) noexcept = default;
  ~Held() {
    if (p_) releaseIteratively(std::move(p_));
  }
  const T* operator->() const noexcept { return p_.get(); }
  const T& operator*() const noexcept { return *p_; }
  const T* get() const noexcept { return p_.get(); }
  const std::shared_ptr<const T>& ptr() const noexcept { return p_; }
  // Gives up the reference without releasing it.
  std::shared_ptr<const T> take() noexcept { return std::move(p_); }
  explicit operator bool() const noexcept { return static_cast<bool>(p_); }

 private:
  std::shared_ptr<const T> p_;
};

[[noreturn]] inline void unreachable() { std::abort(); }

}  // namespace platform::detail
