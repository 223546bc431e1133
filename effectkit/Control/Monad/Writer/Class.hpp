// Control.Monad.Writer.Class
//
// `MonadWriter<K>`: computations of the tag K that write a log of a monoid type (`log_type`):
// `writer` writes a pair's log and gives its value, `tell` writes a log, `listen` gives a part's
// value with the log it wrote, and `pass` lets a part rewrite its own log; with `listens` and
// `censor`. Implemented for the pair `std::pair<W, A>` (log first), the three `WriterT` forms and
// the three `RWST` forms, and passed through every other transformer but `ContT` and `SelectT`.
//
//   namespace w = foundry::control_monad_writer_class;
//   namespace platform = foundry::platform;
//   using K = platform::MaybeTK<platform::WriterTK<platform::String, platform::IdentityK>>;
//   auto m = w::listen(platform::then(w::tell<K>(U"ab"), w::tell<K>(U"c")));
//   platform::runIdentity(platform::runWriterT(platform::runMaybeT(m)));   // (Just (unit, "abc"), "abc")
//   w::censor([](const platform::String& s) { return s + s; }, w::tell<K>(U"x"));    // writes "xx"
//
// Implementing it: specialise `MonadWriter<K>` with `using log_type = W;` (a `platform::Monoid`),
// `listen`, `pass` (of a computation giving a value and a function from log to log), and `writer`
// or `tell` (or both); its required interfaces are `platform::Monoid<W>` and `platform::Monad<K>`.
#pragma once

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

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
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>

namespace foundry::control_monad_writer_class {

template <class K>
struct MonadWriter;

namespace detail {
template <class W>
using LogFn = std::function<W(const W&)>;
template <class K>
concept GivesListenPass = requires(
    const platform::Of<K, platform::Unit>& m,
    const platform::Of<K, std::pair<platform::Unit, LogFn<typename MonadWriter<K>::log_type>>>& p) {
  MonadWriter<K>::listen(m);
  MonadWriter<K>::pass(p);
};
template <class K>
concept GivesTell =
    requires(const typename MonadWriter<K>::log_type& w) { MonadWriter<K>::tell(w); };
template <class K>
concept GivesWriter =
    requires(const std::pair<platform::Unit, typename MonadWriter<K>::log_type>& p) {
      MonadWriter<K>::writer(p);
    };
}  // namespace detail

template <class K>
concept IsMonadWriter =
    requires {
      sizeof(MonadWriter<K>);
      typename MonadWriter<K>::log_type;
    } && platform::IsMonoid<typename MonadWriter<K>::log_type> && platform::IsMonad<K> &&
    detail::GivesListenPass<K> && (detail::GivesTell<K> || detail::GivesWriter<K>);

// Writes p's log (`second`) and gives its value (`first`).
template <IsMonadWriter K, class A>
auto writer(const std::pair<A, typename MonadWriter<K>::log_type>& p) {
  if constexpr (requires { MonadWriter<K>::writer(p); }) {
    return MonadWriter<K>::writer(p);
  } else {
    return platform::bind(MonadWriter<K>::tell(p.second),
                          [a = p.first](platform::Unit) { return platform::pure<K>(a); });
  }
}

// Writes w.
template <IsMonadWriter K>
auto tell(const typename MonadWriter<K>::log_type& w) {
  if constexpr (detail::GivesTell<K>) {
    return MonadWriter<K>::tell(w);
  } else {
    return MonadWriter<K>::writer(
        std::pair<platform::Unit, typename MonadWriter<K>::log_type>(platform::unit, w));
  }
}

// m, giving its value together with the log it wrote.
template <class M>
  requires IsMonadWriter<platform::KindOf_t<M>>
auto listen(const M& m) {
  return MonadWriter<platform::KindOf_t<M>>::listen(m);
}

// m, which gives a value and a function from log to log: gives the value, with the function
// applied to the log m wrote.
template <class M>
  requires IsMonadWriter<platform::KindOf_t<M>>
auto pass(const M& m) {
  return MonadWriter<platform::KindOf_t<M>>::pass(m);
}

// m's value with g of the log it wrote.
template <class G, class M>
  requires IsMonadWriter<platform::KindOf_t<M>>
auto listens(G g, const M& m) {
  using A = platform::ValueOf_t<M>;
  using W = typename MonadWriter<platform::KindOf_t<M>>::log_type;
  return platform::fmap(
      [g = std::move(g)](const std::pair<A, W>& p) { return std::make_pair(p.first, g(p.second)); },
      listen(m));
}

// m with the log it wrote replaced by f of it.
template <class F, class M>
  requires IsMonadWriter<platform::KindOf_t<M>>
M censor(F f, const M& m) {
  using A = platform::ValueOf_t<M>;
  using W = typename MonadWriter<platform::KindOf_t<M>>::log_type;
  return pass(platform::fmap(
      [f = std::move(f)](const A& a) { return std::pair<A, detail::LogFn<W>>(a, f); }, m));
}

// ---- Implementations --------------------------------------------------------------------------

// The pair (log, value).
template <platform::IsMonoid W>
struct MonadWriter<platform::PairK<W>> {
  using log_type = W;
  template <class A>
  static std::pair<W, A> writer(const std::pair<A, W>& p) {
    return {p.second, p.first};
  }
  static std::pair<W, platform::Unit> tell(const W& w) { return {w, platform::unit}; }
  template <class A>
  static std::pair<W, std::pair<A, W>> listen(const std::pair<W, A>& m) {
    return {m.first, {m.second, m.first}};
  }
  template <class P>
  static std::pair<W, typename P::first_type> pass(const std::pair<W, P>& m) {
    return {m.second.second(m.first), m.second.first};
  }
};

namespace detail {
template <class K, class W>
struct OwnWriter {
  using log_type = W;
  template <class A>
  static auto writer(const std::pair<A, W>& p) {
    return K::writer(p);
  }
  static auto tell(const W& w) { return K::tell(w); }
  template <class M>
  static auto listen(const M& m) {
    return K::listen(m);
  }
  template <class M>
  static auto pass(const M& m) {
    return K::pass(m);
  }
};

// `writer` and `tell` lifted through the transformer K.
template <class K>
struct LiftedWriter {
  using Inner = typename K::inner;
  using log_type = typename MonadWriter<Inner>::log_type;
  template <class A>
  static auto writer(const std::pair<A, log_type>& p) {
    return platform::lift<typename K::trans>(control_monad_writer_class::writer<Inner>(p));
  }
  static auto tell(const log_type& w) {
    return platform::lift<typename K::trans>(control_monad_writer_class::tell<Inner>(w));
  }
};
}  // namespace detail

template <platform::IsMonoid W, class MK>
struct MonadWriter<platform::WriterTK<W, MK>> : detail::OwnWriter<platform::WriterTK<W, MK>, W> {};
template <platform::IsMonoid W, class MK>
struct MonadWriter<platform::StrictWriterTK<W, MK>>
    : detail::OwnWriter<platform::StrictWriterTK<W, MK>, W> {};
template <platform::IsMonoid W, class MK>
struct MonadWriter<platform::CPSWriterTK<W, MK>>
    : detail::OwnWriter<platform::CPSWriterTK<W, MK>, W> {};
template <class R, platform::IsMonoid W, class S, class MK>
struct MonadWriter<platform::RWSTK<R, W, S, MK>>
    : detail::OwnWriter<platform::RWSTK<R, W, S, MK>, W> {};
template <class R, platform::IsMonoid W, class S, class MK>
struct MonadWriter<platform::StrictRWSTK<R, W, S, MK>>
    : detail::OwnWriter<platform::StrictRWSTK<R, W, S, MK>, W> {};
template <class R, platform::IsMonoid W, class S, class MK>
struct MonadWriter<platform::CPSRWSTK<R, W, S, MK>>
    : detail::OwnWriter<platform::CPSRWSTK<R, W, S, MK>, W> {};

// The failing layers: a failure is given unchanged and keeps the log written before it in the
// inner layer; `pass` applies the identity to that log.
template <class E, class MK>
  requires IsMonadWriter<MK>
struct MonadWriter<platform::ExceptTK<E, MK>> : detail::LiftedWriter<platform::ExceptTK<E, MK>> {
  using W = typename MonadWriter<MK>::log_type;
  template <class A>
  static platform::ExceptT<E, MK, std::pair<A, W>> listen(const platform::ExceptT<E, MK, A>& m) {
    using R = platform::Either<E, std::pair<A, W>>;
    return platform::ExceptT<E, MK, std::pair<A, W>>(platform::fmap(
        [](const std::pair<platform::Either<E, A>, W>& p) -> R {
          if (p.first.isLeft()) return platform::Left(p.first.fromLeft());
          return platform::Right(std::pair<A, W>(p.first.fromRight(), p.second));
        },
        control_monad_writer_class::listen(platform::runExceptT(m))));
  }
  template <class P>
  static platform::ExceptT<E, MK, typename P::first_type> pass(
      const platform::ExceptT<E, MK, P>& m) {
    using A = typename P::first_type;
    using Out = std::pair<platform::Either<E, A>, detail::LogFn<W>>;
    return platform::ExceptT<E, MK, A>(control_monad_writer_class::pass(platform::fmap(
        [](const platform::Either<E, P>& r) -> Out {
          if (r.isLeft()) return Out(platform::Left(r.fromLeft()), [](const W& w) { return w; });
          return Out(platform::Right(r.fromRight().first), r.fromRight().second);
        },
        platform::runExceptT(m))));
  }
};
template <class MK>
  requires IsMonadWriter<MK>
struct MonadWriter<platform::MaybeTK<MK>> : detail::LiftedWriter<platform::MaybeTK<MK>> {
  using W = typename MonadWriter<MK>::log_type;
  template <class A>
  static platform::MaybeT<MK, std::pair<A, W>> listen(const platform::MaybeT<MK, A>& m) {
    using R = platform::Maybe<std::pair<A, W>>;
    return platform::MaybeT<MK, std::pair<A, W>>(platform::fmap(
        [](const std::pair<platform::Maybe<A>, W>& p) -> R {
          if (!p.first) return std::nullopt;
          return std::pair<A, W>(*p.first, p.second);
        },
        control_monad_writer_class::listen(platform::runMaybeT(m))));
  }
  template <class P>
  static platform::MaybeT<MK, typename P::first_type> pass(const platform::MaybeT<MK, P>& m) {
    using A = typename P::first_type;
    using Out = std::pair<platform::Maybe<A>, detail::LogFn<W>>;
    return platform::MaybeT<MK, A>(control_monad_writer_class::pass(platform::fmap(
        [](const platform::Maybe<P>& r) -> Out {
          static const Out failed(std::nullopt, [](const W& w) { return w; });
          if (!r) return failed;
          return Out(r->first, r->second);
        },
        platform::runMaybeT(m))));
  }
};
template <class MK>
  requires IsMonadWriter<MK>
struct MonadWriter<platform::IdentityTK<MK>> : detail::LiftedWriter<platform::IdentityTK<MK>> {
  template <class A>
  static auto listen(const platform::IdentityT<MK, A>& m) {
    auto inner = control_monad_writer_class::listen(platform::runIdentityT(m));
    return platform::IdentityT<MK, platform::ValueOf_t<decltype(inner)>>(inner);
  }
  template <class P>
  static platform::IdentityT<MK, typename P::first_type> pass(const platform::IdentityT<MK, P>& m) {
    return platform::IdentityT<MK, typename P::first_type>(
        control_monad_writer_class::pass(platform::runIdentityT(m)));
  }
};
template <class R, class MK>
  requires IsMonadWriter<MK>
struct MonadWriter<platform::ReaderTK<R, MK>> : detail::LiftedWriter<platform::ReaderTK<R, MK>> {
  using W = typename MonadWriter<MK>::log_type;
  template <class A>
  static platform::ReaderT<R, MK, std::pair<A, W>> listen(const platform::ReaderT<R, MK, A>& m) {
    return platform::ReaderT<R, MK, std::pair<A, W>>(
        [m](const R& r) { return control_monad_writer_class::listen(platform::runReaderT(m, r)); });
  }
  template <class P>
  static platform::ReaderT<R, MK, typename P::first_type> pass(
      const platform::ReaderT<R, MK, P>& m) {
    return platform::ReaderT<R, MK, typename P::first_type>(
        [m](const R& r) { return control_monad_writer_class::pass(platform::runReaderT(m, r)); });
  }
};

namespace detail {
// A layer threading a value T (the state, or the accumulated total) through `run(m, t)`: the
// inner `listen` and `pass` run at t, with the nested pairs rearranged.
template <class TK, class T, class MK>
struct ThreadedWriter : LiftedWriter<TK> {
  using W = typename MonadWriter<MK>::log_type;
  template <class M>
  static auto runAt(const M& m, const T& t) {
    if constexpr (requires { platform::runStateT(m, t); }) {
      return platform::runStateT(m, t);
    } else {
      return platform::runAccumT(m, t);
    }
  }
  template <class M>
  static auto listen(const M& m) {
    using A = platform::ValueOf_t<M>;
    using Out = platform::Of<TK, std::pair<A, W>>;
    return Out([m](const T& t) {
      return platform::fmap(
          [](const std::pair<std::pair<A, T>, W>& p) {
            return std::pair<std::pair<A, W>, T>({p.first.first, p.second}, p.first.second);
          },
          control_monad_writer_class::listen(runAt(m, t)));
    });
  }
  template <class M>
  static auto pass(const M& m) {
    using P = platform::ValueOf_t<M>;
    using A = typename P::first_type;
    using F = typename P::second_type;
    using Out = platform::Of<TK, A>;
    return Out([m](const T& t) {
      return control_monad_writer_class::pass(platform::fmap(
          [](const std::pair<P, T>& p) {
            return std::pair<std::pair<A, T>, F>({p.first.first, p.second}, p.first.second);
          },
          runAt(m, t)));
    });
  }
};
}  // namespace detail

template <class S, class MK>
  requires IsMonadWriter<MK>
struct MonadWriter<platform::StateTK<S, MK>>
    : detail::ThreadedWriter<platform::StateTK<S, MK>, S, MK> {};
template <class S, class MK>
  requires IsMonadWriter<MK>
struct MonadWriter<platform::StrictStateTK<S, MK>>
    : detail::ThreadedWriter<platform::StrictStateTK<S, MK>, S, MK> {};
// AccumT: the log belongs to the inner layer; the accumulation receives `mempty` from `writer` and
// `tell` and passes through `listen` and `pass` unchanged.
template <class V, class MK>
  requires IsMonadWriter<MK> && platform::IsMonoid<V>
struct MonadWriter<platform::AccumTK<V, MK>>
    : detail::ThreadedWriter<platform::AccumTK<V, MK>, V, MK> {};

}  // namespace foundry::control_monad_writer_class

// ---- Type reflection --------------------------------------------------------------------------
// `MonadWriter` reflects as "MonadWriter" in module Control.Monad.Writer.Class of effectkit, of
// kind Type -> (Type -> Type) -> Constraint: the log type, then the computation.
#include "Control/Monad/detail/Reflection.hpp"

namespace foundry::platform {
template <>
struct TypeableCon<control_monad_writer_class::MonadWriter> {
  static TyCon tyCon() {
    return effectkit_detail::interfaceCon(U"Control.Monad.Writer.Class", U"MonadWriter",
                                          {kindRepType(), effectkit_detail::computationKind()});
  }
};
}  // namespace foundry::platform
