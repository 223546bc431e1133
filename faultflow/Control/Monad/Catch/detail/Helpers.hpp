// Control.Monad.Catch: the helpers built on the interfaces. Included by Control/Monad/Catch.hpp;
// not to be included directly.
#pragma once

namespace foundry::control_monad_catch {

namespace detail {
template <class M>
using KOf = platform::KindOf_t<M>;
}  // namespace detail

// c run under `mask` (masked interruptibly, or as masked as the thread already was).
template <class M>
auto mask_(const CallSiteStack& cs, const M& c) {
  return MonadMask<detail::KOf<M>>::mask(cs.freeze(), [c](const auto&) { return c; });
}
// c run under `uninterruptibleMask`.
template <class M>
auto uninterruptibleMask_(const CallSiteStack& cs, const M& c) {
  return MonadMask<detail::KOf<M>>::uninterruptibleMask(cs.freeze(), [c](const auto&) { return c; });
}

// `catchM` for every exception, asynchronous ones included.
template <class M, class H>
M catchAll(const CallSiteStack& cs, const M& p, H h) {
  return catchM<SomeException>(cs.freeze(), p, std::move(h));
}
// `catchM` for I/O errors.
template <class M, class H>
M catchIOError(const CallSiteStack& cs, const M& p, H h) {
  return catchM<platform::IOException>(cs.freeze(), p, std::move(h));
}
// `catchM` for the exceptions of E that pred accepts; the others are raised again.
template <class E, class M, class P, class H>
M catchIf(const CallSiteStack& cs, P pred, const M& p, H h) {
  using K = detail::KOf<M>;
  using A = platform::ValueOf_t<M>;
  return catchM<E>(cs.freeze(), p, [cs, pred = std::move(pred), h = std::move(h)](const E& x) -> M {
    if (pred(x)) return h(x);
    return MonadThrow<K>::template throwM<A>(cs.push(sites::catchIf), x);
  });
}
// `catchM` for the exceptions of E that sel maps to a value (`Just`), h getting that value.
template <class E, class M, class S, class H>
M catchJust(const CallSiteStack& cs, S sel, const M& p, H h) {
  using K = detail::KOf<M>;
  using A = platform::ValueOf_t<M>;
  return catchM<E>(cs.freeze(), p, [cs, sel = std::move(sel), h = std::move(h)](const E& x) -> M {
    auto y = sel(x);
    if (y) return h(*y);
    return MonadThrow<K>::template throwM<A>(cs.push(sites::catchJust), x);
  });
}
template <class E, class M, class H>
M handle(const CallSiteStack& cs, H h, const M& p) {
  return catchM<E>(cs, p, std::move(h));
}
template <class M, class H>
M handleAll(const CallSiteStack& cs, H h, const M& p) {
  return catchAll(cs, p, std::move(h));
}
template <class M, class H>
M handleIOError(const CallSiteStack& cs, H h, const M& p) {
  return catchIOError(cs, p, std::move(h));
}
template <class E, class M, class P, class H>
M handleIf(const CallSiteStack& cs, P pred, H h, const M& p) {
  return catchIf<E>(cs.freeze(), std::move(pred), p, std::move(h));
}
template <class E, class M, class S, class H>
M handleJust(const CallSiteStack& cs, S sel, H h, const M& p) {
  return catchJust<E>(cs.freeze(), std::move(sel), p, std::move(h));
}

// p's value as `Right`, or an exception of E that it raised as `Left`.
template <class E, class M>
auto tryM(const CallSiteStack& cs, const M& p) {
  using K = detail::KOf<M>;
  using A = platform::ValueOf_t<M>;
  using R = platform::Either<E, A>;
  auto right = platform::Functor<K>::fmap([](const A& a) { return R(platform::Right(a)); }, p);
  return catchM<E>(cs.freeze(), right,
                   [](const E& x) { return platform::Applicative<K>::pure(R(platform::Left(x))); });
}
// p's value as `Right`, or sel's value for an exception of E as `Left`; an exception that sel
// maps to nothing is raised again.
template <class E, class M, class S>
auto tryJust(const CallSiteStack& cs, S sel, const M& p) {
  using K = detail::KOf<M>;
  using A = platform::ValueOf_t<M>;
  using Bv = typename std::decay_t<std::invoke_result_t<S&, const E&>>::value_type;
  using R = platform::Either<Bv, A>;
  using MR = platform::Of<K, R>;
  auto right = platform::Functor<K>::fmap([](const A& a) { return R(platform::Right(a)); }, p);
  return catchM<E>(cs.freeze(), right, [cs, sel = std::move(sel)](const E& x) -> MR {
    auto y = sel(x);
    if (y) return platform::Applicative<K>::pure(R(platform::Left(*y)));
    return MonadThrow<K>::template throwM<R>(cs.push(sites::tryJust), x);
  });
}

// p, with the first handler of hs (in the collection's order) that accepts an exception of p run
// in its place; when none does, the exception is raised again. Takes every exception.
template <class M, class Hs>
M catches(const CallSiteStack& cs, const M& p, const Hs& hs) {
  using K = detail::KOf<M>;
  using A = platform::ValueOf_t<M>;
  auto list = platform::toList(hs);
  return catchM<SomeException>(cs.freeze(), p, [cs, list](const SomeException& x) -> M {
    for (const auto& h : list)
      if (auto m = h.tryHandle(x)) return *m;
    return MonadThrow<K>::template throwM<A>(cs.push(sites::catches), x);
  });
}

// p, with h run (its value dropped) when p raises; the exception is then raised again.
template <class M, class MH>
M onException(const CallSiteStack& cs, const M& p, const MH& h) {
  using K = detail::KOf<M>;
  using A = platform::ValueOf_t<M>;
  return catchM<SomeException>(cs.freeze(), p, [cs, h](const SomeException& x) -> M {
    return platform::Monad<K>::then(h, MonadThrow<K>::template throwM<A>(cs.push(sites::onException), x));
  });
}

// use's value; release runs on every exit of use (success, exception, short-circuit).
template <class MA, class Rel, class Use>
auto bracket(const CallSiteStack& cs, const MA& acquire, Rel release, Use use) {
  using K = detail::KOf<MA>;
  using A = platform::ValueOf_t<MA>;
  auto pairs = MonadMask<K>::generalBracket(
      cs.freeze(), acquire,
      [release = std::move(release)](const A& a, const auto&) { return release(a); }, std::move(use));
  return platform::Functor<K>::fmap([](const auto& p) { return p.first; }, pairs);
}
// thing's value, with before run first and after on every exit.
template <class MA, class MC, class MB>
MB bracket_(const CallSiteStack& cs, const MA& before, const MC& after, const MB& thing) {
  using A = platform::ValueOf_t<MA>;
  return bracket(cs.freeze(), before, [after](const A&) { return after; },
                 [thing](const A&) { return thing; });
}
// use's value; release runs only when use ends with an exception or a short-circuit.
template <class MA, class Rel, class Use>
auto bracketOnError(const CallSiteStack& cs, const MA& acquire, Rel release, Use use) {
  using K = detail::KOf<MA>;
  using A = platform::ValueOf_t<MA>;
  auto pairs = MonadMask<K>::generalBracket(
      cs.freeze(), acquire,
      [release = std::move(release)](const A& a, const auto& ec) {
        if (ec.isSuccess()) return platform::Applicative<K>::pure(platform::unit);
        return platform::Monad<K>::then(release(a), platform::Applicative<K>::pure(platform::unit));
      },
      std::move(use));
  return platform::Functor<K>::fmap([](const auto& p) { return p.first; }, pairs);
}
// action's value; finalizer runs after it on every exit.
template <class MA, class MF>
MA finally(const CallSiteStack& cs, const MA& action, const MF& finalizer) {
  using K = detail::KOf<MA>;
  return bracket_(cs.freeze(), platform::Applicative<K>::pure(platform::unit), finalizer, action);
}
// p's value; h runs only when p ends with an exception or a short-circuit.
template <class M, class MH>
M onError(const CallSiteStack& cs, const M& p, const MH& h) {
  using K = detail::KOf<M>;
  return bracketOnError(cs.freeze(), platform::Applicative<K>::pure(platform::unit),
                        [h](platform::Unit) { return h; }, [p](platform::Unit) { return p; });
}

}  // namespace foundry::control_monad_catch
