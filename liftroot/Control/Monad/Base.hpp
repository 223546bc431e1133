// Control.Monad.Base
//
// `MonadBase<K>`: lifting a computation of K's base (the innermost computation of a transformer
// stack; a platform computation is its own base) into K in one step, however many layers lie
// between. Each transformer row lifts through the layer below, then through its own `lift`.
//
//   namespace b = foundry::control_monad_base;
//   namespace platform = foundry::platform;
//   using K = platform::StateTK<int, platform::ReaderTK<char, platform::IOK>>;
//   auto m = b::liftBase<K>(platform::io([] { return 5; }));          // StateT over ReaderT over IO
//   using Below = b::Base<K>;                                        // platform::IOK
//   b::liftBaseDefault<platform::MaybeTT, K>(platform::io([] { return 1; }));   // MaybeT over K
//
// The rows: `IO`, `STM`, both state-thread forms (`ST`, `LazyST`), `Maybe`, `Either`, lists,
// reader functions and `Identity` are their own bases (lifting is the identity); `IdentityT`,
// `MaybeT`, `ExceptT`, `ReaderT`, `StateT`, `WriterT` and `RWST` (every form), `AccumT`, `ContT`
// and `SelectT` lift through themselves.
// Stateless; everything may be used from any thread.
#pragma once

#include <type_traits>

#include <platform/control/function.hpp>
#include <platform/control/identity.hpp>
#include <platform/control/io.hpp>
#include <platform/control/st_computation.hpp>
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
#include <platform/core/monad.hpp>
#include <platform/reflect/typeable.hpp>
#include <platform/system/stm.hpp>

namespace foundry {
namespace control_monad_base {

// `MonadBase<K>`: `using base = B;` (the base tag) and `liftBase(m)`, m a computation of B.
// Required: `Applicative` and `Monad` of B and of K.
template <class K>
struct MonadBase;
template <class K>
concept IsMonadBase = requires { typename MonadBase<K>::base; };

// The base tag of K.
template <class K>
using Base = typename MonadBase<K>::base;

template <class K, class MB>
auto liftBase(const MB& m) {
  return MonadBase<K>::liftBase(m);
}

// The lifting for a transformer TT over MK that has no row here: TT's `lift` of MK's `liftBase`.
template <class TT, class MK, class MB>
auto liftBaseDefault(const MB& m) {
  return platform::MonadTrans<TT>::lift(MonadBase<MK>::liftBase(m));
}

namespace detail {
template <class K>
struct Identity {
  using base = K;
  template <class M>
  static M liftBase(const M& m) {
    return m;
  }
};
// The platform's transformer tags (the lifting rows).
template <class K>
inline constexpr bool isRow = false;
template <class MK>
inline constexpr bool isRow<platform::IdentityTK<MK>> = true;
template <class MK>
inline constexpr bool isRow<platform::MaybeTK<MK>> = true;
template <class E, class MK>
inline constexpr bool isRow<platform::ExceptTK<E, MK>> = true;
template <class R, class MK>
inline constexpr bool isRow<platform::ReaderTK<R, MK>> = true;
template <class S, class MK>
inline constexpr bool isRow<platform::StateTK<S, MK>> = true;
template <class S, class MK>
inline constexpr bool isRow<platform::StrictStateTK<S, MK>> = true;
template <class W, class MK>
inline constexpr bool isRow<platform::WriterTK<W, MK>> = true;
template <class W, class MK>
inline constexpr bool isRow<platform::StrictWriterTK<W, MK>> = true;
template <class W, class MK>
inline constexpr bool isRow<platform::CPSWriterTK<W, MK>> = true;
template <class R, class W, class S, class MK>
inline constexpr bool isRow<platform::RWSTK<R, W, S, MK>> = true;
template <class R, class W, class S, class MK>
inline constexpr bool isRow<platform::StrictRWSTK<R, W, S, MK>> = true;
template <class R, class W, class S, class MK>
inline constexpr bool isRow<platform::CPSRWSTK<R, W, S, MK>> = true;
template <class W, class MK>
inline constexpr bool isRow<platform::AccumTK<W, MK>> = true;
template <class R, class MK>
inline constexpr bool isRow<platform::ContTK<R, MK>> = true;
template <class R, class MK>
inline constexpr bool isRow<platform::SelectTK<R, MK>> = true;
}  // namespace detail

template <>
struct MonadBase<platform::IOK> : detail::Identity<platform::IOK> {};
template <>
struct MonadBase<platform::STMK> : detail::Identity<platform::STMK> {};
template <>
struct MonadBase<platform::MaybeK> : detail::Identity<platform::MaybeK> {};
template <class E>
struct MonadBase<platform::EitherK<E>> : detail::Identity<platform::EitherK<E>> {};
template <>
struct MonadBase<platform::ListK> : detail::Identity<platform::ListK> {};
template <class R>
struct MonadBase<platform::FunctionK<R>> : detail::Identity<platform::FunctionK<R>> {};
template <>
struct MonadBase<platform::IdentityK> : detail::Identity<platform::IdentityK> {};
template <class S>
struct MonadBase<platform::STK<S>> : detail::Identity<platform::STK<S>> {};
template <class S>
struct MonadBase<platform::LazySTK<S>> : detail::Identity<platform::LazySTK<S>> {};

// A transformer over MK: the base of MK; the inner lifted computation made once per call and
// shared by every run of the result.
template <class K>
  requires detail::isRow<K> && IsMonadBase<typename K::inner>
struct MonadBase<K> {
  using base = Base<typename K::inner>;
  template <class MB>
  static auto liftBase(const MB& m) {
    return liftBaseDefault<typename K::trans, typename K::inner>(m);
  }
};

}  // namespace control_monad_base

// "MonadBase" in module Control.Monad.Base of liftroot, of kind
// (Type -> Type) -> (Type -> Type) -> Constraint.
template <>
struct platform::TypeableCon<control_monad_base::MonadBase> {
  static TyCon tyCon();
};
}  // namespace foundry
