// Control.Monad.State.Class
//
// `MonadState<K>`: computations of the tag K that carry one state value (`state_type`) they can
// read (`get`) and replace (`put`), or change in one step (`state`); with `modify`, `modifyPrime`
// and `gets`. Implemented by the state-owning transformers (`StateT`, `StrictStateT` and the three
// `RWST` forms) and passed through every other transformer of the platform, so code written against
// it runs over any stack with a state layer inside.
//
//   namespace s = foundry::control_monad_state_class;
//   namespace platform = foundry::platform;
//   template <class K> auto tick() { return s::modify<K>([](platform::Int n) { return n + 1; }); }
//   using K = platform::ReaderTK<int, platform::StrictStateTK<platform::Int, platform::IdentityK>>;
//   platform::runIdentity(platform::execStateT(platform::runReaderT(tick<K>(), 0), 41));   // 42
//   platform::runIdentity(platform::runStateT(s::gets<platform::StateTK<int, platform::IdentityK>>(
//       [](int n) { return n * 2; }), 5));                                                  // (10, 5)
//
// Implementing it: specialise `MonadState<K>` with `using state_type = S;` and either
// `template <class F> static auto state(F)` or both `static auto get()` and `static auto put(S)`;
// the front doors below fill in the rest. An implementation giving neither does not satisfy
// `IsMonadState`. Its required interface is `platform::Monad<K>`. An implementation may also give
// `modifyPrime` when it does the get and the put as one step with the same outcome (the
// state-owning transformers do, and the others lift it), which `modifyPrime` then uses.
#pragma once

#include <type_traits>
#include <utility>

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
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>

namespace foundry::control_monad_state_class {

template <class K>
struct MonadState;

namespace detail {
template <class S>
struct TransitionProbe {
  std::pair<platform::Unit, S> operator()(const S& s) const { return {platform::unit, s}; }
};
template <class K>
concept GivesState =
    requires { MonadState<K>::state(TransitionProbe<typename MonadState<K>::state_type>{}); };
template <class K>
concept GivesGetPut = requires(const typename MonadState<K>::state_type& s) {
  MonadState<K>::get();
  MonadState<K>::put(s);
};
}  // namespace detail

template <class K>
concept IsMonadState = requires {
  sizeof(MonadState<K>);
  typename MonadState<K>::state_type;
} && platform::IsMonad<K> && (detail::GivesState<K> || detail::GivesGetPut<K>);

// The current state, unchanged.
template <IsMonadState K>
auto get();
// Makes s the state; gives unit.
template <IsMonadState K>
auto put(const typename MonadState<K>::state_type& s);
// Applies f (from the state to a (value, new state) pair) to the state: the second component
// becomes the state, the first is the value. Through a transformer this is one step of the layer
// that owns the state.
template <IsMonadState K, class F>
auto state(F f);
// One `state` step replacing the state s by f(s).
template <IsMonadState K, class F>
auto modify(F f);
// `get`, then f of the state evaluated to its outermost constructor (`platform::whnf`), then
// `put` of it: a failure of f surfaces at this step.
template <IsMonadState K, class F>
auto modifyPrime(F f);
// f of the state.
template <IsMonadState K, class F>
auto gets(F f);
// `modifyPrime` as a `get` and a `put` step, whatever the implementation gives.
template <IsMonadState K, class F>
auto defaultModifyPrime(F f);

// ---------------------------------------------------------------------------------------------

template <IsMonadState K>
auto get() {
  using S = typename MonadState<K>::state_type;
  if constexpr (requires { MonadState<K>::get(); }) {
    return MonadState<K>::get();
  } else {
    return MonadState<K>::state([](const S& s) { return std::pair<S, S>(s, s); });
  }
}

template <IsMonadState K>
auto put(const typename MonadState<K>::state_type& s) {
  using S = typename MonadState<K>::state_type;
  if constexpr (requires { MonadState<K>::put(s); }) {
    return MonadState<K>::put(s);
  } else {
    return MonadState<K>::state(
        [s](const S&) { return std::pair<platform::Unit, S>(platform::unit, s); });
  }
}

template <IsMonadState K, class F>
auto state(F f) {
  using S = typename MonadState<K>::state_type;
  if constexpr (requires { MonadState<K>::state(f); }) {
    return MonadState<K>::state(std::move(f));
  } else {
    return platform::bind(MonadState<K>::get(), [f = std::move(f)](const S& s) {
      auto p = f(s);
      return platform::bind(MonadState<K>::put(p.second),
                            [a = p.first](platform::Unit) { return platform::pure<K>(a); });
    });
  }
}

template <IsMonadState K, class F>
auto modify(F f) {
  using S = typename MonadState<K>::state_type;
  return state<K>([f = std::move(f)](const S& s) {
    return std::pair<platform::Unit, S>(platform::unit, f(s));
  });
}

template <IsMonadState K, class F>
auto modifyPrime(F f) {
  if constexpr (requires { MonadState<K>::modifyPrime(f); }) {
    return MonadState<K>::modifyPrime(std::move(f));
  } else {
    return defaultModifyPrime<K>(std::move(f));
  }
}

template <IsMonadState K, class F>
auto defaultModifyPrime(F f) {
  using S = typename MonadState<K>::state_type;
  return platform::bind(get<K>(), [f = std::move(f)](const S& s) {
    S next = f(s);
    platform::whnf(next);
    return put<K>(next);
  });
}

template <IsMonadState K, class F>
auto gets(F f) {
  return platform::fmap(std::move(f), get<K>());
}

// ---- Implementations --------------------------------------------------------------------------

namespace detail {

// The row of a tag that owns the state: its own operations.
template <class K, class S>
struct OwnState {
  using state_type = S;
  static auto get() { return K::get(); }
  static auto put(const S& s) { return K::put(s); }
  template <class F>
  static auto state(F f) {
    return K::state(std::move(f));
  }
  // The get and the put in one step: f's result is evaluated, then stored.
  template <class F>
  static auto modifyPrime(F f) {
    return K::state([f = std::move(f)](const S& s) {
      S next = f(s);
      platform::whnf(next);
      return std::pair<platform::Unit, S>(platform::unit, std::move(next));
    });
  }
};

}  // namespace detail

template <class S, class MK>
struct MonadState<platform::StateTK<S, MK>> : detail::OwnState<platform::StateTK<S, MK>, S> {};
template <class S, class MK>
struct MonadState<platform::StrictStateTK<S, MK>>
    : detail::OwnState<platform::StrictStateTK<S, MK>, S> {};
template <class R, class W, class S, class MK>
struct MonadState<platform::RWSTK<R, W, S, MK>>
    : detail::OwnState<platform::RWSTK<R, W, S, MK>, S> {};
template <class R, class W, class S, class MK>
struct MonadState<platform::StrictRWSTK<R, W, S, MK>>
    : detail::OwnState<platform::StrictRWSTK<R, W, S, MK>, S> {};
template <class R, class W, class S, class MK>
struct MonadState<platform::CPSRWSTK<R, W, S, MK>>
    : detail::OwnState<platform::CPSRWSTK<R, W, S, MK>, S> {};

// Every other transformer passes the three operations to its inner computation as one lifted
// step each (`platform::lift`), so a transition reaches the state layer whole.
template <class K>
  requires platform::IsTransTag<K> && IsMonadState<typename K::inner>
struct MonadState<K> {
  using Inner = typename K::inner;
  using state_type = typename MonadState<Inner>::state_type;
  static auto get() {
    return platform::lift<typename K::trans>(control_monad_state_class::get<Inner>());
  }
  static auto put(const state_type& s) {
    return platform::lift<typename K::trans>(control_monad_state_class::put<Inner>(s));
  }
  template <class F>
  static auto state(F f) {
    return platform::lift<typename K::trans>(control_monad_state_class::state<Inner>(std::move(f)));
  }
  template <class F>
  static auto modifyPrime(F f) {
    return platform::lift<typename K::trans>(
        control_monad_state_class::modifyPrime<Inner>(std::move(f)));
  }
};

extern template struct MonadState<platform::StrictStateTK<platform::Int, platform::IdentityK>>;
extern template struct MonadState<platform::StateTK<platform::Int, platform::IdentityK>>;
extern template struct MonadState<platform::StrictStateTK<platform::Word64, platform::IdentityK>>;

}  // namespace foundry::control_monad_state_class

// ---- Type reflection --------------------------------------------------------------------------
// `MonadState` reflects as "MonadState" in module Control.Monad.State.Class of effectkit, of kind
// Type -> (Type -> Type) -> Constraint: the state type, then the computation.
#include "Control/Monad/detail/Reflection.hpp"

namespace foundry::platform {
template <>
struct TypeableCon<control_monad_state_class::MonadState> {
  static TyCon tyCon() {
    return effectkit_detail::interfaceCon(U"Control.Monad.State.Class", U"MonadState",
                                          {kindRepType(), effectkit_detail::computationKind()});
  }
};
}  // namespace foundry::platform
