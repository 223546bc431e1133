// platform/control/transformers/maybe.hpp
//
// The optional-result transformer: `MaybeT<MK, A>` is an inner computation of MK giving
// `Maybe<A>`; `Nothing` ends the computation.
//
//   using K = platform::MaybeTK<platform::IdentityK>;
//   auto none = K::nothing<int>();
//   auto m = platform::bind(none, [](int x) { return platform::pure<K>(x + 1); });
//   platform::runIdentity(platform::runMaybeT(m));                            // Nothing
//   platform::runIdentity(platform::runMaybeT(platform::pure<K>(3)));         // Just 3
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

// GCC (at low optimisation levels) reports moving the empty optional value that `nothing` and
// `bind` hand to the inner `pure` as a read of uninitialised memory: a known false positive.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace platform {

struct MaybeTT;

template <class MK, class A>
struct MaybeT {
  Of<MK, Maybe<A>> run;
};

template <class MK>
struct MaybeTK {
  template <class A>
  using of = MaybeT<MK, A>;
  using inner = MK;
  using trans = MaybeTT;
  // The computation that ends with `Nothing`.
  template <class A>
  static MaybeT<MK, A> nothing() {
    return {Applicative<MK>::pure(Maybe<A>(std::nullopt))};
  }
};
struct MaybeTT {
  template <class MK>
  using on = MaybeTK<MK>;
};
template <class MK, class A>
struct KindOf<MaybeT<MK, A>> {
  using type = MaybeTK<MK>;
  using value = A;
};

template <class MK, class A>
const Of<MK, Maybe<A>>& runMaybeT(const MaybeT<MK, A>& m) {
  return m.run;
}

// The computation whose inner computation is f of m's.
template <class F, class MK, class A>
auto mapMaybeT(F f, const MaybeT<MK, A>& m) {
  using NB = std::decay_t<std::invoke_result_t<const F&, const Of<MK, Maybe<A>>&>>;
  return MaybeT<KindOf_t<NB>, typename ValueOf_t<NB>::value_type>{f(m.run)};
}

template <class MK>
struct Functor<MaybeTK<MK>> {
  template <class F, class A>
  static MaybeT<MK, ResultOf<F, A>> fmap(F f, const MaybeT<MK, A>& m) {
    return {Functor<MK>::fmap(
        [f = std::move(f)](const Maybe<A>& x) -> Maybe<ResultOf<F, A>> {
          if (!x) return std::nullopt;
          return f(*x);
        },
        m.run)};
  }
};
template <class MK>
struct Applicative<MaybeTK<MK>> {
  template <class A>
  static MaybeT<MK, std::decay_t<A>> pure(A&& a) {
    return {Applicative<MK>::pure(Maybe<std::decay_t<A>>(std::forward<A>(a)))};
  }
};
template <class MK>
struct Monad<MaybeTK<MK>> {
  template <class A, class F>
  static auto bind(const MaybeT<MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<MB>;
    return MB{Monad<MK>::bind(m.run, [k = std::move(k)](const Maybe<A>& x) {
      if (!x) return MaybeTK<MK>::template nothing<B>().run;
      return k(*x).run;
    })};
  }
};

template <>
struct MonadTrans<MaybeTT> {
  template <class MA>
  static MaybeT<KindOf_t<MA>, ValueOf_t<MA>> lift(const MA& m) {
    using A = ValueOf_t<MA>;
    return {Functor<KindOf_t<MA>>::fmap([](const A& a) { return Maybe<A>(a); }, m)};
  }
};

}  // namespace platform

#pragma GCC diagnostic pop
