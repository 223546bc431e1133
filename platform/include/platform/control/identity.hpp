// platform/control/identity.hpp
//
// The identity computation: `Identity<A>` holds one value and sequencing is plain application. It
// is the base of the pure transformer stacks (`StateT<S, IdentityK, A>`).
//
//   namespace platform = foundry::platform;
//   using platform::Identity;
//   auto m = platform::bind(Identity<int>{2}, [](int x) { return Identity<int>{x * 3}; });
//   platform::runIdentity(m);                                             // 6
//   platform::fmap([](int x) { return x + 1; }, Identity<int>{1}).value;  // 2
//   platform::pure<platform::IdentityK>(7).value;                         // 7
#pragma once

#include <type_traits>
#include <utility>

#include <platform/core/monad.hpp>

namespace foundry::platform {

template <class A>
struct Identity {
  A value;
  friend bool operator==(const Identity&, const Identity&) = default;
};

struct IdentityK {
  template <class A>
  using of = Identity<A>;
};
template <class A>
struct KindOf<Identity<A>> {
  using type = IdentityK;
  using value = A;
};

template <class A>
const A& runIdentity(const Identity<A>& m) {
  return m.value;
}

template <>
struct Functor<IdentityK> {
  template <class F, class A>
  static Identity<ResultOf<F, A>> fmap(F&& f, const Identity<A>& x) {
    return {f(x.value)};
  }
};
template <>
struct Applicative<IdentityK> {
  template <class A>
  static Identity<std::decay_t<A>> pure(A&& a) {
    return {std::forward<A>(a)};
  }
};
template <>
struct Monad<IdentityK> {
  template <class A, class F>
  static std::decay_t<std::invoke_result_t<F&, const A&>> bind(const Identity<A>& m, F&& k) {
    return k(m.value);
  }
};

}  // namespace foundry::platform
