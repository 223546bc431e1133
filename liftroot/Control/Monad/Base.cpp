/*
 * Instantiates two common liftings of `IO<Unit>`, into IO itself and through one reader layer, and
 * builds the reflected name and kind of `MonadBase`.
 */
#include "Control/Monad/Base.hpp"

namespace foundry {
namespace control_monad_base {

// The common liftings, built once in the library.
template auto liftBase<platform::IOK, platform::IO<platform::Unit>>(const platform::IO<platform::Unit>&);
template auto liftBase<platform::ReaderTK<platform::Int, platform::IOK>, platform::IO<platform::Unit>>(
    const platform::IO<platform::Unit>&);

}  // namespace control_monad_base

platform::TyCon platform::TypeableCon<control_monad_base::MonadBase>::tyCon() {
  // The kind Type -> Type, used for both of the class's parameters.
  KindRep computation = KindRepFun(kindRepType(), kindRepType());
  return mkTyCon(U"liftroot", U"Control.Monad.Base", U"MonadBase", 0,
                 kindRepArrows({computation, computation}, kindRepConstraint()));
}
}  // namespace foundry
