/*
 * Gives the header's reflection templates for `EnvT` their non-template parts: the data type, its
 * constructor, the `gunfold` error and the type constructor.
 */
#include "Control/Comonad/Trans/Env.hpp"

#include <platform/core/exception.hpp>

namespace foundry {
namespace control_comonad_trans_env {

namespace {
constexpr platform::SrcLoc kGunfoldSite{"focuswrap", "Control.Comonad.Trans.Env",
                                        "src/Control/Comonad/Trans/Env", 124, 14, 124, 19};
}  // namespace

const platform::DataType& envTDataType() {
  // Never deleted, so the returned reference stays valid even during static destruction.
  static const platform::DataType* const type = new platform::DataType(platform::mkDataType(
      U"Control.Comonad.Trans.Env.EnvT", {platform::ConstrSpec{U"EnvT", {}, platform::Fixity::Prefix}}));
  return *type;
}

const platform::Constr& envTConstr() {
  // Indices count from 1, and the header's `gunfold` tests for the same 1, so adding or reordering
  // constructors means changing both.
  static const platform::Constr* const con = new platform::Constr(platform::indexConstr(envTDataType(), 1));
  return *con;
}

namespace detail {
void gunfoldOtherIndex() { platform::error(U"gunfold", platform::CallStack{{U"error", kGunfoldSite}}); }
}  // namespace detail

}  // namespace control_comonad_trans_env

namespace platform {

// EnvT :: Type -> (Type -> Type) -> Type -> Type
TyCon TypeableCon<control_comonad_trans_env::EnvT>::tyCon() {
  const KindRep& type = kindRepType();
  // The kinds follow the order in which `Typeable` applies E, WK and A; WK takes a type itself,
  // hence the nested arrow.
  return mkTyCon(U"focuswrap", U"Control.Comonad.Trans.Env", U"EnvT", 0,
                 kindRepArrows({type, KindRepFun(type, type), type}, type));
}

}  // namespace platform
}  // namespace foundry
