// Data/Array/Base/detail/core.hpp
//
// Internal part of module Data.Array.Base: the array interfaces `IArray` and `MArray`, their front
// doors with the interface defaults, index checking and the fixed failures. Not to be included
// directly: include "Data/Array/Base.hpp".
#pragma once

#include <type_traits>
#include <utility>

#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/data/ix.hpp>

namespace foundry::data_array_base {

// ---- Fixed failures -----------------------------------------------------------------------------

// The call-site records of the library's program errors (function "error", module
// Data.Array.Base, file Data/Array/Base, package gridstore).
inline constexpr platform::SrcLoc negativeRangeSizeLoc{
    "gridstore", "Data.Array.Base", "Data/Array/Base", 99, 40, 99, 45};
inline constexpr platform::SrcLoc arrayIndexErrorLoc{
    "gridstore", "Data.Array.Base", "Data/Array/Base", 107, 31, 107, 36};
inline constexpr platform::SrcLoc arrEleBottomLoc{
    "gridstore", "Data.Array.Base", "Data/Array/Base", 823, 16, 823, 21};
// The record of the byte-size overflow failure of `safe_scale`; other libraries that raise the
// same failure from copies of their own refer to it.
inline constexpr platform::SrcLoc safeScaleLoc{
    "gridstore", "Data.Array.Base", "Data/Array/Base", 1418, 20, 1418, 25};

namespace detail {

// Raise "Negative range size" (`negativeRangeSizeLoc`), "Error in array index; <k> not in range
// [0..<n>)" (`arrayIndexErrorLoc`) and "MArray: undefined array element" (`arrEleBottomLoc`), as
// ErrorCall.
[[noreturn]] void negRange();
[[noreturn]] void badSafeIndex(platform::Int k, platform::Int n);
[[noreturn]] void arrEleBottomError();

}  // namespace detail

// The placeholder element. For a deferred element type (`platform::Lazy<X>`) it is one shared
// deferred value, made on first use, that fails with "MArray: undefined array element" every
// time it is forced; a plain C++ value is evaluated when it is made, so for any other type
// asking for the placeholder raises that failure at once. Unset slots of boxed arrays made by
// `newArray_` hold it and raise the same failure when read.
template <class E>
E arrEleBottom() {
  if constexpr (platform::IsLazy<E>::value) {
    using X = typename E::value_type;
    static const E bottom([]() -> X { detail::arrEleBottomError(); });
    return bottom;
  } else {
    detail::arrEleBottomError();
  }
}

// ---- Index checking -----------------------------------------------------------------------------

// The number of elements of an array with bounds b; "Negative range size" when the index type
// gives a negative range size. A range size of 0 is an empty array.
template <platform::IsIx I>
[[nodiscard]] platform::Int safeRangeSize(const std::pair<I, I>& b) {
  platform::Int r = platform::rangeSize(b);
  if (r < 0) detail::negRange();
  return r;
}

// The offset of index i in an array with bounds b and n elements, always in 0 to n - 1. An
// index out of bounds fails with the index type's own text; an offset outside 0 to n - 1 that
// the index type gives fails with "Error in array index; <offset> not in range [0..<n>)".
template <platform::IsIx I>
[[nodiscard]] platform::Int safeIndex(const std::pair<I, I>& b, platform::Int n, const I& i) {
  platform::Int k = platform::index(b, i);
  if (0 <= k && k < n) return k;
  detail::badSafeIndex(k, n);
}

// ---- Interfaces ---------------------------------------------------------------------------------

// The immutable-array interface of the array kind K (a tag with `of<I, E>`) at element type E.
// An implementation gives, as static member templates over the index type I:
//   bounds(a) -> std::pair<I, I>         numElements(a) -> Int
//   unsafeArray(bounds, pairs) -> array  unsafeAt(a, offset) -> element
// and may give unsafeReplace(a, pairs), unsafeAccum(f, a, pairs) and
// unsafeAccumArray(f, init, bounds, pairs); the front doors below supply them otherwise. `pairs`
// is any input range of (offset, element) pairs, consumed once, front to back; offsets are
// 0-based and checked by the caller.
template <class K, class E>
struct IArray;

// The mutable-array interface of the array kind K at element type E in the computation M (a
// context type: `platform::STThread<S>` for a strict state thread, `platform::LazySTThread<S>` for
// a lazy one, `platform::STThread<platform::RealWorld>` for I/O). An implementation names its
// computation first (`using Computation = M;`), then gives, as static member templates over I,
// each taking the context first:
//   getBounds(ctx, a) -> std::pair<I, I>          getNumElements(ctx, a) -> Int
//   unsafeRead(ctx, a, offset) -> element         unsafeWrite(ctx, a, offset, element)
// and at least one of newArray(ctx, bounds, init) and unsafeNewArray_(ctx, bounds); newArray_ is
// optional.
template <class K, class E, class M>
struct MArray;

// The array kind, element type and index type of an array type (from `platform::KindOf`).
template <class A>
using ArrayKind = typename platform::KindOf<std::remove_cvref_t<A>>::type;
template <class A>
using ArrayElem = typename platform::KindOf<std::remove_cvref_t<A>>::value;
template <class A>
using ArrayIndex = typename platform::KindOf<std::remove_cvref_t<A>>::index;
template <class A>
using BoundsOf = std::pair<ArrayIndex<A>, ArrayIndex<A>>;
// The array of kind K over index type I and element type E.
template <class K, class I, class E>
using ArrayOf = typename K::template of<I, E>;

template <class A>
using IArrayOf = IArray<ArrayKind<A>, ArrayElem<A>>;
template <class A, class M>
using MArrayOf = MArray<ArrayKind<A>, ArrayElem<A>, std::remove_cvref_t<M>>;

template <class A>
concept IsIArray = requires { sizeof(IArrayOf<A>); };

template <class A, class M>
concept IsMArray =
    requires { sizeof(MArrayOf<A, M>); } &&
    (requires(std::remove_cvref_t<M> ctx, const BoundsOf<A>& b, const ArrayElem<A>& e) {
      MArrayOf<A, M>::newArray(ctx, b, e);
    } || requires(std::remove_cvref_t<M> ctx, const BoundsOf<A>& b) {
      MArrayOf<A, M>::unsafeNewArray_(ctx, b);
    });

// ---- IArray front doors (the copying defaults are in the mutable part) -------------------------

template <IsIArray A>
[[nodiscard]] BoundsOf<A> bounds(const A& a) {
  return IArrayOf<A>::bounds(a);
}
template <IsIArray A>
[[nodiscard]] platform::Int numElements(const A& a) {
  return IArrayOf<A>::numElements(a);
}
// The array of type A over bounds b from (offset, element) pairs, unchecked.
template <IsIArray A, class R>
[[nodiscard]] A unsafeArray(const BoundsOf<A>& b, R&& pairs) {
  return IArrayOf<A>::unsafeArray(b, std::forward<R>(pairs));
}
// The element at an offset that the caller has checked.
template <IsIArray A>
[[nodiscard]] decltype(auto) unsafeAt(const A& a, platform::Int k) {
  return IArrayOf<A>::unsafeAt(a, k);
}

// ---- MArray front doors -------------------------------------------------------------------------

template <class M, class A>
  requires IsMArray<A, M>
[[nodiscard]] BoundsOf<A> getBounds(M ctx, const A& a) {
  return MArrayOf<A, M>::getBounds(ctx, a);
}
template <class M, class A>
  requires IsMArray<A, M>
[[nodiscard]] platform::Int getNumElements(M ctx, const A& a) {
  return MArrayOf<A, M>::getNumElements(ctx, a);
}
// The element at an offset that the caller has checked.
template <class M, class A>
  requires IsMArray<A, M>
[[nodiscard]] decltype(auto) unsafeRead(M ctx, const A& a, platform::Int k) {
  return MArrayOf<A, M>::unsafeRead(ctx, a, k);
}
// Stores e at an offset that the caller has checked.
template <class M, class A>
  requires IsMArray<A, M>
void unsafeWrite(M ctx, const A& a, platform::Int k, ArrayElem<A> e) {
  MArrayOf<A, M>::unsafeWrite(ctx, a, k, std::move(e));
}

// A new array of type A over bounds b with every element e. The default makes the array with
// `unsafeNewArray_` and writes e at offsets 0 to n - 1 in ascending order.
template <class A, class M>
  requires IsMArray<A, M>
[[nodiscard]] A newArray(M ctx, const BoundsOf<A>& b, const ArrayElem<A>& e) {
  using T = MArrayOf<A, M>;
  if constexpr (requires { T::newArray(ctx, b, e); }) {
    return T::newArray(ctx, b, e);
  } else {
    A a = T::unsafeNewArray_(ctx, b);
    platform::Int n = safeRangeSize(b);
    for (platform::Int k = 0; k < n; ++k) T::unsafeWrite(ctx, a, k, e);
    return a;
  }
}
// A new array whose contents the implementation defines; by default every element is
// `arrEleBottom` (which a plain element type cannot hold: see there).
template <class A, class M>
  requires IsMArray<A, M>
[[nodiscard]] A newArray_(M ctx, const BoundsOf<A>& b) {
  using T = MArrayOf<A, M>;
  if constexpr (requires { T::newArray_(ctx, b); }) {
    return T::newArray_(ctx, b);
  } else {
    return newArray<A>(ctx, b, arrEleBottom<ArrayElem<A>>());
  }
}
// A new array whose contents are not guaranteed.
template <class A, class M>
  requires IsMArray<A, M>
[[nodiscard]] A unsafeNewArray_(M ctx, const BoundsOf<A>& b) {
  using T = MArrayOf<A, M>;
  if constexpr (requires { T::unsafeNewArray_(ctx, b); }) {
    return T::unsafeNewArray_(ctx, b);
  } else {
    return newArray<A>(ctx, b, arrEleBottom<ArrayElem<A>>());
  }
}

namespace detail {

// A range size computed when first needed, at most once.
template <class I>
class LazyCount {
 public:
  explicit LazyCount(const std::pair<I, I>& b) : b_(&b) {}
  platform::Int get() {
    if (n_ < 0) n_ = safeRangeSize(*b_);
    return n_;
  }

 private:
  const std::pair<I, I>* b_;
  platform::Int n_ = -1;  // not yet computed; a computed count is never negative
};

// Conversions between array types that copy storage directly instead of element by element
// (boxed slots, unboxed bytes); specialised next to the array types they know.
template <class To, class From>
struct FastCopy : std::false_type {};

}  // namespace detail

}  // namespace foundry::data_array_base
