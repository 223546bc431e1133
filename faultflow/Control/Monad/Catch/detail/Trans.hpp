// Control.Monad.Catch: the implementations for the transformers. Included by
// Control/Monad/Catch.hpp; not to be included directly.
#pragma once

namespace foundry::control_monad_catch {

namespace detail {

using platform::Of;
using platform::ValueOf_t;

// An inner restore operation that does nothing, used only to find a body's result type.
struct ProbeRestore {
  // Works for computations of different result types, so one body may restore several. Returning
  // the argument's own type keeps the body's type the same as with a real restore.
  template <class M>
  M operator()(const M& m) const {
    return m;
  }
};

// Rebuilds a non-success exit for another result type, which works because neither an exception
// nor an abort carries a value. Callers must test `isSuccess()` first: a success handed in here
// would come out as an abort.
template <class B, class X>
ExitCase<B> passOn(const ExitCase<X>& ec) {
  if (ec.isException()) return ExitCase<B>::exception(ec.exceptionValue());
  return ExitCase<B>::abort();
}

// ---- Shapes: how a transformer's computation is run and rebuilt ----

// Transformers whose computation is an inner computation.
template <class K>
struct InnerShape;
// Each shape gives the call sites `s`, `run` to reach the inner computation and `wrap` to rebuild
// the transformer around one. For the identity the inner value type is the same A.
template <class MK>
struct InnerShape<platform::IdentityTK<MK>> {
  static constexpr const Sites& s = sites::identityT;
  template <class X>
  using Value = X;
  template <class M>
  static auto run(const M& m) {
    return platform::runIdentityT(m);
  }
  template <class A>
  static auto wrap(const Of<MK, A>& i) {
    return platform::IdentityT<MK, A>(i);
  }
};
// The inner computation yields `Maybe<A>`, so an empty result is an ordinary value to the inner
// monad. Callers of `wrap` name A, the type without the `Maybe`.
template <class MK>
struct InnerShape<platform::MaybeTK<MK>> {
  static constexpr const Sites& s = sites::maybeT;
  template <class X>
  using Value = typename X::value_type;
  template <class M>
  static auto run(const M& m) {
    return platform::runMaybeT(m);
  }
  template <class A>
  static auto wrap(const Of<MK, platform::Maybe<A>>& i) {
    return platform::MaybeT<MK, A>(i);
  }
};
template <class X>
struct RightOf;
// The primary template has no definition, so using this with a type that is not an `Either` fails
// to compile.
template <class L, class R>
struct RightOf<platform::Either<L, R>> {
  using type = R;
};
// A `Left` is an ordinary inner value here, not an exception of the inner monad. This is why
// `catchM` lets it through and `generalBracket` has to look for it.
template <class E, class MK>
struct InnerShape<platform::ExceptTK<E, MK>> {
  static constexpr const Sites& s = sites::exceptT;
  template <class X>
  using Value = typename RightOf<X>::type;
  template <class M>
  static auto run(const M& m) {
    return platform::runExceptT(m);
  }
  template <class A>
  static auto wrap(const Of<MK, platform::Either<E, A>>& i) {
    return platform::ExceptT<E, MK, A>(i);
  }
};
// The inner value is a pair with the result first and the log second; the bracket code relies on
// that order.
template <class W, class MK>
struct InnerShape<platform::WriterTK<W, MK>> {
  static constexpr const Sites& s = sites::lazyWriterT;
  template <class X>
  using Value = typename X::first_type;
  template <class M>
  static auto run(const M& m) {
    return platform::runWriterT(m);
  }
  template <class A>
  static auto wrap(const Of<MK, std::pair<A, W>>& i) {
    return platform::WriterT<W, MK, A>(i);
  }
};
// Inherits `run` from the lazy writer, while its own `s` and `wrap` hide the inherited ones.
// Without that `wrap`, a strict computation would be rebuilt as a lazy one.
template <class W, class MK>
struct InnerShape<platform::StrictWriterTK<W, MK>> : InnerShape<platform::WriterTK<W, MK>> {
  static constexpr const Sites& s = sites::strictWriterT;
  template <class A>
  static auto wrap(const Of<MK, std::pair<A, W>>& i) {
    return platform::StrictWriterT<W, MK, A>(i);
  }
};
// The primary `InnerShape` is declared without a body, so naming `s` fails for other tags and the
// concept is simply false for them.
template <class K>
concept HasInnerShape = requires { InnerShape<K>::s; };
// The writers satisfy `HasInnerShape` too, which is enough for catching and masking.
// `generalBracket` needs this extra test because it must join the logs by hand.
template <class K>
struct IsWriterShape : std::false_type {};
template <class W, class MK>
struct IsWriterShape<platform::WriterTK<W, MK>> : std::true_type {};
template <class W, class MK>
struct IsWriterShape<platform::StrictWriterTK<W, MK>> : std::true_type {};

// A state computation is a function of the state, so it has no `InnerShape`. Lazy and strict share
// the code below and differ here just in their call sites.
template <class K>
struct StateSites;
template <class S, class MK>
struct StateSites<platform::StateTK<S, MK>> {
  static constexpr const Sites& s = sites::lazyStateT;
};
template <class S, class MK>
struct StateSites<platform::StrictStateTK<S, MK>> {
  static constexpr const Sites& s = sites::strictStateT;
};
template <class K>
concept IsStateShape = requires { StateSites<K>::s; };

template <class K>
struct RWSSites;
template <class R, class W, class S, class MK>
struct RWSSites<platform::RWSTK<R, W, S, MK>> {
  static constexpr const Sites& s = sites::lazyRWST;
};
template <class R, class W, class S, class MK>
struct RWSSites<platform::StrictRWSTK<R, W, S, MK>> {
  static constexpr const Sites& s = sites::strictRWST;
};
template <class K>
concept IsRWSShape = requires { RWSSites<K>::s; };

// The check for `env_type` comes first, so the comparison is not evaluated for tags without one.
// The comparison is still needed because the RWS tags have an `env_type` as well.
template <class K>
concept IsReaderShape = requires { typename K::env_type; } && std::is_same_v<
    K, platform::ReaderTK<typename K::env_type, typename K::inner>>;

// The tags that get `MonadThrow` by lifting.
template <class K>
concept ThrowsByLifting = HasInnerShape<K> || IsStateShape<K> || IsRWSShape<K> || IsReaderShape<K>;
// The last branch stands for the reader. That holds because the callers are constrained by
// `ThrowsByLifting`, which leaves no other tag once the first three tests fail.
template <class K>
constexpr const Sites& sitesOf() {
  if constexpr (HasInnerShape<K>) {
    return InnerShape<K>::s;
  } else if constexpr (IsStateShape<K>) {
    return StateSites<K>::s;
  } else if constexpr (IsRWSShape<K>) {
    return RWSSites<K>::s;
  } else {
    return sites::readerT;
  }
}

// ---- Restore operations of the transformers, from the inner restore u ----

template <class K, class U>
struct InnerRestore {
  // The inner monad's restore operation, which understands inner computations and not those of K.
  U u;
  template <class Q>
  auto operator()(const Q& q) const {
    using Sh = InnerShape<K>;
    // Unwraps q, restores the inner computation and wraps it again. With K = `MaybeTK<MK>` and q
    // yielding int, `run` gives an inner computation of `Maybe<int>`, and `wrap<int>` turns the
    // restored one back into a `MaybeT`.
    return Sh::template wrap<ValueOf_t<Q>>(u(Sh::run(q)));
  }
};
template <class K, class U>
struct StateRestore {
  U u;
  template <class Q>
  auto operator()(const Q& q) const {
    using S = typename K::state_type;
    // The state s arrives when the restored computation runs, so q sees changes the masked body
    // made before it. `u = u` copies the member; a plain use of u would capture `this` and tie the
    // computation to the lifetime of this object.
    return Of<K, ValueOf_t<Q>>([u = u, q](const S& s) { return u(platform::runStateT(q, s)); });
  }
};
template <class K, class U>
struct ReaderRestore {
  U u;
  template <class Q>
  auto operator()(const Q& q) const {
    using R = typename K::env_type;
    // As for state, u is copied into the computation so that it can outlive this restore object.
    return Of<K, ValueOf_t<Q>>([u = u, q](const R& r) { return u(platform::runReaderT(q, r)); });
  }
};
template <class K, class U>
struct RWSRestore {
  U u;
  template <class Q>
  auto operator()(const Q& q) const {
    using R = typename K::env_type;
    using S = typename K::state_type;
    // Both the environment and the current state are supplied at run time, so q continues from
    // where the masked body has got to.
    return Of<K, ValueOf_t<Q>>(
        [u = u, q](const R& r, const S& s) { return u(platform::runRWST(q, r, s)); });
  }
};

// Chooses the kind of mask at compile time, so `maskWith` needs one body for both.
template <bool Uninterruptible, class MK, class F>
auto innerMask(const CallSiteStack& cs, F body) {
  if constexpr (Uninterruptible) {
    return MonadMask<MK>::uninterruptibleMask(cs, std::move(body));
  } else {
    return MonadMask<MK>::mask(cs, std::move(body));
  }
}

}  // namespace detail

// ---- MonadThrow: the inner throwM, built once, lifted ---------------------------------------

template <class K>
  requires detail::ThrowsByLifting<K> && IsMonadThrow<typename K::inner>
struct MonadThrow<K> {
  // A is the result type the failed computation claims to have; the caller names it, since e says
  // nothing about it.
  template <class A, class E>
  static auto throwM(const CallSiteStack& cs, const E& e) {
    auto inner = MonadThrow<typename K::inner>::template throwM<A>(
        cs.push(detail::sitesOf<K>().throwM), e);
    // Lifting leaves the exception in the inner monad. In `ExceptT` it therefore does not become a
    // `Left`, nor an empty value in `MaybeT`.
    return platform::MonadTrans<typename K::trans>::lift(inner);
  }
};
// `ContTK` is not among the tags of `ThrowsByLifting`, so it has its own specialization with the
// same two steps.
template <class R, class MK>
  requires IsMonadThrow<MK>
struct MonadThrow<platform::ContTK<R, MK>> {
  template <class A, class E>
  static auto throwM(const CallSiteStack& cs, const E& e) {
    auto inner = MonadThrow<MK>::template throwM<A>(cs.push(sites::contTThrowM), e);
    return platform::MonadTrans<platform::ContTT<R>>::lift(inner);
  }
};

// ---- MonadCatch -----------------------------------------------------------------------------

template <class K>
  requires detail::ThrowsByLifting<K> && IsMonadCatch<typename K::inner>
struct MonadCatch<K> {
  template <class E, class M, class H>
  static M catchM(const CallSiteStack& cs, const M& m, H h) {
    using MK = typename K::inner;
    // Pushed once, when `catchM` is called. The branches that return functions keep a copy, so
    // later runs report the same call site.
    CallSiteStack inner = cs.push(detail::sitesOf<K>().catch_);
    if constexpr (detail::HasInnerShape<K>) {
      using Sh = detail::InnerShape<K>;
      // The handler's result is unwrapped too, because the inner `catchM` needs both sides to have
      // one type. For a writer, the log m wrote before raising is lost with its pair: if m logs
      // "a" and raises, and h logs "b", the result's log is "b".
      return Sh::template wrap<platform::ValueOf_t<M>>(MonadCatch<MK>::template catchM<E>(
          inner, Sh::run(m), [h = std::move(h)](const E& e) { return Sh::run(h(e)); }));
    } else if constexpr (detail::IsStateShape<K>) {
      // The state is threaded by `liftCatch`; it is lent the inner `catchM` with E and the call
      // site already fixed.
      return platform::liftCatch(
          [inner](const auto& p, auto handler) {
            return MonadCatch<MK>::template catchM<E>(inner, p, std::move(handler));
          },
          m, std::move(h));
    } else if constexpr (detail::IsRWSShape<K>) {
      using R = typename K::env_type;
      using S = typename K::state_type;
      return M([inner, m, h = std::move(h)](const R& r, const S& s) {
        // The handler starts from the same r and s as m. State changes and log entries m made
        // before raising are dropped, as they exist only in the result it never produced.
        return MonadCatch<MK>::template catchM<E>(inner, platform::runRWST(m, r, s),
                                                  [h, r, s](const E& e) {
                                                    return platform::runRWST(h(e), r, s);
                                                  });
      });
    } else {
      using R = typename K::env_type;
      // Defers everything until the environment is known, then gives m and the handler the same r.
      return M([inner, m, h = std::move(h)](const R& r) {
        return MonadCatch<MK>::template catchM<E>(
            inner, platform::runReaderT(m, r),
            [h, r](const E& e) { return platform::runReaderT(h(e), r); });
      });
    }
  }
};

// ---- MonadMask ------------------------------------------------------------------------------

template <class K>
  requires detail::ThrowsByLifting<K> && IsMonadMask<typename K::inner>
struct MonadMask<K> {
  template <class F>
  static auto mask(const CallSiteStack& cs, F body) {
    return maskWith<false>(cs.push(detail::sitesOf<K>().mask), std::move(body));
  }
  template <class F>
  static auto uninterruptibleMask(const CallSiteStack& cs, F body) {
    return maskWith<true>(cs.push(detail::sitesOf<K>().uninterruptibleMask), std::move(body));
  }

  // Yields the pair of use's value and release's value. The return type is deduced, so it becomes
  // known with the definition below, which needs `BracketTypes`.
  template <class A0, class Rel, class Use>
  static auto generalBracket(const CallSiteStack& cs, const A0& acquire, Rel release, Use use);

 private:
  // `inner` already carries this layer's call site. Each branch finds B by calling body with a
  // probe restore inside `decltype`, so body does not run there, but it must accept restore
  // operations of different types.
  template <bool U, class F>
  static auto maskWith(const CallSiteStack& inner, F body) {
    using MK = typename K::inner;
    if constexpr (detail::HasInnerShape<K>) {
      using Sh = detail::InnerShape<K>;
      using B = platform::ValueOf_t<decltype(body(detail::InnerRestore<K, detail::ProbeRestore>{}))>;
      // The inner mask hands over its restore u; wrapping it in `InnerRestore` lets body apply it
      // to computations of K. The outer `run` and `wrap` do the same conversion for body's own
      // result.
      return Sh::template wrap<B>(detail::innerMask<U, MK>(inner, [body](auto u) {
        return Sh::run(body(detail::InnerRestore<K, decltype(u)>{u}));
      }));
    } else if constexpr (detail::IsStateShape<K>) {
      using S = typename K::state_type;
      using B = platform::ValueOf_t<decltype(body(detail::StateRestore<K, detail::ProbeRestore>{}))>;
      // The masked body begins with the state at entry. The mask sits inside the function of s, so
      // it is entered anew on each run.
      return platform::Of<K, B>([inner, body](const S& s) {
        return detail::innerMask<U, MK>(inner, [body, s](auto u) {
          return platform::runStateT(body(detail::StateRestore<K, decltype(u)>{u}), s);
        });
      });
    } else if constexpr (detail::IsRWSShape<K>) {
      using R = typename K::env_type;
      using S = typename K::state_type;
      using B = platform::ValueOf_t<decltype(body(detail::RWSRestore<K, detail::ProbeRestore>{}))>;
      // Same scheme as for state, with the environment passed along unchanged.
      return platform::Of<K, B>([inner, body](const R& r, const S& s) {
        return detail::innerMask<U, MK>(inner, [body, r, s](auto u) {
          return platform::runRWST(body(detail::RWSRestore<K, decltype(u)>{u}), r, s);
        });
      });
    } else {
      using R = typename K::env_type;
      using B = platform::ValueOf_t<decltype(body(detail::ReaderRestore<K, detail::ProbeRestore>{}))>;
      // Body's result is run with r inside the inner mask, so all of its effects happen masked
      // unless it restores.
      return platform::Of<K, B>([inner, body](const R& r) {
        return detail::innerMask<U, MK>(inner, [body, r](auto u) {
          return platform::runReaderT(body(detail::ReaderRestore<K, decltype(u)>{u}), r);
        });
      });
    }
  }
};

namespace detail {

// The order matters: release takes an `ExitCase<B>`, so B must be found from use before release's
// own result type can be asked for.
template <class K, class A, class Rel, class Use>
struct BracketTypes {
  using MB = std::decay_t<std::invoke_result_t<Use&, const A&>>;
  using B = platform::ValueOf_t<MB>;
  using MC = std::decay_t<std::invoke_result_t<Rel&, const A&, const ExitCase<B>&>>;
  using C = platform::ValueOf_t<MC>;
};

}  // namespace detail

template <class K>
  requires detail::ThrowsByLifting<K> && IsMonadMask<typename K::inner>
template <class A0, class Rel, class Use>
auto MonadMask<K>::generalBracket(const CallSiteStack& cs, const A0& acquire, Rel release, Use use) {
  using MK = typename K::inner;
  using A = platform::ValueOf_t<A0>;
  using T = detail::BracketTypes<K, A, Rel, Use>;
  using B = typename T::B;
  using C = typename T::C;
  using BC = std::pair<B, C>;
  using IM = MonadMask<MK>;
  // Every branch below turns the three parts into inner computations and leaves masking and the
  // order of running to the inner `generalBracket`. What differs is how state, logs and early
  // exits travel between the parts.
  CallSiteStack inner = cs.push(detail::sitesOf<K>().generalBracket);

  // Tested by exact tag, not by `HasInnerShape`, since the writer, `Maybe` and `Either` shapes
  // wrap their values and need the separate branches further down.
  if constexpr (std::is_same_v<K, platform::IdentityTK<MK>>) {
    return platform::IdentityT<MK, BC>(IM::generalBracket(
        inner, platform::runIdentityT(acquire),
        [release](const A& a, const ExitCase<B>& ec) { return platform::runIdentityT(release(a, ec)); },
        [use](const A& a) { return platform::runIdentityT(use(a)); }));
  } else if constexpr (detail::IsReaderShape<K>) {
    using R = typename K::env_type;
    return platform::Of<K, BC>([=](const R& r) {
      return IM::generalBracket(
          inner, platform::runReaderT(acquire, r),
          [release, r](const A& a, const ExitCase<B>& ec) {
            return platform::runReaderT(release(a, ec), r);
          },
          [use, r](const A& a) { return platform::runReaderT(use(a), r); });
    });
  } else if constexpr (detail::IsStateShape<K>) {
    using S = typename K::state_type;
    using AS = std::pair<A, S>;
    using BS = std::pair<B, S>;
    using CS = std::pair<C, S>;
    // Use starts from acquire's state. Say s0 is 0, acquire sets 1 and use sets 2: release then
    // starts from 2 after a success, and from 1 after an exception or abort, when use has left no
    // state behind.
    return platform::Of<K, BC>([=](const S& s0) {
      auto pairs = IM::generalBracket(
          inner, platform::runStateT(acquire, s0),
          [release](const AS& as, const ExitCase<BS>& ec) {
            if (ec.isSuccess()) {
              const BS& bs = ec.successValue();
              return platform::runStateT(release(as.first, ExitCase<B>::success(bs.first)), bs.second);
            }
            return platform::runStateT(release(as.first, detail::passOn<B>(ec)), as.second);
          },
          [use](const AS& as) { return platform::runStateT(use(as.first), as.second); });
      return platform::Functor<MK>::fmap(
          [](const std::pair<BS, CS>& p) {
            // Release ran last, so its state is the final one; taking use's would undo the changes
            // release made.
            return std::pair<BC, S>(BC(p.first.first, p.second.first), p.second.second);
          },
          pairs);
    });
  } else if constexpr (detail::IsRWSShape<K>) {
    using R = typename K::env_type;
    using S = typename K::state_type;
    using W = typename K::log_type;
    using ASW = std::tuple<A, S, W>;
    using BSW = std::tuple<B, S, W>;
    using CSW = std::tuple<C, S, W>;
    // The log is accumulated along the way, so that the last part to run holds all of it. If
    // acquire, use and release log "a", "b" and "c", use hands on "ab" and release ends with
    // "abc"; after a failed use it builds "ac".
    return platform::Of<K, BC>([=](const R& r, const S& s0) {
      auto triples = IM::generalBracket(
          inner, platform::runRWST(acquire, r, s0),
          [release, r](const ASW& a, const ExitCase<BSW>& ec) {
            const W& w1 = std::get<2>(a);
            if (ec.isSuccess()) {
              const BSW& b = ec.successValue();
              // Already includes acquire's log, because use prepended it. Adding w1 here again
              // would duplicate those entries.
              W w12 = std::get<2>(b);
              return platform::Functor<MK>::fmap(
                  [w12](const CSW& c) {
                    return CSW(std::get<0>(c), std::get<1>(c), platform::mappend(w12, std::get<2>(c)));
                  },
                  platform::runRWST(release(std::get<0>(a), ExitCase<B>::success(std::get<0>(b))), r,
                                    std::get<1>(b)));
            }
            // Use produced no log or state, so release continues from acquire's. The capture
            // copies the log behind the reference w1, so the mapping does not depend on a.
            return platform::Functor<MK>::fmap(
                [w1](const CSW& c) {
                  return CSW(std::get<0>(c), std::get<1>(c), platform::mappend(w1, std::get<2>(c)));
                },
                platform::runRWST(release(std::get<0>(a), detail::passOn<B>(ec)), r, std::get<1>(a)));
          },
          [use, r](const ASW& a) {
            W w1 = std::get<2>(a);
            // Prepends acquire's log to use's. The argument order of `mappend` keeps the entries
            // in the order they were written.
            return platform::Functor<MK>::fmap(
                [w1](const BSW& b) {
                  return BSW(std::get<0>(b), std::get<1>(b), platform::mappend(w1, std::get<2>(b)));
                },
                platform::runRWST(use(std::get<0>(a)), r, std::get<1>(a)));
          });
      return platform::Functor<MK>::fmap(
          [](const std::pair<BSW, CSW>& p) {
            // The values come from both parts, but state and log from release alone, since these
            // already contain what came before.
            return std::tuple<BC, S, W>(BC(std::get<0>(p.first), std::get<0>(p.second)),
                                        std::get<1>(p.second), std::get<2>(p.second));
          },
          triples);
    });
  } else if constexpr (detail::IsWriterShape<K>::value) {
    using W = typename K::log_type;
    using AW = std::pair<A, W>;
    using BW = std::pair<B, W>;
    using CW = std::pair<C, W>;
    // The same log threading as for RWS, without a state. `runWriterT` serves both writers, and
    // `wrap` at the end restores the right one.
    auto pairs = IM::generalBracket(
        inner, platform::runWriterT(acquire),
        [release](const AW& a, const ExitCase<BW>& ec) {
          if (ec.isSuccess()) {
            W w12 = ec.successValue().second;
            return platform::Functor<MK>::fmap(
                [w12](const CW& c) { return CW(c.first, platform::mappend(w12, c.second)); },
                platform::runWriterT(release(a.first, ExitCase<B>::success(ec.successValue().first))));
          }
          W w1 = a.second;
          return platform::Functor<MK>::fmap(
              [w1](const CW& c) { return CW(c.first, platform::mappend(w1, c.second)); },
              platform::runWriterT(release(a.first, detail::passOn<B>(ec))));
        },
        [use](const AW& a) {
          W w1 = a.second;
          return platform::Functor<MK>::fmap(
              [w1](const BW& b) { return BW(b.first, platform::mappend(w1, b.second)); },
              platform::runWriterT(use(a.first)));
        });
    return detail::InnerShape<K>::template wrap<BC>(platform::Functor<MK>::fmap(
        [](const std::pair<BW, CW>& p) { return std::pair<BC, W>(BC(p.first.first, p.second.first), p.second.second); },
        pairs));
  } else if constexpr (std::is_same_v<K, platform::MaybeTK<MK>>) {
    using MA = platform::Maybe<A>;
    using MB = platform::Maybe<B>;
    using MC = platform::Maybe<C>;
    // The inner monad sees an empty acquire as a success and goes on to call use and release. Both
    // must therefore check for it themselves.
    auto pairs = IM::generalBracket(
        inner, platform::runMaybeT(acquire),
        [release](const MA& ma, const ExitCase<MB>& ec) -> platform::Of<MK, MC> {
          // Nothing was acquired, so the caller's release is not called and there is no value to
          // give it.
          if (!ma) return platform::Applicative<MK>::pure(MC());
          if (ec.isSuccess()) {
            if (ec.successValue()) return platform::runMaybeT(release(*ma, ExitCase<B>::success(*ec.successValue())));
            // Use ended empty, which is a success to the inner monad but a short-circuit at this
            // level, so release is told abort.
            return platform::runMaybeT(release(*ma, ExitCase<B>::abort()));
          }
          return platform::runMaybeT(release(*ma, detail::passOn<B>(ec)));
        },
        [use](const MA& ma) -> platform::Of<MK, MB> {
          if (!ma) return platform::Applicative<MK>::pure(MB());
          return platform::runMaybeT(use(*ma));
        });
    return platform::MaybeT<MK, BC>(platform::Functor<MK>::fmap(
        [](const std::pair<MB, MC>& p) -> platform::Maybe<BC> {
          // Both values are needed for the pair. An empty release thus makes the whole result
          // empty, even when use gave a value.
          if (p.first && p.second) return BC(*p.first, *p.second);
          return std::nullopt;
        },
        pairs));
  } else {
    using E = typename K::error_type;
    using EA = platform::Either<E, A>;
    using EB = platform::Either<E, B>;
    using EC = platform::Either<E, C>;
    using EBC = platform::Either<E, BC>;
    auto pairs = IM::generalBracket(
        inner, platform::runExceptT(acquire),
        [release](const EA& ea, const ExitCase<EB>& ec) -> platform::Of<MK, EC> {
          // Passes acquire's error on without calling the caller's release. Use does the same, so
          // the final result carries that same `Left`.
          if (ea.isLeft()) return platform::Applicative<MK>::pure(EC(platform::Left(ea.fromLeft())));
          const A& a = ea.fromRight();
          if (ec.isSuccess()) {
            if (ec.successValue().isRight())
              return platform::runExceptT(release(a, ExitCase<B>::success(ec.successValue().fromRight())));
            // Release learns that use was cut short but not with which error; the `Left` itself
            // stays in the inner result and is picked up at the end.
            return platform::runExceptT(release(a, ExitCase<B>::abort()));
          }
          return platform::runExceptT(release(a, detail::passOn<B>(ec)));
        },
        [use](const EA& ea) -> platform::Of<MK, EB> {
          if (ea.isLeft()) return platform::Applicative<MK>::pure(EB(platform::Left(ea.fromLeft())));
          return platform::runExceptT(use(ea.fromRight()));
        });
    return platform::ExceptT<E, MK, BC>(platform::Functor<MK>::fmap(
        [](const std::pair<EB, EC>& p) -> EBC {
          // Release's error is tested first and so wins: with use ending in `Left(e1)` and release
          // in `Left(e2)`, the result is `Left(e2)`. Use's error comes out when release succeeds.
          if (p.second.isLeft()) return platform::Left(p.second.fromLeft());
          if (p.first.isLeft()) return platform::Left(p.first.fromLeft());
          return platform::Right(BC(p.first.fromRight(), p.second.fromRight()));
        },
        pairs));
  }
}

}  // namespace foundry::control_monad_catch
