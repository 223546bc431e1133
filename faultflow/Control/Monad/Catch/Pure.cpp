/*
 * Builds the non-template values behind `CatchT`: the failures its `fail` and `empty` wrap in
 * `Left`, the call stack `mfix` aborts with, and its runtime type descriptor.
 */
#include "Control/Monad/Catch/Pure.hpp"

namespace foundry {
namespace control_monad_catch_pure::detail {

SomeException failure(const platform::String& message) {
  return SomeException::of(platform::userError(message));
}

const SomeException& emptyFailure() {
  // Built on first use, thread-safely, and never freed, so the reference stays valid even during
  // static destruction.
  static const auto* e = new SomeException(SomeException::of(platform::userError(U"")));
  return *e;
}

const platform::CallStack& mfixCallStack() {
  static constexpr platform::SrcLoc at{"faultflow", "Control.Monad.Catch.Pure",
                                       "Control/Monad/Catch/Pure", 130, 16, 130, 21};
  static const auto* cs = new platform::CallStack{{U"error", at}};
  return *cs;
}

}  // namespace control_monad_catch_pure::detail

platform::TyCon platform::TypeableCon<control_monad_catch_pure::CatchT>::tyCon() {
  // One kind per parameter: a function kind for `MK`, then a plain type for `A`.
  return mkTyCon(U"faultflow", U"Control.Monad.Catch.Pure", U"CatchT", 0,
                 kindRepArrows({KindRepFun(kindRepType(), kindRepType()), kindRepType()}, kindRepType()));
}
}  // namespace foundry
