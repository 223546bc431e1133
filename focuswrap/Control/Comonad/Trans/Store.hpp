// Control.Comonad.Trans.Store
//
// The store transformer: `StoreT<S, WK, A>` is a structure of the comonad WK holding accessors
// (functions from positions of type S to A values) and a current position. The current value is
// the current accessor at the current position; `seek`, `seeks` move the position, `peek`,
// `peeks`, `experiment` read other positions. The plain store comonad is `StoreT` over `Identity`
// (`Store`, `store`, `runStore`).
//
//   namespace platform = foundry::platform;
//   namespace control_comonad = foundry::control_comonad;
//   using namespace foundry::control_comonad_trans_store;
//   auto s = store([](const platform::Int& i) { return i * i; }, platform::Int{3});
//   control_comonad::extract(s);                              // 9
//   peek(platform::Int{5}, s);                                // 25
//   pos(seeks([](const platform::Int& i) { return i + 1; }, s));   // 4
//   experiment([](platform::Int i) { return std::vector<platform::Int>{i - 1, i + 1}; }, s);  // {4, 16}
//
// The accessors are shared functions (`accessor_type`: copying one copies a pointer). The
// position is computed when demanded: `seek` and `seeks` cost nothing until then, and a chain of
// `seeks` of any length is computed in a loop, each position once.
//
// Implementations: `platform::Functor` (Functor of WK), `platform::Applicative` (Monoid S,
// Applicative WK), `control_comonad::Comonad` (Comonad WK), `control_comonad::ComonadApply`
// (Semigroup S, ComonadApply WK), `ComonadTrans` and `ComonadHoist` of the tag `StoreTT<S>`. A
// combination's accessor applies the left accessor's function at each position to the right
// accessor's value there; its position is the positions combined, left first.
//
// Thread-safety: values are immutable and may be shared; a deferred position is computed once.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/identity.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/shared_function.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"
#include "Control/Comonad/detail/chained.hpp"

namespace foundry {
namespace control_comonad_trans_store {

template <class S, class WK, class A>
class StoreT {
 public:
  using accessor_type = platform::SharedFunction<A(const S&)>;

  StoreT(platform::Of<WK, accessor_type> wf, S s) : wf_(std::move(wf)), pos_(std::move(s)) {}
  StoreT(platform::Of<WK, accessor_type> wf, control_comonad::detail::Chained<S> s)
      : wf_(std::move(wf)), pos_(std::move(s)) {}

  [[nodiscard]] const platform::Of<WK, accessor_type>& accessors() const noexcept { return wf_; }
  // The position, computed now if it was deferred.
  [[nodiscard]] const S& position() const { return pos_.force(); }
  // The position as held, perhaps not yet computed.
  [[nodiscard]] const control_comonad::detail::Chained<S>& heldPosition() const noexcept { return pos_; }

 private:
  platform::Of<WK, accessor_type> wf_;
  control_comonad::detail::Chained<S> pos_;
};

template <class S>
struct StoreTT;
template <class S, class WK>
struct StoreTK {
  template <class A>
  using of = StoreT<S, WK, A>;
  using inner = WK;
  using trans = StoreTT<S>;
};
template <class S>
struct StoreTT {
  template <class WK>
  using on = StoreTK<S, WK>;
};

// The plain store comonad: `StoreT` over `Identity`.
template <class S, class A>
using Store = StoreT<S, platform::IdentityK, A>;

// The store of the accessor g at position q.
template <class G, class S>
auto store(G g, S q) {
  using A = std::decay_t<std::invoke_result_t<G&, const S&>>;
  return Store<S, A>(platform::Identity<typename Store<S, A>::accessor_type>{std::move(g)}, std::move(q));
}
// The accessor and the position.
template <class S, class A>
std::pair<typename Store<S, A>::accessor_type, S> runStore(const Store<S, A>& x) {
  return {x.accessors().value, x.position()};
}
template <class S, class WK, class A>
std::pair<platform::Of<WK, typename StoreT<S, WK, A>::accessor_type>, S> runStoreT(const StoreT<S, WK, A>& x) {
  return {x.accessors(), x.position()};
}
template <class S, class WK, class A>
S pos(const StoreT<S, WK, A>& x) {
  return x.position();
}
// x moved to q; x's position is not looked at.
template <class S, class WK, class A>
StoreT<S, WK, A> seek(S q, const StoreT<S, WK, A>& x) {
  return {x.accessors(), std::move(q)};
}
// x moved to g of its position, g applied when the position is demanded.
template <class G, class S, class WK, class A>
StoreT<S, WK, A> seeks(G g, const StoreT<S, WK, A>& x) {
  return {x.accessors(), control_comonad::detail::Chained<S>::then(std::move(g), x.heldPosition())};
}
// The current accessor at q.
template <class S, class WK, class A>
A peek(const S& q, const StoreT<S, WK, A>& x) {
  return control_comonad::extract(x.accessors())(q);
}
// The current accessor at g of the position.
template <class G, class S, class WK, class A>
A peeks(G&& g, const StoreT<S, WK, A>& x) {
  return control_comonad::extract(x.accessors())(g(x.position()));
}
// The current accessor over each position that k gives for the current one, in the shape of k's
// result (any `platform::Functor`).
template <class K, class S, class WK, class A>
auto experiment(K&& k, const StoreT<S, WK, A>& x) {
  auto at = control_comonad::extract(x.accessors());
  auto qs = k(x.position());
  return platform::Functor<platform::KindOf_t<decltype(qs)>>::fmap([at](const S& q) { return at(q); }, qs);
}

namespace detail {
// The accessor that applies g's function at each position to h's value there.
template <class S, class F, class A>
auto pointwise(const platform::SharedFunction<F(const S&)>& g, const platform::SharedFunction<A(const S&)>& h) {
  using B = platform::ResultOf<F, A>;
  return platform::SharedFunction<B(const S&)>([g, h](const S& q) {
    F f = g(q);
    return f(h(q));
  });
}
// x's accessors prepared for `*>` and `@>`: at every position the identity function of B.
template <class B, class S, class WK, class A>
auto keepRight(const StoreT<S, WK, A>& x) {
  using G = platform::SharedFunction<B(const B&)>;
  return platform::Functor<WK>::fmap(
      [](const typename StoreT<S, WK, A>::accessor_type&) {
        return platform::SharedFunction<G(const S&)>([](const S&) { return G([](const B& b) { return b; }); });
      },
      x.accessors());
}
// x's accessors prepared for `<*` and `<@`: at every position the constant function of x's value.
template <class B, class S, class WK, class A>
auto keepLeft(const StoreT<S, WK, A>& x) {
  using G = platform::SharedFunction<A(const B&)>;
  return platform::Functor<WK>::fmap(
      [](const typename StoreT<S, WK, A>::accessor_type& g) {
        return platform::SharedFunction<G(const S&)>([g](const S& q) {
          A a = g(q);
          return G([a](const B&) { return a; });
        });
      },
      x.accessors());
}
// The accessors of functions wfs (x's, perhaps prepared) joined with y's pointwise by `join` (w's
// `<*>` or `<@>`); the position is x's and y's combined by `both`, when demanded.
template <class Join, class Both, class WFS, class S, class WK, class X, class A>
auto combine(const Join& join, const Both& both, const WFS& wfs, const StoreT<S, WK, X>& x,
             const StoreT<S, WK, A>& y) {
  using G = platform::ValueOf_t<WFS>;
  using Fn = std::decay_t<std::invoke_result_t<const G&, const S&>>;
  using B = platform::ResultOf<Fn, A>;
  auto pw = platform::Functor<WK>::fmap(
      [](const G& g) {
        return [g](const typename StoreT<S, WK, A>::accessor_type& h) {
          return pointwise<S>(platform::SharedFunction<Fn(const S&)>(g), h);
        };
      },
      wfs);
  auto p1 = x.heldPosition();
  auto p2 = y.heldPosition();
  return StoreT<S, WK, B>(join(pw, y.accessors()),
                          control_comonad::detail::Chained<S>::later([p1, p2, both] { return both(p1.force(), p2.force()); }));
}
}  // namespace detail

}  // namespace control_comonad_trans_store

namespace platform {

template <class S, class WK, class A>
struct KindOf<control_comonad_trans_store::StoreT<S, WK, A>> {
  using type = control_comonad_trans_store::StoreTK<S, WK>;
  using value = A;
};

template <class S, class WK>
  requires IsFunctor<WK>
struct Functor<control_comonad_trans_store::StoreTK<S, WK>> {
  template <class X>
  using StoreT = control_comonad_trans_store::StoreT<S, WK, X>;

  template <class F, class A>
  static StoreT<ResultOf<F, A>> fmap(F f, const StoreT<A>& x) {
    using B = ResultOf<F, A>;
    using Acc = typename StoreT<A>::accessor_type;
    auto wf = Functor<WK>::fmap(
        [f = std::move(f)](const Acc& g) { return typename StoreT<B>::accessor_type([f, g](const S& q) { return f(g(q)); }); },
        x.accessors());
    return {std::move(wf), x.heldPosition()};
  }
  template <class V, class A>
  static StoreT<V> replace(const V& v, const StoreT<A>& x) {
    using Acc = typename StoreT<A>::accessor_type;
    auto wf = Functor<WK>::fmap(
        [v](const Acc&) { return typename StoreT<V>::accessor_type([v](const S&) { return v; }); }, x.accessors());
    return {std::move(wf), x.heldPosition()};
  }
};

// `pure` is at position `mempty`; a combination's position is `mappend` of the two, left first.
template <class S, class WK>
  requires IsMonoid<S> && IsApplicative<WK>
struct Applicative<control_comonad_trans_store::StoreTK<S, WK>> {
  template <class X>
  using StoreT = control_comonad_trans_store::StoreT<S, WK, X>;

  template <class V>
  static StoreT<std::decay_t<V>> pure(V&& v) {
    using Acc = typename StoreT<std::decay_t<V>>::accessor_type;
    return {Applicative<WK>::pure(Acc([v = std::decay_t<V>(std::forward<V>(v))](const S&) { return v; })),
            platform::mempty<S>()};
  }
  template <class F, class A>
  static StoreT<ResultOf<F, A>> ap(const StoreT<F>& x, const StoreT<A>& y) {
    return control_comonad_trans_store::detail::combine(join, both, x.accessors(), x, y);
  }
  template <class F, class A, class B>
  static StoreT<ResultOf<F, A, B>> liftA2(F f, const StoreT<A>& x, const StoreT<B>& y) {
    using C = ResultOf<F, A, B>;
    using G = SharedFunction<C(const B&)>;
    auto partial = Functor<WK>::fmap(
        [f = std::move(f)](const typename StoreT<A>::accessor_type& g) {
          return SharedFunction<G(const S&)>([f, g](const S& q) {
            A a = g(q);
            return G([f, a](const B& b) { return f(a, b); });
          });
        },
        x.accessors());
    return control_comonad_trans_store::detail::combine(join, both, partial, x, y);
  }
  template <class A, class B>
  static StoreT<B> then(const StoreT<A>& x, const StoreT<B>& y) {
    return control_comonad_trans_store::detail::combine(join, both, control_comonad_trans_store::detail::keepRight<B>(x),
                                                        x, y);
  }
  template <class A, class B>
  static StoreT<A> thenLeft(const StoreT<A>& x, const StoreT<B>& y) {
    return control_comonad_trans_store::detail::combine(join, both, control_comonad_trans_store::detail::keepLeft<B>(x),
                                                        x, y);
  }

 private:
  static constexpr auto join = [](const auto& wf, const auto& wa) { return platform::ap(wf, wa); };
  static constexpr auto both = [](const S& a, const S& b) { return platform::mappend(a, b); };
};

}  // namespace platform

namespace control_comonad {

template <class S, class WK>
  requires IsComonad<WK>
struct Comonad<control_comonad_trans_store::StoreTK<S, WK>> {
  template <class X>
  using StoreT = control_comonad_trans_store::StoreT<S, WK, X>;

  template <class A>
  static A extract(const StoreT<A>& x) {
    return control_comonad::extract(x.accessors())(x.position());
  }
  // At a re-centred accessor structure w', the accessor from q to the store of w' at q.
  template <class A>
  static StoreT<StoreT<A>> duplicate(const StoreT<A>& x) {
    using Acc = typename StoreT<A>::accessor_type;
    auto wf = control_comonad::extend(
        [](const platform::Of<WK, Acc>& w) {
          return typename StoreT<StoreT<A>>::accessor_type([w](const S& q) { return StoreT<A>(w, q); });
        },
        x.accessors());
    return {std::move(wf), x.heldPosition()};
  }
  template <class F, class A>
  static StoreT<platform::ResultOf<F, StoreT<A>>> extend(F f, const StoreT<A>& x) {
    using Acc = typename StoreT<A>::accessor_type;
    using B = platform::ResultOf<F, StoreT<A>>;
    auto wf = control_comonad::extend(
        [f = std::move(f)](const platform::Of<WK, Acc>& w) {
          return typename StoreT<B>::accessor_type([f, w](const S& q) { return f(StoreT<A>(w, q)); });
        },
        x.accessors());
    return {std::move(wf), x.heldPosition()};
  }
};

// As the `Applicative`, by w's `<@>` and the semigroup of S.
template <class S, class WK>
  requires platform::IsSemigroup<S> && IsComonadApply<WK>
struct ComonadApply<control_comonad_trans_store::StoreTK<S, WK>> {
  template <class X>
  using StoreT = control_comonad_trans_store::StoreT<S, WK, X>;

  template <class F, class A>
  static StoreT<platform::ResultOf<F, A>> apW(const StoreT<F>& x, const StoreT<A>& y) {
    return control_comonad_trans_store::detail::combine(join, both, x.accessors(), x, y);
  }
  template <class A, class B>
  static StoreT<B> thenW(const StoreT<A>& x, const StoreT<B>& y) {
    return control_comonad_trans_store::detail::combine(join, both, control_comonad_trans_store::detail::keepRight<B>(x),
                                                        x, y);
  }
  template <class A, class B>
  static StoreT<A> thenLeftW(const StoreT<A>& x, const StoreT<B>& y) {
    return control_comonad_trans_store::detail::combine(join, both, control_comonad_trans_store::detail::keepLeft<B>(x),
                                                        x, y);
  }

 private:
  static constexpr auto join = [](const auto& wf, const auto& wa) { return control_comonad::apW(wf, wa); };
  static constexpr auto both = [](const S& a, const S& b) { return platform::append(a, b); };
};

}  // namespace control_comonad

template <class S>
struct control_comonad_trans_class::ComonadTrans<control_comonad_trans_store::StoreTT<S>> {
  // Each accessor applied to the current position.
  template <class WK, class A>
  static platform::Of<WK, A> lower(const control_comonad_trans_store::StoreT<S, WK, A>& x) {
    S p = x.position();
    return platform::Functor<WK>::fmap(
        [p](const typename control_comonad_trans_store::StoreT<S, WK, A>::accessor_type& g) { return g(p); },
        x.accessors());
  }
};
template <class S>
struct control_comonad_hoist_class::ComonadHoist<control_comonad_trans_store::StoreTT<S>> {
  template <class T, class WK, class A>
  static auto cohoist(const T& t, const control_comonad_trans_store::StoreT<S, WK, A>& x) {
    auto v = t(x.accessors());
    return control_comonad_trans_store::StoreT<S, platform::KindOf_t<decltype(v)>, A>(v, x.heldPosition());
  }
};
}  // namespace foundry
