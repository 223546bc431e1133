// platform/control/function.hpp
//
// Functions as computations (the reader kind): `std::function<A(R)>` is a computation that reads an
// environment of type R. `pure` ignores the environment, `fmap` composes, and `bind` hands the same
// environment to both steps.
//
//   namespace platform = foundry::platform;
//   std::function<int(int)> twice = [](int r) { return 2 * r; };
//   auto plus = [](int x) { return std::function<int(int)>([x](int r) { return x + r; }); };
//   auto m = platform::bind(twice, plus);
//   m(5);                                                     // 15
//   platform::pure<platform::FunctionK<int>>(7)(123);         // 7
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <platform/core/monad.hpp>

namespace foundry::platform {

// The tag of functions from R; R is the parameter type as written (`const Env&` stays so).
template <class R>
struct FunctionK {
  template <class A>
  using of = std::function<A(R)>;
};
template <class A, class R>
struct KindOf<std::function<A(R)>> {
  using type = FunctionK<R>;
  using value = A;
};

template <class R>
struct Functor<FunctionK<R>> {
  template <class F, class A>
  static std::function<ResultOf<F, A>(R)> fmap(F f, const std::function<A(R)>& m) {
    return [f = std::move(f), m](R r) { return f(m(std::forward<R>(r))); };
  }
};
template <class R>
struct Applicative<FunctionK<R>> {
  template <class A>
  static std::function<std::decay_t<A>(R)> pure(A&& a) {
    return [a = std::forward<A>(a)](R) { return a; };
  }
};
template <class R>
struct Monad<FunctionK<R>> {
  template <class A, class F>
  static auto bind(const std::function<A(R)>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return MB([m, k = std::move(k)](R r) { return k(m(r))(r); });
  }
};

}  // namespace foundry::platform
