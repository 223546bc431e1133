// Control.Comonad.Trans.Class
//
// `ComonadTrans`: strip one transformer layer off a comonad (`lower`). An implementation is keyed
// on the transformer's tag (the `trans` of the transformed comonad's tag, as for the platform's
// computation transformers) and gives `static lower(x)`; the wrapped comonad's implementation
// that the interface passes is found from x's type.
//
//   #include <platform/core/nonempty.hpp>
//   namespace platform = foundry::platform;
//   namespace trans = foundry::control_comonad_trans_class;
//   platform::IdentityT<platform::NonEmptyK, int> t(platform::NonEmpty<int>(1, {2}));
//   trans::lower(t);                                           // 1 :| [2]
#pragma once

#include <platform/control/transformers/identity.hpp>
#include <platform/core/monad.hpp>

namespace foundry::control_comonad_trans_class {

template <class TT>
struct ComonadTrans;
template <class TT>
concept IsComonadTrans = requires { sizeof(ComonadTrans<TT>); };

// The wrapped structure of x, whose tag names its transformer (`trans`).
template <class X>
auto lower(const X& x) {
  return ComonadTrans<typename platform::KindOf_t<X>::trans>::lower(x);
}

// `IdentityT`: the wrapped structure itself.
template <>
struct ComonadTrans<platform::IdentityTT> {
  template <class WK, class A>
  static platform::Of<WK, A> lower(const platform::IdentityT<WK, A>& x) {
    return platform::runIdentityT(x);
  }
};

}  // namespace foundry::control_comonad_trans_class
