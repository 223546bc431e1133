// platform/control/ref.hpp
//
// Mutable references: `IORef<A>` (of the I/O computation) and `STRef<S, A>` (of the state thread
// with tag S). A reference is a shared cell; copies of the handle refer to the same cell, and two
// handles are equal when they do.
//
//   namespace platform = foundry::platform;
//   using platform::Int;
//   auto r = platform::newIORef(Int{1});
//   platform::modifyIORef(r, [](Int x) { return x + 1; });
//   platform::readIORef(r);                                        // 2
//   Int n = platform::runST([](auto st) {
//     auto s = platform::newSTRef(st, Int{5});
//     platform::writeSTRef(st, s, Int{6});
//     return platform::readSTRef(st, s);
//   });                                                            // 6
//
// Thread-safety: `atomicModifyIORef` and `atomicWriteIORef` are atomic against each other; the
// plain reads and writes take the same lock, so a read never sees half a write.
#pragma once

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include <platform/control/st.hpp>
#include <platform/core/base.hpp>
#include <platform/core/bifunctor.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

namespace detail {
template <class A>
struct RefCell {
  explicit RefCell(A v) : value(std::move(v)) {}
  std::mutex lock;
  A value;
};
}  // namespace detail

// A mutable reference of the state thread with tag S.
template <class S, class A>
class STRef {
 public:
  explicit STRef(A initial) : cell_(std::make_shared<detail::RefCell<A>>(std::move(initial))) {}
  [[nodiscard]] A read() const {
    std::lock_guard<std::mutex> g(cell_->lock);
    return cell_->value;
  }
  void write(A v) const {
    std::lock_guard<std::mutex> g(cell_->lock);
    cell_->value = std::move(v);
  }
  // Replaces the value v by the first of f(v) and returns the second, as one step.
  template <class F>
  auto atomicModify(F&& f) const {
    std::lock_guard<std::mutex> g(cell_->lock);
    auto [next, result] = f(std::as_const(cell_->value));
    cell_->value = std::move(next);
    return result;
  }
  friend bool operator==(const STRef& a, const STRef& b) noexcept { return a.cell_ == b.cell_; }

 private:
  std::shared_ptr<detail::RefCell<A>> cell_;
};

// A mutable reference of the I/O computation.
template <class A>
using IORef = STRef<RealWorld, A>;

template <class A>
[[nodiscard]] IORef<std::decay_t<A>> newIORef(A&& v) {
  return IORef<std::decay_t<A>>(std::forward<A>(v));
}
template <class A>
[[nodiscard]] A readIORef(const IORef<A>& r) {
  return r.read();
}
template <class A>
void writeIORef(const IORef<A>& r, A v) {
  r.write(std::move(v));
}
template <class A>
void atomicWriteIORef(const IORef<A>& r, A v) {
  r.write(std::move(v));
}
template <class A, class F>
void modifyIORef(const IORef<A>& r, F&& f) {
  r.atomicModify([&](const A& v) { return std::pair<A, Unit>(f(v), unit); });
}
template <class A, class F>
void modifyIORefPrime(const IORef<A>& r, F&& f) {
  modifyIORef(r, std::forward<F>(f));
}
// f gives (new value, result); returns the result.
template <class A, class F>
auto atomicModifyIORef(const IORef<A>& r, F&& f) {
  return r.atomicModify(std::forward<F>(f));
}
template <class A, class F>
auto atomicModifyIORefPrime(const IORef<A>& r, F&& f) {
  return r.atomicModify(std::forward<F>(f));
}

template <STContext Ctx, class A>
[[nodiscard]] STRef<StateOf<Ctx>, std::decay_t<A>> newSTRef(Ctx, A&& v) {
  return STRef<StateOf<Ctx>, std::decay_t<A>>(std::forward<A>(v));
}
template <STContext Ctx, class A>
[[nodiscard]] A readSTRef(Ctx, const STRef<StateOf<Ctx>, A>& r) {
  return r.read();
}
template <STContext Ctx, class A>
void writeSTRef(Ctx, const STRef<StateOf<Ctx>, A>& r, A v) {
  r.write(std::move(v));
}
template <STContext Ctx, class A, class F>
void modifySTRef(Ctx, const STRef<StateOf<Ctx>, A>& r, F&& f) {
  r.atomicModify([&](const A& v) { return std::pair<A, Unit>(f(v), unit); });
}
template <STContext Ctx, class A, class F>
void modifySTRefPrime(Ctx ctx, const STRef<StateOf<Ctx>, A>& r, F&& f) {
  modifySTRef(ctx, r, std::forward<F>(f));
}

// Constructor tags: `IORefK` and `STRefK<S>` of the value type, `STRefK2` of both parameters.
struct IORefK {
  template <class A>
  using of = IORef<A>;
};
template <class S>
struct STRefK {
  template <class A>
  using of = STRef<S, A>;
};
struct STRefK2 {
  template <class S, class A>
  using of = STRef<S, A>;
};
template <class S, class A>
struct KindOf<STRef<S, A>> {
  using type = std::conditional_t<std::is_same_v<S, RealWorld>, IORefK, STRefK<S>>;
  using value = A;
};
template <class S, class A>
struct KindOf2<STRef<S, A>> {
  using type = STRefK2;
  using first = S;
  using second = A;
};

}  // namespace foundry::platform
