// Control.Comonad: the comonad interfaces, their generic operations and their implementations for
// the platform's types, for Control/Comonad.hpp; not to be included directly.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/function.hpp>
#include <platform/control/identity.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/core/base.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/data/tree.hpp>
#include <platform/memory/shared_function.hpp>

namespace foundry::control_comonad {

// ---- The interfaces ---------------------------------------------------------------------------

// The implementation records, specialised per constructor tag (`platform::KindOf`). `Comonad<K>`
// (K also a `platform::Functor`) gives `extract(w)` and `duplicate(w)` or `extend(f, w)`;
// `ComonadApply<K>` (K also a `Comonad`) gives any of `apW(wf, wa)` (`<@>`), `thenW(wa, wb)`
// (`@>`) and `thenLeftW(wa, wb)` (`<@`).
template <class K>
struct Comonad;
template <class K>
struct ComonadApply;

template <class K>
concept IsComonad = platform::IsFunctor<K> && requires { sizeof(Comonad<K>); };
template <class K>
concept IsComonadApply = IsComonad<K> && requires { sizeof(ComonadApply<K>); };

// ---- Front doors ----------------------------------------------------------------------------

// The current value.
template <class W>
auto extract(const W& w) {
  return Comonad<platform::KindOf_t<W>>::extract(w);
}

template <class F, class W>
auto extend(F f, const W& w);

// The same shape, each position holding the structure re-centred there.
template <class W>
auto duplicate(const W& w) {
  using K = platform::KindOf_t<W>;
  if constexpr (requires { Comonad<K>::duplicate(w); }) {
    return Comonad<K>::duplicate(w);
  } else {
    return Comonad<K>::extend([](const W& v) { return v; }, w);
  }
}

// f applied at every position to the structure re-centred there.
template <class F, class W>
auto extend(F f, const W& w) {
  using K = platform::KindOf_t<W>;
  if constexpr (requires { Comonad<K>::extend(f, w); }) {
    return Comonad<K>::extend(std::move(f), w);
  } else {
    return platform::Functor<K>::fmap(std::move(f), Comonad<K>::duplicate(w));
  }
}

// `<@>`: position-wise application (by default the `Applicative`'s `<*>`).
template <class WF, class WA>
auto apW(const WF& wf, const WA& wa) {
  using K = platform::KindOf_t<WF>;
  if constexpr (requires { ComonadApply<K>::apW(wf, wa); }) {
    return ComonadApply<K>::apW(wf, wa);
  } else {
    return platform::ap(wf, wa);
  }
}

// `@>`: combined position by position, the right-hand values kept.
template <class WA, class WB>
auto thenW(const WA& wa, const WB& wb) {
  using K = platform::KindOf_t<WA>;
  if constexpr (requires { ComonadApply<K>::thenW(wa, wb); }) {
    return ComonadApply<K>::thenW(wa, wb);
  } else {
    using A = platform::ValueOf_t<WA>;
    using B = platform::ValueOf_t<WB>;
    auto keepRight = platform::Functor<K>::fmap(
        [](const A&) { return [](const B& b) { return b; }; }, wa);
    return control_comonad::apW(keepRight, wb);
  }
}

// `<@`: combined position by position, the left-hand values kept.
template <class WA, class WB>
auto thenLeftW(const WA& wa, const WB& wb) {
  using K = platform::KindOf_t<WA>;
  if constexpr (requires { ComonadApply<K>::thenLeftW(wa, wb); }) {
    return ComonadApply<K>::thenLeftW(wa, wb);
  } else {
    using A = platform::ValueOf_t<WA>;
    using B = platform::ValueOf_t<WB>;
    auto keepLeft = platform::Functor<K>::fmap(
        [](const A& a) { return [a](const B&) { return a; }; }, wa);
    return control_comonad::apW(keepLeft, wb);
  }
}

// ---- Generic operations -----------------------------------------------------------------------

// f applied to every value, through `extend`.
template <class F, class W>
auto liftW(F f, const W& w) {
  return control_comonad::extend(
      [f = std::move(f)](const W& v) { return f(control_comonad::extract(v)); }, w);
}

// `=>>`: `extend` with its arguments swapped.
template <class W, class F>
auto cobind(const W& w, F f) {
  return control_comonad::extend(std::move(f), w);
}
// `<<=`: `extend` itself.
template <class F, class W>
auto extendOver(F f, const W& w) {
  return control_comonad::extend(std::move(f), w);
}
// `=<=`: the function from x to f applied to the `extend` of g over x.
template <class F, class G>
auto cokleisliCompose(F f, G g) {
  return [f = std::move(f), g = std::move(g)](const auto& x) { return f(control_comonad::extend(g, x)); };
}
// `=>=`: the function from x to g applied to the `extend` of f over x.
template <class F, class G>
auto cokleisliThen(F f, G g) {
  return [f = std::move(f), g = std::move(g)](const auto& x) { return g(control_comonad::extend(f, x)); };
}

// f of two arguments applied position by position.
template <class F, class WA, class WB>
auto liftW2(F f, const WA& wa, const WB& wb) {
  using A = platform::ValueOf_t<WA>;
  using B = platform::ValueOf_t<WB>;
  auto partial = platform::Functor<platform::KindOf_t<WA>>::fmap(
      [f = std::move(f)](const A& a) { return [f, a](const B& b) { return f(a, b); }; }, wa);
  return control_comonad::apW(partial, wb);
}
// f of three arguments applied position by position.
template <class F, class WA, class WB, class WC>
auto liftW3(F f, const WA& wa, const WB& wb, const WC& wc) {
  using A = platform::ValueOf_t<WA>;
  using B = platform::ValueOf_t<WB>;
  using C = platform::ValueOf_t<WC>;
  auto partial = platform::Functor<platform::KindOf_t<WA>>::fmap(
      [f = std::move(f)](const A& a) {
        return [f, a](const B& b) { return [f, a, b](const C& c) { return f(a, b, c); }; };
      },
      wa);
  return control_comonad::apW(control_comonad::apW(partial, wb), wc);
}
// `<@@>`: the values on the left, the functions on the right.
template <class WA, class WF>
auto apWFlipped(const WA& wa, const WF& wf) {
  using A = platform::ValueOf_t<WA>;
  auto applyTo = platform::Functor<platform::KindOf_t<WA>>::fmap(
      [](const A& a) { return [a](const auto& g) { return g(a); }; }, wa);
  return control_comonad::apW(applyTo, wf);
}

// The function for the side a `functor::Sum` holds: f of an `InL`'s structure, g of an `InR`'s.
template <class F, class G, class FK, class GK, class A>
auto coproduct(F&& f, G&& g, const platform::functor::Sum<FK, GK, A>& s) {
  if (s.isInL()) return f(s.inL());
  return g(s.inR());
}

// ---- Self-referring values --------------------------------------------------------------------

// How a value of T stands for a deferred T: `Knot<T>::standIn(reach)` is a T that reaches the
// deferred value only when it is itself examined. `cfix`, `kfix` and `wfix` need it of the
// structure they build (functions, `platform::Lazy`, and `Identity`, `Tagged`, pairs, `IdentityT`
// and the traced transformer over those); types whose shape must be known at once (lists, trees)
// have none.
//
// A part that keeps what it reaches for good (a function) reaches through `weak`, which does not
// hold the value, so that a self-referring value is no reference cycle; if every holder of the
// value is gone, it builds the value again (a function's value is the same either way). A part
// that drops it once computed (a deferred value) reaches through `strong`, so that the value is
// computed once while such a part remains.
template <class T>
using Getter = platform::SharedFunction<std::shared_ptr<const T>()>;
template <class T>
struct Reach {
  Getter<T> strong;
  Getter<T> weak;
};
template <class T>
struct Knot;
template <class T>
concept HasKnot = requires(const Reach<T>& r) {
  { Knot<T>::standIn(r) } -> std::same_as<T>;
};

// How to reach a part of the value (sel gives a reference to a member of it).
template <class T, class Part, class Sel>
Reach<Part> projectPart(const Reach<T>& reach, Sel sel) {
  auto part = [sel](const Getter<T>& get) {
    return Getter<Part>([get, sel]() -> std::shared_ptr<const Part> {
      std::shared_ptr<const T> whole = get();
      const Part& p = sel(*whole);
      return std::shared_ptr<const Part>(std::move(whole), &p);
    });
  };
  return {part(reach.strong), part(reach.weak)};
}
// How to reach a value computed from the value.
template <class T, class Part, class Make>
Reach<Part> projectValue(const Reach<T>& reach, Make make) {
  auto part = [make](const Getter<T>& get) {
    return Getter<Part>([get, make]() -> std::shared_ptr<const Part> { return std::make_shared<const Part>(make(*get())); });
  };
  return {part(reach.strong), part(reach.weak)};
}

template <class X>
struct Knot<platform::Lazy<X>> {
  static platform::Lazy<X> standIn(const Reach<platform::Lazy<X>>& reach) {
    return platform::Lazy<X>([get = reach.strong] { return get()->force(); });
  }
};
template <class R, class... Args>
struct Knot<std::function<R(Args...)>> {
  static std::function<R(Args...)> standIn(const Reach<std::function<R(Args...)>>& reach) {
    return [get = reach.weak](Args... args) -> R { return (*get())(std::forward<Args>(args)...); };
  }
};
template <class R, class... Args>
struct Knot<platform::SharedFunction<R(Args...)>> {
  static platform::SharedFunction<R(Args...)> standIn(const Reach<platform::SharedFunction<R(Args...)>>& reach) {
    return [get = reach.weak](Args... args) -> R { return (*get())(std::forward<Args>(args)...); };
  }
};
template <HasKnot X>
struct Knot<platform::Identity<X>> {
  static platform::Identity<X> standIn(const Reach<platform::Identity<X>>& reach) {
    return {Knot<X>::standIn(projectPart<platform::Identity<X>, X>(
        reach, [](const platform::Identity<X>& i) -> const X& { return i.value; }))};
  }
};
template <class S, HasKnot X>
struct Knot<platform::Tagged<S, X>> {
  static platform::Tagged<S, X> standIn(const Reach<platform::Tagged<S, X>>& reach) {
    return {Knot<X>::standIn(projectPart<platform::Tagged<S, X>, X>(
        reach, [](const platform::Tagged<S, X>& t) -> const X& { return t.unTagged; }))};
  }
};
template <HasKnot X, HasKnot Y>
struct Knot<std::pair<X, Y>> {
  static std::pair<X, Y> standIn(const Reach<std::pair<X, Y>>& reach) {
    using P = std::pair<X, Y>;
    return {Knot<X>::standIn(projectPart<P, X>(reach, [](const P& p) -> const X& { return p.first; })),
            Knot<Y>::standIn(projectPart<P, Y>(reach, [](const P& p) -> const Y& { return p.second; }))};
  }
};
template <class WK, class X>
  requires HasKnot<platform::Of<WK, X>>
struct Knot<platform::IdentityT<WK, X>> {
  static platform::IdentityT<WK, X> standIn(const Reach<platform::IdentityT<WK, X>>& reach) {
    using Inner = platform::Of<WK, X>;
    return platform::IdentityT<WK, X>(Knot<Inner>::standIn(projectValue<platform::IdentityT<WK, X>, Inner>(
        reach, [](const platform::IdentityT<WK, X>& m) { return platform::runIdentityT(m); })));
  }
};

namespace detail {
// Raises ErrorCall "<what>: the value was demanded before it was produced".
[[noreturn]] void demandedEarly(const char32_t* what);

// The value build makes from a way of reaching itself, held by the returned pointer.
template <class T, class Build>
std::shared_ptr<const T> tieCell(const Build& build, const char32_t* what) {
  auto cell = std::make_shared<std::optional<T>>();
  auto filled = [what](std::shared_ptr<std::optional<T>> held) -> std::shared_ptr<const T> {
    if (!held->has_value()) demandedEarly(what);
    const T& value = **held;
    return std::shared_ptr<const T>(std::move(held), &value);
  };
  Getter<T> strong([cell, filled] { return filled(cell); });
  std::weak_ptr<std::optional<T>> weak = cell;
  platform::Lazy<std::shared_ptr<const T>> again([build, what] { return tieCell<T>(build, what); });
  Getter<T> weakly([weak, again, filled]() -> std::shared_ptr<const T> {
    if (std::shared_ptr<std::optional<T>> held = weak.lock()) return filled(std::move(held));
    return again.force();
  });
  cell->emplace(build(Reach<T>{strong, weakly}));
  return filled(std::move(cell));
}
// The stand-in that holds the value tieCell makes.
template <class T, class Build>
T tie(const Build& build, const char32_t* what) {
  std::shared_ptr<const T> held = tieCell<T>(build, what);
  Getter<T> get([held] { return held; });
  return Knot<T>::standIn(Reach<T>{get, get});
}
}  // namespace detail

// The structure x equal to the `extend` of f over x (f from the structure of tag K holding A
// values to A): one value that refers to itself, each deferred position computed once. A
// self-reference through a deferred value holds the value until that deferred value is computed
// (so a value dropped with such a reference never examined is never freed). f must not demand
// the position it is computing ("cfix: the value was demanded before it was produced" when the
// structure is examined before it exists).
template <class K, class A, class F>
  requires HasKnot<platform::Of<K, A>>
platform::Of<K, A> cfix(F f) {
  using W = platform::Of<K, A>;
  return detail::tie<W>(
      [f](const Reach<W>& self) { return control_comonad::extend(f, Knot<W>::standIn(self)); },
      U"cfix");
}

// The structure u (of A values) equal to w combined by `<@>` with the `duplicate` of u; one value
// that refers to itself ("kfix: the value was demanded before it was produced" as for `cfix`).
template <class A, class WF>
  requires HasKnot<platform::Of<platform::KindOf_t<WF>, A>>
platform::Of<platform::KindOf_t<WF>, A> kfix(const WF& w) {
  using W = platform::Of<platform::KindOf_t<WF>, A>;
  return detail::tie<W>(
      [w](const Reach<W>& self) {
        return control_comonad::apW(w, control_comonad::duplicate(Knot<W>::standIn(self)));
      },
      U"kfix");
}

// The `extract` of w applied to the `extend` of `wfix` over w (w holding functions from the
// structure of A values to A). The result is deferred (A has a `Knot`), computed once when first
// examined; each position of the `extend` is such a deferred value.
template <class A, class WF>
  requires HasKnot<A>
A wfix(const WF& w) {
  auto value = std::make_shared<platform::Lazy<A>>([w] {
    auto rest = control_comonad::extend([](const WF& v) { return control_comonad::wfix<A>(v); }, w);
    return control_comonad::extract(w)(rest);
  });
  Getter<A> get([value]() -> std::shared_ptr<const A> {
    const A& a = value->force();
    return std::shared_ptr<const A>(value, &a);
  });
  return Knot<A>::standIn(Reach<A>{get, get});
}

// ---- Implementations --------------------------------------------------------------------------

template <>
struct Comonad<platform::IdentityK> {
  template <class A>
  static A extract(const platform::Identity<A>& w) {
    return w.value;
  }
  template <class A>
  static platform::Identity<platform::Identity<A>> duplicate(const platform::Identity<A>& w) {
    return {w};
  }
  template <class F, class A>
  static platform::Identity<platform::ResultOf<F, platform::Identity<A>>> extend(
      F&& f, const platform::Identity<A>& w) {
    return {f(w)};
  }
};

template <class S>
struct Comonad<platform::TaggedK<S>> {
  template <class A>
  static A extract(const platform::Tagged<S, A>& w) {
    return w.unTagged;
  }
  template <class A>
  static platform::Tagged<S, platform::Tagged<S, A>> duplicate(const platform::Tagged<S, A>& w) {
    return {w};
  }
  template <class F, class A>
  static platform::Tagged<S, platform::ResultOf<F, platform::Tagged<S, A>>> extend(
      F&& f, const platform::Tagged<S, A>& w) {
    return {f(w)};
  }
};

// Position i of `extend` f holds f of the suffix from i; the suffixes share the list's cells.
template <>
struct Comonad<platform::NonEmptyK> {
  template <class A>
  static A extract(const platform::NonEmpty<A>& w) {
    return w.head();
  }
  template <class F, class A>
  static platform::NonEmpty<platform::ResultOf<F, platform::NonEmpty<A>>> extend(
      F&& f, const platform::NonEmpty<A>& w) {
    using B = platform::ResultOf<F, platform::NonEmpty<A>>;
    std::vector<B> out;
    out.reserve(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) out.push_back(f(w.suffix(i)));
    return platform::NonEmpty<B>::fromList(std::move(out), platform::SrcLoc{});
  }
};

namespace detail {
// The tree of the shape of t whose label at each node is g of the subtree rooted there, built
// from the leaves up with a stack of its own.
template <class G, class A>
auto mapSubtrees(const G& g, const platform::Tree<A>& t) {
  using B = platform::ResultOf<G, platform::Tree<A>>;
  struct Frame {
    const platform::Tree<A>* node;
    std::size_t next;
    std::vector<platform::Tree<B>> done;
  };
  std::vector<Frame> stack;
  stack.push_back({&t, 0, {}});
  while (true) {
    Frame& top = stack.back();
    const auto& forest = top.node->subForest();
    if (top.next < forest.size()) {
      const platform::Tree<A>* child = &forest[top.next++];
      stack.push_back({child, 0, {}});
      continue;
    }
    platform::Tree<B> built = platform::Tree<B>::Node(g(*top.node), std::move(top.done));
    stack.pop_back();
    if (stack.empty()) return built;
    stack.back().done.push_back(std::move(built));
  }
}
}  // namespace detail

template <>
struct Comonad<platform::TreeK> {
  template <class A>
  static A extract(const platform::Tree<A>& w) {
    return w.rootLabel();
  }
  template <class A>
  static platform::Tree<platform::Tree<A>> duplicate(const platform::Tree<A>& w) {
    return detail::mapSubtrees([](const platform::Tree<A>& t) { return t; }, w);
  }
  template <class F, class A>
  static platform::Tree<platform::ResultOf<F, platform::Tree<A>>> extend(F&& f, const platform::Tree<A>& w) {
    return detail::mapSubtrees(f, w);
  }
};

// The pair (e, a): e is the environment, a the current value.
template <class E>
struct Comonad<platform::PairK<E>> {
  template <class A>
  static A extract(const std::pair<E, A>& w) {
    return w.second;
  }
  template <class A>
  static std::pair<E, std::pair<E, A>> duplicate(const std::pair<E, A>& w) {
    return {w.first, w};
  }
  template <class F, class A>
  static std::pair<E, platform::ResultOf<F, std::pair<E, A>>> extend(F&& f, const std::pair<E, A>& w) {
    return {w.first, f(w)};
  }
};

template <class E>
struct Comonad<platform::ArgK<E>> {
  template <class A>
  static A extract(const platform::Arg<E, A>& w) {
    return w.second;
  }
  template <class A>
  static platform::Arg<E, platform::Arg<E, A>> duplicate(const platform::Arg<E, A>& w) {
    return {w.first, w};
  }
  template <class F, class A>
  static platform::Arg<E, platform::ResultOf<F, platform::Arg<E, A>>> extend(F&& f,
                                                                           const platform::Arg<E, A>& w) {
    return {w.first, f(w)};
  }
};

// Functions from a monoid M: the current value is at `mempty`; re-centred at m1, the function
// reads the given one at `mappend m1 m2` (m1 on the left). The results share the given function.
template <class R>
  requires platform::IsMonoid<std::decay_t<R>>
struct Comonad<platform::FunctionK<R>> {
  using M = std::decay_t<R>;
  template <class A>
  static A extract(const std::function<A(R)>& w) {
    return w(platform::mempty<M>());
  }
  template <class A>
  static std::function<std::function<A(R)>(R)> duplicate(const std::function<A(R)>& w) {
    platform::SharedFunction<A(R)> g(w);
    return [g](R m1) { return shifted(g, M(m1)); };
  }
  template <class F, class A>
  static std::function<platform::ResultOf<F, std::function<A(R)>>(R)> extend(F f, const std::function<A(R)>& w) {
    platform::SharedFunction<A(R)> g(w);
    return [f = std::move(f), g](R m1) { return f(shifted(g, M(m1))); };
  }

 private:
  template <class A>
  static std::function<A(R)> shifted(const platform::SharedFunction<A(R)>& g, M m1) {
    return [g, m1 = std::move(m1)](R m2) { return g(platform::mappend(m1, M(m2))); };
  }
};

// The wrapped comonad's operations under the wrapper.
template <class WK>
  requires IsComonad<WK>
struct Comonad<platform::IdentityTK<WK>> {
  template <class A>
  static A extract(const platform::IdentityT<WK, A>& x) {
    return control_comonad::extract(platform::runIdentityT(x));
  }
  template <class A>
  static platform::IdentityT<WK, platform::IdentityT<WK, A>> duplicate(const platform::IdentityT<WK, A>& x) {
    return platform::IdentityT<WK, platform::IdentityT<WK, A>>(control_comonad::extend(
        [](const platform::Of<WK, A>& w) { return platform::IdentityT<WK, A>(w); }, platform::runIdentityT(x)));
  }
  template <class F, class A>
  static platform::IdentityT<WK, platform::ResultOf<F, platform::IdentityT<WK, A>>> extend(
      F f, const platform::IdentityT<WK, A>& x) {
    using B = platform::ResultOf<F, platform::IdentityT<WK, A>>;
    return platform::IdentityT<WK, B>(control_comonad::extend(
        [f = std::move(f)](const platform::Of<WK, A>& w) { return f(platform::IdentityT<WK, A>(w)); },
        platform::runIdentityT(x)));
  }
};

// The side's own comonad, re-centred structures wrapped back on their side.
template <class FK, class GK>
  requires IsComonad<FK> && IsComonad<GK>
struct Comonad<platform::SumK<FK, GK>> {
  template <class A>
  static A extract(const platform::functor::Sum<FK, GK, A>& s) {
    if (s.isInL()) return control_comonad::extract(s.inL());
    return control_comonad::extract(s.inR());
  }
  template <class F, class A>
  static auto extend(F f, const platform::functor::Sum<FK, GK, A>& s) {
    using S = platform::functor::Sum<FK, GK, A>;
    using R = platform::functor::Sum<FK, GK, platform::ResultOf<F, S>>;
    return control_comonad::coproduct(
        [&f](const platform::Of<FK, A>& x) {
          return R::InL(control_comonad::extend([f](const platform::Of<FK, A>& y) { return f(S::InL(y)); }, x));
        },
        [&f](const platform::Of<GK, A>& x) {
          return R::InR(control_comonad::extend([f](const platform::Of<GK, A>& y) { return f(S::InR(y)); }, x));
        },
        s);
  }
};

template <>
struct ComonadApply<platform::IdentityK> {
  template <class F, class A>
  static platform::Identity<platform::ResultOf<F, A>> apW(const platform::Identity<F>& f,
                                                         const platform::Identity<A>& a) {
    return {f.value(a.value)};
  }
  template <class A, class B>
  static platform::Identity<B> thenW(const platform::Identity<A>&, const platform::Identity<B>& b) {
    return b;
  }
  // The right-hand wrapper is not examined.
  template <class A, class B>
  static platform::Identity<A> thenLeftW(const platform::Identity<A>& a, const platform::Identity<B>&) {
    return a;
  }
};

template <>
struct ComonadApply<platform::TreeK> {
  template <class F, class A>
  static auto apW(const platform::Tree<F>& f, const platform::Tree<A>& a) {
    return platform::ap(f, a);
  }
  template <class A, class B>
  static platform::Tree<B> thenW(const platform::Tree<A>& a, const platform::Tree<B>& b) {
    return platform::then(a, b);
  }
  template <class A, class B>
  static platform::Tree<A> thenLeftW(const platform::Tree<A>& a, const platform::Tree<B>& b) {
    return platform::thenLeft(a, b);
  }
};

// Every function applied to every value: for each function in order, each value in order.
template <>
struct ComonadApply<platform::NonEmptyK> {
  template <class F, class A>
  static platform::NonEmpty<platform::ResultOf<F, A>> apW(const platform::NonEmpty<F>& fs,
                                                         const platform::NonEmpty<A>& xs) {
    std::vector<platform::ResultOf<F, A>> out;
    out.reserve(fs.size() * xs.size());
    for (const F& f : fs)
      for (const A& x : xs) out.push_back(f(x));
    return platform::NonEmpty<platform::ResultOf<F, A>>::fromList(std::move(out), platform::SrcLoc{});
  }
};

// The environments combined by `<>`, left first.
template <class E>
  requires platform::IsSemigroup<E>
struct ComonadApply<platform::PairK<E>> {
  template <class F, class A>
  static std::pair<E, platform::ResultOf<F, A>> apW(const std::pair<E, F>& f, const std::pair<E, A>& a) {
    E e = platform::append(f.first, a.first);
    return {std::move(e), f.second(a.second)};
  }
  template <class A, class B>
  static std::pair<E, B> thenW(const std::pair<E, A>& a, const std::pair<E, B>& b) {
    return {platform::append(a.first, b.first), b.second};
  }
  template <class A, class B>
  static std::pair<E, A> thenLeftW(const std::pair<E, A>& a, const std::pair<E, B>& b) {
    return {platform::append(a.first, b.first), a.second};
  }
};

// Both functions receive the same argument: the platform's `<*>`, `*>` and `<*` of functions.
template <class R>
  requires platform::IsMonoid<std::decay_t<R>>
struct ComonadApply<platform::FunctionK<R>> {
  template <class F, class A>
  static auto apW(const std::function<F(R)>& f, const std::function<A(R)>& a) {
    return platform::ap(f, a);
  }
  template <class A, class B>
  static std::function<B(R)> thenW(const std::function<A(R)>& a, const std::function<B(R)>& b) {
    return platform::then(a, b);
  }
  template <class A, class B>
  static std::function<A(R)> thenLeftW(const std::function<A(R)>& a, const std::function<B(R)>& b) {
    return platform::thenLeft(a, b);
  }
};

template <class WK>
  requires IsComonadApply<WK>
struct ComonadApply<platform::IdentityTK<WK>> {
  template <class F, class A>
  static auto apW(const platform::IdentityT<WK, F>& f, const platform::IdentityT<WK, A>& a) {
    auto inner = control_comonad::apW(platform::runIdentityT(f), platform::runIdentityT(a));
    return platform::IdentityT<WK, platform::ValueOf_t<decltype(inner)>>(inner);
  }
};

}  // namespace foundry::control_comonad
