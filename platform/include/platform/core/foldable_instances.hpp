// platform/core/foldable_instances.hpp
//
// `Foldable` and `Traversable` of the core layer's containers and combinators: `NonEmpty` (also
// `Foldable1`), `ZipList`, `Proxy`, `Const`, `Constant`, `Tagged`, `Solo`, pairs (the second
// component), `Compose` (the outer order, each inner container in its order), `functor::Product`
// (the first part, then the second), `functor::Sum` (the part it holds), `Backwards` (the inner
// order: only its applicative runs backwards) and `Reverse` (the inner order reversed; its
// traversal runs the effects last to first, each result staying at its element's place).
//
//   namespace platform = foundry::platform;
//   platform::toList(platform::NonEmpty<int>(1, {2, 3}));                       // {1, 2, 3}
//   using R = platform::Reverse<platform::ListK, int>;
//   platform::toList(R{{1, 2, 3}});                                            // {3, 2, 1}
//   platform::traverse([](int x) { return platform::Just(x); }, platform::Solo<int>{4});  // Just (MkSolo 4)
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <platform/core/foldable.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/nonempty.hpp>

namespace foundry::platform {

// ---- Containers of no element ----------------------------------------------------------------

namespace detail {
// The folds of a container that holds no element.
struct FoldsNothing {
  // The container type is one deduced parameter, so a single body serves Proxy, Const and
  // Constant. The accumulator comes back as given and f is not called.
  template <class F, class B, class T>
  static B foldr(F&&, B z, const T&) {
    return z;
  }
};
}  // namespace detail

// No toList member is inherited, so the free toList takes its foldr branch and gets an empty
// vector; sum is then 0, while maximum and foldr1 fail with their ErrorCall.
template <>
struct Foldable<ProxyK> : detail::FoldsNothing {};
template <class X>
struct Foldable<ConstK<X>> : detail::FoldsNothing {};
template <class X>
struct Foldable<ConstantK<X>> : detail::FoldsNothing {};

template <>
struct Traversable<ProxyK> {
  // AK comes first because callers name it explicitly, while F and A are deduced. f serves only to
  // work out B, the element type of the result.
  template <class AK, class F, class A>
  static auto traverse(F&&, const Proxy<A>&) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    // With no element there is no computation to run, so the result is AK's pure.
    return Applicative<AK>::pure(Proxy<B>{});
  }
};
template <class X>
struct Traversable<ConstK<X>> {
  template <class AK, class F, class A>
  static auto traverse(F&&, const Const<X, A>& c) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    // The constant is copied under the new element type B; a Const<X, A> cannot be reused because
    // B is part of its type.
    return Applicative<AK>::pure(Const<X, B>{c.getConst});
  }
};
template <class X>
struct Traversable<ConstantK<X>> {
  template <class AK, class F, class A>
  static auto traverse(F&&, const Constant<X, A>& c) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    return Applicative<AK>::pure(Constant<X, B>{c.getConstant});
  }
};

// ---- Containers of one element -----------------------------------------------------------------

template <class S>
struct Foldable<TaggedK<S>> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const Tagged<S, A>& t) {
    // The single step: folding a Tagged holding 5 with addition from 10 gives f(5, 10) = 15.
    return f(t.unTagged, std::move(z));
  }
};
template <class S>
struct Traversable<TaggedK<S>> {
  template <class AK, class F, class A>
  static auto traverse(F&& f, const Tagged<S, A>& t) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    // The only effects are those of f's own computation; fmap just puts its value back under the
    // same tag S.
    return Functor<AK>::fmap([](const B& b) { return Tagged<S, B>{b}; }, f(t.unTagged));
  }
};
template <>
struct Foldable<SoloK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const Solo<A>& s) {
    return f(s.value, std::move(z));
  }
};
template <>
struct Traversable<SoloK> {
  template <class AK, class F, class A>
  static auto traverse(F&& f, const Solo<A>& s) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    return Functor<AK>::fmap([](const B& b) { return Solo<B>{b}; }, f(s.value));
  }
};
template <class W>
struct Foldable<PairK<W>> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const std::pair<W, A>& p) {
    // The first component takes no part in any fold: for the pair (10, 3), sum is 3 and length is
    // 1.
    return f(p.second, std::move(z));
  }
};
template <class W>
struct Traversable<PairK<W>> {
  template <class AK, class F, class A>
  static auto traverse(F&& f, const std::pair<W, A>& p) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    // w is captured by copy, so the function handed to fmap does not depend on p still existing if
    // AK runs it later.
    return Functor<AK>::fmap([w = p.first](const B& b) { return std::pair<W, B>(w, b); },
                             f(p.second));
  }
};

// ---- Lists -----------------------------------------------------------------------------------

template <>
struct Foldable<ZipListK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const ZipList<A>& z2) {
    // A right fold starts from the last element, so the lazy list is needed as a vector before the
    // first step.
    return Foldable<ListK>::foldr(std::forward<F>(f), std::move(z), z2.getZipList.vector("foldr"));
  }
  // Gives a reference, not a copy; the free toList copies it at once into a vector of its own.
  template <class A>
  static const std::vector<A>& toList(const ZipList<A>& z) {
    return z.getZipList.vector("toList");
  }
};
template <>
struct Traversable<ZipListK> {
  template <class AK, class F, class A>
  static auto traverse(F f, const ZipList<A>& z) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    // The list traversal does the work and fixes the order of effects; fmap only wraps the
    // finished vector.
    return Functor<AK>::fmap([](const std::vector<B>& bs) { return ZipList<B>{bs}; },
                             Traversable<ListK>::traverse<AK>(std::move(f), z.getZipList.vector("traverse")));
  }
};
template <>
struct Foldable<NonEmptyK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const NonEmpty<A>& xs) {
    // The iterator starts one past the end, so it is decremented before each read and the loop
    // stops once the first element is used. With 1, 2, 3, subtraction and z = 0: 3 - 0 = 3, 2 - 3
    // = -1, 1 - (-1) = 2.
    for (auto it = xs.end(); it != xs.begin();) z = f(*--it, std::move(z));
    return z;
  }
  template <class A>
  static std::vector<A> toList(const NonEmpty<A>& xs) {
    return xs.toList();
  }
};
template <>
struct Traversable<NonEmptyK> {
  template <class AK, class F, class A>
  static auto traverse(F f, const NonEmpty<A>& xs) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    // The list traversal gives one value per element, and a NonEmpty has at least one, so fromList
    // does not receive an empty list here.
    return Functor<AK>::fmap(
        [](const std::vector<B>& bs) { return NonEmpty<B>::fromList(bs, SrcLoc{}); },
        Traversable<ListK>::traverse<AK>(std::move(f), xs.toList()));
  }
};
template <>
struct Foldable1<NonEmptyK> {
  // f(x0) <> (f(x1) <> (... <> f(xn))).
  template <class F, class A>
  static auto foldMap1(F&& f, const NonEmpty<A>& xs) {
    auto it = xs.end();
    // Stepping back from the end is valid only because an element exists. Starting from f of the
    // last element also means S needs a semigroup but no mempty. f is called last to first, yet
    // each new value goes on the left of append, which keeps element order.
    auto acc = f(*--it);
    while (it != xs.begin()) acc = append(f(*--it), acc);
    return acc;
  }
};

// ---- Combinators -------------------------------------------------------------------------------

template <class FK, class GK>
struct Foldable<ComposeK<FK, GK>> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const Compose<FK, GK, A>& c) {
    // The outer fold goes right to left, and each inner fold starts from the accumulator left by
    // the containers after it. For {{1, 2}, {3}}, f receives 3, then 2, then 1. f is passed as an
    // lvalue because it is used for every inner container.
    return Foldable<FK>::foldr(
        [&f](const Of<GK, A>& g, B acc) { return Foldable<GK>::foldr(f, std::move(acc), g); },
        std::move(z), c.getCompose);
  }
};
template <class FK, class GK>
struct Traversable<ComposeK<FK, GK>> {
  template <class AK, class F, class A>
  static auto traverse(F f, const Compose<FK, GK, A>& c) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    // To the outer traversal each inner container is one element, whose computation is the inner
    // traversal giving an Of<GK, B>.
    auto outer = Traversable<FK>::template traverse<AK>(
        [&f](const Of<GK, A>& g) { return Traversable<GK>::template traverse<AK>(f, g); },
        c.getCompose);
    return Functor<AK>::fmap([](const Of<FK, Of<GK, B>>& x) { return Compose<FK, GK, B>{x}; },
                             outer);
  }
};
template <class FK, class GK>
struct Foldable<ProductK<FK, GK>> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const functor::Product<FK, GK, A>& p) {
    // The second part is folded first because its result is the starting value for the first part.
    // With {1, 2} beside {3}, f receives 3, 2, 1, so toList gives {1, 2, 3}. f is not forwarded,
    // since both folds use it.
    B rest = Foldable<GK>::foldr(f, std::move(z), p.second);
    return Foldable<FK>::foldr(f, std::move(rest), p.first);
  }
};
template <class FK, class GK>
struct Traversable<ProductK<FK, GK>> {
  template <class AK, class F, class A>
  static auto traverse(F f, const functor::Product<FK, GK, A>& p) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    auto l = Traversable<FK>::template traverse<AK>(f, p.first);
    auto r = Traversable<GK>::template traverse<AK>(f, p.second);
    // Building l and r only prepares the computations; liftA2 decides how their effects combine.
    // Under Backwards r's effects run before l's, while x still comes from the first part.
    return platform::liftA2(
        [](const Of<FK, B>& x, const Of<GK, B>& y) { return functor::Product<FK, GK, B>{x, y}; }, l,
        r);
  }
};
template <class FK, class GK>
struct Foldable<SumK<FK, GK>> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const functor::Sum<FK, GK, A>& s) {
    // Only the held side is read, so f and z can be given away in either branch.
    if (s.isInL()) return Foldable<FK>::foldr(std::forward<F>(f), std::move(z), s.inL());
    return Foldable<GK>::foldr(std::forward<F>(f), std::move(z), s.inR());
  }
};
template <class FK, class GK>
struct Traversable<SumK<FK, GK>> {
  template <class AK, class F, class A>
  static auto traverse(F f, const functor::Sum<FK, GK, A>& s) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    using R = functor::Sum<FK, GK, B>;
    // Both branches map into the same R, as the deduced return type must agree; the side held is
    // kept.
    if (s.isInL())
      return Functor<AK>::fmap([](const Of<FK, B>& x) { return R::InL(x); },
                               Traversable<FK>::template traverse<AK>(f, s.inL()));
    return Functor<AK>::fmap([](const Of<GK, B>& x) { return R::InR(x); },
                             Traversable<GK>::template traverse<AK>(f, s.inR()));
  }
};
template <class FK>
struct Foldable<BackwardsK<FK>> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const Backwards<FK, A>& b) {
    return Foldable<FK>::foldr(std::forward<F>(f), std::move(z), b.forwards);
  }
};
template <class FK>
struct Traversable<BackwardsK<FK>> {
  template <class AK, class F, class A>
  static auto traverse(F f, const Backwards<FK, A>& b) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    // AK is passed on unchanged, so effects follow the inner order.
    return Functor<AK>::fmap([](const Of<FK, B>& x) { return Backwards<FK, B>{x}; },
                             Traversable<FK>::template traverse<AK>(std::move(f), b.forwards));
  }
};
template <class FK>
struct Foldable<ReverseK<FK>> {
  // The inner elements from the last: f(x0 ... ) innermost.
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const Reverse<FK, A>& r) {
    // The last element of the reversed order is the inner first, so a right fold here is a forward
    // loop. For inner {1, 2, 3}, subtraction and z = 0: 1 - 0 = 1, 2 - 1 = 1, 3 - 1 = 2.
    for (const A& x : platform::toList(r.getReverse)) z = f(x, std::move(z));
    return z;
  }
};
template <class FK>
struct Traversable<ReverseK<FK>> {
  template <class AK, class F, class A>
  static auto traverse(F f, const Reverse<FK, A>& r) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    // Running the inner traversal under BackwardsK<AK> makes each liftA2 run its right operand
    // first, so the last element's effects come first while every value keeps its place. For a
    // list, f itself is still called first to last; only the effects are reversed. The wrapped tag
    // does not match IsWriterPair, so a writer pair takes the general liftA2 path and its logs are
    // combined in reverse too.
    auto back = Traversable<FK>::template traverse<BackwardsK<AK>>(
        [&f](const A& x) { return Backwards<AK, B>{f(x)}; }, r.getReverse);
    // back.forwards is the plain AK computation with the reversed order already built in; mapping
    // over it only rewraps the container.
    return Functor<AK>::fmap([](const Of<FK, B>& x) { return Reverse<FK, B>{x}; }, back.forwards);
  }
};

}  // namespace foundry::platform
