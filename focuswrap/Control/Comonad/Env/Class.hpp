// Control.Comonad.Env.Class
//
// `ComonadEnv`: a comonad that carries an environment (`ask`), whatever transformers are stacked
// around it. An implementation, keyed on the comonad's tag, names its environment type
// (`env_type`) and gives `ask(w)`.
//
//   namespace env_class = foundry::control_comonad_env_class;
//   using env_class::ask;
//   ask(std::pair<char, int>('e', 1));                                               // 'e'
//   ask(foundry::control_comonad_trans_env::env(7, 'v'));                                     // 7
//   env_class::asks([](char c) { return c == 'e'; }, std::pair<char, int>('e', 1));  // true
//
// Implementations: `EnvT` (its environment field), pairs and `Arg` (the first component), and,
// passing `ask` down to the structure that `lower` gives, `StoreT`, `TracedT` (Monoid M) and
// `IdentityT` over a `ComonadEnv`.
#pragma once

#include <utility>

#include <platform/control/transformers/identity.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/wrappers.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Env/detail/core.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced/detail/core.hpp"

namespace foundry::control_comonad_env_class {

template <class WK>
struct ComonadEnv;
template <class WK>
concept IsComonadEnv = control_comonad::IsComonad<WK> && requires { typename ComonadEnv<WK>::env_type; };

template <class W>
auto ask(const W& w) {
  return ComonadEnv<platform::KindOf_t<W>>::ask(w);
}
// g of the environment.
template <class G, class W>
auto asks(G&& g, const W& w) {
  return g(control_comonad_env_class::ask(w));
}

template <class E, class WK>
  requires control_comonad::IsComonad<WK>
struct ComonadEnv<control_comonad_trans_env::EnvTK<E, WK>> {
  using env_type = E;
  template <class A>
  static E ask(const control_comonad_trans_env::EnvT<E, WK, A>& x) {
    return control_comonad_trans_env::ask(x);
  }
};
template <class E>
struct ComonadEnv<platform::PairK<E>> {
  using env_type = E;
  template <class A>
  static E ask(const std::pair<E, A>& x) {
    return x.first;
  }
};
template <class E>
struct ComonadEnv<platform::ArgK<E>> {
  using env_type = E;
  template <class A>
  static E ask(const platform::Arg<E, A>& x) {
    return x.first;
  }
};

namespace detail {
// `ask` of the structure `lower` gives.
template <class WK>
struct AskLowered {
  using env_type = typename ComonadEnv<WK>::env_type;
  template <class X>
  static env_type ask(const X& x) {
    return control_comonad_env_class::ask(control_comonad_trans_class::lower(x));
  }
};
}  // namespace detail

template <class S, class WK>
  requires IsComonadEnv<WK>
struct ComonadEnv<control_comonad_trans_store::StoreTK<S, WK>> : detail::AskLowered<WK> {};
template <class WK>
  requires IsComonadEnv<WK>
struct ComonadEnv<platform::IdentityTK<WK>> : detail::AskLowered<WK> {};
template <class M, class WK>
  requires IsComonadEnv<WK> && platform::IsMonoid<M>
struct ComonadEnv<control_comonad_trans_traced::TracedTK<M, WK>> : detail::AskLowered<WK> {};

}  // namespace foundry::control_comonad_env_class
