// Control.Monad.Reader.Class
//
// `MonadReader<K>`: computations of the tag K that consult a read-only environment (`env_type`):
// `ask` gives it, `reader` applies a function to it, and `local` runs a part of the computation
// under a changed one, what follows seeing the old one again; `asks` is `reader` under a second
// name. Implemented for plain functions (`platform::FunctionK`), `ReaderT` and the three `RWST`
// forms, and passed through every other transformer of the platform.
//
//   namespace r = foundry::control_monad_reader_class;
//   namespace platform = foundry::platform;
//   using K = platform::StateTK<int, platform::ReaderTK<int, platform::IdentityK>>;
//   auto m = r::local([](int e) { return e * 10; }, r::asks<K>([](int e) { return e + 1; }));
//   platform::runIdentity(platform::runReaderT(platform::evalStateT(m, 0), 4));   // 41
//
// Implementing it: specialise `MonadReader<K>` with `using env_type = R;`, `local`, and `ask` or
// `reader` (or both); its required interface is `platform::Monad<K>`.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <platform/control/function.hpp>
#include <platform/control/io.hpp>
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

namespace foundry::control_monad_reader_class {

template <class K>
struct MonadReader;

namespace detail {
template <class R>
struct EnvProbe {
  R operator()(const R& r) const { return r; }
};
template <class K>
concept GivesLocal = requires(const platform::Of<K, platform::Unit>& m) {
  MonadReader<K>::local(EnvProbe<typename MonadReader<K>::env_type>{}, m);
};
template <class K>
concept GivesAsk = requires { MonadReader<K>::ask(); };
template <class K>
concept GivesReader =
    requires { MonadReader<K>::reader(EnvProbe<typename MonadReader<K>::env_type>{}); };
}  // namespace detail

template <class K>
concept IsMonadReader =
    requires {
      sizeof(MonadReader<K>);
      typename MonadReader<K>::env_type;
    } && platform::IsMonad<K> && detail::GivesLocal<K> &&
    (detail::GivesAsk<K> || detail::GivesReader<K>);

// The environment.
template <IsMonadReader K>
auto ask() {
  using R = typename MonadReader<K>::env_type;
  if constexpr (detail::GivesAsk<K>) {
    return MonadReader<K>::ask();
  } else {
    return MonadReader<K>::reader([](const R& r) { return r; });
  }
}

// g of the environment.
template <IsMonadReader K, class G>
auto reader(G g) {
  using R = typename MonadReader<K>::env_type;
  if constexpr (requires { MonadReader<K>::reader(g); }) {
    return MonadReader<K>::reader(std::move(g));
  } else {
    return platform::bind(MonadReader<K>::ask(),
                          [g = std::move(g)](const R& r) { return platform::pure<K>(g(r)); });
  }
}

// `reader` under a second name.
template <IsMonadReader K, class G>
auto asks(G g) {
  return reader<K>(std::move(g));
}

// m run with the environment f(r), r being the environment where `local` runs.
template <class F, class M>
  requires IsMonadReader<platform::KindOf_t<M>>
M local(F f, const M& m) {
  return MonadReader<platform::KindOf_t<M>>::local(std::move(f), m);
}

// ---- Implementations --------------------------------------------------------------------------

namespace detail {

template <class K, class R>
struct OwnReader {
  using env_type = R;
  static auto ask() { return K::ask(); }
  template <class G>
  static auto reader(G g) {
    return K::reader(std::move(g));
  }
  template <class F, class M>
  static M local(F f, const M& m) {
    return K::local(std::move(f), m);
  }
};

// `ask` and `reader` lifted through the transformer K.
template <class K>
struct LiftedReader {
  using Inner = typename K::inner;
  using env_type = typename MonadReader<Inner>::env_type;
  static auto ask() {
    return platform::lift<typename K::trans>(control_monad_reader_class::ask<Inner>());
  }
  template <class G>
  static auto reader(G g) {
    return platform::lift<typename K::trans>(
        control_monad_reader_class::reader<Inner>(std::move(g)));
  }
};

// The inner `local f` as a function of inner computations.
template <class F>
auto innerLocal(F f) {
  return
      [f = std::move(f)](const auto& inner) { return control_monad_reader_class::local(f, inner); };
}

template <class E>
auto constEnv(E r) {
  return [r = std::move(r)](const E&) { return r; };
}

}  // namespace detail

template <class R>
struct MonadReader<platform::FunctionK<R>> {
  using env_type = std::decay_t<R>;
  static std::function<env_type(R)> ask() {
    return [](R r) -> env_type { return r; };
  }
  template <class G>
  static auto reader(G g) {
    using B = std::decay_t<std::invoke_result_t<const G&, const env_type&>>;
    return std::function<B(R)>(std::move(g));
  }
  template <class F, class A>
  static std::function<A(R)> local(F f, const std::function<A(R)>& m) {
    return [f = std::move(f), m](R r) { return m(f(r)); };
  }
};

template <class R, class MK>
struct MonadReader<platform::ReaderTK<R, MK>> {
  using env_type = R;
  static auto ask() { return platform::ReaderTK<R, MK>::ask(); }
  template <class G>
  static auto reader(G g) {
    return platform::ReaderTK<R, MK>::reader(std::move(g));
  }
  template <class F, class A>
  static platform::ReaderT<R, MK, A> local(F f, const platform::ReaderT<R, MK, A>& m) {
    return platform::withReaderT(std::move(f), m);
  }
};
template <class R, class W, class S, class MK>
struct MonadReader<platform::RWSTK<R, W, S, MK>>
    : detail::OwnReader<platform::RWSTK<R, W, S, MK>, R> {};
template <class R, class W, class S, class MK>
struct MonadReader<platform::StrictRWSTK<R, W, S, MK>>
    : detail::OwnReader<platform::StrictRWSTK<R, W, S, MK>, R> {};
template <class R, class W, class S, class MK>
struct MonadReader<platform::CPSRWSTK<R, W, S, MK>>
    : detail::OwnReader<platform::CPSRWSTK<R, W, S, MK>, R> {};

// ContT: the part of m before it calls its continuation sees f(r); the continuation runs under a
// `local` that restores r.
template <class R0, class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::ContTK<R0, MK>> : detail::LiftedReader<platform::ContTK<R0, MK>> {
  using E = typename MonadReader<MK>::env_type;
  template <class F, class A>
  static platform::ContT<R0, MK, A> local(F f, const platform::ContT<R0, MK, A>& m) {
    return platform::ContT<R0, MK, A>([f = std::move(f), m](const auto& c) {
      return platform::bind(control_monad_reader_class::ask<MK>(), [f, m, c](const E& r) {
        return control_monad_reader_class::local(f, platform::runContT(m, [c, r](const A& a) {
                                                   return control_monad_reader_class::local(
                                                       detail::constEnv(r), c(a));
                                                 }));
      });
    });
  }
};

// SelectT: as ContT, with the ranking function as the continuation.
template <class R0, class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::SelectTK<R0, MK>> : detail::LiftedReader<platform::SelectTK<R0, MK>> {
  using E = typename MonadReader<MK>::env_type;
  template <class F, class A>
  static platform::SelectT<R0, MK, A> local(F f, const platform::SelectT<R0, MK, A>& m) {
    using Rank = typename platform::SelectT<R0, MK, A>::Rank;
    return platform::SelectT<R0, MK, A>([f = std::move(f), m](const Rank& c) {
      return platform::bind(control_monad_reader_class::ask<MK>(), [f, m, c](const E& r) {
        return control_monad_reader_class::local(f, platform::runSelectT(m, [c, r](const A& a) {
                                                   return control_monad_reader_class::local(
                                                       detail::constEnv(r), c(a));
                                                 }));
      });
    });
  }
};

template <class E0, class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::ExceptTK<E0, MK>> : detail::LiftedReader<platform::ExceptTK<E0, MK>> {
  template <class F, class A>
  static platform::ExceptT<E0, MK, A> local(F f, const platform::ExceptT<E0, MK, A>& m) {
    return platform::mapExceptT(detail::innerLocal(std::move(f)), m);
  }
};
template <class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::IdentityTK<MK>> : detail::LiftedReader<platform::IdentityTK<MK>> {
  template <class F, class A>
  static platform::IdentityT<MK, A> local(F f, const platform::IdentityT<MK, A>& m) {
    return platform::mapIdentityT(detail::innerLocal(std::move(f)), m);
  }
};
template <class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::MaybeTK<MK>> : detail::LiftedReader<platform::MaybeTK<MK>> {
  template <class F, class A>
  static platform::MaybeT<MK, A> local(F f, const platform::MaybeT<MK, A>& m) {
    return platform::mapMaybeT(detail::innerLocal(std::move(f)), m);
  }
};
template <class S, class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::StateTK<S, MK>> : detail::LiftedReader<platform::StateTK<S, MK>> {
  template <class F, class M>
  static M local(F f, const M& m) {
    return platform::mapStateT(detail::innerLocal(std::move(f)), m);
  }
};
template <class S, class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::StrictStateTK<S, MK>>
    : detail::LiftedReader<platform::StrictStateTK<S, MK>> {
  template <class F, class M>
  static M local(F f, const M& m) {
    return platform::mapStateT(detail::innerLocal(std::move(f)), m);
  }
};
// The three writer forms: `mapWriterT` of the inner `local` runs m from the empty log under it and
// appends what m wrote to the log so far.
namespace detail {
template <class K>
struct WriterLocal : LiftedReader<K> {
  template <class F, class M>
  static M local(F f, const M& m) {
    return platform::mapWriterT(innerLocal(std::move(f)), m);
  }
};
}  // namespace detail
template <class W, class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::WriterTK<W, MK>> : detail::WriterLocal<platform::WriterTK<W, MK>> {};
template <class W, class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::StrictWriterTK<W, MK>>
    : detail::WriterLocal<platform::StrictWriterTK<W, MK>> {};
template <class W, class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::CPSWriterTK<W, MK>>
    : detail::WriterLocal<platform::CPSWriterTK<W, MK>> {};
template <class W, class MK>
  requires IsMonadReader<MK>
struct MonadReader<platform::AccumTK<W, MK>> : detail::LiftedReader<platform::AccumTK<W, MK>> {
  template <class F, class A>
  static platform::AccumT<W, MK, A> local(F f, const platform::AccumT<W, MK, A>& m) {
    return platform::mapAccumT(detail::innerLocal(std::move(f)), m);
  }
};

extern template struct MonadReader<platform::ReaderTK<platform::Int, platform::IdentityK>>;
extern template struct MonadReader<platform::ReaderTK<platform::String, platform::IOK>>;

}  // namespace foundry::control_monad_reader_class

// ---- Type reflection --------------------------------------------------------------------------
// `MonadReader` reflects as "MonadReader" in module Control.Monad.Reader.Class of effectkit, of
// kind Type -> (Type -> Type) -> Constraint: the environment type, then the computation.
#include "Control/Monad/detail/Reflection.hpp"

namespace foundry::platform {
template <>
struct TypeableCon<control_monad_reader_class::MonadReader> {
  static TyCon tyCon() {
    return effectkit_detail::interfaceCon(U"Control.Monad.Reader.Class", U"MonadReader",
                                          {kindRepType(), effectkit_detail::computationKind()});
  }
};
}  // namespace foundry::platform
