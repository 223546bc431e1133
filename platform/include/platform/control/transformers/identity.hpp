// platform/control/transformers/identity.hpp
//
// The identity transformer: `IdentityT<MK, A>` is an inner computation of MK, unchanged; it adds no
// effect of its own. Its binds build on MK when MK is trampolined (`IO`, any transformer) and on
// MK's deferred form otherwise, so a chain of binds of any length runs with constant C++ stack
// depth. Over a constructor that is no monad (a comonad such as `NonEmpty` or `Tree`) it holds the
// inner structure itself.
//
//   namespace platform = foundry::platform;
//   using K = platform::IdentityTK<platform::MaybeK>;
//   auto m = platform::lift<platform::IdentityTT>(platform::Just(3));      // IdentityT<MaybeK, int>
//   platform::runIdentityT(platform::fmap([](int x) { return x + 1; }, m));  // Just 4
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/detail/threaded.hpp>
#include <platform/control/trans.hpp>
#include <platform/core/monad.hpp>

namespace foundry::platform {

struct IdentityTT;

namespace detail {
// What `IdentityT` over MK builds on: MK itself when it is trampolined or no monad at all, else
// MK's deferred form.
template <class MK>
inline constexpr bool identityTHoldsInner = IsTrampolined<MK> || !IsMonad<MK>;
template <class MK>
using IdentityTBase = std::conditional_t<identityTHoldsInner<MK>, MK, threaded::DeferK<MK>>;
}  // namespace detail

template <class MK, class A>
class IdentityT {
 public:
  // The computation it builds on (MK, or MK's deferred form).
  using body_type = Of<detail::IdentityTBase<MK>, A>;
  // The computation that is the inner computation m.
  explicit IdentityT(const Of<MK, A>& m) : body_(lift(m)) {}
  IdentityT(detail::threaded::FromBody, body_type b) : body_(std::move(b)) {}
  const body_type& body() const noexcept { return body_; }

 private:
  static body_type lift(const Of<MK, A>& m) {
    if constexpr (detail::identityTHoldsInner<MK>) {
      return m;
    } else {
      return detail::threaded::liftBase<MK, A>(m);
    }
  }
  body_type body_;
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

// Over a peelable computation, a step of an engine computation that gives an `IdentityT` runs
// the `IdentityT`'s graph in its own run.
template <class PK>
  requires detail::IsPeelable<PK>
struct detail::threaded::Splice<IdentityTK<PK>> {
  using peeled = PK;
  using stop_type = Unit;
  template <class Y>
  using outcome = Y;
  template <class Y>
  static const NodeRef& node(const IdentityT<PK, Y>& m) {
    return m.body().node();
  }
  template <class Y>
  static const Y* value(const Y& o) {
    return &o;
  }
  template <class Y>
  static Unit stopOf(const Y&) {
    return unit;
  }
  template <class B>
  static IdentityT<PK, B> stop(const Unit&) {
    FOUNDRY_CONTROL_UNREACHABLE("an identity transformer has no stop of its own");
  }
  template <class B>
  static IdentityT<PK, B> stopBelow(const typename Peel<PK>::stop_type& s) {
    return IdentityT<PK, B>(Peel<PK>::template stop<B>(s));
  }
};

// The inner computation.
template <class MK, class A>
Of<MK, A> runIdentityT(const IdentityT<MK, A>& m) {
  if constexpr (detail::identityTHoldsInner<MK>) {
    return m.body();
  } else {
    return detail::threaded::lowerBase<MK, A>(m.body());
  }
}

// The computation whose inner computation is f of m's.
template <class F, class MK, class A>
auto mapIdentityT(F f, const IdentityT<MK, A>& m) {
  using Mapped = std::decay_t<std::invoke_result_t<const F&, Of<MK, A>>>;
  return IdentityT<KindOf_t<Mapped>, ValueOf_t<Mapped>>(f(runIdentityT(m)));
}

template <class MK>
struct Functor<IdentityTK<MK>> {
  template <class F, class A>
  static IdentityT<MK, ResultOf<F, A>> fmap(F&& f, const IdentityT<MK, A>& m) {
    return {detail::threaded::FromBody{},
            Functor<detail::IdentityTBase<MK>>::fmap(std::forward<F>(f), m.body())};
  }
};
template <class MK>
struct Applicative<IdentityTK<MK>> {
  template <class A>
  static IdentityT<MK, std::decay_t<A>> pure(A&& a) {
    return {detail::threaded::FromBody{},
            Applicative<detail::IdentityTBase<MK>>::pure(std::forward<A>(a))};
  }
};
template <class MK>
struct Monad<IdentityTK<MK>> {
  template <class A, class F>
  static auto bind(const IdentityT<MK, A>& m, F k) {
    using MB = std::decay_t<std::invoke_result_t<F&, const A&>>;
    return MB(detail::threaded::FromBody{},
              Monad<detail::IdentityTBase<MK>>::bind(
                  m.body(), [k = std::move(k)](const A& a) { return k(a).body(); }));
  }
  template <class A, class B>
  static IdentityT<MK, B> then(const IdentityT<MK, A>& m, const IdentityT<MK, B>& n) {
    return bind(m, [n](const A&) { return n; });
  }
};

template <>
struct MonadTrans<IdentityTT> {
  template <class MA>
  static IdentityT<KindOf_t<MA>, ValueOf_t<MA>> lift(const MA& m) {
    return IdentityT<KindOf_t<MA>, ValueOf_t<MA>>(m);
  }
};

}  // namespace foundry::platform
