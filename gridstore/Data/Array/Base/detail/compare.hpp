// Data/Array/Base/detail/compare.hpp
//
// Internal part of module Data.Array.Base: equality and ordering of unboxed arrays. Not to be
// included directly: include "Data/Array/Base.hpp".
#pragma once

#include <algorithm>
#include <type_traits>

#include <platform/core/base.hpp>
#include <platform/data/ix.hpp>

#include "Data/Array/Base/detail/immutable.hpp"
#include "Data/Array/Base/detail/unboxed.hpp"

namespace foundry::data_array_base {

namespace detail {

// The three-way comparison of two totally ordered values: LT when x < y, EQ when x == y, GT
// otherwise (so a NaN compares GT with everything).
template <class T>
platform::Ordering compareBy(const T& x, const T& y) {
  if (x < y) return platform::Ordering::LT;
  if (x == y) return platform::Ordering::EQ;
  return platform::Ordering::GT;
}

}  // namespace detail

// Whether two unboxed arrays have equal bounds and elements; two empty arrays are equal
// whatever their bounds. Elements are compared with their own `==`.
template <class I, class E>
[[nodiscard]] bool eqUArray(const UArray<I, E>& a, const UArray<I, E>& b) {
  if (a.count == 0) return b.count == 0;
  if (!(a.lower == b.lower)) return false;
  if (!(a.upper == b.upper)) return false;
  for (platform::Int p = 0; p < a.count; ++p) {
    if (!(unsafeAt(a, p) == unsafeAt(b, p))) return false;
  }
  return true;
}

// The comparison of the two arrays' association lists, (index, element) pair by pair, the
// shorter list first when one is a prefix of the other. Elements are read with `!`.
template <class I, class E>
[[nodiscard]] platform::Ordering cmpUArray(const UArray<I, E>& a, const UArray<I, E>& b) {
  std::pair<I, I> ba = bounds(a);
  std::pair<I, I> bb = bounds(b);
  platform::Int na = numElements(a);
  platform::Int nb = numElements(b);
  platform::IndexRange<I> ra = platform::indexRange(ba);
  platform::IndexRange<I> rb = platform::indexRange(bb);
  auto ia = ra.begin();
  auto ib = rb.begin();
  for (; ia != ra.end() && ib != rb.end(); ++ia, ++ib) {
    const I i = *ia;
    const I j = *ib;
    platform::Ordering o = detail::compareBy(i, j);
    if (o != platform::Ordering::EQ) return o;
    E x = unsafeAt(a, safeIndex(ba, na, i));
    E y = unsafeAt(b, safeIndex(bb, nb, j));
    o = detail::compareBy(x, y);
    if (o != platform::Ordering::EQ) return o;
  }
  if (ia == ra.end()) return ib == rb.end() ? platform::Ordering::EQ : platform::Ordering::LT;
  return platform::Ordering::GT;
}

// The same comparison for Int-indexed arrays, by position and without the association lists.
template <class E>
[[nodiscard]] platform::Ordering cmpIntUArray(const UArray<platform::Int, E>& a,
                                              const UArray<platform::Int, E>& b) {
  if (a.count == 0) return b.count == 0 ? platform::Ordering::EQ : platform::Ordering::LT;
  if (b.count == 0) return platform::Ordering::GT;
  if (a.lower < b.lower) return platform::Ordering::LT;
  if (a.lower > b.lower) return platform::Ordering::GT;
  platform::Int m = std::min(a.count, b.count);
  for (platform::Int p = 0; p < m; ++p) {
    platform::Ordering o = detail::compareBy(unsafeAt(a, p), unsafeAt(b, p));
    if (o != platform::Ordering::EQ) return o;
  }
  return detail::compareBy(a.upper, b.upper);
}

namespace detail {

// Int-indexed arrays take the comparison by position; it gives the same result.
template <class I, class E>
platform::Ordering cmp(const UArray<I, E>& x, const UArray<I, E>& y) {
  if constexpr (std::is_same_v<I, platform::Int>) {
    return cmpIntUArray(x, y);
  } else {
    return cmpUArray(x, y);
  }
}

}  // namespace detail

// The ordering of unboxed arrays: `compare` is `cmpUArray`, and each relation is decided from
// one comparison as below (which matters only for elements without a total order, such as NaN).
template <class I, class E>
[[nodiscard]] platform::Ordering compare(const UArray<I, E>& x, const UArray<I, E>& y) {
  return detail::cmp(x, y);
}
template <class I, class E>
bool operator==(const UArray<I, E>& x, const UArray<I, E>& y) {
  return eqUArray(x, y);
}
template <class I, class E>
bool operator!=(const UArray<I, E>& x, const UArray<I, E>& y) {
  return !eqUArray(x, y);
}
template <class I, class E>
bool operator<=(const UArray<I, E>& x, const UArray<I, E>& y) {
  return detail::cmp(x, y) != platform::Ordering::GT;
}
template <class I, class E>
bool operator>(const UArray<I, E>& x, const UArray<I, E>& y) {
  return detail::cmp(x, y) == platform::Ordering::GT;
}
template <class I, class E>
bool operator<(const UArray<I, E>& x, const UArray<I, E>& y) {
  return detail::cmp(y, x) == platform::Ordering::GT;
}
template <class I, class E>
bool operator>=(const UArray<I, E>& x, const UArray<I, E>& y) {
  return y <= x;
}
// The greater array; the second one on a tie.
template <class I, class E>
[[nodiscard]] const UArray<I, E>& max(const UArray<I, E>& x, const UArray<I, E>& y) {
  return detail::cmp(x, y) == platform::Ordering::GT ? x : y;
}
// The lesser array; the first one on a tie.
template <class I, class E>
[[nodiscard]] const UArray<I, E>& min(const UArray<I, E>& x, const UArray<I, E>& y) {
  return detail::cmp(x, y) == platform::Ordering::GT ? y : x;
}

}  // namespace foundry::data_array_base
