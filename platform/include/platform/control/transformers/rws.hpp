// platform/control/transformers/rws.hpp
//
// The combined reader-writer-state transformers: `RWST<R, W, S, MK, A>` (lazy form),
// `StrictRWST<R, W, S, MK, A>` (strict form) and `CPSRWST<R, W, S, MK, A>` (continuation-passing
// form). Each maps an environment and a state to an inner computation of (value, new state, log).
// All three run on one engine that keeps the environment in scope and threads the state and the
// log written so far through every step, so a chain of binds of any length runs with constant C++
// stack depth; they are separate types so that every interface has one implementation per form.
//
//   namespace platform = foundry::platform;
//   using K = platform::RWSTK<int, platform::String, int, platform::IdentityK>;
//   auto m = platform::bind(K::ask(), [](int r) {
//     return platform::then(K::tell(U"seen"), K::modify([r](int s) { return s + r; }));
//   });
//   platform::runIdentity(platform::runRWST(m, 2, 40));    // (unit, 42, U"seen")
//
// Thread-safety: values are immutable and may be run from any number of threads at once.
#pragma once

#include <tuple>
#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::platform {

template <class R, class W, class S>
struct RWSTT;
template <class R, class W, class S>
struct StrictRWSTT;
template <class R, class W, class S>
struct CPSRWSTT;
template <class R, class W, class S, class MK>
struct RWSTK;
template <class R, class W, class S, class MK>
struct StrictRWSTK;
template <class R, class W, class S, class MK>
struct CPSRWSTK;

namespace detail {
// What the engine threads through a combined computation: the state and the log so far.
template <class S, class W>
struct RWSContext {
  S state;
  W log;
};
template <class K, class A, class F>
threaded::NodeRef rwsNode(F f);
template <class K, class A, class F>
threaded::NodeRef cpsRwsNode(F f);
}  // namespace detail

// The lazy form.
template <class R, class W, class S, class MK, class A>
class RWST : public detail::threaded::Threaded<detail::RWSContext<S, W>, MK, A> {
  using Base = detail::threaded::Threaded<detail::RWSContext<S, W>, MK, A>;

 public:
  using Base::Base;
  // The computation that maps the environment r and the state s to f(r, s): an inner computation
  // of (value, new state, log).
  template <class F>
    requires std::is_invocable_r_v<Of<MK, std::tuple<A, S, W>>, const F&, const R&, const S&>
  explicit RWST(F f) : Base(detail::rwsNode<RWSTK<R, W, S, MK>, A>(std::move(f))) {}
};
// The strict form.
template <class R, class W, class S, class MK, class A>
class StrictRWST : public detail::threaded::Threaded<detail::RWSContext<S, W>, MK, A> {
  using Base = detail::threaded::Threaded<detail::RWSContext<S, W>, MK, A>;

 public:
  using Base::Base;
  template <class F>
    requires std::is_invocable_r_v<Of<MK, std::tuple<A, S, W>>, const F&, const R&, const S&>
  explicit StrictRWST(F f) : Base(detail::rwsNode<StrictRWSTK<R, W, S, MK>, A>(std::move(f))) {}
};
// The continuation-passing form.
template <class R, class W, class S, class MK, class A>
class CPSRWST : public detail::threaded::Threaded<detail::RWSContext<S, W>, MK, A> {
  using Base = detail::threaded::Threaded<detail::RWSContext<S, W>, MK, A>;

 public:
  using Base::Base;
  // The computation that maps the environment r, the state s and the log so far w to f(r, s, w):
  // an inner computation of (value, new state, extended log).
  template <class F>
    requires std::is_invocable_r_v<Of<MK, std::tuple<A, S, W>>, const F&, const R&, const S&,
                                   const W&>
  explicit CPSRWST(F f) : Base(CPSRWSTK<R, W, S, MK>::template rwsTFrom<A>(std::move(f)).node()) {}
};

namespace detail {

template <class K>
inline constexpr bool isRWSTag = false;
template <class R, class W, class S, class MK>
inline constexpr bool isRWSTag<RWSTK<R, W, S, MK>> = true;
template <class R, class W, class S, class MK>
inline constexpr bool isRWSTag<StrictRWSTK<R, W, S, MK>> = true;
template <class R, class W, class S, class MK>
inline constexpr bool isRWSTag<CPSRWSTK<R, W, S, MK>> = true;

}  // namespace detail

// A computation of one of the combined transformers.
template <class M>
concept IsRWSTComputation = detail::isRWSTag<KindOf_t<M>>;

// Runs m with the environment r from the state s and the log so far w: an inner computation of
// (value, final state, extended log).
template <IsRWSTComputation M>
auto runRWSTFrom(const M& m, const typename KindOf_t<M>::env_type& r,
                 typename KindOf_t<M>::state_type s, typename KindOf_t<M>::log_type w) {
  using K = KindOf_t<M>;
  using S = typename K::state_type;
  using W = typename K::log_type;
  using A = ValueOf_t<M>;
  using Ctx = detail::RWSContext<S, W>;
  return Functor<typename K::inner>::fmap(
      [](const std::pair<A, Ctx>& p) {
        return std::tuple<A, S, W>(p.first, p.second.state, p.second.log);
      },
      detail::threaded::run<A, Ctx, typename K::inner>(m.node(), Ctx{std::move(s), std::move(w)},
                                                       detail::threaded::envWith<K>(r)));
}
// Runs m with the environment r from the state s: an inner computation of (value, state, log).
template <IsRWSTComputation M>
auto runRWST(const M& m, const typename KindOf_t<M>::env_type& r,
             typename KindOf_t<M>::state_type s) {
  return runRWSTFrom(m, r, std::move(s), mempty<typename KindOf_t<M>::log_type>());
}

namespace detail {

// The environment, state and log operations of the combined tag K; Evaluate: the combined log is
// evaluated at each step (the continuation-passing form).
template <class K, class R, class W, class S, class MK, bool Evaluate>
struct RWSOps {
  using env_type = R;
  using log_type = W;
  using state_type = S;
  using Ctx = RWSContext<S, W>;

  // The node that gives the value and the context f makes of the context.
  template <class A, class F>
  static auto update(F f) {
    return Of<K, A>(threaded::contextNode<A, Ctx, MK>(std::move(f)));
  }
  static W appended(const W& soFar, const W& added) {
    W all = mappend(soFar, added);
    if constexpr (Evaluate) whnf(all);
    return all;
  }

  // The computation that maps the environment r, the state s and the log so far w to f(r, s, w):
  // an inner computation of (value, new state, extended log).
  template <class A, class F>
  static auto rwsTFrom(F f) {
    return Of<K, A>(cpsRwsNode<K, A>(std::move(f)));
  }

  static auto ask() {
    return Of<K, R>(threaded::askNode<K, R>([](const R& r) { return threaded::pureNode<R>(r); }));
  }
  template <class G>
  static auto reader(G g) {
    using B = std::decay_t<std::invoke_result_t<const G&, const R&>>;
    return Of<K, B>(threaded::askNode<K, R>(
        [g = std::move(g)](const R& r) { return threaded::pureNode<B>(g(r)); }));
  }
  template <class G>
  static auto asks(G g) {
    return reader(std::move(g));
  }
  // m run in the environment f(r).
  template <class F, class M>
  static auto local(F f, const M& m) {
    using A = ValueOf_t<M>;
    return Of<K, A>(threaded::askNode<K, R>(
        [f = std::move(f), m](const R& r) { return threaded::scopeNode<K, R>(f(r), m.node()); }));
  }
  template <class A>
  static auto writer(std::pair<A, W> p) {
    return update<A>([p = std::move(p)](const Ctx& c) {
      return std::pair<A, Ctx>(p.first, Ctx{c.state, appended(c.log, p.second)});
    });
  }
  static auto tell(W x) {
    return update<Unit>([x = std::move(x)](const Ctx& c) {
      return std::pair<Unit, Ctx>(unit, Ctx{c.state, appended(c.log, x)});
    });
  }
  // m run from the empty log; gives its value and the log it wrote, which is appended.
  template <class M>
  static auto listen(const M& m) {
    using A = ValueOf_t<M>;
    using B = std::pair<A, W>;
    return sub<B>(m, [](const std::tuple<A, S, W>& t) {
      return std::pair<B, W>(B(std::get<0>(t), std::get<2>(t)), std::get<2>(t));
    });
  }
  // m run from the empty log; the function it gives is applied to its log before it is appended.
  template <class M>
  static auto pass(const M& m) {
    using P = ValueOf_t<M>;
    using A = typename P::first_type;
    return sub<A>(m, [](const std::tuple<P, S, W>& t) {
      return std::pair<A, W>(std::get<0>(t).first, std::get<0>(t).second(std::get<2>(t)));
    });
  }
  static auto get() {
    return update<S>([](const Ctx& c) { return std::pair<S, Ctx>(c.state, c); });
  }
  static auto put(S next) {
    return update<Unit>([next = std::move(next)](const Ctx& c) {
      return std::pair<Unit, Ctx>(unit, Ctx{next, c.log});
    });
  }
  template <class F>
  static auto state(F f) {
    using P = std::decay_t<std::invoke_result_t<const F&, const S&>>;
    using A = typename P::first_type;
    return update<A>([f = std::move(f)](const Ctx& c) {
      P p = f(c.state);
      return std::pair<A, Ctx>(std::move(p.first), Ctx{std::move(p.second), c.log});
    });
  }
  template <class F>
  static auto modify(F f) {
    return state([f = std::move(f)](const S& s) { return std::pair<Unit, S>(unit, f(s)); });
  }
  template <class F>
  static auto gets(F f) {
    using B = std::decay_t<std::invoke_result_t<const F&, const S&>>;
    return update<B>([f = std::move(f)](const Ctx& c) { return std::pair<B, Ctx>(f(c.state), c); });
  }

  // m run in the environment and from the state of this step and the empty log; g makes of its
  // (value, state, log) the value and the log to append.
  template <class B, class M, class G>
  static auto sub(const M& m, G g) {
    using A = ValueOf_t<M>;
    return Of<K, B>(threaded::askNode<K, R>([m, g = std::move(g)](const R& r) {
      return threaded::primNode<B, Ctx, MK>([m, g, r](const Ctx& c) {
        return Functor<MK>::fmap(
            [g, c](const std::tuple<A, S, W>& t) {
              std::pair<B, W> out = g(t);
              return std::pair<B, Ctx>(std::move(out.first),
                                       Ctx{std::get<1>(t), appended(c.log, out.second)});
            },
            runRWSTFrom(m, r, c.state, mempty<W>()));
      });
    }));
  }
};

// The node of a step g(r, c) in the environment r from the context c: an inner computation of
// the value and the new context.
template <class K, class A, class G>
threaded::NodeRef rwsStepNode(G g) {
  using R = typename K::env_type;
  using Ctx = RWSContext<typename K::state_type, typename K::log_type>;
  return threaded::askNode<K, R>([g = std::move(g)](const R& r) {
    return threaded::primNode<A, Ctx, typename K::inner>([g, r](const Ctx& c) { return g(r, c); });
  });
}
template <class K, class A, class F>
threaded::NodeRef rwsNode(F f) {
  using R = typename K::env_type;
  using S = typename K::state_type;
  using W = typename K::log_type;
  using Ctx = RWSContext<S, W>;
  return rwsStepNode<K, A>([f = std::move(f)](const R& r, const Ctx& c) {
    return Functor<typename K::inner>::fmap(
        [log = c.log](const std::tuple<A, S, W>& t) {
          return std::pair<A, Ctx>(std::get<0>(t),
                                   Ctx{std::get<1>(t), mappend(log, std::get<2>(t))});
        },
        f(r, c.state));
  });
}
template <class K, class A, class F>
threaded::NodeRef cpsRwsNode(F f) {
  using R = typename K::env_type;
  using S = typename K::state_type;
  using W = typename K::log_type;
  using Ctx = RWSContext<S, W>;
  return rwsStepNode<K, A>([f = std::move(f)](const R& r, const Ctx& c) {
    return Functor<typename K::inner>::fmap(
        [](const std::tuple<A, S, W>& t) {
          return std::pair<A, Ctx>(std::get<0>(t), Ctx{std::get<1>(t), std::get<2>(t)});
        },
        f(r, c.state, c.log));
  });
}

template <class TT, class S, class W>
struct RWSTrans {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    return Of<typename TT::template on<MK>, ValueOf_t<MA>>(
        threaded::liftNode<RWSContext<S, W>, MK, ValueOf_t<MA>>(m));
  }
};

}  // namespace detail

template <class R, class W, class S, class MK>
struct RWSTK : detail::RWSOps<RWSTK<R, W, S, MK>, R, W, S, MK, false> {
  template <class A>
  using of = RWST<R, W, S, MK, A>;
  using inner = MK;
  using trans = RWSTT<R, W, S>;
};
template <class R, class W, class S, class MK>
struct StrictRWSTK : detail::RWSOps<StrictRWSTK<R, W, S, MK>, R, W, S, MK, false> {
  template <class A>
  using of = StrictRWST<R, W, S, MK, A>;
  using inner = MK;
  using trans = StrictRWSTT<R, W, S>;
};
template <class R, class W, class S, class MK>
struct CPSRWSTK : detail::RWSOps<CPSRWSTK<R, W, S, MK>, R, W, S, MK, true> {
  template <class A>
  using of = CPSRWST<R, W, S, MK, A>;
  using inner = MK;
  using trans = CPSRWSTT<R, W, S>;
  // The computation of an inner computation of (value, state, log) made from the environment and
  // the state; its log is appended to the log so far.
  template <class F>
  static auto rwsT(F f) {
    using Out = std::decay_t<std::invoke_result_t<const F&, const R&, const S&>>;
    using A = std::tuple_element_t<0, ValueOf_t<Out>>;
    return CPSRWST<R, W, S, MK, A>(detail::rwsNode<CPSRWSTK, A>(std::move(f)));
  }
};
template <class R, class W, class S>
struct RWSTT {
  template <class MK>
  using on = RWSTK<R, W, S, MK>;
};
template <class R, class W, class S>
struct StrictRWSTT {
  template <class MK>
  using on = StrictRWSTK<R, W, S, MK>;
};
template <class R, class W, class S>
struct CPSRWSTT {
  template <class MK>
  using on = CPSRWSTK<R, W, S, MK>;
};
template <class R, class W, class S, class MK, class A>
struct KindOf<RWST<R, W, S, MK, A>> {
  using type = RWSTK<R, W, S, MK>;
  using value = A;
};
template <class R, class W, class S, class MK, class A>
struct KindOf<StrictRWST<R, W, S, MK, A>> {
  using type = StrictRWSTK<R, W, S, MK>;
  using value = A;
};
template <class R, class W, class S, class MK, class A>
struct KindOf<CPSRWST<R, W, S, MK, A>> {
  using type = CPSRWSTK<R, W, S, MK>;
  using value = A;
};

namespace detail {
template <class K>
using RWSMonad =
    threaded::ThreadedMonad<K, RWSContext<typename K::state_type, typename K::log_type>,
                            typename K::inner>;
}  // namespace detail
template <class R, class W, class S, class MK>
struct Functor<RWSTK<R, W, S, MK>> : detail::RWSMonad<RWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
struct Applicative<RWSTK<R, W, S, MK>> : detail::RWSMonad<RWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
struct Monad<RWSTK<R, W, S, MK>> : detail::RWSMonad<RWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
struct Functor<StrictRWSTK<R, W, S, MK>> : detail::RWSMonad<StrictRWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
struct Applicative<StrictRWSTK<R, W, S, MK>> : detail::RWSMonad<StrictRWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
struct Monad<StrictRWSTK<R, W, S, MK>> : detail::RWSMonad<StrictRWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
struct Functor<CPSRWSTK<R, W, S, MK>> : detail::RWSMonad<CPSRWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
struct Applicative<CPSRWSTK<R, W, S, MK>> : detail::RWSMonad<CPSRWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
struct Monad<CPSRWSTK<R, W, S, MK>> : detail::RWSMonad<CPSRWSTK<R, W, S, MK>> {};
template <class R, class W, class S>
struct MonadTrans<RWSTT<R, W, S>> : detail::RWSTrans<RWSTT<R, W, S>, S, W> {};
template <class R, class W, class S>
struct MonadTrans<StrictRWSTT<R, W, S>> : detail::RWSTrans<StrictRWSTT<R, W, S>, S, W> {};
template <class R, class W, class S>
struct MonadTrans<CPSRWSTT<R, W, S>> : detail::RWSTrans<CPSRWSTT<R, W, S>, S, W> {};

// The value and the log of m run with r from s.
template <IsRWSTComputation M>
auto evalRWST(const M& m, const typename KindOf_t<M>::env_type& r,
              typename KindOf_t<M>::state_type s) {
  using MK = typename KindOf_t<M>::inner;
  return Functor<MK>::fmap(
      [](const auto& t) { return std::make_pair(std::get<0>(t), std::get<2>(t)); },
      runRWST(m, r, std::move(s)));
}
// The final state and the log of m run with r from s.
template <IsRWSTComputation M>
auto execRWST(const M& m, const typename KindOf_t<M>::env_type& r,
              typename KindOf_t<M>::state_type s) {
  using MK = typename KindOf_t<M>::inner;
  return Functor<MK>::fmap(
      [](const auto& t) { return std::make_pair(std::get<1>(t), std::get<2>(t)); },
      runRWST(m, r, std::move(s)));
}

}  // namespace foundry::platform
