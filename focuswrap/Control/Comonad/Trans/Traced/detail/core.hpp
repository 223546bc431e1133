// Control.Comonad.Trans.Traced: the traced transformer and its implementations but for the
// indexed mapping, for Control/Comonad/Trans/Traced.hpp and the interface modules; not to be
// included directly.
#pragma once

#include <type_traits>
#include <utility>

#include <platform/control/distributive.hpp>
#include <platform/control/identity.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/memory/shared_function.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Hoist/Class.hpp"
#include "Control/Comonad/Trans/Class.hpp"

namespace foundry {
namespace control_comonad_trans_traced {

// A structure of the comonad WK holding functions from trace values of type M to A values: the
// wrapper is that structure itself (`runTracedT`). The functions are shared (`function_type`:
// copying one copies a pointer).
template <class M, class WK, class A>
struct TracedT {
  using function_type = platform::SharedFunction<A(const M&)>;
  platform::Of<WK, function_type> runTracedT;
};

template <class M>
struct TracedTT;
template <class M, class WK>
struct TracedTK {
  template <class A>
  using of = TracedT<M, WK, A>;
  using inner = WK;
  using trans = TracedTT<M>;
};
template <class M>
struct TracedTT {
  template <class WK>
  using on = TracedTK<M, WK>;
};

// The plain traced comonad: `TracedT` over `Identity`.
template <class M, class A>
using Traced = TracedT<M, platform::IdentityK, A>;

// The wrapped structure.
template <class M, class WK, class A>
const platform::Of<WK, typename TracedT<M, WK, A>::function_type>& runTracedT(const TracedT<M, WK, A>& x) {
  return x.runTracedT;
}
// The traced comonad of g, a function from M.
template <class M, class G>
auto traced(G g) {
  using A = std::decay_t<std::invoke_result_t<G&, const M&>>;
  return Traced<M, A>{platform::Identity<typename Traced<M, A>::function_type>{std::move(g)}};
}
template <class M, class A>
typename Traced<M, A>::function_type runTraced(const Traced<M, A>& x) {
  return x.runTracedT.value;
}
// The current function at t (no monoid needed).
template <class M, class WK, class A>
A trace(const M& t, const TracedT<M, WK, A>& x) {
  return control_comonad::extract(x.runTracedT)(t);
}

namespace detail {
// Each function g of x replaced by make(g), a function from trace values.
template <class B, class Make, class M, class WK, class A>
TracedT<M, WK, B> reshape(const Make& make, const TracedT<M, WK, A>& x) {
  using Fn = typename TracedT<M, WK, A>::function_type;
  return {platform::Functor<WK>::fmap(
      [make](const Fn& g) { return typename TracedT<M, WK, B>::function_type(make(g)); }, x.runTracedT)};
}
}  // namespace detail

// At t, the pair of x's value at t and t.
template <class M, class WK, class A>
TracedT<M, WK, std::pair<A, M>> listen(const TracedT<M, WK, A>& x) {
  return detail::reshape<std::pair<A, M>>(
      [](const auto& g) { return [g](const M& t) { return std::pair<A, M>(g(t), t); }; }, x);
}
// At t, the pair of x's value at t and h of t.
template <class H, class M, class WK, class A>
auto listens(H h, const TracedT<M, WK, A>& x) {
  using B = std::decay_t<std::invoke_result_t<H&, const M&>>;
  return detail::reshape<std::pair<A, B>>(
      [h = std::move(h)](const auto& g) { return [g, h](const M& t) { return std::pair<A, B>(g(t), h(t)); }; }, x);
}
// At t, x's value at h of t.
template <class H, class M, class WK, class A>
TracedT<M, WK, A> censor(H h, const TracedT<M, WK, A>& x) {
  return detail::reshape<A>([h = std::move(h)](const auto& g) { return [g, h](const M& t) { return g(h(t)); }; }, x);
}

namespace detail {
// The functions wfs (x's, perhaps prepared) joined with y's pointwise by `join` (w's `<*>` or
// `<@>`): at each trace value t, the left function's value at t applied to the right's.
template <class Join, class WFS, class M, class WK, class A>
auto combine(const Join& join, const WFS& wfs, const TracedT<M, WK, A>& y) {
  using G = platform::ValueOf_t<WFS>;
  using Fn = std::decay_t<std::invoke_result_t<const G&, const M&>>;
  using B = platform::ResultOf<Fn, A>;
  using Out = typename TracedT<M, WK, B>::function_type;
  auto pw = platform::Functor<WK>::fmap(
      [](const G& g) {
        return [g](const typename TracedT<M, WK, A>::function_type& h) {
          return Out([g, h](const M& t) {
            Fn f = g(t);
            return f(h(t));
          });
        };
      },
      wfs);
  return TracedT<M, WK, B>{join(pw, y.runTracedT)};
}
template <class B, class M, class WK, class A>
auto keepRight(const TracedT<M, WK, A>& x) {
  using G = platform::SharedFunction<B(const B&)>;
  return platform::Functor<WK>::fmap(
      [](const typename TracedT<M, WK, A>::function_type&) {
        return platform::SharedFunction<G(const M&)>([](const M&) { return G([](const B& b) { return b; }); });
      },
      x.runTracedT);
}
template <class B, class M, class WK, class A>
auto keepLeft(const TracedT<M, WK, A>& x) {
  using G = platform::SharedFunction<A(const B&)>;
  return platform::Functor<WK>::fmap(
      [](const typename TracedT<M, WK, A>::function_type& g) {
        return platform::SharedFunction<G(const M&)>([g](const M& t) {
          A a = g(t);
          return G([a](const B&) { return a; });
        });
      },
      x.runTracedT);
}
}  // namespace detail

}  // namespace control_comonad_trans_traced

namespace platform {

template <class M, class WK, class A>
struct KindOf<control_comonad_trans_traced::TracedT<M, WK, A>> {
  using type = control_comonad_trans_traced::TracedTK<M, WK>;
  using value = A;
};

template <class M, class WK>
  requires IsFunctor<WK>
struct Functor<control_comonad_trans_traced::TracedTK<M, WK>> {
  template <class X>
  using TracedT = control_comonad_trans_traced::TracedT<M, WK, X>;

  template <class F, class A>
  static TracedT<ResultOf<F, A>> fmap(F f, const TracedT<A>& x) {
    return control_comonad_trans_traced::detail::reshape<ResultOf<F, A>>(
        [f = std::move(f)](const auto& g) { return [f, g](const M& t) { return f(g(t)); }; }, x);
  }
  template <class V, class A>
  static TracedT<V> replace(const V& v, const TracedT<A>& x) {
    return control_comonad_trans_traced::detail::reshape<V>([v](const auto&) { return [v](const M&) { return v; }; },
                                                            x);
  }
};

// No monoid needed: `<*>` applies, at every trace value, the left value to the right one.
template <class M, class WK>
  requires IsApplicative<WK>
struct Applicative<control_comonad_trans_traced::TracedTK<M, WK>> {
  template <class X>
  using TracedT = control_comonad_trans_traced::TracedT<M, WK, X>;

  template <class V>
  static TracedT<std::decay_t<V>> pure(V&& v) {
    using Fn = typename TracedT<std::decay_t<V>>::function_type;
    return {Applicative<WK>::pure(Fn([v = std::decay_t<V>(std::forward<V>(v))](const M&) { return v; }))};
  }
  template <class F, class A>
  static TracedT<ResultOf<F, A>> ap(const TracedT<F>& x, const TracedT<A>& y) {
    return control_comonad_trans_traced::detail::combine(join, x.runTracedT, y);
  }
  template <class F, class A, class B>
  static TracedT<ResultOf<F, A, B>> liftA2(F f, const TracedT<A>& x, const TracedT<B>& y) {
    using C = ResultOf<F, A, B>;
    using G = SharedFunction<C(const B&)>;
    auto partial = Functor<WK>::fmap(
        [f = std::move(f)](const typename TracedT<A>::function_type& g) {
          return SharedFunction<G(const M&)>([f, g](const M& t) {
            A a = g(t);
            return G([f, a](const B& b) { return f(a, b); });
          });
        },
        x.runTracedT);
    return control_comonad_trans_traced::detail::combine(join, partial, y);
  }
  template <class A, class B>
  static TracedT<B> then(const TracedT<A>& x, const TracedT<B>& y) {
    return control_comonad_trans_traced::detail::combine(join, control_comonad_trans_traced::detail::keepRight<B>(x), y);
  }
  template <class A, class B>
  static TracedT<A> thenLeft(const TracedT<A>& x, const TracedT<B>& y) {
    return control_comonad_trans_traced::detail::combine(join, control_comonad_trans_traced::detail::keepLeft<B>(x), y);
  }

 private:
  static constexpr auto join = [](const auto& wf, const auto& wa) { return platform::ap(wf, wa); };
};

// At each position of w and each trace value t, the f structure of what the traced values of fx
// hold there at t.
template <class M, class WK>
  requires IsDistributive<WK>
struct Distributive<control_comonad_trans_traced::TracedTK<M, WK>> {
  template <class FX>
  static auto distribute(const FX& fx) {
    using X = ValueOf_t<FX>;
    using A = ValueOf_t<X>;
    using FK = KindOf_t<FX>;
    using Fn = typename X::function_type;
    using Out = control_comonad_trans_traced::TracedT<M, WK, Of<FK, A>>;
    auto inner = platform::collect([](const X& x) { return x.runTracedT; }, fx);
    return Out{Functor<WK>::fmap(
        [](const Of<FK, Fn>& h) {
          return typename Out::function_type(
              [h](const M& t) { return Functor<FK>::fmap([t](const Fn& g) { return g(t); }, h); });
        },
        inner)};
  }
};

}  // namespace platform

namespace control_comonad {

// `extract` reads the current function at `mempty`; `extend` shifts each function by the trace
// value t of the position reached, t on the left of `mappend`.
template <class M, class WK>
  requires platform::IsMonoid<M> && IsComonad<WK>
struct Comonad<control_comonad_trans_traced::TracedTK<M, WK>> {
  template <class X>
  using TracedT = control_comonad_trans_traced::TracedT<M, WK, X>;

  template <class A>
  static A extract(const TracedT<A>& x) {
    return control_comonad::extract(x.runTracedT)(platform::mempty<M>());
  }
  template <class F, class A>
  static TracedT<platform::ResultOf<F, TracedT<A>>> extend(F f, const TracedT<A>& x) {
    using Fn = typename TracedT<A>::function_type;
    using B = platform::ResultOf<F, TracedT<A>>;
    return {control_comonad::extend(
        [f = std::move(f)](const platform::Of<WK, Fn>& w) {
          return typename TracedT<B>::function_type([f, w](const M& t) {
            TracedT<A> shifted = control_comonad_trans_traced::detail::reshape<A>(
                [t](const Fn& g) { return [g, t](const M& later) { return g(platform::mappend(t, later)); }; },
                TracedT<A>{w});
            return f(shifted);
          });
        },
        x.runTracedT)};
  }
};

template <class M, class WK>
  requires platform::IsMonoid<M> && IsComonadApply<WK>
struct ComonadApply<control_comonad_trans_traced::TracedTK<M, WK>> {
  template <class X>
  using TracedT = control_comonad_trans_traced::TracedT<M, WK, X>;

  template <class F, class A>
  static TracedT<platform::ResultOf<F, A>> apW(const TracedT<F>& x, const TracedT<A>& y) {
    return control_comonad_trans_traced::detail::combine(join, x.runTracedT, y);
  }
  template <class A, class B>
  static TracedT<B> thenW(const TracedT<A>& x, const TracedT<B>& y) {
    return control_comonad_trans_traced::detail::combine(join, control_comonad_trans_traced::detail::keepRight<B>(x), y);
  }
  template <class A, class B>
  static TracedT<A> thenLeftW(const TracedT<A>& x, const TracedT<B>& y) {
    return control_comonad_trans_traced::detail::combine(join, control_comonad_trans_traced::detail::keepLeft<B>(x), y);
  }

 private:
  static constexpr auto join = [](const auto& wf, const auto& wa) { return control_comonad::apW(wf, wa); };
};

// The traced transformer stands for a deferred one through its wrapped structure.
template <class M, class WK, class A>
  requires HasKnot<platform::Of<WK, typename control_comonad_trans_traced::TracedT<M, WK, A>::function_type>>
struct Knot<control_comonad_trans_traced::TracedT<M, WK, A>> {
  using X = control_comonad_trans_traced::TracedT<M, WK, A>;
  using Inner = platform::Of<WK, typename X::function_type>;
  static X standIn(const Reach<X>& reach) {
    return {Knot<Inner>::standIn(projectPart<X, Inner>(reach, [](const X& x) -> const Inner& { return x.runTracedT; }))};
  }
};

}  // namespace control_comonad

template <class M>
struct control_comonad_trans_class::ComonadTrans<control_comonad_trans_traced::TracedTT<M>> {
  // Each function applied to `mempty`.
  template <class WK, class A>
    requires platform::IsMonoid<M>
  static platform::Of<WK, A> lower(const control_comonad_trans_traced::TracedT<M, WK, A>& x) {
    M unit = platform::mempty<M>();
    return platform::Functor<WK>::fmap(
        [unit](const typename control_comonad_trans_traced::TracedT<M, WK, A>::function_type& g) { return g(unit); },
        x.runTracedT);
  }
};
template <class M>
struct control_comonad_hoist_class::ComonadHoist<control_comonad_trans_traced::TracedTT<M>> {
  template <class T, class WK, class A>
  static auto cohoist(const T& t, const control_comonad_trans_traced::TracedT<M, WK, A>& x) {
    auto v = t(x.runTracedT);
    return control_comonad_trans_traced::TracedT<M, platform::KindOf_t<decltype(v)>, A>{v};
  }
};
}  // namespace foundry
