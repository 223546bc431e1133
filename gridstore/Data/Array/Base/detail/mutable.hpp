// Data/Array/Base/detail/mutable.hpp
//
// Internal part of module Data.Array.Base: the generic operations on mutable arrays, the copying
// conversions `freeze` and `thaw`, the boxed state-thread builders and the copying defaults of
// `IArray`. Not to be included directly: include "Data/Array/Base.hpp".
#pragma once

#include <algorithm>
#include <optional>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/control/st.hpp>
#include <platform/core/lazy.hpp>
#include <platform/data/array.hpp>

#include "Data/Array/Base/detail/boxed.hpp"
#include "Data/Array/Base/detail/core.hpp"

namespace foundry::data_array_base {

namespace detail {

// Writes the elements of `list` at offsets 0, 1, ... of a: for each list cell, first whether the
// list has ended, then whether n (computed at the first cell) elements are written.
template <class Write, class Count, class R>
void fillFromList(Write&& write, Count&& count, R&& list) {
  auto it = std::ranges::begin(list);
  auto end = std::ranges::end(list);
  std::optional<platform::Int> n;
  for (platform::Int k = 0;; ++k, ++it) {
    if (it == end) return;
    if (!n) n = count();
    if (k == *n) return;
    write(k, *it);
  }
}

}  // namespace detail

// A new array of type A over bounds b holding the elements of `list` in index order. A shorter
// list leaves the other elements as `newArray_` made them; a longer one is read no further than
// the cell after the n-th element. "Negative range size" for a negative range size.
template <class A, class M, class R>
  requires IsMArray<A, M>
[[nodiscard]] A newListArray(M ctx, const BoundsOf<A>& b, R&& list) {
  A a = newArray_<A>(ctx, b);
  detail::fillFromList([&](platform::Int k, auto&& x) { unsafeWrite(ctx, a, k, ArrayElem<A>(x)); },
                       [&] { return safeRangeSize(b); }, std::forward<R>(list));
  return a;
}

// A new array of type A over bounds b whose element at index i is f(i); f runs for each index
// in ascending order, each result written before the next call.
template <class A, class M, class F>
  requires IsMArray<A, M>
[[nodiscard]] A newGenArray(M ctx, const BoundsOf<A>& b, F&& f) {
  A a = newArray_<A>(ctx, b);
  detail::LazyCount<ArrayIndex<A>> n(b);
  for (const ArrayIndex<A>& i : platform::indexRange(b)) {
    ArrayElem<A> e = f(i);
    platform::Int k = safeIndex(b, n.get(), i);
    unsafeWrite(ctx, a, k, std::move(e));
  }
  return a;
}

// The element at index i; an index out of bounds fails (see `safeIndex`) before anything is read.
template <class M, class A>
  requires IsMArray<A, M>
[[nodiscard]] ArrayElem<A> readArray(M ctx, const A& a, const ArrayIndex<A>& i) {
  BoundsOf<A> b = getBounds(ctx, a);
  platform::Int n = getNumElements(ctx, a);
  return unsafeRead(ctx, a, safeIndex(b, n, i));
}

// Stores e at index i; an index out of bounds fails before anything is stored.
template <class M, class A>
  requires IsMArray<A, M>
void writeArray(M ctx, const A& a, const ArrayIndex<A>& i, ArrayElem<A> e) {
  BoundsOf<A> b = getBounds(ctx, a);
  platform::Int n = getNumElements(ctx, a);
  unsafeWrite(ctx, a, safeIndex(b, n, i), std::move(e));
}

// Replaces the element at index i by f(element). f's result is stored as it is, so a deferred
// element (`platform::Lazy`) stays deferred.
template <class M, class A, class F>
  requires IsMArray<A, M>
void modifyArray(M ctx, const A& a, const ArrayIndex<A>& i, F&& f) {
  BoundsOf<A> b = getBounds(ctx, a);
  platform::Int n = getNumElements(ctx, a);
  platform::Int k = safeIndex(b, n, i);
  ArrayElem<A> x = unsafeRead(ctx, a, k);
  unsafeWrite(ctx, a, k, ArrayElem<A>(f(std::move(x))));
}

// `modifyArray'`: the same, with f's result evaluated (a deferred one forced) before it is
// stored; a failure of f or of that evaluation leaves the old element in place.
template <class M, class A, class F>
  requires IsMArray<A, M>
void modifyArrayPrime(M ctx, const A& a, const ArrayIndex<A>& i, F&& f) {
  BoundsOf<A> b = getBounds(ctx, a);
  platform::Int n = getNumElements(ctx, a);
  platform::Int k = safeIndex(b, n, i);
  ArrayElem<A> x = unsafeRead(ctx, a, k);
  ArrayElem<A> y = f(std::move(x));
  (void)platform::whnf(y);
  unsafeWrite(ctx, a, k, std::move(y));
}

// The elements in index order.
template <class M, class A>
  requires IsMArray<A, M>
[[nodiscard]] std::vector<ArrayElem<A>> getElems(M ctx, const A& a) {
  (void)getBounds(ctx, a);
  platform::Int n = getNumElements(ctx, a);
  std::vector<ArrayElem<A>> out;
  if (n <= 0) return out;
  out.reserve(static_cast<std::size_t>(n));
  for (platform::Int k = 0; k < n; ++k) out.push_back(unsafeRead(ctx, a, k));
  return out;
}

// The (index, element) pairs in index order.
template <class M, class A>
  requires IsMArray<A, M>
[[nodiscard]] std::vector<std::pair<ArrayIndex<A>, ArrayElem<A>>> getAssocs(M ctx, const A& a) {
  BoundsOf<A> b = getBounds(ctx, a);
  platform::Int n = getNumElements(ctx, a);
  std::vector<std::pair<ArrayIndex<A>, ArrayElem<A>>> out;
  for (const ArrayIndex<A>& i : platform::indexRange(b)) {
    platform::Int k = safeIndex(b, n, i);
    out.emplace_back(i, unsafeRead(ctx, a, k));
  }
  return out;
}

// A new array of the same kind and bounds with f applied to every element.
template <class M, class F, class A>
  requires IsMArray<A, M>
[[nodiscard]] auto mapArray(M ctx, F&& f, const A& a) {
  using E2 = std::decay_t<std::invoke_result_t<F&, const ArrayElem<A>&>>;
  using A2 = ArrayOf<ArrayKind<A>, ArrayIndex<A>, E2>;
  BoundsOf<A> b = getBounds(ctx, a);
  platform::Int n = getNumElements(ctx, a);
  A2 r = newArray_<A2>(ctx, b);
  for (platform::Int k = 0; k < n; ++k) {
    const ArrayElem<A>& x = unsafeRead(ctx, a, k);
    unsafeWrite(ctx, r, k, E2(f(x)));
  }
  return r;
}

// A new array of the same kind over bounds b2 whose element at i is the source's element at
// f(i); both sides are checked as `readArray` and `writeArray` check them.
template <class I2, class M, class F, class A>
  requires IsMArray<A, M>
[[nodiscard]] auto mapIndices(M ctx, const std::pair<I2, I2>& b2, F&& f, const A& a) {
  using A2 = ArrayOf<ArrayKind<A>, I2, ArrayElem<A>>;
  A2 r = newArray_<A2>(ctx, b2);
  platform::Int n2 = getNumElements(ctx, r);
  for (const I2& i2 : platform::indexRange(b2)) {
    ArrayElem<A> e = readArray(ctx, a, ArrayIndex<A>(f(i2)));
    unsafeWrite(ctx, r, safeIndex(b2, n2, i2), std::move(e));
  }
  return r;
}

namespace detail {

template <class B, class M, class A>
B freezeByElements(M ctx, const A& m) {
  BoundsOf<A> b = getBounds(ctx, m);
  platform::Int n = getNumElements(ctx, m);
  platform::Int r = platform::rangeSize(b);
  if (r < 0) detail::negRange();
  platform::Int count = std::max<platform::Int>(0, std::min(r, n));
  return unsafeArray<B>(
      b, std::views::iota(platform::Int{0}, count) | std::views::transform([&](platform::Int k) {
           return std::pair<platform::Int, ArrayElem<A>>(k, unsafeRead(ctx, m, k));
         }));
}

template <class A, class M, class B>
A thawByElements(M ctx, const B& iarr) {
  BoundsOf<B> b = bounds(iarr);
  A a = newArray_<A>(ctx, b);
  platform::Int n = platform::rangeSize(b);
  if (n < 0) detail::negRange();
  for (platform::Int k = 0; k < n; ++k) unsafeWrite(ctx, a, k, ArrayElem<A>(unsafeAt(iarr, k)));
  return a;
}

}  // namespace detail

// An immutable array of type B with a copy of the mutable array's elements: later writes to the
// mutable array do not reach it. Arrays of like storage are copied whole (boxed slots, unboxed
// bytes); others element by element.
template <class B, class M, class A>
  requires IsMArray<A, M> && IsIArray<B>
[[nodiscard]] B freeze(M ctx, const A& m) {
  if constexpr (detail::FastCopy<B, A>::value) {
    return detail::FastCopy<B, A>::run(ctx, m);
  } else {
    return detail::freezeByElements<B>(ctx, m);
  }
}
// The same operation: it also copies.
template <class B, class M, class A>
  requires IsMArray<A, M> && IsIArray<B>
[[nodiscard]] B unsafeFreeze(M ctx, const A& m) {
  return freeze<B>(ctx, m);
}

// A new mutable array of type A with a copy of the immutable array's elements, which stays
// unchanged. "Negative range size" when the bounds give a negative range size.
template <class A, class M, class B>
  requires IsMArray<A, M> && IsIArray<B>
[[nodiscard]] A thaw(M ctx, const B& iarr) {
  if constexpr (detail::FastCopy<A, B>::value) {
    return detail::FastCopy<A, B>::run(ctx, iarr);
  } else {
    return detail::thawByElements<A>(ctx, iarr);
  }
}
// The same operation: it also copies.
template <class A, class M, class B>
  requires IsMArray<A, M> && IsIArray<B>
[[nodiscard]] A unsafeThaw(M ctx, const B& iarr) {
  return thaw<A>(ctx, iarr);
}

// ---- Boxed builders in the strict state thread --------------------------------------------------

// A new `STArray` over bounds b holding the elements of `list` (as `newListArray` fills);
// positions past the list's end stay `arrEleBottom`.
template <class S, class I, class R>
[[nodiscard]] auto listArrayST(platform::STThread<S>, const std::pair<I, I>& b, R&& list) {
  using E = std::decay_t<std::ranges::range_value_t<R>>;
  auto a = detail::newBottomArray<S, E>(b);
  platform::Int r = a.numElements();
  detail::fillFromList([&](platform::Int k, auto&& x) { a.unsafeWrite(k, E(x)); },
                       [r] { return r; }, std::forward<R>(list));
  return a;
}

// A new `STArray` over bounds b with `init` everywhere and then, for each pair (offset, v) in
// order, f(old element, v) at that offset.
template <class S, class I, class E, class F, class R>
[[nodiscard]] STArray<S, I, E> unsafeAccumArrayST(platform::STThread<S>, F&& f, const E& init,
                                                  const std::pair<I, I>& b, R&& pairs) {
  auto a = STArray<S, I, E>::newArray(b, init);
  for (auto&& p : pairs) {
    auto k = static_cast<platform::Int>(p.first);
    E next = f(a.unsafeRead(k), p.second);
    a.unsafeWrite(k, std::move(next));
  }
  return a;
}

// A new `STArray` (strict state thread) copied from an immutable array of any kind with
// `thaw`, then the element of each pair stored at its offset, in order.
template <class S, class A, class R>
  requires IsIArray<A>
[[nodiscard]] auto unsafeReplaceST(platform::STThread<S> st, const A& a, R&& pairs) {
  using M = STArray<S, ArrayIndex<A>, ArrayElem<A>>;
  M m = thaw<M>(st, a);
  for (auto&& p : pairs) m.unsafeWrite(static_cast<platform::Int>(p.first), ArrayElem<A>(p.second));
  return m;
}

// The same copy, then f(current element, v) stored for each pair (offset, v), in order.
template <class S, class F, class A, class R>
  requires IsIArray<A>
[[nodiscard]] auto unsafeAccumST(platform::STThread<S> st, F&& f, const A& a, R&& pairs) {
  using M = STArray<S, ArrayIndex<A>, ArrayElem<A>>;
  M m = thaw<M>(st, a);
  for (auto&& p : pairs) {
    auto k = static_cast<platform::Int>(p.first);
    ArrayElem<A> next = f(m.unsafeRead(k), p.second);
    m.unsafeWrite(k, std::move(next));
  }
  return m;
}

// ---- IArray front doors with copying defaults ---------------------------------------------------

// A copy of a with the element of each (offset, element) pair stored at its offset, in order.
template <IsIArray A, class R>
[[nodiscard]] A unsafeReplace(const A& a, R&& pairs) {
  using T = IArrayOf<A>;
  if constexpr (requires { T::unsafeReplace(a, std::forward<R>(pairs)); }) {
    return T::unsafeReplace(a, std::forward<R>(pairs));
  } else {
    return platform::runST([&](auto st) { return freeze<A>(st, unsafeReplaceST(st, a, pairs)); });
  }
}

// A copy of a with f(current element, v) stored for each (offset, v) pair, in order.
template <IsIArray A, class F, class R>
[[nodiscard]] A unsafeAccum(F&& f, const A& a, R&& pairs) {
  using T = IArrayOf<A>;
  if constexpr (requires { T::unsafeAccum(f, a, std::forward<R>(pairs)); }) {
    return T::unsafeAccum(std::forward<F>(f), a, std::forward<R>(pairs));
  } else {
    return platform::runST([&](auto st) { return freeze<A>(st, unsafeAccumST(st, f, a, pairs)); });
  }
}

// An array of type A over bounds b with `init` everywhere, then f(current, v) stored for each
// (offset, v) pair, in order. The default's negative range size is the boxed arrays' failure.
template <IsIArray A, class F, class R>
[[nodiscard]] A unsafeAccumArray(F&& f, const ArrayElem<A>& init, const BoundsOf<A>& b, R&& pairs) {
  using T = IArrayOf<A>;
  if constexpr (requires { T::unsafeAccumArray(f, init, b, std::forward<R>(pairs)); }) {
    return T::unsafeAccumArray(std::forward<F>(f), init, b, std::forward<R>(pairs));
  } else {
    return platform::runST(
        [&](auto st) { return freeze<A>(st, unsafeAccumArrayST(st, f, init, b, pairs)); });
  }
}

}  // namespace foundry::data_array_base
