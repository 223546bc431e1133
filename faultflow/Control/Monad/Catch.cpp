/*
 * Holds the non-template code behind the header's templates: the display of an exception inside an
 * exit case, and the reflection constructors, which share one package and module name through
 * catchCon and differ in name and kind.
 */
#include "Control/Monad/Catch.hpp"

namespace foundry {
namespace control_monad_catch::detail {

void showExceptionPrec(int d, const SomeException& e, platform::String& out) {
  // Only a platform::Exception can honour d, for instance by adding parentheses at 11; anything
  // else falls through to show(), which ignores d.
  if (const auto* x = e.fromException<platform::Exception>()) {
    x->showsPrec(d, out);
    return;
  }
  out += e.show();
}

}  // namespace control_monad_catch::detail

namespace platform {
namespace {
// Type -> Type, the kind of the K argument taken by Handler and the three interfaces.
KindRep computation() { return KindRepFun(kindRepType(), kindRepType()); }
TyCon catchCon(String name, KindRep kind) {
  return mkTyCon(U"faultflow", U"Control.Monad.Catch", std::move(name), 0, std::move(kind));
}
}  // namespace
TyCon TypeableCon<control_monad_catch::ExitCase>::tyCon() {
  return catchCon(U"ExitCase", KindRepFun(kindRepType(), kindRepType()));
}
TyCon TypeableCon<control_monad_catch::Handler>::tyCon() {
  return catchCon(U"Handler", kindRepArrows({computation(), kindRepType()}, kindRepType()));
}
TyCon TypeableCon<control_monad_catch::MonadThrow>::tyCon() {
  return catchCon(U"MonadThrow", KindRepFun(computation(), kindRepConstraint()));
}
TyCon TypeableCon<control_monad_catch::MonadCatch>::tyCon() {
  return catchCon(U"MonadCatch", KindRepFun(computation(), kindRepConstraint()));
}
TyCon TypeableCon<control_monad_catch::MonadMask>::tyCon() {
  return catchCon(U"MonadMask", KindRepFun(computation(), kindRepConstraint()));
}
}  // namespace platform
}  // namespace foundry
