// platform/control/transformers/state.hpp
//
// The state transformers: a computation of `StateT<S, MK, A>` (lazy form) or
// `StrictStateT<S, MK, A>` (strict form) maps a state to an inner computation of MK giving the
// value and the new state. Both forms run on the same engine, with constant C++ stack depth for any
// chain of binds; on plain C++ values they behave alike (a pair is always evaluated), and they are
// separate types so that every interface has one implementation per form.
//
//   namespace platform = foundry::platform;
//   using K = platform::StrictStateTK<int, platform::IdentityK>;
//   auto m = platform::bind(K::get(), [](int s) { return K::put(s + 1); });
//   platform::runIdentity(platform::runStateT(m, 41));    // (unit, 42)
//   platform::runIdentity(platform::execStateT(K::modify([](int s) { return 2 * s; }), 4));  // 8
//   platform::runIdentity(platform::evalStateT(K::gets([](int s) { return s + 1; }), 1));   // 2
//
// Thread-safety: values are immutable and may be run from any number of threads at once.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

template <class S>
struct StateTT;
template <class S>
struct StrictStateTT;
template <class S, class MK>
struct StateTK;
template <class S, class MK>
struct StrictStateTK;

// The lazy state transformer.
template <class S, class MK, class A>
class StateT : public detail::threaded::Threaded<S, MK, A> {
  using Base = detail::threaded::Threaded<S, MK, A>;

 public:
  using Base::Base;
  // The computation that maps the state s to f(s): an inner computation of (value, new state).
  template <class F>
    requires std::is_invocable_r_v<Of<MK, std::pair<A, S>>, const F&, const S&>
  explicit StateT(F f) : Base(detail::threaded::primNode<A, S, MK>(std::move(f))) {}
};

// The strict state transformer.
template <class S, class MK, class A>
class StrictStateT : public detail::threaded::Threaded<S, MK, A> {
  using Base = detail::threaded::Threaded<S, MK, A>;

 public:
  using Base::Base;
  template <class F>
    requires std::is_invocable_r_v<Of<MK, std::pair<A, S>>, const F&, const S&>
  explicit StrictStateT(F f) : Base(detail::threaded::primNode<A, S, MK>(std::move(f))) {}
};

namespace detail {

template <class K>
inline constexpr bool isStateTag = false;
template <class S, class MK>
inline constexpr bool isStateTag<StateTK<S, MK>> = true;
template <class S, class MK>
inline constexpr bool isStateTag<StrictStateTK<S, MK>> = true;

// The state operations of a state transformer tag K with state S over MK.
template <class K, class S, class MK>
struct StateOps {
  using state_type = S;
  // The current state, unchanged.
  static auto get() {
    return Of<K, S>(
        threaded::contextNode<S, S, MK>([](const S& s) { return std::pair<S, S>(s, s); }));
  }
  // Makes s the state.
  static auto put(S s) {
    return Of<K, Unit>(threaded::contextNode<Unit, S, MK>(
        [s = std::move(s)](const S&) { return std::pair<Unit, S>(unit, s); }));
  }
  // Applies f (a state to a (value, new state) pair) to the state in one step.
  template <class F>
  static auto state(F f) {
    using P = std::decay_t<std::invoke_result_t<const F&, const S&>>;
    using A = typename P::first_type;
    return Of<K, A>(threaded::contextNode<A, S, MK>(
        [f = std::move(f)](const S& s) { return std::pair<A, S>(f(s)); }));
  }
  // Replaces the state s by f(s).
  template <class F>
  static auto modify(F f) {
    return state([f = std::move(f)](const S& s) { return std::pair<Unit, S>(unit, f(s)); });
  }
  // As `modify`, with f(s) evaluated to its outermost constructor before it is stored.
  template <class F>
  static auto modifyPrime(F f) {
    return state([f = std::move(f)](const S& s) {
      S next = f(s);
      whnf(next);
      return std::pair<Unit, S>(unit, std::move(next));
    });
  }
  // f of the state.
  template <class F>
  static auto gets(F f) {
    using B = std::decay_t<std::invoke_result_t<const F&, const S&>>;
    return Of<K, B>(threaded::contextNode<B, S, MK>(
        [f = std::move(f)](const S& s) { return std::pair<B, S>(f(s), s); }));
  }
};

}  // namespace detail

// A computation of either state transformer.
template <class M>
concept IsStateTComputation = detail::isStateTag<KindOf_t<M>>;

template <class S, class MK>
struct StateTK : detail::StateOps<StateTK<S, MK>, S, MK> {
  template <class A>
  using of = StateT<S, MK, A>;
  using inner = MK;
  using trans = StateTT<S>;
};
template <class S, class MK>
struct StrictStateTK : detail::StateOps<StrictStateTK<S, MK>, S, MK> {
  template <class A>
  using of = StrictStateT<S, MK, A>;
  using inner = MK;
  using trans = StrictStateTT<S>;
};
template <class S>
struct StateTT {
  template <class MK>
  using on = StateTK<S, MK>;
};
template <class S>
struct StrictStateTT {
  template <class MK>
  using on = StrictStateTK<S, MK>;
};

template <class S, class MK, class A>
struct KindOf<StateT<S, MK, A>> {
  using type = StateTK<S, MK>;
  using value = A;
};
template <class S, class MK, class A>
struct KindOf<StrictStateT<S, MK, A>> {
  using type = StrictStateTK<S, MK>;
  using value = A;
};

template <class S, class MK>
struct Functor<StateTK<S, MK>> : detail::threaded::ThreadedMonad<StateTK<S, MK>, S, MK> {};
template <class S, class MK>
struct Applicative<StateTK<S, MK>> : detail::threaded::ThreadedMonad<StateTK<S, MK>, S, MK> {};
template <class S, class MK>
struct Monad<StateTK<S, MK>> : detail::threaded::ThreadedMonad<StateTK<S, MK>, S, MK> {};
template <class S, class MK>
struct Functor<StrictStateTK<S, MK>>
    : detail::threaded::ThreadedMonad<StrictStateTK<S, MK>, S, MK> {};
template <class S, class MK>
struct Applicative<StrictStateTK<S, MK>>
    : detail::threaded::ThreadedMonad<StrictStateTK<S, MK>, S, MK> {};
template <class S, class MK>
struct Monad<StrictStateTK<S, MK>> : detail::threaded::ThreadedMonad<StrictStateTK<S, MK>, S, MK> {
};

namespace detail {
template <class TT, class S>
struct StateTrans {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    return Of<typename TT::template on<MK>, ValueOf_t<MA>>(
        threaded::liftNode<S, MK, ValueOf_t<MA>>(m));
  }
};
}  // namespace detail
template <class S>
struct MonadTrans<StateTT<S>> : detail::StateTrans<StateTT<S>, S> {};
template <class S>
struct MonadTrans<StrictStateTT<S>> : detail::StateTrans<StrictStateTT<S>, S> {};

// Runs m from the state s: an inner computation of (value, final state).
template <IsStateTComputation M>
auto runStateT(const M& m, typename KindOf_t<M>::state_type s) {
  using K = KindOf_t<M>;
  return detail::threaded::run<ValueOf_t<M>, typename K::state_type, typename K::inner>(
      m.node(), std::move(s));
}

// The value of m run from s.
template <IsStateTComputation M>
auto evalStateT(const M& m, typename KindOf_t<M>::state_type s) {
  using MK = typename KindOf_t<M>::inner;
  return Functor<MK>::fmap([](const auto& p) { return p.first; }, runStateT(m, std::move(s)));
}
// The final state of m run from s.
template <IsStateTComputation M>
auto execStateT(const M& m, typename KindOf_t<M>::state_type s) {
  using MK = typename KindOf_t<M>::inner;
  return Functor<MK>::fmap([](const auto& p) { return p.second; }, runStateT(m, std::move(s)));
}

// The computation (of m's form) whose run from s is f applied to m's run from s; f maps an inner
// computation of (value, state) to another (possibly of another computation type).
template <class F, IsStateTComputation M>
auto mapStateT(F f, const M& m) {
  using K = KindOf_t<M>;
  using S = typename K::state_type;
  using Run = Of<typename K::inner, std::pair<ValueOf_t<M>, S>>;
  using Mapped = std::decay_t<std::invoke_result_t<const F&, Run>>;
  using NK = KindOf_t<Mapped>;
  using B = typename ValueOf_t<Mapped>::first_type;
  return Of<typename K::trans::template on<NK>, B>(
      [f = std::move(f), m](const S& s) { return f(runStateT(m, s)); });
}

// m run from f of the state.
template <class F, IsStateTComputation M>
M withStateT(F f, const M& m) {
  using K = KindOf_t<M>;
  return Monad<K>::then(K::modify(std::move(f)), m);
}

// Lifts an inner catching operation through the state: `catchInner(inner, handler)` runs an inner
// computation of (value, state) with a handler of the error; the result runs m from the state at
// entry and, on an error e, h(e) from that same state.
template <class Catch, IsStateTComputation M, class H>
M liftCatch(Catch catchInner, const M& m, H h) {
  using S = typename KindOf_t<M>::state_type;
  return M([catchInner = std::move(catchInner), m, h = std::move(h)](const S& s) {
    return catchInner(runStateT(m, s), [h, s](const auto& e) { return runStateT(h(e), s); });
  });
}

}  // namespace foundry::platform
