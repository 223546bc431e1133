// Control.Comonad.Hoist.Class
//
// `ComonadHoist`: change the comonad under a transformer layer, keeping the layer (`cohoist`). An
// implementation is keyed on the transformer's tag and gives `static cohoist(t, x)`, where t is a
// conversion of any structure of the old comonad into the new one (a callable taking each element
// type: a generic lambda or a function object with a template call operator). The two comonad
// implementations the interface passes are not needed.
//
//   #include <platform/core/nonempty.hpp>
//   #include <platform/data/tree.hpp>
//   namespace platform = foundry::platform;
//   namespace hoist = foundry::control_comonad_hoist_class;
//   platform::IdentityT<platform::NonEmptyK, int> t(platform::NonEmpty<int>(1, {2}));
//   auto toTree = [](const auto& ne) { return platform::Tree<int>::Node(ne.head()); };
//   platform::runIdentityT(hoist::cohoist(toTree, t)).rootLabel();   // 1
#pragma once

#include <type_traits>

#include <platform/control/transformers/identity.hpp>
#include <platform/core/monad.hpp>

namespace foundry::control_comonad_hoist_class {

template <class TT>
struct ComonadHoist;
template <class TT>
concept IsComonadHoist = requires { sizeof(ComonadHoist<TT>); };

// x's layer over the comonad that t converts x's wrapped structure into.
template <class T, class X>
auto cohoist(const T& t, const X& x) {
  return ComonadHoist<typename platform::KindOf_t<X>::trans>::cohoist(t, x);
}

// `IdentityT`: the converted structure, wrapped.
template <>
struct ComonadHoist<platform::IdentityTT> {
  template <class T, class WK, class A>
  static auto cohoist(const T& t, const platform::IdentityT<WK, A>& x) {
    auto v = t(platform::runIdentityT(x));
    return platform::IdentityT<platform::KindOf_t<decltype(v)>, A>(v);
  }
};

}  // namespace foundry::control_comonad_hoist_class
