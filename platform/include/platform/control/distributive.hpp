// platform/control/distributive.hpp
//
// `Distributive`: a constructor g whose structures can be pulled out of any functor f, turning an
// f of g structures into a g of f structures (`distribute`), with `collect`, `distributeM` and
// `collectM`; its implementations for `Identity` and functions (`FunctionK<R>`).
//
//   namespace platform = foundry::platform;
//   std::vector<platform::Identity<int>> xs{{1}, {2}};
//   platform::distribute(xs).value;                                   // {1, 2}
//   std::vector<std::function<int(int)>> fs{[](int r) { return r; }, [](int r) { return -r; }};
//   platform::distribute(fs)(5);                                      // {5, -5}
//
// Implementing `Distributive<K>` (K also a `Functor`): give `distribute(fx)` or `collect(k, fx)`
// (each is the other's default; giving neither fails to compile); `distributeM` and `collectM`
// have defaults here: the monad is used as a functor through `WrappedMonad`.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

#include <platform/control/function.hpp>
#include <platform/control/identity.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

template <class K>
struct Distributive;
template <class K>
concept IsDistributive = IsFunctor<K> && requires { sizeof(Distributive<K>); };

template <class F, class FX>
auto collect(F k, const FX& fx);

// The g structure of the f structures: at each position of g, the f structure of what fx's g
// structures hold there.
template <class FX>
auto distribute(const FX& fx) {
  using GK = KindOf_t<ValueOf_t<FX>>;
  if constexpr (requires { Distributive<GK>::distribute(fx); }) {
    return Distributive<GK>::distribute(fx);
  } else {
    return Distributive<GK>::collect([](const ValueOf_t<FX>& g) { return g; }, fx);
  }
}

// `distribute` of k mapped over fx.
template <class F, class FX>
auto collect(F k, const FX& fx) {
  using GK = KindOf_t<ResultOf<F, ValueOf_t<FX>>>;
  if constexpr (requires { Distributive<GK>::collect(k, fx); }) {
    return Distributive<GK>::collect(std::move(k), fx);
  } else {
    return platform::distribute(Functor<KindOf_t<FX>>::fmap(std::move(k), fx));
  }
}

// `distribute` over a computation of a monad, used as a functor.
template <class MX>
auto distributeM(const MX& mx) {
  using MK = KindOf_t<MX>;
  using GA = ValueOf_t<MX>;
  using GK = KindOf_t<GA>;
  if constexpr (requires { Distributive<GK>::distributeM(mx); }) {
    return Distributive<GK>::distributeM(mx);
  } else {
    using A = ValueOf_t<GA>;
    auto pulled = platform::distribute(WrappedMonad<MK, GA>{mx});
    return Functor<GK>::fmap([](const WrappedMonad<MK, A>& w) { return w.unwrapMonad; }, pulled);
  }
}

// `distributeM` of k mapped over mx.
template <class F, class MX>
auto collectM(F k, const MX& mx) {
  using GK = KindOf_t<ResultOf<F, ValueOf_t<MX>>>;
  if constexpr (requires { Distributive<GK>::collectM(k, mx); }) {
    return Distributive<GK>::collectM(std::move(k), mx);
  } else {
    return platform::distributeM(Functor<KindOf_t<MX>>::fmap(std::move(k), mx));
  }
}

// ---- Implementations --------------------------------------------------------------------------

template <>
struct Distributive<IdentityK> {
  template <class FX>
  static auto distribute(const FX& fx) {
    using A = ValueOf_t<ValueOf_t<FX>>;
    auto inner = Functor<KindOf_t<FX>>::fmap([](const Identity<A>& x) { return x.value; }, fx);
    return Identity<decltype(inner)>{std::move(inner)};
  }
};

// At r, the f structure of each function applied to r.
template <class R>
struct Distributive<FunctionK<R>> {
  template <class FX>
  static auto distribute(const FX& fx) {
    using A = ValueOf_t<ValueOf_t<FX>>;
    using FA = Of<KindOf_t<FX>, A>;
    return std::function<FA(R)>([fx](R r) -> FA {
      std::decay_t<R> at(r);
      return Functor<KindOf_t<FX>>::fmap([at](const std::function<A(R)>& g) { return g(at); }, fx);
    });
  }
};

}  // namespace foundry::platform
