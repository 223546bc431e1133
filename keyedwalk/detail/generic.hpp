// keyedwalk/detail/generic.hpp: the implementations for the generic representation types
// (`:.:`, `:*:`, `:+:`, `Rec1`), over the schemes of detail/combinators.hpp; for WithIndex.hpp,
// not to be included directly.
#pragma once

#include <utility>

#include <platform/reflect/generic_rep.hpp>

#include "detail/combinators.hpp"
#include "detail/core.hpp"

namespace foundry::withindex {

namespace detail {
// Policy handed to `ComposeScheme`, which needs just a way to reach the nested container and a way
// to build one. `outer` returns a reference into c, so it must not be used after c is gone.
struct Comp1Shape {
  template <class FK, class GK, class P>
  static const auto& outer(const platform::generic::Compose<FK, GK, P>& c) {
    return c.unComp1;
  }
  // Takes the outer container with its inner ones already rebuilt for B; it is moved in, so no
  // nested container is copied here.
  template <class FK, class GK, class B>
  static platform::generic::Compose<FK, GK, B> make(platform::Of<FK, platform::Of<GK, B>> x) {
    return {std::move(x)};
  }
};
// Policy for `ProductScheme`. Both parts are always present, so no test is needed before `first`
// or `second`, in contrast to the sum's shape.
struct ProdShape {
  template <class FK, class GK, class P>
  static const auto& first(const platform::generic::Product<FK, GK, P>& p) {
    return p.left;
  }
  template <class FK, class GK, class P>
  static const auto& second(const platform::generic::Product<FK, GK, P>& p) {
    return p.right;
  }
  // The parts are placed by position, left then right, and each keeps its own container kind while
  // sharing the element type B.
  template <class FK, class GK, class B>
  static platform::generic::Product<FK, GK, B> make(platform::Of<FK, B> x, platform::Of<GK, B> y) {
    return {std::move(x), std::move(y)};
  }
};
// Policy for `SumScheme`. Just one alternative is held, so `isFirst` decides which accessor
// applies: `first` when it is true, `second` when it is false.
struct SumRepShape {
  template <class FK, class GK, class P>
  static bool isFirst(const platform::generic::Sum<FK, GK, P>& s) {
    return s.isL1();
  }
  template <class FK, class GK, class P>
  static const auto& first(const platform::generic::Sum<FK, GK, P>& s) {
    return s.l1();
  }
  template <class FK, class GK, class P>
  static const auto& second(const platform::generic::Sum<FK, GK, P>& s) {
    return s.r1();
  }
  // GK does not appear in the argument but is part of the result type, so it has to be named.
  // Rebuilding through L1 keeps a mapped value in the alternative it came from.
  template <class FK, class GK, class B>
  static platform::generic::Sum<FK, GK, B> makeFirst(platform::Of<FK, B> x) {
    return platform::generic::Sum<FK, GK, B>::L1(std::move(x));
  }
  template <class FK, class GK, class B>
  static platform::generic::Sum<FK, GK, B> makeSecond(platform::Of<GK, B> y) {
    return platform::generic::Sum<FK, GK, B>::R1(std::move(y));
  }
};
// FK is a parameter of the shape itself here, so `make` needs only B named by its caller.
template <class FK>
struct Rec1Shape {
  template <class P>
  static const platform::Of<FK, P>& inner(const platform::generic::Rec1<FK, P>& r) {
    return r.unRec1;
  }
  template <class B>
  static platform::generic::Rec1<FK, B> make(platform::Of<FK, B> x) {
    return {std::move(x)};
  }
};
}  // namespace detail

// `:.:`: the outer index first, the inner one second.
template <class FK, class GK>
  requires IsFunctorWithIndex<FK> && IsFunctorWithIndex<GK>
struct FunctorWithIndex<platform::generic::ComposeK<FK, GK>>
    : detail::FunctorRecord<detail::ComposeScheme<FK, GK, detail::Comp1Shape>> {};
// Both layers must be foldable with an index, otherwise this specialization does not apply. For a
// list of lists {{a, b}, {c}}, a has indices 0 and 0, b has 0 and 1, c has 1 and 0.
template <class FK, class GK>
  requires IsFoldableWithIndex<FK> && IsFoldableWithIndex<GK>
struct FoldableWithIndex<platform::generic::ComposeK<FK, GK>>
    : detail::FoldableRecord<detail::ComposeScheme<FK, GK, detail::Comp1Shape>> {};
template <class FK, class GK>
  requires IsTraversableWithIndex<FK> && IsTraversableWithIndex<GK>
struct TraversableWithIndex<platform::generic::ComposeK<FK, GK>>
    : detail::TraversableRecord<detail::ComposeScheme<FK, GK, detail::Comp1Shape>> {};

// `:*:`: `Left i` in the left part, `Right j` in the right part.
template <class FK, class GK>
  requires IsFunctorWithIndex<FK> && IsFunctorWithIndex<GK>
struct FunctorWithIndex<platform::generic::ProductK<FK, GK>>
    : detail::FunctorRecord<detail::ProductScheme<FK, GK, detail::ProdShape>> {};
// The tag keeps equal indices of the two parts apart: with lists {a, b} and {c}, the elements have
// indices Left 0, Left 1 and Right 0.
template <class FK, class GK>
  requires IsFoldableWithIndex<FK> && IsFoldableWithIndex<GK>
struct FoldableWithIndex<platform::generic::ProductK<FK, GK>>
    : detail::FoldableRecord<detail::ProductScheme<FK, GK, detail::ProdShape>> {};
template <class FK, class GK>
  requires IsTraversableWithIndex<FK> && IsTraversableWithIndex<GK>
struct TraversableWithIndex<platform::generic::ProductK<FK, GK>>
    : detail::TraversableRecord<detail::ProductScheme<FK, GK, detail::ProdShape>> {};

// `:+:`: `Left i` under `L1`, `Right j` under `R1`.
template <class FK, class GK>
  requires IsFunctorWithIndex<FK> && IsFunctorWithIndex<GK>
struct FunctorWithIndex<platform::generic::SumK<FK, GK>>
    : detail::FunctorRecord<detail::SumScheme<FK, GK, detail::SumRepShape>> {};
// Both kinds must qualify even though a value holds one of them, because which one is known only
// at run time.
template <class FK, class GK>
  requires IsFoldableWithIndex<FK> && IsFoldableWithIndex<GK>
struct FoldableWithIndex<platform::generic::SumK<FK, GK>>
    : detail::FoldableRecord<detail::SumScheme<FK, GK, detail::SumRepShape>> {};
template <class FK, class GK>
  requires IsTraversableWithIndex<FK> && IsTraversableWithIndex<GK>
struct TraversableWithIndex<platform::generic::SumK<FK, GK>>
    : detail::TraversableRecord<detail::SumScheme<FK, GK, detail::SumRepShape>> {};

// `Rec1`: the inner index unchanged.
template <class FK>
  requires IsFunctorWithIndex<FK>
struct FunctorWithIndex<platform::generic::Rec1K<FK>>
    : detail::FunctorRecord<detail::WrapScheme<FK, detail::Rec1Shape<FK>>> {};
// No tag or pair is added, so a `Rec1` around the list {a, b} is folded with the indices 0 and 1,
// as the bare list is.
template <class FK>
  requires IsFoldableWithIndex<FK>
struct FoldableWithIndex<platform::generic::Rec1K<FK>>
    : detail::FoldableRecord<detail::WrapScheme<FK, detail::Rec1Shape<FK>>> {};
// The constraint names the inner kind alone, since the wrapper has no effects or elements of its
// own to traverse.
template <class FK>
  requires IsTraversableWithIndex<FK>
struct TraversableWithIndex<platform::generic::Rec1K<FK>>
    : detail::TraversableRecord<detail::WrapScheme<FK, detail::Rec1Shape<FK>>> {};

}  // namespace foundry::withindex
