// platform/control/transformers/identity.hpp
//
// The identity transformer: `IdentityT<MK, A>` is an inner computation of MK, unchanged; it adds no
// effect of its own.
//
//   using K = platform::IdentityTK<platform::MaybeK>;
//   auto m = platform::lift<platform::IdentityTT>(platform::Just(3));      // IdentityT<MaybeK, int>
//   platform::runIdentityT(platform::fmap([](int x) { return x + 1; }, m));  // Just 4
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/trans.hpp>
#include <platform/core/monad.hpp>

namespace platform {

struct IdentityTT;

template <class MK, class A>
struct IdentityT {
  Of<MK, A> run;
};

template <class MK>
struct IdentityTK {
  template <class A>
  using of = IdentityT<MK, A>;
  using inner = MK;
  using trans = IdentityTT;
};
struct IdentityTT {
  template <class MK>
  using on = IdentityTK<MK>;
};
template <class MK, class A>
struct KindOf<IdentityT<MK, A>> {
  using type = IdentityTK<MK>;
  using value = A;
};

template <class MK, class A>
const Of<MK, A>& runIdentityT(const IdentityT<MK, A>& m) {
  return m.run;
}

// The computation whose inner computation is f of m's.
template <class F, class MK, class A>
auto mapIdentityT(F f, const IdentityT<MK, A>& m) {
  using NB = std::decay_t<std::invoke_result_t<const F&, const Of<MK, A>&>>;
  return IdentityT<KindOf_t<NB>, ValueOf_t<NB>>{f(m.run)};
}

template <class MK>
struct Functor<IdentityTK<MK>> {
  template <class F, class A>
  static IdentityT<MK, ResultOf<F, A>> fmap(F&& f, const IdentityT<MK, A>& m) {
    return {Functor<MK>::fmap(std::forward<F>(f), m.run)};
  }
};
template <class MK>
struct Applicative<IdentityTK<MK>> {
  template <class A>
  static IdentityT<MK, std::decay_t<A>> pure(A&& a) {
    return {Applicative<MK>::pure(std::forward<A>(a))};
  }
};
template <class MK>
struct Monad<IdentityTK<MK>> {
  template <class A, class F>
  static auto bind(const IdentityT<MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return MB{Monad<MK>::bind(m.run, [k = std::move(k)](const A& a) { return k(a).run; })};
  }
};

template <>
struct MonadTrans<IdentityTT> {
  template <class MA>
  static IdentityT<KindOf_t<MA>, ValueOf_t<MA>> lift(const MA& m) {
    return {m};
  }
};

}  // namespace platform
