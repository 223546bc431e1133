// Control.Monad.Error.Class
//
// `MonadError<K>`: computations of the tag K that can fail with an error value (`error_type`) and
// recover from it: `throwError` fails, `catchError` runs a handler in place of a failed
// computation. Implemented for `Either<E, ·>` (E), `Maybe` (unit), `IO` (the I/O error record
// `platform::IOException`, exactly that type), `ExceptT`, and passed through every other
// transformer but `ContT` and `SelectT`; with `liftEither`, `tryError`, `withError`, `handleError`,
// `mapError` and `modifyError`.
//
//   namespace e = foundry::control_monad_error_class;
//   namespace platform = foundry::platform;
//   using K = platform::StateTK<int, platform::EitherK<platform::String>>;
//   auto failing = platform::then(K::put(9), e::throwError<K, int>(platform::String(U"bad")));
//   auto size = [](const platform::String& s) { return platform::pure<K>(int(s.size())); };
//   auto m = e::catchError(failing, size);
//   platform::runStateT(m, 1);                           // Right (3, 1): the handler starts at 1
//   platform::runStateT(e::tryError(failing), 1);        // Right (Left "bad", 1)
//
// Implementing it: specialise `MonadError<K>` with `using error_type = E;`,
// `template <class A> static auto throwError(const E&)` and `catchError(m, h)`; there are no
// defaults. Its required interface is `platform::Monad<K>`.
#pragma once

#include <type_traits>
#include <typeinfo>
#include <utility>

#include <platform/control/io.hpp>
#include <platform/control/trans.hpp>
#include <platform/control/transformers/accum.hpp>
#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/maybe.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/control/transformers/rws.hpp>
#include <platform/control/transformers/state.hpp>
#include <platform/control/transformers/writer.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::control_monad_error_class {

template <class K>
struct MonadError;

template <class K>
concept IsMonadError = requires(const typename MonadError<K>::error_type& e) {
  sizeof(MonadError<K>);
  MonadError<K>::template throwError<platform::Unit>(e);
} && platform::IsMonad<K>;

// The computation of result A that fails with e.
template <class K, class A = platform::Unit>
  requires IsMonadError<K>
auto throwError(const typename MonadError<K>::error_type& e) {
  return MonadError<K>::template throwError<A>(e);
}

// Runs m; if it fails with an error e of the interface, h(e) runs in its place.
template <class M, class H>
  requires IsMonadError<platform::KindOf_t<M>>
M catchError(const M& m, H h) {
  return MonadError<platform::KindOf_t<M>>::catchError(m, std::move(h));
}

// `Left e` fails with e; `Right a` gives a.
template <class K, class E, class A>
  requires IsMonadError<K>
platform::Of<K, A> liftEither(const platform::Either<E, A>& x) {
  if (x.isLeft()) return throwError<K, A>(x.fromLeft());
  return platform::pure<K>(x.fromRight());
}

// m's outcome as a value: `Right a`, or `Left e` for an error e; never fails with one.
template <class M>
  requires IsMonadError<platform::KindOf_t<M>>
auto tryError(const M& m) {
  using K = platform::KindOf_t<M>;
  using E = typename MonadError<K>::error_type;
  using A = platform::ValueOf_t<M>;
  using R = platform::Either<E, A>;
  return catchError(platform::fmap([](const A& a) { return R(platform::Right(a)); }, m),
                    [](const E& e) { return platform::pure<K>(R(platform::Left(e))); });
}

// m with each error e raised again as f(e).
template <class F, class M>
  requires IsMonadError<platform::KindOf_t<M>>
M withError(F f, const M& m) {
  using K = platform::KindOf_t<M>;
  using E = typename MonadError<K>::error_type;
  using A = platform::ValueOf_t<M>;
  return platform::bind(tryError(m), [f = std::move(f)](const platform::Either<E, A>& x) -> M {
    if (x.isLeft()) return throwError<K, A>(f(x.fromLeft()));
    return platform::pure<K>(x.fromRight());
  });
}

// `catchError` with the handler first.
template <class H, class M>
  requires IsMonadError<platform::KindOf_t<M>>
M handleError(H h, const M& m) {
  return catchError(m, std::move(h));
}

// f applied to `tryError(m)`, its `Either` passed to the `liftEither` of f's computation type.
template <class F, class M>
  requires IsMonadError<platform::KindOf_t<M>>
auto mapError(F f, const M& m) {
  using NE = std::decay_t<std::invoke_result_t<const F&, decltype(tryError(m))>>;
  using N = platform::KindOf_t<NE>;
  using X = platform::ValueOf_t<NE>;
  return platform::bind(f(tryError(m)), [](const X& x) { return liftEither<N>(x); });
}

// Runs the inner computation of m; `Left e` fails with f(e) in the inner computation's error
// interface, `Right a` gives a.
template <class F, class E, class MK, class A>
  requires IsMonadError<MK>
platform::Of<MK, A> modifyError(F f, const platform::ExceptT<E, MK, A>& m) {
  return platform::bind(platform::runExceptT(m),
                        [f = std::move(f)](const platform::Either<E, A>& x) {
                          if (x.isLeft()) return throwError<MK, A>(f(x.fromLeft()));
                          return platform::pure<MK>(x.fromRight());
                        });
}

// ---- Implementations for the base computations ------------------------------------------------

template <class E>
struct MonadError<platform::EitherK<E>> {
  using error_type = E;
  template <class A>
  static platform::Either<E, A> throwError(const E& e) {
    return platform::Left(e);
  }
  template <class A, class H>
  static platform::Either<E, A> catchError(const platform::Either<E, A>& m, H h) {
    if (m.isLeft()) return h(m.fromLeft());
    return m;
  }
};

template <>
struct MonadError<platform::MaybeK> {
  using error_type = platform::Unit;
  template <class A>
  static platform::Maybe<A> throwError(const platform::Unit& u) {
    platform::whnf(u);
    return std::nullopt;
  }
  template <class A, class H>
  static platform::Maybe<A> catchError(const platform::Maybe<A>& m, H h) {
    if (!m) return h(platform::unit);
    return m;
  }
};

// Errors of IO are the exceptions whose dynamic type is exactly `platform::IOException`; any
// other exception passes through `catchError` unchanged.
template <>
struct MonadError<platform::IOK> {
  using error_type = platform::IOException;
  template <class A>
  static platform::IO<A> throwError(const platform::IOException& e) {
    return platform::ioError<A>(e);
  }
  template <class A, class H>
  static platform::IO<A> catchError(const platform::IO<A>& m, H h) {
    return platform::catchException(
        m, [h = std::move(h)](const platform::SomeException& se) -> platform::IO<A> {
          try {
            se.rethrow();
          } catch (const platform::IOException& e) {
            if (typeid(e) != typeid(platform::IOException)) throw;
            return h(e);
          }
        });
  }
};

// ---- Implementations for the transformers -----------------------------------------------------

template <class E, class MK>
  requires platform::IsMonad<MK>
struct MonadError<platform::ExceptTK<E, MK>> {
  using error_type = E;
  template <class A>
  static platform::ExceptT<E, MK, A> throwError(const E& e) {
    return platform::ExceptTK<E, MK>::template throwE<A>(e);
  }
  template <class A, class H>
  static platform::ExceptT<E, MK, A> catchError(const platform::ExceptT<E, MK, A>& m, H h) {
    return platform::catchE(m, std::move(h));
  }
};

namespace detail {

// `throwError` lifted through the transformer K.
template <class K>
struct LiftedThrow {
  using Inner = typename K::inner;
  using error_type = typename MonadError<Inner>::error_type;
  template <class A>
  static auto throwError(const error_type& e) {
    return platform::lift<typename K::trans>(control_monad_error_class::throwError<Inner, A>(e));
  }
};

}  // namespace detail

namespace detail {
// The inner catch of a transformer whose computation is an inner computation: the wrapped m and
// h's wrapped results (`run` unwraps, the constructor wraps).
template <class K>
struct WrappedCatch : LiftedThrow<K> {
  template <class M, class H>
  static M catchError(const M& m, H h) {
    return M(control_monad_error_class::catchError(
        run(m), [h = std::move(h)](const auto& e) { return run(h(e)); }));
  }
  template <class M>
  static auto run(const M& m) {
    if constexpr (requires { platform::runIdentityT(m); }) {
      return platform::runIdentityT(m);
    } else if constexpr (requires { platform::runMaybeT(m); }) {
      return platform::runMaybeT(m);
    } else {
      return platform::runWriterT(m);
    }
  }
};
}  // namespace detail

template <class MK>
  requires IsMonadError<MK>
struct MonadError<platform::IdentityTK<MK>> : detail::WrappedCatch<platform::IdentityTK<MK>> {};
// A `Nothing` of MaybeT is no error of the interface: it passes through.
template <class MK>
  requires IsMonadError<MK>
struct MonadError<platform::MaybeTK<MK>> : detail::WrappedCatch<platform::MaybeTK<MK>> {};
template <class R, class MK>
  requires IsMonadError<MK>
struct MonadError<platform::ReaderTK<R, MK>> : detail::LiftedThrow<platform::ReaderTK<R, MK>> {
  template <class A, class H>
  static platform::ReaderT<R, MK, A> catchError(const platform::ReaderT<R, MK, A>& m, H h) {
    return platform::ReaderT<R, MK, A>([m, h = std::move(h)](const R& r) {
      return control_monad_error_class::catchError(
          platform::runReaderT(m, r),
          [h, r](const auto& e) { return platform::runReaderT(h(e), r); });
    });
  }
};
// The state transformers: the handler starts from the state at entry.
template <class S, class MK>
  requires IsMonadError<MK>
struct MonadError<platform::StateTK<S, MK>> : detail::LiftedThrow<platform::StateTK<S, MK>> {
  template <class M, class H>
  static M catchError(const M& m, H h) {
    return platform::liftCatch(
        [](const auto& inner, auto handler) {
          return control_monad_error_class::catchError(inner, std::move(handler));
        },
        m, std::move(h));
  }
};
template <class S, class MK>
  requires IsMonadError<MK>
struct MonadError<platform::StrictStateTK<S, MK>>
    : detail::LiftedThrow<platform::StrictStateTK<S, MK>> {
  template <class M, class H>
  static M catchError(const M& m, H h) {
    return platform::liftCatch(
        [](const auto& inner, auto handler) {
          return control_monad_error_class::catchError(inner, std::move(handler));
        },
        m, std::move(h));
  }
};

namespace detail {
// The three RWST forms: the handler starts from the environment, the state and the log at entry.
// They share one representation (a function of the environment, the state and the log so far), so
// for the lazy and strict forms this is also the handler running with r and s and only its output
// remaining.
template <class K>
struct RWSCatch : LiftedThrow<K> {
  using R = typename K::env_type;
  using S = typename K::state_type;
  using W = typename K::log_type;
  template <class M, class H>
  static M catchError(const M& m, H h) {
    return K::template rwsTFrom<platform::ValueOf_t<M>>(
        [m, h = std::move(h)](const R& r, const S& s, const W& w) {
          return control_monad_error_class::catchError(
              platform::runRWSTFrom(m, r, s, w),
              [h, r, s, w](const auto& e) { return platform::runRWSTFrom(h(e), r, s, w); });
        });
  }
};
}  // namespace detail

template <class R, class W, class S, class MK>
  requires IsMonadError<MK> && platform::IsMonoid<W>
struct MonadError<platform::RWSTK<R, W, S, MK>> : detail::RWSCatch<platform::RWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
  requires IsMonadError<MK> && platform::IsMonoid<W>
struct MonadError<platform::StrictRWSTK<R, W, S, MK>>
    : detail::RWSCatch<platform::StrictRWSTK<R, W, S, MK>> {};
template <class R, class W, class S, class MK>
  requires IsMonadError<MK> && platform::IsMonoid<W>
struct MonadError<platform::CPSRWSTK<R, W, S, MK>>
    : detail::RWSCatch<platform::CPSRWSTK<R, W, S, MK>> {};
// The three WriterT forms: the handler starts from the log at entry, so only its output remains
// after what was written before `catchError`.
template <class W, class MK>
  requires IsMonadError<MK> && platform::IsMonoid<W>
struct MonadError<platform::WriterTK<W, MK>> : detail::WrappedCatch<platform::WriterTK<W, MK>> {};
template <class W, class MK>
  requires IsMonadError<MK> && platform::IsMonoid<W>
struct MonadError<platform::StrictWriterTK<W, MK>>
    : detail::WrappedCatch<platform::StrictWriterTK<W, MK>> {};
template <class W, class MK>
  requires IsMonadError<MK> && platform::IsMonoid<W>
struct MonadError<platform::CPSWriterTK<W, MK>>
    : detail::WrappedCatch<platform::CPSWriterTK<W, MK>> {};
// AccumT: the handler starts from the total at entry.
template <class W, class MK>
  requires IsMonadError<MK> && platform::IsMonoid<W>
struct MonadError<platform::AccumTK<W, MK>> : detail::LiftedThrow<platform::AccumTK<W, MK>> {
  template <class A, class H>
  static platform::AccumT<W, MK, A> catchError(const platform::AccumT<W, MK, A>& m, H h) {
    return platform::AccumT<W, MK, A>([m, h = std::move(h)](const W& w) {
      return control_monad_error_class::catchError(
          platform::runAccumT(m, w),
          [h, w](const auto& e) { return platform::runAccumT(h(e), w); });
    });
  }
};

extern template struct MonadError<platform::ExceptTK<platform::String, platform::IdentityK>>;

}  // namespace foundry::control_monad_error_class

// ---- Type reflection --------------------------------------------------------------------------
// `MonadError` reflects as "MonadError" in module Control.Monad.Error.Class of effectkit, of kind
// Type -> (Type -> Type) -> Constraint: the error type, then the computation.
#include "Control/Monad/detail/Reflection.hpp"

namespace foundry::platform {
template <>
struct TypeableCon<control_monad_error_class::MonadError> {
  static TyCon tyCon() {
    return effectkit_detail::interfaceCon(U"Control.Monad.Error.Class", U"MonadError",
                                          {kindRepType(), effectkit_detail::computationKind()});
  }
};
}  // namespace foundry::platform
