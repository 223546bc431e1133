// Data.Array.Base
//
// The array library's core: the immutable-array interface `IArray` and the mutable-array
// interface `MArray`, index checking with the library's fixed failures, the operations written
// once against the interfaces, the interface implementations of the platform's boxed arrays, the
// unboxed arrays `UArray` and `STUArray` of 17 element types in one flat buffer (`bool` one bit
// each), their builders, byte copies and in-place conversions, and the equality, ordering and
// text form of `UArray`.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_array_base;
//   using platform::Int;
//   using B = std::pair<Int, Int>;
//   auto a = listArray<UArray<Int, Int>>(B{0, 2}, std::vector<Int>{7, 8, 9});
//   at(a, 1);                                                // 8
//   platform::show(update(a, std::vector<std::pair<Int, Int>>{{0, 1}}));
//                                                            // U"array (0,2) [(0,1),(1,8),(2,9)]"
//   auto m = platform::runST([&](auto st) { return freeze<UArray<Int, Int>>(st, thaw<STUArray<
//       platform::StateOf<decltype(st)>, Int, Int>>(st, a)); });   // a copy of a
//
// Conventions. An array type names its kind, element and index through `platform::KindOf`.
// Mutable-array operations take the context of the computation the array lives in first (`st`
// of `platform::runST`, or `platform::ioContext` for I/O) and act at once. Operations named
// `unsafe` take 0-based offsets that the caller has checked; the others take indices and check
// them with `safeIndex`. Lists passed in are any input range, read front to back, each element
// when it is needed; walks over the indices of bounds go one index at a time. Elements are plain
// values, evaluated when they are made; an element type `platform::Lazy<X>` keeps them deferred,
// and no operation here forces an element of a boxed array.
//
// Failures (ErrorCall with the call-site records below): "Negative range size" for bounds whose
// range size is negative; "Error in array index; <offset> not in range [0..<count>)" for an offset
// that the index type maps outside the array (an index outside the bounds fails first, with the
// index type's own text); "MArray: undefined array element" for using a boxed element that was
// never written; "Data.Array.Base.safe_scale: Overflow; scale: <w>, n: <count>" for an unboxed
// array whose byte size exceeds the largest Int.
//
// Declarations, one line each (A an array type, IA an immutable one, b bounds `std::pair<I, I>`,
// i an index, k an offset, n a count, e an element, ctx the context of a mutable array's
// computation, st a state thread's; "pairs" a range of (offset, x), "assocs" of (index, x)):
//
//   Index checking and failures
//     safeRangeSize(b) -> Int                       the element count of b; negative fails
//     safeIndex(b, n, i) -> Int                     the offset of i, checked against n
//     arrEleBottom<E>() -> E                        the placeholder of unset boxed slots
//     negativeRangeSizeLoc                          call site of "Negative range size"
//     arrayIndexErrorLoc                            call site of "Error in array index; "
//     arrEleBottomLoc                               call site of "MArray: undefined array element"
//     safeScaleLoc                                  call site of the byte-size overflow
//   Interfaces and the types they name
//     IArray<K, E>, IsIArray<A>                     immutable arrays of kind K
//     MArray<K, E, M>, IsMArray<A, M>               mutable arrays of kind K in computation M
//     ArrayKind<A>, ArrayElem<A>, ArrayIndex<A>     an array type's kind, element and index
//     BoundsOf<A>, ArrayOf<K, I, E>                 its bounds; the array of a kind
//     bounds(a) -> b                                an immutable array's bounds
//     numElements(a) -> Int                         its element count
//     unsafeArray<IA>(b, pairs) -> IA               built from offsets, unchecked
//     unsafeAt(a, k) -> e                           the element at an offset, unchecked
//     unsafeReplace(a, pairs) -> IA                 a copy with elements stored at offsets
//     unsafeAccum(f, a, pairs) -> IA                a copy with f(old, v) stored at offsets
//     unsafeAccumArray<IA>(f, e, b, pairs) -> IA    e everywhere, then f(old, v) at offsets
//     getBounds(ctx, a) -> b                        a mutable array's bounds
//     getNumElements(ctx, a) -> Int                 its element count
//     newArray<A>(ctx, b, e) -> A                   e everywhere
//     newArray_<A>(ctx, b) -> A                     contents as the array type defines
//     unsafeNewArray_<A>(ctx, b) -> A               contents not guaranteed
//     unsafeRead(ctx, a, k) -> e                    the element at an offset, unchecked
//     unsafeWrite(ctx, a, k, e)                     stores at an offset, unchecked
//   Immutable arrays
//     array<IA>(b, assocs) -> IA                    from (index, element) pairs
//     listArray<IA>(b, list) -> IA                  from elements in index order
//     genArray<IA>(b, f) -> IA                      f(i) at every index
//     accumArray<IA>(f, e, b, assocs) -> IA         e everywhere, then f(old, v) per pair
//     at(a, i) -> e                                 `!`: the element at an index, checked
//     atMaybe(a, i) -> Maybe e                      `!?`: Nothing outside the bounds
//     indices(a) -> [i]                             the indices in order
//     elems(a) -> [e]                               the elements in index order
//     assocs(a) -> [(i, e)]                         the pairs in index order
//     update(a, assocs) -> IA                       `//`: a copy with elements replaced
//     accum(f, a, assocs) -> IA                     a copy with f(old, v) per pair
//     amap(f, a) -> IA'                             f over the elements
//     ixmap(b, f, a) -> IA                          the element at f(i) for each index i of b
//   Mutable arrays
//     newListArray<A>(ctx, b, list) -> A            from elements in index order
//     newGenArray<A>(ctx, b, f) -> A                f(i) at every index, in order
//     readArray(ctx, a, i) -> e                     the element at an index, checked
//     writeArray(ctx, a, i, e)                      stores at an index, checked
//     modifyArray(ctx, a, i, f)                     f(old) stored at an index
//     modifyArrayPrime(ctx, a, i, f)                `modifyArray'`: f(old) evaluated first
//     getElems(ctx, a) -> [e]                       the elements in index order
//     getAssocs(ctx, a) -> [(i, e)]                 the pairs in index order
//     mapArray(ctx, f, a) -> A'                     a new array of f over the elements
//     mapIndices(ctx, b, f, a) -> A                 a new array of the elements at f(i)
//     freeze<IA>(ctx, a) -> IA                      an immutable copy
//     unsafeFreeze<IA>(ctx, a) -> IA                the same: it copies too
//     thaw<A>(ctx, ia) -> A                         a mutable copy of an immutable array
//     unsafeThaw<A>(ctx, ia) -> A                   the same: it copies too
//     listArrayST(st, b, list) -> STArray           a boxed array from a list
//     unsafeAccumArrayST(st, f, e, b, pairs) -> STArray   a boxed accumulation
//     unsafeReplaceST(st, ia, pairs) -> STArray     a boxed copy of any array, then stores
//     unsafeAccumST(st, f, ia, pairs) -> STArray    a boxed copy of any array, then f(old, v)
//   Boxed arrays (the platform's)
//     Array<I, E>, STArray<S, I, E>, IOArray<I, E>  with their IArray and MArray implementations
//     thawIOArray(a) -> IOArray                     a copy of the slots
//     unsafeThawIOArray(a) -> IOArray               the same slots
//     freezeIOArray(m) -> Array                     a copy of the slots
//     unsafeFreezeIOArray(m) -> Array               the same slots
//   Unboxed arrays
//     UArray<I, E>, STUArray<S, I, E>               the records: bounds, count, buffer
//     UArrayK, STUArrayK<S>, Unboxed<E>             their kinds; the 17 element types
//     safe_scale(w, n) -> Int                       w × n bytes, or the overflow failure
//     scale2(n), fLOAT_SCALE(n), dOUBLE_SCALE(n)    the same for widths 2, 4 and 8
//     wORD_SCALE(n)                                 dOUBLE_SCALE under a second name
//     bOOL_SCALE(n)                                 the bytes of n `bool` elements
//     bOOL_INDEX(k), bOOL_BIT(k), bOOL_NOT_BIT(k)   the word and masks of `bool` element k
//     scaleOverflow(w, n)                           raises the overflow failure
//     scaleOverflow2(n), scaleOverflow4(n), scaleOverflow8(n)   the same at a fixed width
//     unsafeNewArraySTUArray_<E>(st, b, size)       a fresh unfilled buffer
//     unsafeFreezeSTUArray(st, m) -> UArray         the immutable array over m's buffer
//     unsafeArrayUArray(st, b, pairs, e) -> UArray  a build through the STUArray operations
//     unsafeAccumArrayUArray(st, f, e, b, pairs)    an accumulation through them
//     unsafeReplaceUArray(st, a, pairs) -> UArray   a copy with elements stored
//     unsafeAccumUArray(st, f, a, pairs) -> UArray  a copy with f(old, v) stored
//     listUArrayST(st, b, list) -> STUArray         an unboxed array from a list
//     thawSTUArray(st, a) -> STUArray               a byte copy
//     freezeSTUArray(st, m) -> UArray               a byte copy
//     unsafeThawSTUArray(st, a) -> STUArray         the same buffer
//     castSTUArray<E2>(st, m) -> STUArray           the same buffer at another element type
//     memcpy_freeze(dst, src, n), memcpy_thaw(dst, src, n)   `memcpy` between buffers
//   Equality, ordering and text of UArray
//     eqUArray(a, b) -> bool                        equal bounds and elements
//     cmpUArray(a, b) -> Ordering                   by the association lists
//     cmpIntUArray(a, b) -> Ordering                the same for Int indices, by position
//     compare(a, b) -> Ordering                     cmpUArray (cmpIntUArray for Int indices)
//     ==, !=, <, <=, >, >=                          from eqUArray and compare
//     max(a, b), min(a, b)                          the second and the first on a tie
//     showsIArray(d, a, out)                        appends the text form at precedence d
//     readIArray<IA>() -> ReadPrec                  the parser of that text form
//     platform::Show<UArray>, platform::Read<UArray>   showsIArray and readIArray
#pragma once

// ---- Bodies ------------------------------------------------------------------------------------

#include "Data/Array/Base/detail/boxed.hpp"
#include "Data/Array/Base/detail/compare.hpp"
#include "Data/Array/Base/detail/core.hpp"
#include "Data/Array/Base/detail/immutable.hpp"
#include "Data/Array/Base/detail/mutable.hpp"
#include "Data/Array/Base/detail/text.hpp"
#include "Data/Array/Base/detail/unboxed.hpp"
