// Data.Functor.Composition
//
// `Composition`: convert between a composed-functor wrapper o f g x (a class template of two
// constructor tags and a type) and the nested structure f (g x) it holds. An implementation is
// keyed on the wrapper's template and gives `decompose(c)` and `compose<F, G, X>(nested)`.
//
//   namespace platform = foundry::platform;
//   namespace composition = foundry::data_functor_composition;
//   using platform::Compose; using platform::ListK; using platform::MaybeK;
//   Compose<ListK, MaybeK, int> c{{platform::Just(1)}};
//   composition::decompose(c);                                             // {Just 1}
//   composition::compose<Compose>(std::vector<std::optional<int>>{});      // Compose {}
#pragma once

#include <platform/core/functors.hpp>
#include <platform/core/monad.hpp>

namespace foundry::data_functor_composition {

template <template <class, class, class> class O>
struct Composition;

// The nested structure c holds.
template <template <class, class, class> class O, class F, class G, class X>
auto decompose(const O<F, G, X>& c) {
  return Composition<O>::decompose(c);
}
// The wrapper O around a nested structure; its tags and type are those of the structure.
template <template <class, class, class> class O, class FGX>
auto compose(const FGX& nested) {
  using F = platform::KindOf_t<FGX>;
  using GX = platform::ValueOf_t<FGX>;
  return Composition<O>::template compose<F, platform::KindOf_t<GX>, platform::ValueOf_t<GX>>(nested);
}

// `Compose`: `getCompose` and the constructor; neither examines the structure.
template <>
struct Composition<platform::Compose> {
  template <class F, class G, class X>
  static platform::Of<F, platform::Of<G, X>> decompose(const platform::Compose<F, G, X>& c) {
    return c.getCompose;
  }
  template <class F, class G, class X>
  static platform::Compose<F, G, X> compose(const platform::Of<F, platform::Of<G, X>>& nested) {
    return {nested};
  }
};

}  // namespace foundry::data_functor_composition
