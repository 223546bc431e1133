// WithIndex
//
// Mapping, folding and traversing with each element's index. Four interfaces extend the
// platform's `Functor`, `Foldable`, `Traversable` and `Foldable1`: their functions receive the
// element's index (a position, a key, a path, or a combination) before the element.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::withindex;
//   std::vector<char> xs{'a', 'b'};
//   using platform::Int;
//   imap([](Int i, char c) { return std::pair(i, c); }, xs);               // {(0,'a'), (1,'b')}
//   ifoldr([](Int i, char, Int acc) { return i + acc; }, Int{0}, xs);      // 1
//   auto m = platform::Map<platform::String, int>::fromList({{U"x", 1}});
//   ifoldMap([](const platform::String& k, int) { return k; }, m);         // U"x"
//   itraverse([](Int i, char c) { return platform::Just(char(c + i)); }, xs);   // Just {'a', 'c'}
//
// Interfaces. An implementation is a specialisation of the interface's trait for the container's
// tag (`platform::KindOf`; arrays by `platform::ArrayOfK<I>`): `FunctorWithIndex<K>`,
// `FoldableWithIndex<K>`, `TraversableWithIndex<K>`, `Foldable1WithIndex<K>`. It names its index
// type (`using index_type = I;`) and gives any of the interface's operations as static members;
// the free functions of the same names (the front doors) call them, or the interface's default
// for an operation left out, built on the record's own operations:
//
//   | interface              | requires (same K)                             | operations                                  |
//   | FunctorWithIndex       | platform::Functor                             | imap                                        |
//   | FoldableWithIndex      | platform::Foldable                            | ifoldMap, ifoldMapPrime, ifoldr, ifoldl,    |
//   |                        |                                               | ifoldrPrime, ifoldlPrime                    |
//   | TraversableWithIndex   | FunctorWithIndex, FoldableWithIndex, Traversable | itraverse                                |
//   | Foldable1WithIndex     | platform::Foldable1, FoldableWithIndex        | ifoldMap1, ifoldMap1Prime, ifoldrMap1,      |
//   |                        |                                               | ifoldlMap1Prime, ifoldlMap1, ifoldrMap1Prime |
//
//   namespace withindex = foundry::withindex;
//   template <> struct withindex::FunctorWithIndex<MyK> {
//     using index_type = platform::Int;
//     template <class F, class A> static auto imap(F f, const My<A>& c);   // optional
//   };
//
// The defaults: imap through itraverse with `Identity` (`imapDefault`); ifoldMap through
// itraverse with `Const` (`ifoldMapDefault`); ifoldr and ifoldl through ifoldMap; ifoldr' through
// ifoldl; ifoldl' through ifoldr (its initial value handed to the first step unevaluated);
// ifoldMap' through ifoldl' from `mempty`; itraverse (index `Int` only) through the `Traversable`
// traversal with the `Indexing` applicative, numbering elements from 0. Of Foldable1WithIndex,
// ifoldMap1 and ifoldrMap1 are each other's defaults (an implementation gives one of them; giving
// neither fails to compile), ifoldMap1' goes through ifoldlMap1', ifoldlMap1 through ifoldMap1,
// ifoldlMap1' through ifoldrMap1 and ifoldrMap1' through ifoldlMap1.
//
// Conventions of the operations. Right-fold steps take the element before the accumulator,
// left-fold steps the accumulator before the element. A right-fold step (ifoldr, ifoldrMap1's g)
// that takes its accumulator as a `platform::Lazy<B>` gets the fold of the rest deferred, computed
// only if it forces it; a step taking a plain B (generic lambdas included) gets a loop from the
// last element, in constant stack. The primed folds evaluate each accumulator (`platform::whnf`,
// which forces a `Lazy` and leaves plain values alone); where a fold is documented to evaluate its
// initial value first (the list's, the maps' and the vector's ifoldl'), it does. The monoid of
// ifoldMap is the type of f's results; the applicative of itraverse is the kind of f's results.
// Traversals stop calling f once their computation has failed absorbingly (`Nothing`, `Left`,
// the empty list), and give that failure.
//
// Index and order of the implementations here:
//   | containers                              | index                          | order                          |
//   | std::vector, ZipList, NonEmpty, Seq     | position, platform::Int, from 0 | front to back                 |
//   | IntMap, Map<K, V>                       | the key                         | ascending key                 |
//   | Tree                                    | the path (std::vector<Int>), the root's empty | a node before its children |
//   | Array<I, E>                             | the array index I               | the order of `range`          |
//   | Maybe, Identity, Par1                   | platform::Unit                  | the one element               |
//   | std::pair<W, A>                         | the first component             | the second component          |
//   | std::function<A(R)>                     | the argument (imap only)        |                               |
//   | Proxy, U1, V1, Const, Constant, K1      | platform::Void                  | no element                    |
//   | Compose, generic::Compose               | (outer index, inner index)      | outer, then inner             |
//   | functor::Product/Sum, generic::Product/Sum | Either (Left first part, Right second) | first part, then second |
//   | IdentityT, Backwards, Rec1              | the inner index                 | the inner order               |
//   | Reverse                                 | the inner index (not renumbered) | the inner order reversed     |
//   | ReaderT<E, MK, A>                       | (environment, inner index) (imap only) |                        |
// keyedwalkplus adds boxed vectors, hash maps, `Tagged` and `Solo`.
//
// Values are computed when built, except where the container holds deferred values: the maps'
// and the vector's imap store f's values deferred, each computed when it is first examined.
//
// Thread-safety: the operations keep no state; they are as safe as the caller's functions.
#pragma once

#include "detail/combinators.hpp"
#include "detail/containers.hpp"
#include "detail/core.hpp"
#include "detail/fixed.hpp"
#include "detail/generic.hpp"
#include "detail/lists.hpp"
