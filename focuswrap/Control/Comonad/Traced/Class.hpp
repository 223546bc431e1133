// Control.Comonad.Traced.Class
//
// `ComonadTraced`: a comonad whose positions are reached by offsets of a monoid from the current
// one (`trace`), whatever transformers are stacked around it. An implementation, keyed on the
// comonad's tag, names its monoid (`monoid_type`) and gives `trace(m, w)`.
//
//   namespace platform = foundry::platform;
//   namespace traced_class = foundry::control_comonad_traced_class;
//   std::function<std::size_t(platform::String)> len = [](platform::String s) { return s.size(); };
//   traced_class::trace(platform::String(U"abc"), len);                             // 3
//   traced_class::traces([](std::size_t n) { return platform::String(n + 1, U'x'); }, len);   // 1
//
// Implementations: `TracedT` (Monoid M: the current function at m), functions from a monoid
// (plain application), and, passing `trace` down to the structure that `lower` gives, `StoreT`,
// `EnvT` and `IdentityT` over a `ComonadTraced`.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <platform/control/function.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Env/detail/core.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced/detail/core.hpp"

namespace foundry::control_comonad_traced_class {

template <class WK>
struct ComonadTraced;
template <class WK>
concept IsComonadTraced = control_comonad::IsComonad<WK> && requires { typename ComonadTraced<WK>::monoid_type; };

// The value at the offset m from the current position.
template <class M, class W>
auto trace(const M& m, const W& w) {
  return ComonadTraced<platform::KindOf_t<W>>::trace(m, w);
}
// `trace` at the offset f gives for the current value.
template <class F, class W>
auto traces(F&& f, const W& w) {
  return control_comonad_traced_class::trace(f(control_comonad::extract(w)), w);
}

template <class M, class WK>
  requires platform::IsMonoid<M> && control_comonad::IsComonad<WK>
struct ComonadTraced<control_comonad_trans_traced::TracedTK<M, WK>> {
  using monoid_type = M;
  template <class A>
  static A trace(const M& m, const control_comonad_trans_traced::TracedT<M, WK, A>& x) {
    return control_comonad_trans_traced::trace(m, x);
  }
};
template <class R>
  requires platform::IsMonoid<std::decay_t<R>>
struct ComonadTraced<platform::FunctionK<R>> {
  using monoid_type = std::decay_t<R>;
  template <class A>
  static A trace(const monoid_type& m, const std::function<A(R)>& x) {
    return x(m);
  }
};

namespace detail {
// `trace` of the structure `lower` gives.
template <class WK>
struct TraceLowered {
  using monoid_type = typename ComonadTraced<WK>::monoid_type;
  template <class X>
  static auto trace(const monoid_type& m, const X& x) {
    return control_comonad_traced_class::trace(m, control_comonad_trans_class::lower(x));
  }
};
}  // namespace detail

template <class S, class WK>
  requires IsComonadTraced<WK>
struct ComonadTraced<control_comonad_trans_store::StoreTK<S, WK>> : detail::TraceLowered<WK> {};
template <class E, class WK>
  requires IsComonadTraced<WK>
struct ComonadTraced<control_comonad_trans_env::EnvTK<E, WK>> : detail::TraceLowered<WK> {};
template <class WK>
  requires IsComonadTraced<WK>
struct ComonadTraced<platform::IdentityTK<WK>> : detail::TraceLowered<WK> {};

}  // namespace foundry::control_comonad_traced_class
