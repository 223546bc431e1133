// keyedwalk/detail/combinators.hpp: the implementations for the functor combinators (`Compose`,
// `functor::Sum`, `functor::Product`) and the transformers used as containers (`IdentityT`,
// `ReaderT`, `Backwards`, `Reverse`), and the schemes they share with the generic
// representation types; for WithIndex.hpp, not to be included directly.
//
// Each record is built from its components' records of the same interface and reaches them only
// through their operations; the folds other than ifoldMap are the interface's defaults over the
// record's ifoldMap. Functions handed to a component's imap are copied into it, since a
// component may keep them for values it computes later (the map's deferred values).
#pragma once

#include <optional>
#include <type_traits>
#include <utility>

#include <platform/control/foldable.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/control/transformers/reader.hpp>
#include <platform/core/base.hpp>
#include <platform/core/foldable_instances.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/wrappers.hpp>

#include "detail/core.hpp"

namespace foundry::withindex {

namespace detail {

// The type f gives for an index and an element, called as a non-const lvalue. Decay turns a
// function returning const Int& into element type Int, so a mapped container holds values, not
// references.
template <class F, class I, class A>
using ResultAt = std::decay_t<std::invoke_result_t<F&, const I&, const A&>>;

// Composition: the outer index first, the inner one second. `Shape` gives `outer(c)` and
// `make<FK, GK, B>(x)`.
template <class FK, class GK, class Shape>
struct ComposeScheme {
  using I = Index_t<FK>;
  using J = Index_t<GK>;
  using index_type = std::pair<I, J>;

  // Maps the outer container with a function that itself maps each inner container. For a list of
  // lists [[a, b], [c]], f sees (0, 0) with a, (0, 1) with b and (1, 0) with c.
  template <class F, class T>
  static auto imap(F f, const T& c) {
    using A = platform::ValueOf_t<T>;
    using B = ResultAt<F, index_type, A>;
    auto x = withindex::imap(
        [f](const I& i, const platform::Of<GK, A>& g) {
          // The outer index i is copied along with f. If the inner container is a Map, its values
          // are computed when examined, after this call has returned and the reference i may have
          // ended. As the lambdas are not mutable, f must be callable as const.
          return withindex::imap([f, i](const J& j, const A& a) { return f(index_type(i, j), a); }, g);
        },
        Shape::outer(c));
    return Shape::template make<FK, GK, B>(std::move(x));
  }
  template <class F, class T>
  static auto ifoldMap(F f, const T& c) {
    using A = platform::ValueOf_t<T>;
    // Each inner container folds to one monoid value, and the outer fold combines those values.
    // Here f and i are only referenced, so a component's ifoldMap has to make its calls before it
    // returns.
    return withindex::ifoldMap(
        [&f](const I& i, const platform::Of<GK, A>& g) {
          return withindex::ifoldMap([&f, &i](const J& j, const A& a) { return f(index_type(i, j), a); }, g);
        },
        Shape::outer(c));
  }
  template <class F, class T>
  static auto itraverse(F f, const T& c) {
    using A = platform::ValueOf_t<T>;
    using FB = ResultAt<F, index_type, A>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    // The inner traversal turns each inner container into one computation giving an Of<GK, B>, and
    // the outer traversal sequences these. With lists, the effects of the whole first inner list
    // come before those of the second.
    auto run = withindex::itraverse(
        [&f](const I& i, const platform::Of<GK, A>& g) {
          return withindex::itraverse([&f, &i](const J& j, const A& a) { return f(index_type(i, j), a); }, g);
        },
        Shape::outer(c));
    // The result now sits inside the applicative, so it is wrapped by fmap, which adds no effect
    // of its own: a Nothing stays Nothing, and a writer's log is unchanged.
    return platform::Functor<AK>::fmap(
        [](const platform::Of<FK, platform::Of<GK, B>>& x) { return Shape::template make<FK, GK, B>(x); }, run);
  }
};

// Two parts side by side: `Left i` in the first, `Right j` in the second. `Shape` gives
// `first(c)`, `second(c)` and `make<FK, GK, B>(x, y)`.
template <class FK, class GK, class Shape>
struct ProductScheme {
  using I = Index_t<FK>;
  using J = Index_t<GK>;
  using index_type = platform::Either<I, J>;

  // Maps the two parts independently. For lists [a, b] and [c], f sees Left 0, Left 1 and Right 0;
  // the tag keeps the two positions 0 apart even though both index types are Int.
  template <class F, class T>
  static auto imap(F f, const T& c) {
    using A = platform::ValueOf_t<T>;
    using B = ResultAt<F, index_type, A>;
    auto x = withindex::imap([f](const I& i, const A& a) { return f(index_type(platform::Left(i)), a); },
                             Shape::first(c));
    auto y = withindex::imap([f](const J& j, const A& a) { return f(index_type(platform::Right(j)), a); },
                             Shape::second(c));
    return Shape::template make<FK, GK, B>(std::move(x), std::move(y));
  }
  template <class F, class T>
  static auto ifoldMap(F f, const T& c) {
    using A = platform::ValueOf_t<T>;
    // Folding the parts in separate statements fixes the order of f's calls, first part before
    // second. As two arguments of one mappend call, C++ would leave that order open.
    auto x = withindex::ifoldMap([&f](const I& i, const A& a) { return f(index_type(platform::Left(i)), a); },
                                 Shape::first(c));
    auto y = withindex::ifoldMap([&f](const J& j, const A& a) { return f(index_type(platform::Right(j)), a); },
                                 Shape::second(c));
    // The first part must stay on the left, since a monoid such as vector or String does not
    // commute. Both parts have been folded by now, even where x alone would settle the result.
    return platform::mappend(x, y);
  }
  // The first part's effects, then the second's; a first part that fails absorbingly
  // (`Nothing`) leaves the second untraversed.
  template <class F, class T>
  static auto itraverse(F f, const T& c) {
    using A = platform::ValueOf_t<T>;
    using FB = ResultAt<F, index_type, A>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    using Out = decltype(Shape::template make<FK, GK, B>(std::declval<platform::Of<FK, B>>(),
                                                        std::declval<platform::Of<GK, B>>()));
    auto x = withindex::itraverse([&f](const I& i, const A& a) { return f(index_type(platform::Left(i)), a); },
                                  Shape::first(c));
    // For an applicative without a failure case, such as the writer pair, this test is not
    // compiled and the second part is always traversed.
    if constexpr (Stoppable<AK>) {
      // The failed x has the type of a traversed first part, so recast carries the failure over to
      // the type of the whole product. If f gives Nothing at Left 0, the result is Nothing and f
      // never sees a Right index.
      if (Stops<AK>::failed(x)) return Stops<AK>::template recast<Out>(x);
    }
    auto y = withindex::itraverse([&f](const J& j, const A& a) { return f(index_type(platform::Right(j)), a); },
                                  Shape::second(c));
    // liftA2 takes x before y, so a writer logs the first part's entries ahead of the second's.
    // Swapping the arguments would reverse the effects as well as the parts.
    return platform::liftA2(
        [](const platform::Of<FK, B>& l, const platform::Of<GK, B>& r) { return Shape::template make<FK, GK, B>(l, r); },
        x, y);
  }
};

// One of two parts: `Left i` under the first, `Right j` under the second. `Shape` gives
// `isFirst(c)`, `first(c)`, `second(c)`, `makeFirst<FK, GK, B>(x)` and `makeSecond<...>(y)`.
template <class FK, class GK, class Shape>
struct SumScheme {
  using I = Index_t<FK>;
  using J = Index_t<GK>;
  using index_type = platform::Either<I, J>;

  // Only the part that is present gets mapped. Both branches return the same type because
  // makeFirst and makeSecond name FK, GK and B in full; the deduced return type needs that.
  template <class F, class T>
  static auto imap(F f, const T& c) {
    using A = platform::ValueOf_t<T>;
    using B = ResultAt<F, index_type, A>;
    if (Shape::isFirst(c))
      return Shape::template makeFirst<FK, GK, B>(withindex::imap(
          [f](const I& i, const A& a) { return f(index_type(platform::Left(i)), a); }, Shape::first(c)));
    return Shape::template makeSecond<FK, GK, B>(withindex::imap(
        [f](const J& j, const A& a) { return f(index_type(platform::Right(j)), a); }, Shape::second(c)));
  }
  template <class F, class T>
  static auto ifoldMap(F f, const T& c) {
    using A = platform::ValueOf_t<T>;
    // The present part's fold is the whole result, with nothing combined for the absent side. Both
    // branches must give the same monoid type, so f has one result type for Left and Right
    // indices.
    if (Shape::isFirst(c))
      return withindex::ifoldMap([&f](const I& i, const A& a) { return f(index_type(platform::Left(i)), a); },
                                 Shape::first(c));
    return withindex::ifoldMap([&f](const J& j, const A& a) { return f(index_type(platform::Right(j)), a); },
                               Shape::second(c));
  }
  template <class F, class T>
  static auto itraverse(F f, const T& c) {
    using A = platform::ValueOf_t<T>;
    using FB = ResultAt<F, index_type, A>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    // With a single part there is no later traversal to skip, so a failure needs no test here:
    // fmap passes it through and the wrapping lambda is not applied.
    if (Shape::isFirst(c))
      return platform::Functor<AK>::fmap(
          [](const platform::Of<FK, B>& x) { return Shape::template makeFirst<FK, GK, B>(x); },
          withindex::itraverse([&f](const I& i, const A& a) { return f(index_type(platform::Left(i)), a); },
                               Shape::first(c)));
    return platform::Functor<AK>::fmap(
        [](const platform::Of<GK, B>& y) { return Shape::template makeSecond<FK, GK, B>(y); },
        withindex::itraverse([&f](const J& j, const A& a) { return f(index_type(platform::Right(j)), a); },
                             Shape::second(c)));
  }
};

// A wrapper of one inner container, its index unchanged. `Shape` gives `inner(c)` and
// `make<B>(x)`.
template <class MK, class Shape>
struct WrapScheme {
  using index_type = Index_t<MK>;

  // The index is unchanged, so f goes straight to the inner imap without an adapting lambda;
  // whatever the inner container asks of a function applies to f itself.
  template <class F, class T>
  static auto imap(F f, const T& c) {
    using B = ResultAt<F, index_type, platform::ValueOf_t<T>>;
    return Shape::template make<B>(withindex::imap(std::move(f), Shape::inner(c)));
  }
  template <class F, class T>
  static auto ifoldMap(F f, const T& c) {
    // The wrapper adds nothing to the fold, so the inner result is returned as it is, including
    // the inner container's result when empty.
    return withindex::ifoldMap(std::move(f), Shape::inner(c));
  }
  template <class F, class T>
  static auto itraverse(F f, const T& c) {
    using FB = ResultAt<F, index_type, platform::ValueOf_t<T>>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    // Traverses the inner container first, then puts the wrapper back around the value inside the
    // applicative.
    return platform::Functor<AK>::fmap([](const platform::Of<MK, B>& x) { return Shape::template make<B>(x); },
                                       withindex::itraverse(std::move(f), Shape::inner(c)));
  }
};

// Scheme records, for the three interfaces.
template <class Scheme>
struct FunctorRecord {
  using index_type = typename Scheme::index_type;
  // Each record exposes one operation of its scheme. Static member templates are instantiated only
  // on use, so a kind can have the functor record while its components lack a fold or a traversal.
  template <class F, class T>
  static auto imap(F f, const T& c) {
    return Scheme::imap(std::move(f), c);
  }
};
template <class Scheme>
struct FoldableRecord {
  using index_type = typename Scheme::index_type;
  template <class F, class T>
  static auto ifoldMap(F f, const T& c) {
    return Scheme::ifoldMap(std::move(f), c);
  }
};
// Declares no index_type, unlike the functor and foldable records; code that needs the index type
// has to take it from one of those.
template <class Scheme>
struct TraversableRecord {
  template <class F, class T>
  static auto itraverse(F f, const T& c) {
    return Scheme::itraverse(std::move(f), c);
  }
};

// Access for ComposeScheme. outer returns a reference into c, so reading costs no copy but lasts
// only as long as c, while make takes its argument by value and moves it into the new wrapper.
struct ComposeShape {
  template <class FK, class GK, class A>
  static const auto& outer(const platform::Compose<FK, GK, A>& c) {
    return c.getCompose;
  }
  template <class FK, class GK, class B>
  static platform::Compose<FK, GK, B> make(platform::Of<FK, platform::Of<GK, B>> x) {
    return {std::move(x)};
  }
};
struct ProductShape {
  template <class FK, class GK, class A>
  static const auto& first(const platform::functor::Product<FK, GK, A>& p) {
    return p.first;
  }
  template <class FK, class GK, class A>
  static const auto& second(const platform::functor::Product<FK, GK, A>& p) {
    return p.second;
  }
  // Taking the parts by value serves both callers: imap moves its fresh containers in, while the
  // lambda under liftA2 holds const references and pays one copy of each.
  template <class FK, class GK, class B>
  static platform::functor::Product<FK, GK, B> make(platform::Of<FK, B> x, platform::Of<GK, B> y) {
    return {std::move(x), std::move(y)};
  }
};
// first and second are meaningful only on the side that is present, so isFirst has to be asked
// before either is called, as each SumScheme operation does.
struct SumShape {
  template <class FK, class GK, class A>
  static bool isFirst(const platform::functor::Sum<FK, GK, A>& s) {
    return s.isInL();
  }
  template <class FK, class GK, class A>
  static const auto& first(const platform::functor::Sum<FK, GK, A>& s) {
    return s.inL();
  }
  template <class FK, class GK, class A>
  static const auto& second(const platform::functor::Sum<FK, GK, A>& s) {
    return s.inR();
  }
  // GK appears only in the return type, so it cannot be deduced and callers must spell out the
  // template arguments. In makeSecond the same holds for FK.
  template <class FK, class GK, class B>
  static platform::functor::Sum<FK, GK, B> makeFirst(platform::Of<FK, B> x) {
    return platform::functor::Sum<FK, GK, B>::InL(std::move(x));
  }
  template <class FK, class GK, class B>
  static platform::functor::Sum<FK, GK, B> makeSecond(platform::Of<GK, B> y) {
    return platform::functor::Sum<FK, GK, B>::InR(std::move(y));
  }
};
template <class MK>
struct IdentityTShape {
  // Returns the inner container by value, unlike the other shapes. In WrapScheme that temporary
  // lives until the end of the full expression, which covers the component's call but no reference
  // kept after it.
  template <class A>
  static platform::Of<MK, A> inner(const platform::IdentityT<MK, A>& m) {
    return platform::runIdentityT(m);
  }
  template <class B>
  static platform::IdentityT<MK, B> make(const platform::Of<MK, B>& x) {
    return platform::IdentityT<MK, B>(x);
  }
};
template <class FK>
struct BackwardsShape {
  template <class A>
  static const platform::Of<FK, A>& inner(const platform::Backwards<FK, A>& b) {
    return b.forwards;
  }
  template <class B>
  static platform::Backwards<FK, B> make(platform::Of<FK, B> x) {
    return {std::move(x)};
  }
};
}  // namespace detail

// ---- Compose, Sum, Product ------------------------------------------------------------------

template <class FK, class GK>
  requires IsFunctorWithIndex<FK> && IsFunctorWithIndex<GK>
struct FunctorWithIndex<platform::ComposeK<FK, GK>>
    : detail::FunctorRecord<detail::ComposeScheme<FK, GK, detail::ComposeShape>> {};
// If either component lacks an indexed fold, this specialization drops out instead of failing
// inside the scheme. Composition nests: a Compose whose second part is a Compose has indices of
// the form (i, (j, k)).
template <class FK, class GK>
  requires IsFoldableWithIndex<FK> && IsFoldableWithIndex<GK>
struct FoldableWithIndex<platform::ComposeK<FK, GK>>
    : detail::FoldableRecord<detail::ComposeScheme<FK, GK, detail::ComposeShape>> {};
template <class FK, class GK>
  requires IsTraversableWithIndex<FK> && IsTraversableWithIndex<GK>
struct TraversableWithIndex<platform::ComposeK<FK, GK>>
    : detail::TraversableRecord<detail::ComposeScheme<FK, GK, detail::ComposeShape>> {};

template <class FK, class GK>
  requires IsFunctorWithIndex<FK> && IsFunctorWithIndex<GK>
struct FunctorWithIndex<platform::ProductK<FK, GK>>
    : detail::FunctorRecord<detail::ProductScheme<FK, GK, detail::ProductShape>> {};
// The index is an Either of the parts' indices, so a product whose second part is a product gives
// Left i, Right (Left j) or Right (Right k).
template <class FK, class GK>
  requires IsFoldableWithIndex<FK> && IsFoldableWithIndex<GK>
struct FoldableWithIndex<platform::ProductK<FK, GK>>
    : detail::FoldableRecord<detail::ProductScheme<FK, GK, detail::ProductShape>> {};
template <class FK, class GK>
  requires IsTraversableWithIndex<FK> && IsTraversableWithIndex<GK>
struct TraversableWithIndex<platform::ProductK<FK, GK>>
    : detail::TraversableRecord<detail::ProductScheme<FK, GK, detail::ProductShape>> {};

template <class FK, class GK>
  requires IsFunctorWithIndex<FK> && IsFunctorWithIndex<GK>
struct FunctorWithIndex<platform::SumK<FK, GK>>
    : detail::FunctorRecord<detail::SumScheme<FK, GK, detail::SumShape>> {};
// The index type is the same Either as for Product, but any one Sum value produces only Left or
// only Right indices.
template <class FK, class GK>
  requires IsFoldableWithIndex<FK> && IsFoldableWithIndex<GK>
struct FoldableWithIndex<platform::SumK<FK, GK>>
    : detail::FoldableRecord<detail::SumScheme<FK, GK, detail::SumShape>> {};
template <class FK, class GK>
  requires IsTraversableWithIndex<FK> && IsTraversableWithIndex<GK>
struct TraversableWithIndex<platform::SumK<FK, GK>>
    : detail::TraversableRecord<detail::SumScheme<FK, GK, detail::SumShape>> {};

// ---- IdentityT, Backwards: the inner index, the inner order --------------------------------

template <class MK>
  requires IsFunctorWithIndex<MK>
struct FunctorWithIndex<platform::IdentityTK<MK>>
    : detail::FunctorRecord<detail::WrapScheme<MK, detail::IdentityTShape<MK>>> {};
// Stacking the wrapper changes no index: an IdentityT over an IdentityT of a list is still indexed
// by list position.
template <class MK>
  requires IsFoldableWithIndex<MK>
struct FoldableWithIndex<platform::IdentityTK<MK>>
    : detail::FoldableRecord<detail::WrapScheme<MK, detail::IdentityTShape<MK>>> {};
template <class MK>
  requires IsTraversableWithIndex<MK>
struct TraversableWithIndex<platform::IdentityTK<MK>>
    : detail::TraversableRecord<detail::WrapScheme<MK, detail::IdentityTShape<MK>>> {};

// Only Backwards' applicative runs backwards: as a container it is the inner one.
template <class FK>
  requires IsFunctorWithIndex<FK>
struct FunctorWithIndex<platform::BackwardsK<FK>>
    : detail::FunctorRecord<detail::WrapScheme<FK, detail::BackwardsShape<FK>>> {};
template <class FK>
  requires IsFoldableWithIndex<FK>
struct FoldableWithIndex<platform::BackwardsK<FK>>
    : detail::FoldableRecord<detail::WrapScheme<FK, detail::BackwardsShape<FK>>> {};
template <class FK>
  requires IsTraversableWithIndex<FK>
struct TraversableWithIndex<platform::BackwardsK<FK>>
    : detail::TraversableRecord<detail::WrapScheme<FK, detail::BackwardsShape<FK>>> {};

// ---- Reverse: the inner index, the inner order reversed ---------------------------------------

template <class FK>
  requires IsFunctorWithIndex<FK>
struct FunctorWithIndex<platform::ReverseK<FK>> {
  using index_type = Index_t<FK>;
  template <class F, class A>
  static auto imap(F f, const platform::Reverse<FK, A>& r) {
    // Only the traversal order is reversed, not the storage or the indices, so mapping needs no
    // reversal: for inner [a, b], f sees 0 with a and 1 with b, and the results stay in those
    // places.
    auto x = withindex::imap(std::move(f), r.getReverse);
    return platform::Reverse<FK, platform::ValueOf_t<decltype(x)>>{std::move(x)};
  }
};
template <class FK>
  requires IsFoldableWithIndex<FK>
struct FoldableWithIndex<platform::ReverseK<FK>> {
  using index_type = Index_t<FK>;
  // The inner ifoldMap with the monoid's `Dual`: combined from the last inner element.
  template <class F, class A>
  static auto ifoldMap(F f, const platform::Reverse<FK, A>& r) {
    using M = detail::ResultAt<F, index_type, A>;
    // Dual swaps the operands of mappend, so inner [a, b, c] gives f(2, c) <> f(1, b) <> f(0, a).
    // The calls of f still follow the inner ifoldMap; only the combining is turned round. getDual
    // then unwraps the result.
    return withindex::ifoldMap([&f](const index_type& i, const A& a) { return platform::Dual<M>{f(i, a)}; },
                               r.getReverse)
        .getDual;
  }
};
template <class FK>
  requires IsTraversableWithIndex<FK>
struct TraversableWithIndex<platform::ReverseK<FK>> {
  using index_type = Index_t<FK>;
  // The inner itraverse with the `Backwards` applicative: effects from the last inner element,
  // each result at its element's place. With an applicative that fails absorbingly (`Nothing`,
  // `Left`, the empty list), f runs from the last inner element and is called for none after
  // the first failure, which is the result.
  template <class F, class A>
  static auto itraverse(F f, const platform::Reverse<FK, A>& r) {
    using FB = detail::ResultAt<F, index_type, A>;
    using AK = platform::KindOf_t<FB>;
    using B = platform::ValueOf_t<FB>;
    // Backwards reverses the effects but not the calls of f, which the inner traversal makes in
    // its own order. To stop at the first failure from the back, f is therefore run in a loop of
    // its own before anything is traversed.
    if constexpr (detail::MayFail<AK>) {
      auto visits = detail::visitsByFoldr(r.getReverse);
      // The slots are filled from the last one down, and optional lets them start empty without
      // requiring FB to have a default constructor.
      std::vector<std::optional<FB>> parts(visits.size());
      for (std::size_t k = visits.size(); k-- > 0;) {
        FB fx = f(visits[k].first, visits[k].second);
        // With three elements and a failure at place 1, f runs at 2 and 1, never at 0, and the
        // failure from place 1 is returned in the type of the whole result.
        if (detail::Stops<AK>::failed(fx)) return detail::Stops<AK>::template recast<platform::Reverse<FK, B>>(fx);
        parts[k].emplace(std::move(fx));
      }
      // The callback ignores its arguments and takes the stored parts in turn. This holds only
      // while the inner itraverse visits each element once, in the same order as visits; otherwise
      // results would land at the wrong elements.
      std::size_t next = 0;
      auto back = withindex::itraverse(
          [&parts, &next](const index_type&, const A&) { return platform::Backwards<AK, B>{*parts[next++]}; },
          r.getReverse);
      // Taking forwards leaves Backwards and returns to the applicative f uses. Its order still
      // matters without a failure: with lists, {a, b} at place 0 and {c, d} at place 1 give (a,
      // c), (b, c), (a, d), (b, d), the first place varying fastest.
      return platform::Functor<AK>::fmap(
          [](const platform::Of<FK, B>& x) { return platform::Reverse<FK, B>{x}; }, back.forwards);
    } else {
      // Without a failure case there is nothing to stop for, so f is called directly inside the
      // traversal. With a writer and two elements, the log of element 1 comes before that of
      // element 0, while the values keep their places.
      auto back = withindex::itraverse(
          [&f](const index_type& i, const A& a) { return platform::Backwards<AK, B>{f(i, a)}; }, r.getReverse);
      return platform::Functor<AK>::fmap(
          [](const platform::Of<FK, B>& x) { return platform::Reverse<FK, B>{x}; }, back.forwards);
    }
  }
};

// ---- ReaderT: the environment and the inner index (FunctorWithIndex only) ----------------------

template <class E, class MK>
  requires IsFunctorWithIndex<MK>
struct FunctorWithIndex<platform::ReaderTK<E, MK>> {
  using index_type = std::pair<E, Index_t<MK>>;
  // The reader that, given e, maps the inner container its run gives with (e, i).
  template <class F, class A>
  static auto imap(F f, const platform::ReaderT<E, MK, A>& m) {
    using I = Index_t<MK>;
    using B = detail::ResultAt<F, index_type, A>;
    // Nothing is mapped yet: the new reader holds copies of f and m and does the work on each run,
    // so f is called again every time an environment is supplied.
    return platform::ReaderT<E, MK, B>([f, m](const E& e) {
      // Copies f and e once more, since the inner container may defer its calls beyond this run.
      // With environment 7 and an inner list [a, b], f sees (7, 0) with a and (7, 1) with b.
      return withindex::imap([f, e](const I& i, const A& a) { return f(index_type(e, i), a); },
                             platform::runReaderT(m, e));
    });
  }
};

}  // namespace foundry::withindex
