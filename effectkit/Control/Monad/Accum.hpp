// Control.Monad.Accum
//
// `MonadAccum<K>`: computations of the tag K that build up a value of a monoid type
// (`accum_type`) and can read the total so far: `look` gives it, `add` appends, `accum` does both
// in one step; with `looks`. Owned by `AccumT` over `Identity`; every other transformer of the
// platform lifts the operations, and `LiftingAccum<TT, MK, A>` wraps any transformer over a
// `MonadAccum` computation to lift them through it.
//
//   namespace a = foundry::control_monad_accum;
//   namespace platform = foundry::platform;
//   using K = platform::MaybeTK<platform::AccumTK<platform::String, platform::IdentityK>>;
//   auto size = [](const platform::String& t) { return t.size(); };
//   auto m = platform::then(a::add<K>(U"b"), a::looks<K>(size));
//   platform::runIdentity(platform::runAccumT(platform::runMaybeT(m), U"a"));   // (Just 2, "b")
//
// Implementing it: specialise `MonadAccum<K>` with `using accum_type = W;` and `accum`, or both
// `look` and `add`; its required interfaces are `platform::Monoid<W>` and `platform::Monad<K>`.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/identity.hpp>
#include <platform/control/trans.hpp>
#include <platform/control/transformers/accum.hpp>
#include <platform/control/transformers/cont.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/maybe.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/rws.hpp>
#include <platform/control/transformers/select.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/control/transformers/writer.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

namespace foundry {
namespace control_monad_accum {

template <class K>
struct MonadAccum;

namespace detail {
template <class W>
struct AccumProbe {
  std::pair<platform::Unit, W> operator()(const W&) const {
    return {platform::unit, platform::mempty<W>()};
  }
};
template <class K>
concept GivesAccum =
    requires { MonadAccum<K>::accum(AccumProbe<typename MonadAccum<K>::accum_type>{}); };
template <class K>
concept GivesLookAdd = requires(const typename MonadAccum<K>::accum_type& w) {
  MonadAccum<K>::look();
  MonadAccum<K>::add(w);
};
}  // namespace detail

template <class K>
concept IsMonadAccum =
    requires {
      sizeof(MonadAccum<K>);
      typename MonadAccum<K>::accum_type;
    } && platform::IsMonoid<typename MonadAccum<K>::accum_type> && platform::IsMonad<K> &&
    (detail::GivesAccum<K> || detail::GivesLookAdd<K>);

// The total accumulated so far.
template <IsMonadAccum K>
auto look() {
  using W = typename MonadAccum<K>::accum_type;
  if constexpr (requires { MonadAccum<K>::look(); }) {
    return MonadAccum<K>::look();
  } else {
    return MonadAccum<K>::accum(
        [](const W& t) { return std::pair<W, W>(t, platform::mempty<W>()); });
  }
}

// Appends x to the accumulation.
template <IsMonadAccum K>
auto add(const typename MonadAccum<K>::accum_type& x) {
  using W = typename MonadAccum<K>::accum_type;
  if constexpr (requires { MonadAccum<K>::add(x); }) {
    return MonadAccum<K>::add(x);
  } else {
    return MonadAccum<K>::accum(
        [x](const W&) { return std::pair<platform::Unit, W>(platform::unit, x); });
  }
}

// f of the total: its second component is appended, its first is the value.
template <IsMonadAccum K, class F>
auto accum(F f) {
  using W = typename MonadAccum<K>::accum_type;
  if constexpr (requires { MonadAccum<K>::accum(f); }) {
    return MonadAccum<K>::accum(std::move(f));
  } else {
    return platform::bind(MonadAccum<K>::look(), [f = std::move(f)](const W& t) {
      auto p = f(t);
      return platform::replace(p.first, MonadAccum<K>::add(p.second));
    });
  }
}

// g of the total.
template <IsMonadAccum K, class G>
auto looks(G g) {
  return platform::fmap(std::move(g), look<K>());
}

// ---- LiftingAccum -----------------------------------------------------------------------------

// A computation of the transformer TT over MK, whose `MonadAccum` lifts MK's through TT.
template <class TT, class MK, class A>
struct LiftingAccum {
  platform::Of<typename TT::template on<MK>, A> run;
};
template <class TT, class MK>
struct LiftingAccumK {
  template <class A>
  using of = LiftingAccum<TT, MK, A>;
};

}  // namespace control_monad_accum

namespace platform {
template <class TT, class MK, class A>
struct KindOf<control_monad_accum::LiftingAccum<TT, MK, A>> {
  using type = control_monad_accum::LiftingAccumK<TT, MK>;
  using value = A;
};
template <class TT, class MK>
struct Functor<control_monad_accum::LiftingAccumK<TT, MK>> {
  template <class F, class A>
  static auto fmap(F&& f, const control_monad_accum::LiftingAccum<TT, MK, A>& m) {
    return control_monad_accum::LiftingAccum<TT, MK, ResultOf<F, A>>{
        platform::fmap(std::forward<F>(f), m.run)};
  }
};
template <class TT, class MK>
struct Applicative<control_monad_accum::LiftingAccumK<TT, MK>> {
  template <class A>
  static auto pure(A&& a) {
    return control_monad_accum::LiftingAccum<TT, MK, std::decay_t<A>>{
        platform::pure<typename TT::template on<MK>>(std::forward<A>(a))};
  }
};
template <class TT, class MK>
struct Monad<control_monad_accum::LiftingAccumK<TT, MK>> {
  template <class A, class F>
  static auto bind(const control_monad_accum::LiftingAccum<TT, MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return MB{platform::bind(m.run, [k = std::move(k)](const A& a) { return k(a).run; })};
  }
};
}  // namespace platform

namespace control_monad_accum {

// ---- Implementations --------------------------------------------------------------------------

template <platform::IsMonoid W>
struct MonadAccum<platform::AccumTK<W, platform::IdentityK>> {
  using accum_type = W;
  using K = platform::AccumTK<W, platform::IdentityK>;
  static auto look() { return K::look(); }
  static auto add(const W& x) { return K::add(x); }
  template <class F>
  static auto accum(F f) {
    return K::accum(std::move(f));
  }
};

template <class TT, class MK>
  requires platform::IsMonadTrans<TT> && IsMonadAccum<MK>
struct MonadAccum<LiftingAccumK<TT, MK>> {
  using accum_type = typename MonadAccum<MK>::accum_type;
  static auto look() { return wrap(platform::lift<TT>(control_monad_accum::look<MK>())); }
  static auto add(const accum_type& x) {
    return wrap(platform::lift<TT>(control_monad_accum::add<MK>(x)));
  }
  template <class F>
  static auto accum(F f) {
    return wrap(platform::lift<TT>(control_monad_accum::accum<MK>(std::move(f))));
  }

 private:
  template <class M>
  static LiftingAccum<TT, MK, platform::ValueOf_t<M>> wrap(M m) {
    return {std::move(m)};
  }
};

namespace detail {
template <class K>
inline constexpr bool isAccumT = false;
template <class W, class MK>
inline constexpr bool isAccumT<platform::AccumTK<W, MK>> = true;
}  // namespace detail

// Every transformer but AccumT lifts the three operations (the `LiftingAccum` row with its `lift`
// written out).
template <class K>
  requires platform::IsTransTag<K> && (!detail::isAccumT<K>) && IsMonadAccum<typename K::inner>
struct MonadAccum<K> {
  using Inner = typename K::inner;
  using accum_type = typename MonadAccum<Inner>::accum_type;
  static auto look() {
    return platform::lift<typename K::trans>(control_monad_accum::look<Inner>());
  }
  static auto add(const accum_type& x) {
    return platform::lift<typename K::trans>(control_monad_accum::add<Inner>(x));
  }
  template <class F>
  static auto accum(F f) {
    return platform::lift<typename K::trans>(control_monad_accum::accum<Inner>(std::move(f)));
  }
};

extern template struct MonadAccum<platform::AccumTK<platform::String, platform::IdentityK>>;

}  // namespace control_monad_accum
}  // namespace foundry

// ---- Type reflection --------------------------------------------------------------------------
// `MonadAccum` reflects as "MonadAccum" in module Control.Monad.Accum of effectkit, of kind
// Type -> (Type -> Type) -> Constraint: the accumulated type, then the computation. The wrapper
// `LiftingAccum` reflects as "LiftingAccum", of kind
// ((Type -> Type) -> Type -> Type) -> (Type -> Type) -> Type -> Type, and its constructor as
// "'LiftingAccum", of kind t m a -> LiftingAccum t m a at kind arguments t, m and a.
#include "Control/Monad/detail/Reflection.hpp"

namespace foundry::platform {
template <>
struct TypeableCon<control_monad_accum::MonadAccum> {
  static TyCon tyCon() {
    return effectkit_detail::interfaceCon(U"Control.Monad.Accum", U"MonadAccum",
                                          {kindRepType(), effectkit_detail::computationKind()});
  }
};
template <>
struct TypeableCon<control_monad_accum::LiftingAccum> {
  static TyCon tyCon() {
    return effectkit_detail::liftingCon(U"Control.Monad.Accum", U"LiftingAccum");
  }
  static TyCon dataCon() {
    return effectkit_detail::liftingDataCon(platform::tyCon<control_monad_accum::LiftingAccum>());
  }
};
}  // namespace foundry::platform
