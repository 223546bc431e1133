// Control.Monad.Catch: the implementations for the base computations. Included by
// Control/Monad/Catch.hpp; not to be included directly.
#pragma once

namespace foundry::control_monad_catch {

// ---- IO -------------------------------------------------------------------------------------

// The restore operation of a mask in `IO`: runs its argument in the state at entry.
struct IORestore {
  platform::MaskingState saved;
  template <class B>
  platform::IO<B> operator()(const platform::IO<B>& q) const {
    return platform::withMaskingState(saved, q);
  }
};

namespace detail {
inline platform::MaskingState maskedForm(platform::MaskingState s) {
  return s == platform::MaskingState::Unmasked ? platform::MaskingState::MaskedInterruptible : s;
}
template <class B>
platform::IO<B> rethrowIO(const SomeException& e) {
  return platform::raiseIO<B>([e] { return e; });
}
// The masking operations of a computation that the runtime cannot interrupt: both run body with
// the identity as restore, and the runtime's masking state is not touched.
struct IdentityMasking {
  struct IdRestore {
    template <class M>
    M operator()(const M& q) const {
      return q;
    }
  };
  template <class F>
  static auto mask(const CallSiteStack&, F body) {
    return body(IdRestore{});
  }
  template <class F>
  static auto uninterruptibleMask(const CallSiteStack&, F body) {
    return body(IdRestore{});
  }
};
}  // namespace detail

template <>
struct MonadThrow<platform::IOK> {
  template <class A, class E>
  static platform::IO<A> throwM(const CallSiteStack&, const E& e) {
    return platform::raiseIO<A>([e] { return detail::toException(e); });
  }
};
template <>
struct MonadCatch<platform::IOK> {
  template <class E, class A, class H>
  static platform::IO<A> catchM(const CallSiteStack&, const platform::IO<A>& m, H h) {
    return platform::catchException(
        m, [h = std::move(h)](const SomeException& s) -> platform::IO<A> {
          if (const E* e = detail::fromException<E>(s)) return h(*e);
          return detail::rethrowIO<A>(s);
        });
  }
};
template <>
struct MonadMask<platform::IOK> {
  template <class F>
  static auto mask(const CallSiteStack&, F body) {
    return platform::suspendIO([body = std::move(body)] {
      platform::MaskingState s = platform::getMaskingState();
      return platform::withMaskingState(detail::maskedForm(s), body(IORestore{s}));
    });
  }
  template <class F>
  static auto uninterruptibleMask(const CallSiteStack&, F body) {
    return platform::suspendIO([body = std::move(body)] {
      platform::MaskingState s = platform::getMaskingState();
      return platform::withMaskingState(platform::MaskingState::MaskedUninterruptible,
                                        body(IORestore{s}));
    });
  }
  // Acquire and release run masked (as masked as the thread already was); use runs through the
  // restore operation, inside a catch of every exception; an exception of use reaches release
  // and is then raised again, the very `SomeException`.
  template <class A, class Rel, class Use>
  static auto generalBracket(const CallSiteStack&, const platform::IO<A>& acquire, Rel release,
                             Use use) {
    using MB = std::decay_t<std::invoke_result_t<Use&, const A&>>;
    using B = platform::ValueOf_t<MB>;
    using MC = std::decay_t<std::invoke_result_t<Rel&, const A&, const ExitCase<B>&>>;
    using C = platform::ValueOf_t<MC>;
    using R = std::pair<B, C>;
    return platform::suspendIO([acquire, release = std::move(release), use = std::move(use)] {
      platform::MaskingState s = platform::getMaskingState();
      IORestore restore{s};
      auto body = platform::Monad<platform::IOK>::bind(acquire, [=](const A& a) {
        auto used = platform::catchException(
            restore(use(a)), [=](const SomeException& e) -> platform::IO<B> {
              return platform::Monad<platform::IOK>::then(release(a, ExitCase<B>::exception(e)),
                                                          detail::rethrowIO<B>(e));
            });
        return platform::Monad<platform::IOK>::bind(used, [=](const B& b) {
          return platform::Functor<platform::IOK>::fmap([b](const C& c) { return R(b, c); },
                                                        release(a, ExitCase<B>::success(b)));
        });
      });
      return platform::withMaskingState(detail::maskedForm(s), body);
    });
  }
};

// ---- STM ------------------------------------------------------------------------------------

template <>
struct MonadThrow<platform::STMK> {
  template <class A, class E>
  static platform::STM<A> throwM(const CallSiteStack& cs, const E& e) {
    return platform::STM<A>(MonadThrow<platform::IOK>::template throwM<A>(cs, e));
  }
};
template <>
struct MonadCatch<platform::STMK> {
  // The transactional catch: the writes of m are discarded when h runs.
  template <class E, class A, class H>
  static platform::STM<A> catchM(const CallSiteStack&, const platform::STM<A>& m, H h) {
    return platform::catchSTM(m, [h = std::move(h)](const SomeException& s) -> platform::STM<A> {
      if (const E* e = detail::fromException<E>(s)) return h(*e);
      s.rethrow();
    });
  }
};

// ---- The strict state thread ----------------------------------------------------------------

template <class S>
struct MonadThrow<platform::STK<S>> {
  // The runtime's raise, as in `IO`: the exception leaves the state thread (and `runST`).
  template <class A, class E>
  static platform::ST<S, A> throwM(const CallSiteStack&, const E& e) {
    return platform::ST<S, A>([e](platform::STThread<S>) -> A { detail::raise(e); });
  }
};

// ---- The reflection computation -------------------------------------------------------------

template <>
struct MonadThrow<platform::QK> {
  // `fail` with the exception's display text; the exception itself is not kept.
  template <class A, class E>
  static platform::Q<A> throwM(const CallSiteStack&, const E& e) {
    return platform::MonadFail<platform::QK>::template fail<A>(detail::toException(e).show());
  }
};

// ---- Lists and Maybe: the exception is dropped ----------------------------------------------

template <>
struct MonadThrow<platform::ListK> {
  template <class A, class E>
  static std::vector<A> throwM(const CallSiteStack&, const E&) {
    return {};
  }
};
template <>
struct MonadThrow<platform::MaybeK> {
  template <class A, class E>
  static platform::Maybe<A> throwM(const CallSiteStack&, const E&) {
    return std::nullopt;
  }
};

// ---- Either SomeException -------------------------------------------------------------------

template <>
struct MonadThrow<platform::EitherK<SomeException>> {
  template <class A, class E>
  static platform::Either<SomeException, A> throwM(const CallSiteStack&, const E& e) {
    return platform::Left(detail::toException(e));
  }
};
template <>
struct MonadCatch<platform::EitherK<SomeException>> {
  template <class E, class A, class H>
  static platform::Either<SomeException, A> catchM(const CallSiteStack&,
                                                   const platform::Either<SomeException, A>& m, H h) {
    if (m.isRight()) return m;
    if (const E* e = detail::fromException<E>(m.fromLeft())) return h(*e);
    return m;
  }
};
template <>
struct MonadMask<platform::EitherK<SomeException>> : detail::IdentityMasking {
  template <class A, class Rel, class Use>
  static auto generalBracket(const CallSiteStack&, const platform::Either<SomeException, A>& acquire,
                             Rel release, Use use) {
    using MB = std::decay_t<std::invoke_result_t<Use&, const A&>>;
    using B = platform::ValueOf_t<MB>;
    using MC = std::decay_t<std::invoke_result_t<Rel&, const A&, const ExitCase<B>&>>;
    using C = platform::ValueOf_t<MC>;
    using R = platform::Either<SomeException, std::pair<B, C>>;
    if (acquire.isLeft()) return R(platform::Left(acquire.fromLeft()));
    const A& a = acquire.fromRight();
    MB used = use(a);
    if (used.isLeft()) {
      MC released = release(a, ExitCase<B>::exception(used.fromLeft()));
      if (released.isLeft()) return R(platform::Left(released.fromLeft()));
      return R(platform::Left(used.fromLeft()));
    }
    MC released = release(a, ExitCase<B>::success(used.fromRight()));
    if (released.isLeft()) return R(platform::Left(released.fromLeft()));
    return R(platform::Right(std::pair<B, C>(used.fromRight(), released.fromRight())));
  }
};

}  // namespace foundry::control_monad_catch
