// keyedwalk/detail/fixed.hpp: the implementations with a fixed or empty index (`Maybe`,
// `Identity`, `Par1`, pairs, functions, and the containers of no element), for WithIndex.hpp;
// not to be included directly.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/control/foldable.hpp>
#include <platform/control/function.hpp>
#include <platform/control/identity.hpp>
#include <platform/core/foldable_instances.hpp>
#include <platform/core/functors.hpp>
#include <platform/reflect/generic_rep.hpp>

#include "detail/core.hpp"

namespace foundry::withindex {

namespace detail {
// A right-fold step on one element: a step taking its accumulator deferred gets z ready.
template <class F, class B, class I, class A>
B stepRight(F& f, const I& i, const A& a, B z) {
  // The choice is made at compile time and the other call is discarded, so f need accept only one
  // of the two forms of accumulator.
  if constexpr (takesLazyRest<F, B, I, A>) {
    return f(i, a, platform::Lazy<B>::ready(std::move(z)));
  } else {
    return f(i, a, std::move(z));
  }
}

// The record operations of a container of exactly one element with index `unit` (or, for pairs,
// the first component): `Shape` names the element (`get`), the index (`index`) and rebuilds the
// container around a new element (`wrap<B>`).
template <class Shape>
struct OneElement {
  // Index and element are read from the same c, which also goes to `wrap`, so a shape can carry
  // over what f does not replace. For the pair (5, 3) and f(i, a) = i + a the result is (5, 8).
  template <class F, class T>
  static auto imap(F f, const T& c) {
    return Shape::wrap(c, f(Shape::index(c), Shape::get(c)));
  }
  // A single value needs no combining, so f's result is returned without touching the monoid's
  // operations; the `auto` return makes it a value even when f returns a reference.
  template <class F, class T>
  static auto ifoldMap(F f, const T& c) {
    return f(Shape::index(c), Shape::get(c));
  }
  template <class F, class T>
  static auto ifoldMapPrime(F f, const T& c) {
    using M = std::decay_t<decltype(f(Shape::index(c), Shape::get(c)))>;
    // Combines from the left starting at mempty, the shape a strict left fold over one element
    // has, so unlike ifoldMap it does call mappend once.
    return platform::mappend(platform::mempty<M>(), f(Shape::index(c), Shape::get(c)));
  }
  template <class F, class B, class T>
  static B ifoldr(F f, B z, const T& c) {
    // z is already a value here, so a step that wants a deferred rest receives one that is ready
    // and forcing it computes nothing more.
    return stepRight(f, Shape::index(c), Shape::get(c), std::move(z));
  }
  template <class F, class B, class T>
  static B ifoldrPrime(F f, B z, const T& c) {
    // With one element there is no accumulator between steps to evaluate, so the strict fold makes
    // the same single call as ifoldr.
    return stepRight(f, Shape::index(c), Shape::get(c), std::move(z));
  }
  template <class F, class B, class T>
  static B ifoldl(F f, B z, const T& c) {
    // Left folds pass the accumulator before the element, right folds after it. For the pair (2,
    // 10), z = 1 and f(i, acc, a) = acc * i + a, this gives 1 * 2 + 10 = 12.
    return f(Shape::index(c), std::move(z), Shape::get(c));
  }
  template <class F, class B, class T>
  static B ifoldlPrime(F f, B z, const T& c) {
    return f(Shape::index(c), std::move(z), Shape::get(c));
  }
  template <class F, class T>
  static auto itraverse(F f, const T& c) {
    using FB = std::decay_t<decltype(f(Shape::index(c), Shape::get(c)))>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    // f runs once, here; fmap then rebuilds the container inside f's applicative. The closure
    // holds a copy of c, not a reference, because an applicative may run it after this call has
    // returned and c is gone.
    return platform::Functor<AK>::fmap([c](const B& b) { return Shape::wrap(c, b); },
                                       f(Shape::index(c), Shape::get(c)));
  }
};

// Stateless policy for `OneElement`. The reference from `get` points into the container, so it is
// good only while that container lives.
struct IdentityShape {
  template <class A>
  static const A& get(const platform::Identity<A>& c) {
    return c.value;
  }
  template <class A>
  static platform::Unit index(const platform::Identity<A>&) {
    return platform::unit;
  }
  // The old container serves only to deduce A, since nothing but the element is stored; it is a
  // parameter because `OneElement` passes it to every shape.
  template <class A, class B>
  static platform::Identity<B> wrap(const platform::Identity<A>&, B b) {
    return {std::move(b)};
  }
};
struct Par1Shape {
  template <class A>
  static const A& get(const platform::generic::Par1<A>& c) {
    return c.unPar1;
  }
  template <class A>
  static platform::Unit index(const platform::generic::Par1<A>&) {
    return platform::unit;
  }
  template <class A, class B>
  static platform::generic::Par1<B> wrap(const platform::generic::Par1<A>&, B b) {
    return {std::move(b)};
  }
};
// The only shape here whose index is data held in the container, so `wrap` has to preserve it:
// mapping or traversing changes the second component and leaves the first as it was.
struct PairShape {
  template <class W, class A>
  static const A& get(const std::pair<W, A>& c) {
    return c.second;
  }
  template <class W, class A>
  static const W& index(const std::pair<W, A>& c) {
    return c.first;
  }
  template <class W, class A, class B>
  static std::pair<W, B> wrap(const std::pair<W, A>& c, B b) {
    // c is const, so the first component is copied, while the new element is this function's own
    // and can be moved.
    return {c.first, std::move(b)};
  }
};

// The record operations of a container that holds no element (index `Void`, so f is never
// called): `Shape::retype<B>(c)` is the same container typed for elements B.
template <class Shape>
struct NoElement {
  // f is left unnamed because only its type matters: it fixes the new element type B. It must
  // still be callable with a `Void` and an element, or the result type cannot be formed.
  template <class F, class T>
  static auto imap(F, const T& c) {
    using B = std::decay_t<std::invoke_result_t<F&, const platform::Void&, const platform::ValueOf_t<T>&>>;
    // Any payload the container has without elements, such as the constant in `Const`, survives
    // through `retype`.
    return Shape::template retype<B>(c);
  }
  // With nothing to combine the answer is the identity of f's result type, whatever payload the
  // container carries.
  template <class F, class T>
  static auto ifoldMap(F, const T&) {
    return platform::mempty<std::decay_t<std::invoke_result_t<F&, const platform::Void&, const platform::ValueOf_t<T>&>>>();
  }
  template <class F, class T>
  static auto ifoldMapPrime(F f, const T& c) {
    return ifoldMap(std::move(f), c);
  }
  // z comes back as it was given. The strict variants below do the same and evaluate nothing, as
  // there is no step after which an accumulator could be evaluated.
  template <class F, class B, class T>
  static B ifoldr(F, B z, const T&) {
    return z;
  }
  template <class F, class B, class T>
  static B ifoldrPrime(F, B z, const T&) {
    return z;
  }
  template <class F, class B, class T>
  static B ifoldl(F, B z, const T&) {
    return z;
  }
  template <class F, class B, class T>
  static B ifoldlPrime(F, B z, const T&) {
    return z;
  }
  template <class F, class T>
  static auto itraverse(F, const T& c) {
    using FB = std::decay_t<std::invoke_result_t<F&, const platform::Void&, const platform::ValueOf_t<T>&>>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    // There is no element to run an effect for, so the retyped container is lifted with `pure`. If
    // f returns `std::optional<int>`, the result is a present optional, never an empty one,
    // because f had no chance to fail.
    return platform::Applicative<AK>::pure(Shape::template retype<B>(c));
  }
};
// A proxy carries only a type, so retyping can return a fresh value without reading the argument.
struct ProxyShape {
  template <class B, class A>
  static platform::Proxy<B> retype(const platform::Proxy<A>&) {
    return {};
  }
};
struct U1Shape {
  template <class B, class A>
  static platform::generic::U1<B> retype(const platform::generic::U1<A>&) {
    return {};
  }
};
// Shape for a container whose element type is only a label. B comes first in the template list of
// `retype` so that callers can name it while X and A are deduced; the stored constant is copied
// across unchanged.
struct ConstShape {
  template <class B, class X, class A>
  static platform::Const<X, B> retype(const platform::Const<X, A>& c) {
    return {c.getConst};
  }
};
struct ConstantShape {
  template <class B, class X, class A>
  static platform::Constant<X, B> retype(const platform::Constant<X, A>& c) {
    return {c.getConstant};
  }
};
struct K1Shape {
  template <class B, class X, class A>
  static platform::generic::K1<X, B> retype(const platform::generic::K1<X, A>& c) {
    return {c.unK1};
  }
};

template <class Shape, class I>
struct OneRecord : OneElement<Shape> {
  using index_type = I;
};
template <class Shape>
struct NoneRecord : NoElement<Shape> {
  using index_type = platform::Void;
};
}  // namespace detail

// g(a, b) for the pair p = (a, b) (`uncurry'`).
template <class G, class X, class Y>
[[nodiscard]] auto uncurryPrime(G&& g, const std::pair<X, Y>& p) {
  // g receives both components as const references into p, and the result is returned by value
  // because of the plain `auto`.
  return g(p.first, p.second);
}
// The unit value; x is not looked at.
template <class X>
constexpr platform::Unit skip(const X&) noexcept {
  return platform::unit;
}

// ---- Maybe: index unit -----------------------------------------------------------------------

template <>
struct FunctorWithIndex<platform::MaybeK> {
  using index_type = platform::Unit;
  template <class F, class A>
  static auto imap(F f, const std::optional<A>& m) {
    using B = std::decay_t<std::invoke_result_t<F&, const platform::Unit&, const A&>>;
    // f is not called, so B has to come from its type alone. Both returns name `std::optional<B>`
    // since a deduced return type must agree on every path.
    if (!m) return std::optional<B>();
    // Naming B keeps nested optionals apart: if f itself returns an empty optional, the result is
    // a present optional holding an empty one, not an empty result.
    return std::optional<B>(f(platform::unit, *m));
  }
};
template <>
struct FoldableWithIndex<platform::MaybeK> {
  using index_type = platform::Unit;
  template <class F, class A>
  static auto ifoldMap(F f, const std::optional<A>& m) {
    using M = std::decay_t<std::invoke_result_t<F&, const platform::Unit&, const A&>>;
    if (!m) return platform::mempty<M>();
    // The conversion to M turns a reference returned by f into a value and makes this return agree
    // in type with the empty case.
    return M(f(platform::unit, *m));
  }
  template <class F, class A>
  static auto ifoldMapPrime(F f, const std::optional<A>& m) {
    using M = std::decay_t<std::invoke_result_t<F&, const platform::Unit&, const A&>>;
    if (!m) return platform::mempty<M>();
    // The mempty on the left matches a strict left fold started from the identity; ifoldMap skips
    // that combination.
    return platform::mappend(platform::mempty<M>(), f(platform::unit, *m));
  }
  template <class F, class B, class A>
  static B ifoldr(F f, B z, const std::optional<A>& m) {
    // An empty optional leaves z untouched, and the test must come before `*m`, which is undefined
    // on an empty optional.
    if (!m) return z;
    return detail::stepRight(f, platform::unit, *m, std::move(z));
  }
  template <class F, class B, class A>
  static B ifoldrPrime(F f, B z, const std::optional<A>& m) {
    // At most one step is made, so there is no intermediate accumulator to evaluate and the lazy
    // fold can be reused as it is.
    return ifoldr(std::move(f), std::move(z), m);
  }
  template <class F, class B, class A>
  static B ifoldl(F f, B z, const std::optional<A>& m) {
    if (!m) return z;
    return f(platform::unit, std::move(z), *m);
  }
  template <class F, class B, class A>
  static B ifoldlPrime(F f, B z, const std::optional<A>& m) {
    return ifoldl(std::move(f), std::move(z), m);
  }
};
template <>
struct TraversableWithIndex<platform::MaybeK> {
  template <class F, class A>
  static auto itraverse(F f, const std::optional<A>& m) {
    using FB = std::decay_t<std::invoke_result_t<F&, const platform::Unit&, const A&>>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    // An empty input succeeds without any effect. With f returning a vector, empty gives a vector
    // of one empty optional, while a present value for which f returns {1, 2} gives two optionals
    // holding 1 and 2.
    if (!m) return platform::Applicative<AK>::pure(std::optional<B>());
    return platform::Functor<AK>::fmap([](const B& b) { return std::optional<B>(b); },
                                       f(platform::unit, *m));
  }
};

// ---- One element: Identity, Par1 (index unit), pairs (index the first component) -------------

template <>
struct FunctorWithIndex<platform::IdentityK> : detail::OneRecord<detail::IdentityShape, platform::Unit> {};
template <>
struct FoldableWithIndex<platform::IdentityK> : detail::OneRecord<detail::IdentityShape, platform::Unit> {};
template <>
struct TraversableWithIndex<platform::IdentityK> : detail::OneRecord<detail::IdentityShape, platform::Unit> {};
template <>
struct FunctorWithIndex<platform::generic::Par1K> : detail::OneRecord<detail::Par1Shape, platform::Unit> {};
template <>
struct FoldableWithIndex<platform::generic::Par1K> : detail::OneRecord<detail::Par1Shape, platform::Unit> {};
template <>
struct TraversableWithIndex<platform::generic::Par1K> : detail::OneRecord<detail::Par1Shape, platform::Unit> {
};
// The index type follows the first component's type, so each W gets its own record, and that
// component is handed to f by reference.
template <class W>
struct FunctorWithIndex<platform::PairK<W>> : detail::OneRecord<detail::PairShape, W> {};
template <class W>
struct FoldableWithIndex<platform::PairK<W>> : detail::OneRecord<detail::PairShape, W> {};
template <class W>
struct TraversableWithIndex<platform::PairK<W>> : detail::OneRecord<detail::PairShape, W> {};

// ---- Functions: the argument ----------------------------------------------------------------

template <class R>
struct FunctorWithIndex<platform::FunctionK<R>> {
  using index_type = R;
  // The function x -> f(x, g(x)). A function f taking its second argument as a
  // `platform::Lazy<A>` gets g(x) deferred, so g is not called when f does not force it.
  template <class F, class A>
  static auto imap(F f, const std::function<A(R)>& g) {
    // The plain form is tested first, so an f that accepts both forms, such as a generic lambda,
    // takes this branch and g is evaluated before f runs.
    if constexpr (std::is_invocable_v<F&, const R&, const A&>) {
      using B = std::decay_t<std::invoke_result_t<F&, const R&, const A&>>;
      // f and g are stored by value so the result can outlive both arguments; `std::function`
      // needs f to be copyable, and the closure calls it as const. With g(x) = x * 2 and f(i, a) =
      // i + a, calling the result with 3 gives 3 + 6 = 9.
      return std::function<B(R)>([f = std::move(f), g](R x) { return f(x, g(x)); });
    } else {
      using B = std::decay_t<std::invoke_result_t<F&, const R&, const platform::Lazy<A>&>>;
      return std::function<B(R)>([f = std::move(f), g](R x) {
        // The deferred computation owns copies of g and x, so f may keep it beyond this call. An
        // empty g throws `std::bad_function_call` only when it is forced, whereas the plain branch
        // throws on every call.
        return f(x, platform::Lazy<A>([g, x] { return g(x); }));
      });
    }
  }
};

// ---- No element: Proxy, U1, V1, Const, Constant, K1 (index Void) -----------------------------

template <>
struct FunctorWithIndex<platform::ProxyK> : detail::NoneRecord<detail::ProxyShape> {};
template <>
struct FoldableWithIndex<platform::ProxyK> : detail::NoneRecord<detail::ProxyShape> {};
template <>
struct TraversableWithIndex<platform::ProxyK> : detail::NoneRecord<detail::ProxyShape> {};
template <>
struct FunctorWithIndex<platform::generic::U1K> : detail::NoneRecord<detail::U1Shape> {};
template <>
struct FoldableWithIndex<platform::generic::U1K> : detail::NoneRecord<detail::U1Shape> {};
template <>
struct TraversableWithIndex<platform::generic::U1K> : detail::NoneRecord<detail::U1Shape> {};
template <class X>
struct FunctorWithIndex<platform::ConstK<X>> : detail::NoneRecord<detail::ConstShape> {};
// The stored constant takes no part in the folds: folding a `Const` holding 7 gives mempty or z,
// not 7.
template <class X>
struct FoldableWithIndex<platform::ConstK<X>> : detail::NoneRecord<detail::ConstShape> {};
template <class X>
struct TraversableWithIndex<platform::ConstK<X>> : detail::NoneRecord<detail::ConstShape> {};
template <class X>
struct FunctorWithIndex<platform::ConstantK<X>> : detail::NoneRecord<detail::ConstantShape> {};
template <class X>
struct FoldableWithIndex<platform::ConstantK<X>> : detail::NoneRecord<detail::ConstantShape> {};
template <class X>
struct TraversableWithIndex<platform::ConstantK<X>> : detail::NoneRecord<detail::ConstantShape> {};
template <class X>
struct FunctorWithIndex<platform::generic::K1K<X>> : detail::NoneRecord<detail::K1Shape> {};
template <class X>
struct FoldableWithIndex<platform::generic::K1K<X>> : detail::NoneRecord<detail::K1Shape> {};
template <class X>
struct TraversableWithIndex<platform::generic::K1K<X>> : detail::NoneRecord<detail::K1Shape> {};

// V1 has no value, so no operation of it can be reached.
namespace detail {
// Gives the V1 operations a proper return type from f's type, so code using them still type-checks
// although they return nothing.
template <class F, class A>
using VoidResult = std::decay_t<std::invoke_result_t<F&, const platform::Void&, const A&>>;
}  // namespace detail
template <>
struct FunctorWithIndex<platform::generic::V1K> {
  using index_type = platform::Void;
  // `[[noreturn]]` goes with the body, which has no return statement; the signature still states
  // the mapped type.
  template <class F, class A>
  [[noreturn]] static platform::generic::V1<detail::VoidResult<F, A>> imap(F, const platform::generic::V1<A>&) {
    FOUNDRY_UNREACHABLE("a V1 value does not exist");
  }
};
template <>
struct FoldableWithIndex<platform::generic::V1K> {
  using index_type = platform::Void;
  template <class F, class A>
  [[noreturn]] static detail::VoidResult<F, A> ifoldMap(F, const platform::generic::V1<A>&) {
    FOUNDRY_UNREACHABLE("a V1 value does not exist");
  }
  template <class F, class B, class A>
  [[noreturn]] static B ifoldr(F, B, const platform::generic::V1<A>&) {
    FOUNDRY_UNREACHABLE("a V1 value does not exist");
  }
};
template <>
struct TraversableWithIndex<platform::generic::V1K> {
  // The type is that of a normal traversal, f's applicative around a V1 of the new elements: for f
  // returning `std::optional<int>` it is an optional of `V1<int>`.
  template <class F, class A>
  [[noreturn]] static platform::Of<platform::KindOf_t<detail::VoidResult<F, A>>,
                                   platform::generic::V1<platform::ValueOf_t<detail::VoidResult<F, A>>>>
  itraverse(F, const platform::generic::V1<A>&) {
    FOUNDRY_UNREACHABLE("a V1 value does not exist");
  }
};

}  // namespace foundry::withindex
