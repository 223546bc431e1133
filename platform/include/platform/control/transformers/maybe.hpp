// platform/control/transformers/maybe.hpp
//
// The optional-result transformer: `MaybeT<MK, A>` is an inner computation of MK giving
// `Maybe<A>`; `Nothing` ends the computation. Its binds build on MK when MK is trampolined (`IO`,
// any transformer) and on MK's deferred form otherwise, so a chain of binds of any length runs
// with constant C++ stack depth.
//
//   namespace platform = foundry::platform;
//   using K = platform::MaybeTK<platform::IdentityK>;
//   auto none = K::nothing<int>();
//   auto m = platform::bind(none, [](int x) { return platform::pure<K>(x + 1); });
//   platform::runIdentity(platform::runMaybeT(m));                            // Nothing
//   platform::runIdentity(platform::runMaybeT(platform::pure<K>(3)));         // Just 3
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/base.hpp>
#include <platform/core/monad.hpp>

// GCC (at low optimisation levels) reports moving the empty optional value that `nothing` and
// `bind` hand to the inner `pure` as a read of uninitialised memory: a known false positive.
// (clang has no such warning, and would warn of the unknown name.)
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace foundry::platform {

struct MaybeTT;

template <class MK, class A>
class MaybeT {
 public:
  // The computation it builds on (MK, or MK's deferred form), giving the optional result.
  using body_type = Of<detail::threaded::BaseOf<MK>, Maybe<A>>;
  // The computation whose result is that of the inner computation m.
  explicit MaybeT(const Of<MK, Maybe<A>>& m) : body_(detail::threaded::liftBase<MK, Maybe<A>>(m)) {}
  MaybeT(detail::threaded::FromBody, body_type b) : body_(std::move(b)) {}
  const body_type& body() const noexcept { return body_; }

 private:
  body_type body_;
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
    return {detail::threaded::FromBody{},
            Applicative<detail::threaded::BaseOf<MK>>::pure(Maybe<A>(std::nullopt))};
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

// Over a peelable computation, a step of an engine computation that gives a `MaybeT` runs the
// `MaybeT`'s graph in its own run.
template <class PK>
  requires detail::IsPeelable<PK>
struct detail::threaded::Splice<MaybeTK<PK>> {
  using peeled = PK;
  using stop_type = Unit;
  template <class Y>
  using outcome = Maybe<Y>;
  template <class Y>
  static const NodeRef& node(const MaybeT<PK, Y>& m) {
    return m.body().node();
  }
  template <class Y>
  static const Y* value(const Maybe<Y>& o) {
    return o ? &*o : nullptr;
  }
  template <class Y>
  static Unit stopOf(const Maybe<Y>&) {
    return unit;
  }
  template <class B>
  static MaybeT<PK, B> stop(const Unit&) {
    return MaybeTK<PK>::template nothing<B>();
  }
  template <class B>
  static MaybeT<PK, B> stopBelow(const typename Peel<PK>::stop_type& s) {
    return MaybeT<PK, B>(Peel<PK>::template stop<Maybe<B>>(s));
  }
};

// The inner computation giving m's optional result.
template <class MK, class A>
Of<MK, Maybe<A>> runMaybeT(const MaybeT<MK, A>& m) {
  return detail::threaded::lowerBase<MK, Maybe<A>>(m.body());
}

// The computation whose inner computation is f of m's.
template <class F, class MK, class A>
auto mapMaybeT(F f, const MaybeT<MK, A>& m) {
  using Mapped = std::decay_t<std::invoke_result_t<const F&, Of<MK, Maybe<A>>>>;
  return MaybeT<KindOf_t<Mapped>, typename ValueOf_t<Mapped>::value_type>(f(runMaybeT(m)));
}

template <class MK>
struct Functor<MaybeTK<MK>> {
  template <class F, class A>
  static MaybeT<MK, ResultOf<F, A>> fmap(F f, const MaybeT<MK, A>& m) {
    return {detail::threaded::FromBody{},
            Functor<detail::threaded::BaseOf<MK>>::fmap(
                [f = std::move(f)](const Maybe<A>& x) -> Maybe<ResultOf<F, A>> {
                  if (!x) return std::nullopt;
                  return f(*x);
                },
                m.body())};
  }
};
template <class MK>
struct Applicative<MaybeTK<MK>> {
  template <class A>
  static MaybeT<MK, std::decay_t<A>> pure(A&& a) {
    return {detail::threaded::FromBody{}, Applicative<detail::threaded::BaseOf<MK>>::pure(
                                              Maybe<std::decay_t<A>>(std::forward<A>(a)))};
  }
};
template <class MK>
struct Monad<MaybeTK<MK>> {
  template <class A, class F>
  static auto bind(const MaybeT<MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    using B = ValueOf_t<MB>;
    return MB(
        detail::threaded::FromBody{},
        Monad<detail::threaded::BaseOf<MK>>::bind(m.body(), [k = std::move(k)](const Maybe<A>& x) {
          if (!x) return MaybeTK<MK>::template nothing<B>().body();
          return k(*x).body();
        }));
  }
  template <class A, class B>
  static MaybeT<MK, B> then(const MaybeT<MK, A>& m, const MaybeT<MK, B>& n) {
    return bind(m, [n](const A&) { return n; });
  }
};

template <>
struct MonadTrans<MaybeTT> {
  template <class MA>
  static MaybeT<KindOf_t<MA>, ValueOf_t<MA>> lift(const MA& m) {
    using MK = KindOf_t<MA>;
    using A = ValueOf_t<MA>;
    return {detail::threaded::FromBody{},
            Functor<detail::threaded::BaseOf<MK>>::fmap([](const A& a) { return Maybe<A>(a); },
                                                        detail::threaded::liftBase<MK, A>(m))};
  }
};

}  // namespace foundry::platform

#pragma GCC diagnostic pop
