// Data.Array.Base
//
// The array library's core: the immutable-array interface `IArray` and the mutable-array
// interface `MArray`, index checking with the library's fixed failures, the operations written
// once against the interfaces, the interface implementations of the platform's boxed arrays, the
// unboxed arrays `UArray` and `STUArray` of 17 element types in one flat buffer (`bool` one bit
// each), their builders, byte copies and in-place conversions, and the equality, ordering and
// text form of `UArray`.
//
//   using namespace data_array_base;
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
// Declarations (A an array type, b its bounds `std::pair<I, I>`, i an index, k an offset, n a
// count, ctx the context of a mutable array's computation; "pairs" a range of (offset, x),
// "assocs" a range of (index, x)):
//
//   Index checking and failures
//     safeRangeSize(b) -> Int                         the count of bounds b, checked
//     safeIndex(b, n, i) -> Int                       the offset of i, checked against n
//     arrEleBottom<E>() -> E                          the placeholder of unset boxed slots
//     negativeRangeSizeLoc, arrayIndexErrorLoc, arrEleBottomLoc, safeScaleLoc   call sites
//   Interfaces
//     IArray<K, E>, IsIArray<A>                       immutable arrays of kind K
//     MArray<K, E, M>, IsMArray<A, M>                 mutable arrays of kind K in computation M
//     ArrayKind<A>, ArrayElem<A>, ArrayIndex<A>, BoundsOf<A>, ArrayOf<K, I, E>
//     bounds(a), numElements(a)                       IArray operations
//     unsafeArray<A>(b, pairs), unsafeAt(a, k)
//     unsafeReplace(a, pairs), unsafeAccum(f, a, pairs), unsafeAccumArray<A>(f, e, b, pairs)
//     getBounds(ctx, a), getNumElements(ctx, a)       MArray operations
//     newArray<A>(ctx, b, e), newArray_<A>(ctx, b), unsafeNewArray_<A>(ctx, b)
//     unsafeRead(ctx, a, k), unsafeWrite(ctx, a, k, e)
//   Immutable arrays
//     array<A>(b, assocs)                             from (index, element) pairs
//     listArray<A>(b, list)                           from elements in index order
//     genArray<A>(b, f)                               f(i) at every index
//     accumArray<A>(f, e, b, assocs)                  e everywhere, then f(old, v) per pair
//     at(a, i), atMaybe(a, i)                         `!` and `!?`
//     indices(a), elems(a), assocs(a)                 listings in index order
//     update(a, assocs), accum(f, a, assocs)          `//` and accumulation into a copy
//     amap(f, a), ixmap(b, f, a)                      map over elements, over indices
//   Mutable arrays
//     newListArray<A>(ctx, b, list), newGenArray<A>(ctx, b, f)
//     readArray(ctx, a, i), writeArray(ctx, a, i, e)
//     modifyArray(ctx, a, i, f), modifyArrayPrime(ctx, a, i, f)
//     getElems(ctx, a), getAssocs(ctx, a)
//     mapArray(ctx, f, a), mapIndices(ctx, b, f, a)
//     freeze<B>(ctx, a), unsafeFreeze<B>(ctx, a)      copies into an immutable array
//     thaw<A>(ctx, b), unsafeThaw<A>(ctx, b)          copies into a mutable array
//     listArrayST(st, b, list), unsafeAccumArrayST(st, f, e, b, pairs)   boxed STArray builders
//     unsafeReplaceST(st, a, pairs), unsafeAccumST(st, f, a, pairs)      boxed copies of any array
//   Boxed arrays (the platform's)
//     Array<I, E>, STArray<S, I, E>, IOArray<I, E>    with their IArray and MArray implementations
//     thawIOArray(a), unsafeThawIOArray(a), freezeIOArray(m), unsafeFreezeIOArray(m)
//   Unboxed arrays
//     UArray<I, E>, STUArray<S, I, E>, UArrayK, STUArrayK<S>, Unboxed<E>   records, kinds, types
//     safe_scale(w, n), scale2(n), fLOAT_SCALE(n), dOUBLE_SCALE(n), wORD_SCALE(n)   byte sizes
//     bOOL_SCALE(n), bOOL_INDEX(k), bOOL_BIT(k), bOOL_NOT_BIT(k)   `bool` packing
//     scaleOverflow(w, n), scaleOverflow2(n), scaleOverflow4(n), scaleOverflow8(n)
//     unsafeNewArraySTUArray_<E>(st, b, size)         a fresh unfilled buffer
//     unsafeFreezeSTUArray(st, m)                     the UArray over m's buffer
//     unsafeArrayUArray(st, b, pairs, e), unsafeAccumArrayUArray(st, f, e, b, pairs)
//     unsafeReplaceUArray(st, a, pairs), unsafeAccumUArray(st, f, a, pairs)
//     listUArrayST(st, b, list)
//     thawSTUArray(st, a), freezeSTUArray(st, m)      byte copies
//     unsafeThawSTUArray(st, a), castSTUArray<E2>(st, m)   the same buffer
//     memcpy_freeze(dst, src, n), memcpy_thaw(dst, src, n)
//   Equality, ordering and text of UArray
//     eqUArray(a, b), cmpUArray(a, b), cmpIntUArray(a, b), compare(a, b)
//     ==, !=, <, <=, >, >=, max(a, b), min(a, b)
//     showsIArray(d, a, out), readIArray<A>()         and `platform::Show`, `platform::Read`
#pragma once

// ---- Bodies ------------------------------------------------------------------------------------

#include "Data/Array/Base/detail/boxed.hpp"
#include "Data/Array/Base/detail/compare.hpp"
#include "Data/Array/Base/detail/core.hpp"
#include "Data/Array/Base/detail/immutable.hpp"
#include "Data/Array/Base/detail/mutable.hpp"
#include "Data/Array/Base/detail/text.hpp"
#include "Data/Array/Base/detail/unboxed.hpp"
