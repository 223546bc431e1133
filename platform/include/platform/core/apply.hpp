// platform/core/apply.hpp
//
// `Apply`: application of structures of functions to structures of arguments without a `pure`
// value (the interface of `Applicative` less `pure`). A trait keyed on the constructor's tag that
// requires `Functor` for the same tag, with four operations: `apF` (application), `thenF`
// (sequencing that keeps the right elements), `thenLeftF` (sequencing that keeps the left ones)
// and `liftF2`. The front doors supply the defaults the trait leaves out: `apF` through `liftF2`
// and `liftF2` through `apF`, each calling the trait's own operation (a trait that gives neither
// fails to compile), the sequencing operations through `liftF2`.
//
//   namespace platform = foundry::platform;
//   template <> struct platform::Apply<MyK> { template <class F, class A, class B>
//     static auto liftF2(F f, const My<A>& a, const My<B>& b); };
//   platform::liftF2(std::plus<>(), x, y);          // My's own liftF2
//   platform::thenF(x, y);                          // liftF2 keeping y's elements
#pragma once

#include <type_traits>
#include <utility>

#include <platform/core/monad.hpp>

namespace foundry::platform {

template <class K>
struct Apply;
template <class K>
concept IsApply = IsFunctor<K> && requires { sizeof(Apply<K>); };

// g applied to the elements of fa and fb.
template <class G, class FA, class FB>
auto liftF2(G g, const FA& fa, const FB& fb) {
  using K = KindOf_t<FA>;
  if constexpr (requires { Apply<K>::liftF2(g, fa, fb); }) {
    return Apply<K>::liftF2(std::move(g), fa, fb);
  } else {
    using A = ValueOf_t<FA>;
    auto curried = Functor<K>::fmap(
        [g](const A& a) { return [g, a](const auto& b) { return g(a, b); }; }, fa);
    return Apply<K>::apF(curried, fb);
  }
}
// The functions of ff applied to the arguments of fa.
template <class FF, class FA>
auto apF(const FF& ff, const FA& fa) {
  using K = KindOf_t<FF>;
  if constexpr (requires { Apply<K>::apF(ff, fa); }) {
    return Apply<K>::apF(ff, fa);
  } else {
    return Apply<K>::liftF2([](const auto& f, const auto& a) { return f(a); }, ff, fa);
  }
}
// Both combined, the right elements kept.
template <class FA, class FB>
auto thenF(const FA& fa, const FB& fb) {
  using K = KindOf_t<FA>;
  if constexpr (requires { Apply<K>::thenF(fa, fb); }) {
    return Apply<K>::thenF(fa, fb);
  } else {
    return platform::liftF2([](const auto&, const auto& b) { return b; }, fa, fb);
  }
}
// Both combined, the left elements kept.
template <class FA, class FB>
auto thenLeftF(const FA& fa, const FB& fb) {
  using K = KindOf_t<FA>;
  if constexpr (requires { Apply<K>::thenLeftF(fa, fb); }) {
    return Apply<K>::thenLeftF(fa, fb);
  } else {
    return platform::liftF2([](const auto& a, const auto&) { return a; }, fa, fb);
  }
}

}  // namespace foundry::platform
