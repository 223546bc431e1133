// Control.Comonad.Store.Class
//
// `ComonadStore`: a comonad whose positions are addressed by a position type: it reports the
// current position (`pos`), reads any position (`peek`, `peeks`, `experiment`) and re-centres on
// any position (`seek`, `seeks`), whatever transformers are stacked around it. An implementation,
// keyed on the comonad's tag, names its position type (`pos_type`) and gives `pos` and `peek`;
// the others have defaults here: `peeks f x` peeks at f of `pos x`, `seek s` peeks at s of the
// `duplicate`, `seeks f` peeks at f of the position of the `duplicate`, `experiment k x` maps the
// peek of each position of k of `pos x`.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::control_comonad_store_class;
//   using platform::Int;
//   namespace ts = foundry::control_comonad_trans_store;
//   namespace te = foundry::control_comonad_trans_env;
//   auto s = ts::store([](const Int& i) { return i * 10; }, Int{1});
//   te::EnvT<char, ts::StoreTK<Int, platform::IdentityK>, Int> e('c', s);
//   pos(seek(Int{4}, e));                                         // 4, still an EnvT with 'c'
//   peeks([](Int i) { return i + 1; }, e);                        // 20
//
// Implementations: `StoreT` (the operations of Control.Comonad.Trans.Store) and, passing `pos`,
// `peek` and `experiment` down to the structure that `lower` gives, `EnvT`, `TracedT` (Monoid M)
// and `IdentityT` over a `ComonadStore`. `lowerPos` and `lowerPeek` read the store under one
// transformer layer.
#pragma once

#include <utility>

#include <platform/control/transformers/identity.hpp>
#include <platform/core/monad.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/Trans/Env/detail/core.hpp"
#include "Control/Comonad/Trans/Store.hpp"
#include "Control/Comonad/Trans/Traced/detail/core.hpp"

namespace foundry::control_comonad_store_class {

template <class WK>
struct ComonadStore;
template <class WK>
concept IsComonadStore = control_comonad::IsComonad<WK> && requires { typename ComonadStore<WK>::pos_type; };

template <class W>
auto pos(const W& w) {
  return ComonadStore<platform::KindOf_t<W>>::pos(w);
}
template <class S, class W>
auto peek(const S& s, const W& w) {
  return ComonadStore<platform::KindOf_t<W>>::peek(s, w);
}
template <class F, class W>
auto peeks(F f, const W& w) {
  using K = platform::KindOf_t<W>;
  if constexpr (requires { ComonadStore<K>::peeks(f, w); }) {
    return ComonadStore<K>::peeks(std::move(f), w);
  } else {
    return ComonadStore<K>::peek(f(ComonadStore<K>::pos(w)), w);
  }
}
template <class S, class W>
W seek(const S& s, const W& w) {
  using K = platform::KindOf_t<W>;
  if constexpr (requires { ComonadStore<K>::seek(s, w); }) {
    return ComonadStore<K>::seek(s, w);
  } else {
    return ComonadStore<K>::peek(s, control_comonad::duplicate(w));
  }
}
template <class F, class W>
W seeks(F f, const W& w) {
  using K = platform::KindOf_t<W>;
  if constexpr (requires { ComonadStore<K>::seeks(f, w); }) {
    return ComonadStore<K>::seeks(std::move(f), w);
  } else {
    return control_comonad_store_class::peeks(std::move(f), control_comonad::duplicate(w));
  }
}
// The values at the positions k gives for the current one, in the shape of k's result.
template <class F, class W>
auto experiment(F k, const W& w) {
  using K = platform::KindOf_t<W>;
  if constexpr (requires { ComonadStore<K>::experiment(k, w); }) {
    return ComonadStore<K>::experiment(std::move(k), w);
  } else {
    auto qs = k(ComonadStore<K>::pos(w));
    using S = typename ComonadStore<K>::pos_type;
    return platform::Functor<platform::KindOf_t<decltype(qs)>>::fmap(
        [w](const S& s) { return ComonadStore<K>::peek(s, w); }, qs);
  }
}

// `pos` and `peek` of the store under x's transformer layer.
template <class X>
auto lowerPos(const X& x) {
  return control_comonad_store_class::pos(control_comonad_trans_class::lower(x));
}
template <class S, class X>
auto lowerPeek(const S& s, const X& x) {
  return control_comonad_store_class::peek(s, control_comonad_trans_class::lower(x));
}

template <class S, class WK>
  requires control_comonad::IsComonad<WK>
struct ComonadStore<foundry::control_comonad_trans_store::StoreTK<S, WK>> {
  using pos_type = S;
  template <class A>
  using StoreT = foundry::control_comonad_trans_store::StoreT<S, WK, A>;

  template <class A>
  static S pos(const StoreT<A>& x) {
    return foundry::control_comonad_trans_store::pos(x);
  }
  template <class A>
  static A peek(const S& s, const StoreT<A>& x) {
    return foundry::control_comonad_trans_store::peek(s, x);
  }
  template <class F, class A>
  static A peeks(F f, const StoreT<A>& x) {
    return foundry::control_comonad_trans_store::peeks(std::move(f), x);
  }
  template <class A>
  static StoreT<A> seek(const S& s, const StoreT<A>& x) {
    return foundry::control_comonad_trans_store::seek(s, x);
  }
  template <class F, class A>
  static StoreT<A> seeks(F f, const StoreT<A>& x) {
    return foundry::control_comonad_trans_store::seeks(std::move(f), x);
  }
  template <class F, class A>
  static auto experiment(F k, const StoreT<A>& x) {
    return foundry::control_comonad_trans_store::experiment(std::move(k), x);
  }
};

namespace detail {
// `pos`, `peek` and `experiment` of the structure `lower` gives.
template <class WK>
struct StoreLowered {
  using pos_type = typename ComonadStore<WK>::pos_type;
  template <class X>
  static pos_type pos(const X& x) {
    return control_comonad_store_class::pos(control_comonad_trans_class::lower(x));
  }
  template <class X>
  static auto peek(const pos_type& s, const X& x) {
    return control_comonad_store_class::peek(s, control_comonad_trans_class::lower(x));
  }
  template <class F, class X>
  static auto experiment(F k, const X& x) {
    return control_comonad_store_class::experiment(std::move(k), control_comonad_trans_class::lower(x));
  }
};
}  // namespace detail

template <class WK>
  requires IsComonadStore<WK>
struct ComonadStore<platform::IdentityTK<WK>> : detail::StoreLowered<WK> {};
template <class E, class WK>
  requires IsComonadStore<WK>
struct ComonadStore<foundry::control_comonad_trans_env::EnvTK<E, WK>> : detail::StoreLowered<WK> {};
template <class M, class WK>
  requires IsComonadStore<WK> && platform::IsMonoid<M>
struct ComonadStore<control_comonad_trans_traced::TracedTK<M, WK>> : detail::StoreLowered<WK> {};

}  // namespace foundry::control_comonad_store_class
