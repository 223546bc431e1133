// Data.Array.Base
//
// The array library's core: the immutable-array interface `IArray` and the mutable-array
// interface `MArray`, index checking (`safeRangeSize`, `safeIndex`) with the library's fixed
// failures, the operations written once against the interfaces (building, indexing, listing,
// updating and mapping immutable arrays; reading, writing, listing, mapping, freezing and thawing
// mutable ones), the interface implementations of the platform's boxed arrays, the unboxed arrays
// `UArray` and `STUArray` of 17 element types in one flat buffer (`bool` one bit each), their
// builders, byte copies and in-place conversions, and the equality, ordering and text form of
// `UArray`.
//
//   using namespace data_array_base;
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
// when it is needed. Elements are plain values, evaluated when they are made; an element type
// `platform::Lazy<X>` keeps them deferred, and no operation here forces an element of a boxed
// array.
//
// Failures (ErrorCall with the call-site records below): "Negative range size" for bounds whose
// range size is negative; "Error in array index; <offset> not in range [0..<count>)" for an offset
// that the index type maps outside the array (an index outside the bounds fails first, with the
// index type's own text); "MArray: undefined array element" for reading a boxed element that was
// never written; "Data.Array.Base.safe_scale: Overflow; scale: <w>, n: <count>" for an unboxed
// array whose byte size exceeds the largest Int.
#pragma once

#include "Data/Array/Base/detail/boxed.hpp"
#include "Data/Array/Base/detail/compare.hpp"
#include "Data/Array/Base/detail/core.hpp"
#include "Data/Array/Base/detail/immutable.hpp"
#include "Data/Array/Base/detail/mutable.hpp"
#include "Data/Array/Base/detail/text.hpp"
#include "Data/Array/Base/detail/unboxed.hpp"
