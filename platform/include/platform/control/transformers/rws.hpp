// platform/control/transformers/rws.hpp
//
// The combined reader-writer-state transformers. `RWST<R, W, S, MK, A>` (lazy form) and
// `StrictRWST<R, W, S, MK, A>` (strict form) map an environment and a state to an inner
// computation of (value, new state, log); binds combine the logs of their steps.
// `CPSRWST<R, W, S, MK, A>` (continuation-passing form) also takes the log written so far and
// gives it back extended.
//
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

#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/shared_function.hpp>

namespace platform {

template <class R, class W, class S>
struct RWSTT;
template <class R, class W, class S>
struct StrictRWSTT;
template <class R, class W, class S>
struct CPSRWSTT;

// The lazy form.
template <class R, class W, class S, class MK, class A>
class RWST {
 public:
  using Out = Of<MK, std::tuple<A, S, W>>;
  template <class F>
    requires(!std::same_as<std::decay_t<F>, RWST> &&
             std::is_invocable_r_v<Out, const std::decay_t<F>&, const R&, const S&>)
  explicit RWST(F&& f) : f_(std::forward<F>(f)) {}
  Out operator()(const R& r, const S& s) const { return f_(r, s); }

 private:
  SharedFunction<Out(const R&, const S&)> f_;
};

// The strict form.
template <class R, class W, class S, class MK, class A>
class StrictRWST {
 public:
  using Out = Of<MK, std::tuple<A, S, W>>;
  template <class F>
    requires(!std::same_as<std::decay_t<F>, StrictRWST> &&
             std::is_invocable_r_v<Out, const std::decay_t<F>&, const R&, const S&>)
  explicit StrictRWST(F&& f) : f_(std::forward<F>(f)) {}
  Out operator()(const R& r, const S& s) const { return f_(r, s); }

 private:
  SharedFunction<Out(const R&, const S&)> f_;
};

// The continuation-passing form.
template <class R, class W, class S, class MK, class A>
class CPSRWST {
 public:
  using Out = Of<MK, std::tuple<A, S, W>>;
  template <class F>
    requires(!std::same_as<std::decay_t<F>, CPSRWST> &&
             std::is_invocable_r_v<Out, const std::decay_t<F>&, const R&, const S&, const W&>)
  explicit CPSRWST(F&& f) : f_(std::forward<F>(f)) {}
  Out operator()(const R& r, const S& s, const W& w) const { return f_(r, s, w); }

 private:
  SharedFunction<Out(const R&, const S&, const W&)> f_;
};

namespace detail {

// Operations of the lazy and strict forms (tag K).
template <class K, class R, class W, class S, class MK>
struct RWSOps {
  template <class A>
  using T = std::tuple<A, S, W>;

  static auto ask() {
    return Of<K, R>(
        [](const R& r, const S& s) { return Applicative<MK>::pure(T<R>(r, s, mempty<W>())); });
  }
  template <class G>
  static auto reader(G g) {
    using B = std::decay_t<std::invoke_result_t<const G&, const R&>>;
    return Of<K, B>([g = std::move(g)](const R& r, const S& s) {
      return Applicative<MK>::pure(T<B>(g(r), s, mempty<W>()));
    });
  }
  template <class G>
  static auto asks(G g) {
    return reader(std::move(g));
  }
  template <class F, class MA>
  static MA local(F f, const MA& m) {
    return MA([f = std::move(f), m](const R& r, const S& s) { return m(f(r), s); });
  }
  template <class A>
  static auto writer(std::pair<A, W> p) {
    return Of<K, A>([p = std::move(p)](const R&, const S& s) {
      return Applicative<MK>::pure(T<A>(p.first, s, p.second));
    });
  }
  static auto tell(W w) {
    return Of<K, Unit>([w = std::move(w)](const R&, const S& s) {
      return Applicative<MK>::pure(T<Unit>(unit, s, w));
    });
  }
  template <class MA>
  static auto listen(const MA& m) {
    using A = ValueOf_t<MA>;
    using B = std::pair<A, W>;
    return Of<K, B>([m](const R& r, const S& s) {
      return Functor<MK>::fmap(
          [](const T<A>& t) {
            return T<B>(B(std::get<0>(t), std::get<2>(t)), std::get<1>(t), std::get<2>(t));
          },
          m(r, s));
    });
  }
  template <class MA>
  static auto pass(const MA& m) {
    using P = ValueOf_t<MA>;
    using A = typename P::first_type;
    return Of<K, A>([m](const R& r, const S& s) {
      return Functor<MK>::fmap(
          [](const T<P>& t) {
            return T<A>(std::get<0>(t).first, std::get<1>(t),
                        std::get<0>(t).second(std::get<2>(t)));
          },
          m(r, s));
    });
  }
  static auto get() {
    return Of<K, S>(
        [](const R&, const S& s) { return Applicative<MK>::pure(T<S>(s, s, mempty<W>())); });
  }
  static auto put(S next) {
    return Of<K, Unit>([next = std::move(next)](const R&, const S&) {
      return Applicative<MK>::pure(T<Unit>(unit, next, mempty<W>()));
    });
  }
  template <class F>
  static auto state(F f) {
    using P = std::decay_t<std::invoke_result_t<const F&, const S&>>;
    using A = typename P::first_type;
    return Of<K, A>([f = std::move(f)](const R&, const S& s) {
      P p = f(s);
      return Applicative<MK>::pure(T<A>(std::move(p.first), std::move(p.second), mempty<W>()));
    });
  }
  template <class F>
  static auto modify(F f) {
    return state([f = std::move(f)](const S& s) { return std::pair<Unit, S>(unit, f(s)); });
  }
  template <class F>
  static auto gets(F f) {
    using B = std::decay_t<std::invoke_result_t<const F&, const S&>>;
    return Of<K, B>([f = std::move(f)](const R&, const S& s) {
      return Applicative<MK>::pure(T<B>(f(s), s, mempty<W>()));
    });
  }
};

template <class K, class R, class W, class S, class MK>
struct RWSMonad {
  template <class A>
  using T = std::tuple<A, S, W>;
  template <class F, class MA>
  static auto fmap(F f, const MA& m) {
    using A = ValueOf_t<MA>;
    using B = ResultOf<F, A>;
    return Of<K, B>([f = SharedFunction<B(const A&)>(std::move(f)), m](const R& r, const S& s) {
      return Functor<MK>::fmap(
          [f](const T<A>& t) { return T<B>(f(std::get<0>(t)), std::get<1>(t), std::get<2>(t)); },
          m(r, s));
    });
  }
  template <class A>
  static auto pure(A&& a) {
    using B = std::decay_t<A>;
    return Of<K, B>([a = std::forward<A>(a)](const R&, const S& s) {
      return Applicative<MK>::pure(T<B>(a, s, mempty<W>()));
    });
  }
  template <class MA, class F>
  static auto bind(const MA& m, F k) {
    using A = ValueOf_t<MA>;
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<MB>;
    return MB([m, k = SharedFunction<MB(const A&)>(std::move(k))](const R& r, const S& s) {
      return Monad<MK>::bind(m(r, s), [k, r](const T<A>& t) {
        return Functor<MK>::fmap(
            [w = std::get<2>(t)](const T<B>& u) {
              return T<B>(std::get<0>(u), std::get<1>(u), mappend(w, std::get<2>(u)));
            },
            k(std::get<0>(t))(r, std::get<1>(t)));
      });
    });
  }
};

template <class TT, class R, class W, class S>
struct RWSTrans {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return Of<typename TT::template on<MK>, A>([m](const R&, const S& s) {
      return Functor<MK>::fmap([s](const A& a) { return std::tuple<A, S, W>(a, s, mempty<W>()); },
                               m);
    });
  }
};

}  // namespace detail

template <class R, class W, class S, class MK>
struct RWSTK : detail::RWSOps<RWSTK<R, W, S, MK>, R, W, S, MK> {
  template <class A>
  using of = RWST<R, W, S, MK, A>;
  using inner = MK;
  using trans = RWSTT<R, W, S>;
  using env_type = R;
  using log_type = W;
  using state_type = S;
};
template <class R, class W, class S, class MK>
struct StrictRWSTK : detail::RWSOps<StrictRWSTK<R, W, S, MK>, R, W, S, MK> {
  template <class A>
  using of = StrictRWST<R, W, S, MK, A>;
  using inner = MK;
  using trans = StrictRWSTT<R, W, S>;
  using env_type = R;
  using log_type = W;
  using state_type = S;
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
template <class R, class W, class S, class MK>
struct Functor<RWSTK<R, W, S, MK>> : detail::RWSMonad<RWSTK<R, W, S, MK>, R, W, S, MK> {};
template <class R, class W, class S, class MK>
struct Applicative<RWSTK<R, W, S, MK>> : detail::RWSMonad<RWSTK<R, W, S, MK>, R, W, S, MK> {};
template <class R, class W, class S, class MK>
struct Monad<RWSTK<R, W, S, MK>> : detail::RWSMonad<RWSTK<R, W, S, MK>, R, W, S, MK> {};
template <class R, class W, class S, class MK>
struct Functor<StrictRWSTK<R, W, S, MK>> : detail::RWSMonad<StrictRWSTK<R, W, S, MK>, R, W, S, MK> {
};
template <class R, class W, class S, class MK>
struct Applicative<StrictRWSTK<R, W, S, MK>>
    : detail::RWSMonad<StrictRWSTK<R, W, S, MK>, R, W, S, MK> {};
template <class R, class W, class S, class MK>
struct Monad<StrictRWSTK<R, W, S, MK>> : detail::RWSMonad<StrictRWSTK<R, W, S, MK>, R, W, S, MK> {};
template <class R, class W, class S>
struct MonadTrans<RWSTT<R, W, S>> : detail::RWSTrans<RWSTT<R, W, S>, R, W, S> {};
template <class R, class W, class S>
struct MonadTrans<StrictRWSTT<R, W, S>> : detail::RWSTrans<StrictRWSTT<R, W, S>, R, W, S> {};

// Runs m with the environment r from the state s: an inner computation of (value, state, log).
template <class R, class W, class S, class MK, class A>
Of<MK, std::tuple<A, S, W>> runRWST(const RWST<R, W, S, MK, A>& m, const std::type_identity_t<R>& r,
                                    const std::type_identity_t<S>& s) {
  return m(r, s);
}
template <class R, class W, class S, class MK, class A>
Of<MK, std::tuple<A, S, W>> runRWST(const StrictRWST<R, W, S, MK, A>& m,
                                    const std::type_identity_t<R>& r,
                                    const std::type_identity_t<S>& s) {
  return m(r, s);
}

// ---- CPSRWST ----------------------------------------------------------------------------------

template <class R, class W, class S, class MK, class A>
Of<MK, std::tuple<A, S, W>> runRWST(const CPSRWST<R, W, S, MK, A>& m,
                                    const std::type_identity_t<R>& r,
                                    const std::type_identity_t<S>& s) {
  return m(r, s, mempty<W>());
}

template <class R, class W, class S, class MK>
struct CPSRWSTK {
  template <class A>
  using of = CPSRWST<R, W, S, MK, A>;
  using inner = MK;
  using trans = CPSRWSTT<R, W, S>;
  using env_type = R;
  using log_type = W;
  using state_type = S;
  template <class A>
  using T = std::tuple<A, S, W>;

  // The computation of an inner computation of (value, state, log) made from the environment and
  // the state; its log is appended to the log so far.
  template <class F>
  static auto rwsT(F f) {
    using Out = std::decay_t<std::invoke_result_t<const F&, const R&, const S&>>;
    using A = std::tuple_element_t<0, ValueOf_t<Out>>;
    return CPSRWST<R, W, S, MK, A>([f = std::move(f)](const R& r, const S& s, const W& w) {
      return Functor<MK>::fmap(
          [w](const T<A>& t) {
            return T<A>(std::get<0>(t), std::get<1>(t), combined(w, std::get<2>(t)));
          },
          f(r, s));
    });
  }
  static CPSRWST<R, W, S, MK, R> ask() {
    return CPSRWST<R, W, S, MK, R>(
        [](const R& r, const S& s, const W& w) { return Applicative<MK>::pure(T<R>(r, s, w)); });
  }
  template <class G>
  static auto asks(G g) {
    using B = std::decay_t<std::invoke_result_t<const G&, const R&>>;
    return CPSRWST<R, W, S, MK, B>([g = std::move(g)](const R& r, const S& s, const W& w) {
      return Applicative<MK>::pure(T<B>(g(r), s, w));
    });
  }
  template <class G>
  static auto reader(G g) {
    return asks(std::move(g));
  }
  template <class F, class A>
  static CPSRWST<R, W, S, MK, A> local(F f, const CPSRWST<R, W, S, MK, A>& m) {
    return CPSRWST<R, W, S, MK, A>(
        [f = std::move(f), m](const R& r, const S& s, const W& w) { return m(f(r), s, w); });
  }
  template <class A>
  static CPSRWST<R, W, S, MK, A> writer(std::pair<A, W> p) {
    return CPSRWST<R, W, S, MK, A>([p = std::move(p)](const R&, const S& s, const W& w) {
      return Applicative<MK>::pure(T<A>(p.first, s, combined(w, p.second)));
    });
  }
  static CPSRWST<R, W, S, MK, Unit> tell(W x) {
    return CPSRWST<R, W, S, MK, Unit>([x = std::move(x)](const R&, const S& s, const W& w) {
      return Applicative<MK>::pure(T<Unit>(unit, s, combined(w, x)));
    });
  }
  template <class A>
  static CPSRWST<R, W, S, MK, std::pair<A, W>> listen(const CPSRWST<R, W, S, MK, A>& m) {
    using B = std::pair<A, W>;
    return CPSRWST<R, W, S, MK, B>([m](const R& r, const S& s, const W& w) {
      return Functor<MK>::fmap(
          [w](const T<A>& t) {
            return T<B>(B(std::get<0>(t), std::get<2>(t)), std::get<1>(t),
                        combined(w, std::get<2>(t)));
          },
          m(r, s, mempty<W>()));
    });
  }
  template <class P>
  static CPSRWST<R, W, S, MK, typename P::first_type> pass(const CPSRWST<R, W, S, MK, P>& m) {
    using A = typename P::first_type;
    return CPSRWST<R, W, S, MK, A>([m](const R& r, const S& s, const W& w) {
      return Functor<MK>::fmap(
          [w](const T<P>& t) {
            return T<A>(std::get<0>(t).first, std::get<1>(t),
                        combined(w, std::get<0>(t).second(std::get<2>(t))));
          },
          m(r, s, mempty<W>()));
    });
  }
  static CPSRWST<R, W, S, MK, S> get() {
    return CPSRWST<R, W, S, MK, S>(
        [](const R&, const S& s, const W& w) { return Applicative<MK>::pure(T<S>(s, s, w)); });
  }
  static CPSRWST<R, W, S, MK, Unit> put(S next) {
    return CPSRWST<R, W, S, MK, Unit>([next = std::move(next)](const R&, const S&, const W& w) {
      return Applicative<MK>::pure(T<Unit>(unit, next, w));
    });
  }
  template <class F>
  static auto state(F f) {
    using P = std::decay_t<std::invoke_result_t<const F&, const S&>>;
    using A = typename P::first_type;
    return CPSRWST<R, W, S, MK, A>([f = std::move(f)](const R&, const S& s, const W& w) {
      P p = f(s);
      return Applicative<MK>::pure(T<A>(std::move(p.first), std::move(p.second), w));
    });
  }
  template <class F>
  static auto modify(F f) {
    return state([f = std::move(f)](const S& s) { return std::pair<Unit, S>(unit, f(s)); });
  }
  template <class F>
  static auto gets(F f) {
    using B = std::decay_t<std::invoke_result_t<const F&, const S&>>;
    return CPSRWST<R, W, S, MK, B>([f = std::move(f)](const R&, const S& s, const W& w) {
      return Applicative<MK>::pure(T<B>(f(s), s, w));
    });
  }

 private:
  static W combined(const W& soFar, const W& added) {
    W all = mappend(soFar, added);
    whnf(all);
    return all;
  }
};
template <class R, class W, class S>
struct CPSRWSTT {
  template <class MK>
  using on = CPSRWSTK<R, W, S, MK>;
};
template <class R, class W, class S, class MK, class A>
struct KindOf<CPSRWST<R, W, S, MK, A>> {
  using type = CPSRWSTK<R, W, S, MK>;
  using value = A;
};

template <class R, class W, class S, class MK>
struct Functor<CPSRWSTK<R, W, S, MK>> {
  template <class F, class A>
  static auto fmap(F f, const CPSRWST<R, W, S, MK, A>& m) {
    using B = ResultOf<F, A>;
    return CPSRWST<R, W, S, MK, B>(
        [f = SharedFunction<B(const A&)>(std::move(f)), m](const R& r, const S& s, const W& w) {
          return Functor<MK>::fmap(
              [f](const std::tuple<A, S, W>& t) {
                return std::tuple<B, S, W>(f(std::get<0>(t)), std::get<1>(t), std::get<2>(t));
              },
              m(r, s, w));
        });
  }
};
template <class R, class W, class S, class MK>
struct Applicative<CPSRWSTK<R, W, S, MK>> {
  template <class A>
  static auto pure(A&& a) {
    using B = std::decay_t<A>;
    return CPSRWST<R, W, S, MK, B>([a = std::forward<A>(a)](const R&, const S& s, const W& w) {
      return Applicative<MK>::pure(std::tuple<B, S, W>(a, s, w));
    });
  }
};
template <class R, class W, class S, class MK>
struct Monad<CPSRWSTK<R, W, S, MK>> {
  template <class A, class F>
  static auto bind(const CPSRWST<R, W, S, MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return MB(
        [m, k = SharedFunction<MB(const A&)>(std::move(k))](const R& r, const S& s, const W& w) {
          return Monad<MK>::bind(m(r, s, w), [k, r](const std::tuple<A, S, W>& t) {
            return k(std::get<0>(t))(r, std::get<1>(t), std::get<2>(t));
          });
        });
  }
};
template <class R, class W, class S>
struct MonadTrans<CPSRWSTT<R, W, S>> {
  template <class MA>
  static auto lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return CPSRWST<R, W, S, MK, A>([m](const R&, const S& s, const W& w) {
      return Functor<MK>::fmap([s, w](const A& a) { return std::tuple<A, S, W>(a, s, w); }, m);
    });
  }
};

// The value and the log of m run with r from s.
template <class M, class R, class S>
auto evalRWST(const M& m, const R& r, const S& s) {
  using MK = typename KindOf_t<M>::inner;
  return Functor<MK>::fmap(
      [](const auto& t) { return std::make_pair(std::get<0>(t), std::get<2>(t)); },
      runRWST(m, r, s));
}
// The final state and the log of m run with r from s.
template <class M, class R, class S>
auto execRWST(const M& m, const R& r, const S& s) {
  using MK = typename KindOf_t<M>::inner;
  return Functor<MK>::fmap(
      [](const auto& t) { return std::make_pair(std::get<1>(t), std::get<2>(t)); },
      runRWST(m, r, s));
}

}  // namespace platform
