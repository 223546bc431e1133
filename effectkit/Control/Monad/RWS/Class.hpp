// Control.Monad.RWS.Class
//
// `MonadRWS<K>`: computations of the tag K that are at once a reader, a writer and a state holder.
// It has no operations of its own: it names the three interfaces of K (`reader`, `writer`,
// `state`) and their types, so that code can ask for all three at once. Implemented for the three
// `RWST` forms and passed through `ExceptT`, `IdentityT` and `MaybeT`.
//
//   namespace platform = foundry::platform;
//   namespace reader_class = foundry::control_monad_reader_class;
//   namespace rws_class = foundry::control_monad_rws_class;
//   namespace state_class = foundry::control_monad_state_class;
//   namespace writer_class = foundry::control_monad_writer_class;
//   template <class K> requires rws_class::IsMonadRWS<K>
//   auto step() {   // reads, logs and counts in one computation
//     return platform::bind(reader_class::ask<K>(), [](int r) {
//       return platform::then(writer_class::tell<K>(U"step"),
//                             state_class::modify<K>([r](int s) { return s + r; }));
//     });
//   }
#pragma once

#include <platform/control/transformers/except.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/maybe.hpp>
#include <platform/control/transformers/rws.hpp>

#include "Control/Monad/Reader/Class.hpp"
#include "Control/Monad/State/Class.hpp"
#include "Control/Monad/Writer/Class.hpp"

namespace foundry::control_monad_rws_class {

template <class K>
struct MonadRWS;

template <class K>
concept IsMonadRWS =
    requires { sizeof(MonadRWS<K>); } && control_monad_reader_class::IsMonadReader<K> &&
    control_monad_writer_class::IsMonadWriter<K> && control_monad_state_class::IsMonadState<K>;

namespace detail {
// The bundle of K's reader, writer and state implementations.
template <class K>
struct Bundle {
  using reader = control_monad_reader_class::MonadReader<K>;
  using writer = control_monad_writer_class::MonadWriter<K>;
  using state = control_monad_state_class::MonadState<K>;
  using env_type = typename reader::env_type;
  using log_type = typename writer::log_type;
  using state_type = typename state::state_type;
};
}  // namespace detail

template <class R, platform::IsMonoid W, class S, class MK>
struct MonadRWS<platform::RWSTK<R, W, S, MK>> : detail::Bundle<platform::RWSTK<R, W, S, MK>> {};
template <class R, platform::IsMonoid W, class S, class MK>
struct MonadRWS<platform::StrictRWSTK<R, W, S, MK>>
    : detail::Bundle<platform::StrictRWSTK<R, W, S, MK>> {};
template <class R, platform::IsMonoid W, class S, class MK>
struct MonadRWS<platform::CPSRWSTK<R, W, S, MK>> : detail::Bundle<platform::CPSRWSTK<R, W, S, MK>> {
};
template <class E, class MK>
  requires IsMonadRWS<MK>
struct MonadRWS<platform::ExceptTK<E, MK>> : detail::Bundle<platform::ExceptTK<E, MK>> {};
template <class MK>
  requires IsMonadRWS<MK>
struct MonadRWS<platform::IdentityTK<MK>> : detail::Bundle<platform::IdentityTK<MK>> {};
template <class MK>
  requires IsMonadRWS<MK>
struct MonadRWS<platform::MaybeTK<MK>> : detail::Bundle<platform::MaybeTK<MK>> {};

}  // namespace foundry::control_monad_rws_class

// ---- Type reflection --------------------------------------------------------------------------
// `MonadRWS` reflects as "MonadRWS" in module Control.Monad.RWS.Class of effectkit, of kind
// Type -> Type -> Type -> (Type -> Type) -> Constraint: the environment, log and state types, then
// the computation.
#include "Control/Monad/detail/Reflection.hpp"

namespace foundry::platform {
template <>
struct TypeableCon<control_monad_rws_class::MonadRWS> {
  static TyCon tyCon() {
    return effectkit_detail::interfaceCon(
        U"Control.Monad.RWS.Class", U"MonadRWS",
        {kindRepType(), kindRepType(), kindRepType(), effectkit_detail::computationKind()});
  }
};
}  // namespace foundry::platform
