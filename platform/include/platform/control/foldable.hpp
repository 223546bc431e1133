// platform/control/foldable.hpp
//
// `Foldable` and `Traversable` of the control layer's containers: `Identity` (its one value) and
// `IdentityT<MK, A>` (the inner computation's elements, in its order, where MK is foldable or
// traversable itself).
//
//   namespace platform = foundry::platform;
//   platform::toList(platform::Identity<int>{3});                             // {3}
//   platform::IdentityT<platform::ListK, int> t(std::vector<int>{1, 2});
//   platform::toList(t);                                                      // {1, 2}
#pragma once

#include <utility>

#include <platform/control/identity.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

template <>
struct Foldable<IdentityK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const Identity<A>& x) {
    return f(x.value, std::move(z));
  }
};
template <>
struct Traversable<IdentityK> {
  template <class AK, class F, class A>
  static auto traverse(F&& f, const Identity<A>& x) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    return Functor<AK>::fmap([](const B& b) { return Identity<B>{b}; }, f(x.value));
  }
};

template <class MK>
  requires IsFoldable<MK>
struct Foldable<IdentityTK<MK>> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const IdentityT<MK, A>& m) {
    return Foldable<MK>::foldr(std::forward<F>(f), std::move(z), runIdentityT(m));
  }
};
template <class MK>
  requires IsTraversable<MK>
struct Traversable<IdentityTK<MK>> {
  template <class AK, class F, class A>
  static auto traverse(F f, const IdentityT<MK, A>& m) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    return Functor<AK>::fmap([](const Of<MK, B>& x) { return IdentityT<MK, B>(x); },
                             Traversable<MK>::template traverse<AK>(std::move(f), runIdentityT(m)));
  }
};

}  // namespace foundry::platform
