// Control.Monad.Select
//
// `MonadSelect<K>`: computations of the tag K that choose a value by a strategy: `select<K, A>(f)`
// gives f a ranking function from a candidate A to its rank (`rank_type`) and yields the A that f
// picks. Owned by `SelectT` over `Identity`; every other transformer of the platform lifts the
// operation (ranking and choice happen in the inner layer only), and `LiftingSelect<TT, MK, A>`
// wraps any transformer over a `MonadSelect` computation to lift it through it.
//
//   namespace s = foundry::control_monad_select;
//   namespace platform = foundry::platform;
//   using K = platform::StateTK<int, platform::SelectTK<int, platform::IdentityK>>;
//   auto m = s::select<K, int>([](auto rank) { return rank(3) >= rank(4) ? 3 : 4; });
//   auto r = platform::runSelectT(platform::runStateT(m, 7), [](const std::pair<int, int>& p) {
//     return platform::Identity<int>{-p.first};
//   });
//   platform::runIdentity(r);                                   // (3, 7): the state is unchanged
//
// Implementing it: specialise `MonadSelect<K>` with `using rank_type = R;` and
// `template <class A, class F> static auto select(F)`; its required interface is
// `platform::Monad<K>`.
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
namespace control_monad_select {

template <class K>
struct MonadSelect;

template <class K>
concept IsMonadSelect = requires {
  sizeof(MonadSelect<K>);
  typename MonadSelect<K>::rank_type;
} && platform::IsMonad<K>;

// The A that f picks, given a ranking function from A to the rank type.
template <class K, class A, class F>
  requires IsMonadSelect<K>
platform::Of<K, A> select(F f) {
  return MonadSelect<K>::template select<A>(std::move(f));
}

// A computation of the transformer TT over MK, whose `MonadSelect` lifts MK's through TT.
template <class TT, class MK, class A>
struct LiftingSelect {
  platform::Of<typename TT::template on<MK>, A> run;
};
template <class TT, class MK>
struct LiftingSelectK {
  template <class A>
  using of = LiftingSelect<TT, MK, A>;
};

}  // namespace control_monad_select

namespace platform {
template <class TT, class MK, class A>
struct KindOf<control_monad_select::LiftingSelect<TT, MK, A>> {
  using type = control_monad_select::LiftingSelectK<TT, MK>;
  using value = A;
};
template <class TT, class MK>
struct Functor<control_monad_select::LiftingSelectK<TT, MK>> {
  template <class F, class A>
  static auto fmap(F&& f, const control_monad_select::LiftingSelect<TT, MK, A>& m) {
    return control_monad_select::LiftingSelect<TT, MK, ResultOf<F, A>>{
        platform::fmap(std::forward<F>(f), m.run)};
  }
};
template <class TT, class MK>
struct Applicative<control_monad_select::LiftingSelectK<TT, MK>> {
  template <class A>
  static auto pure(A&& a) {
    return control_monad_select::LiftingSelect<TT, MK, std::decay_t<A>>{
        platform::pure<typename TT::template on<MK>>(std::forward<A>(a))};
  }
};
template <class TT, class MK>
struct Monad<control_monad_select::LiftingSelectK<TT, MK>> {
  template <class A, class F>
  static auto bind(const control_monad_select::LiftingSelect<TT, MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return MB{platform::bind(m.run, [k = std::move(k)](const A& a) { return k(a).run; })};
  }
};
}  // namespace platform

namespace control_monad_select {

template <class R>
struct MonadSelect<platform::SelectTK<R, platform::IdentityK>> {
  using rank_type = R;
  template <class A, class F>
  static platform::SelectT<R, platform::IdentityK, A> select(F f) {
    return platform::SelectTK<R, platform::IdentityK>::template select<A>(std::move(f));
  }
};

template <class TT, class MK>
  requires platform::IsMonadTrans<TT> && IsMonadSelect<MK>
struct MonadSelect<LiftingSelectK<TT, MK>> {
  using rank_type = typename MonadSelect<MK>::rank_type;
  template <class A, class F>
  static LiftingSelect<TT, MK, A> select(F f) {
    return {platform::lift<TT>(control_monad_select::select<MK, A>(std::move(f)))};
  }
};

namespace detail {
template <class K>
inline constexpr bool isSelectT = false;
template <class R, class MK>
inline constexpr bool isSelectT<platform::SelectTK<R, MK>> = true;
}  // namespace detail

// Every transformer but SelectT lifts the operation.
template <class K>
  requires platform::IsTransTag<K> && (!detail::isSelectT<K>) && IsMonadSelect<typename K::inner>
struct MonadSelect<K> {
  using Inner = typename K::inner;
  using rank_type = typename MonadSelect<Inner>::rank_type;
  template <class A, class F>
  static auto select(F f) {
    return platform::lift<typename K::trans>(control_monad_select::select<Inner, A>(std::move(f)));
  }
};

}  // namespace control_monad_select
}  // namespace foundry

// ---- Type reflection --------------------------------------------------------------------------
// `MonadSelect` reflects as "MonadSelect" in module Control.Monad.Select of effectkit, of kind
// Type -> (Type -> Type) -> Constraint: the rank type, then the computation. The wrapper
// `LiftingSelect` reflects as "LiftingSelect", of kind
// ((Type -> Type) -> Type -> Type) -> (Type -> Type) -> Type -> Type, and its constructor as
// "'LiftingSelect", of kind t m a -> LiftingSelect t m a at kind arguments t, m and a.
#include "Control/Monad/detail/Reflection.hpp"

namespace foundry::platform {
template <>
struct TypeableCon<control_monad_select::MonadSelect> {
  static TyCon tyCon() {
    return effectkit_detail::interfaceCon(U"Control.Monad.Select", U"MonadSelect",
                                          {kindRepType(), effectkit_detail::computationKind()});
  }
};
template <>
struct TypeableCon<control_monad_select::LiftingSelect> {
  static TyCon tyCon() {
    return effectkit_detail::liftingCon(U"Control.Monad.Select", U"LiftingSelect");
  }
  static TyCon dataCon() {
    return effectkit_detail::liftingDataCon(platform::tyCon<control_monad_select::LiftingSelect>());
  }
};
}  // namespace foundry::platform
