// Data/Array/Base/detail/immutable.hpp
//
// Internal part of module Data.Array.Base: the generic operations on immutable arrays, written
// once against `IArray`. Not to be included directly: include "Data/Array/Base.hpp".
#pragma once

#include <cstddef>
#include <iterator>
#include <ranges>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/data/ix.hpp>

#include "Data/Array/Base/detail/core.hpp"
#include "Data/Array/Base/detail/mutable.hpp"

namespace foundry::data_array_base {

namespace detail {

// The pairs (0, x0), (1, x1), ... of a list, stopping after offset n - 1 or at the list's end.
// n is the range size of the bounds, computed (and checked) when iteration starts; for n = 0 the
// list is not touched, and no element after the n-th is examined.
template <class I, class R, class E>
class NumberedElems {
 public:
  NumberedElems(const std::pair<I, I>& b, R& list) : b_(&b), list_(&list) {}

  struct Sentinel {};
  class Iterator {
   public:
    using iterator_concept = std::input_iterator_tag;
    using value_type = std::pair<platform::Int, E>;
    using difference_type = std::ptrdiff_t;

    Iterator(R& list, platform::Int n)
        : it_(std::ranges::begin(list)), end_(std::ranges::end(list)), n_(n) {}
    value_type operator*() const { return value_type(k_, E(*it_)); }
    Iterator& operator++() {
      ++k_;
      if (k_ < n_) ++it_;
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const Iterator& i, Sentinel) { return i.k_ >= i.n_ || i.it_ == i.end_; }

   private:
    std::ranges::iterator_t<R> it_;
    std::ranges::sentinel_t<R> end_;
    platform::Int n_;
    platform::Int k_ = 0;
  };

  Iterator begin() const { return Iterator(*list_, safeRangeSize(*b_)); }
  Sentinel end() const { return {}; }

  // The unboxed builders copy the elements straight into place.
  [[nodiscard]] R& list() const { return *list_; }

 private:
  const std::pair<I, I>* b_;
  R* list_;
};

template <class T>
struct IsNumberedElems : std::false_type {};
template <class I, class R, class E>
struct IsNumberedElems<NumberedElems<I, R, E>> : std::true_type {};

// Turns (index, x) pairs into (offset, x) pairs with `safeIndex` against a lazily known count.
template <class I, class X, class Count>
auto offsetsOf(const std::pair<I, I>& b, Count& n) {
  return [&b, &n](const auto& p) {
    return std::pair<platform::Int, X>(safeIndex<I>(b, n.get(), p.first), X(p.second));
  };
}

// A count that is already known.
struct KnownCount {
  platform::Int n;
  [[nodiscard]] platform::Int get() const { return n; }
};

}  // namespace detail

// An array of type A over bounds b with the elements of the (index, element) pairs; a later pair
// for the same index wins for the library's arrays. An index out of bounds fails (see
// `safeIndex`), a negative range size fails with "Negative range size".
template <IsIArray A, class R>
[[nodiscard]] A array(const BoundsOf<A>& b, R&& assocs) {
  using I = ArrayIndex<A>;
  detail::LazyCount<I> n(b);
  return unsafeArray<A>(
      b, std::views::transform(std::forward<R>(assocs), detail::offsetsOf<I, ArrayElem<A>>(b, n)));
}

// An array of type A over bounds b with the list's elements in index order. The list is read no
// further than the array's size; a shorter list leaves the remaining positions to the array
// type (zero for unboxed arrays, unset for boxed ones). "Negative range size" for a negative
// range size, also with an empty list.
template <IsIArray A, class R>
[[nodiscard]] A listArray(const BoundsOf<A>& b, R&& list) {
  using I = ArrayIndex<A>;
  std::remove_reference_t<R>& l = list;
  return unsafeArray<A>(b,
                        detail::NumberedElems<I, std::remove_reference_t<R>, ArrayElem<A>>(b, l));
}

// An array of type A over bounds b whose element at index i is f(i).
template <IsIArray A, class F>
[[nodiscard]] A genArray(const BoundsOf<A>& b, F&& f) {
  using I = ArrayIndex<A>;
  auto elems = platform::indexRange(b) |
               std::views::transform([&f](const I& i) { return ArrayElem<A>(f(i)); });
  return unsafeArray<A>(b, detail::NumberedElems<I, decltype(elems), ArrayElem<A>>(b, elems));
}

// An array of type A over bounds b with `init` everywhere, then each (index, v) pair combined in
// with f(current, v), in order.
template <IsIArray A, class F, class R>
[[nodiscard]] A accumArray(F&& f, const ArrayElem<A>& init, const BoundsOf<A>& b, R&& assocs) {
  using I = ArrayIndex<A>;
  using V = std::decay_t<decltype(std::declval<std::ranges::range_reference_t<R>>().second)>;
  detail::LazyCount<I> n(b);
  return unsafeAccumArray<A>(
      std::forward<F>(f), init, b,
      std::views::transform(std::forward<R>(assocs), detail::offsetsOf<I, V>(b, n)));
}

// `!`: the element at index i; an index out of bounds fails (see `safeIndex`).
template <IsIArray A>
[[nodiscard]] ArrayElem<A> at(const A& a, const ArrayIndex<A>& i) {
  BoundsOf<A> b = bounds(a);
  platform::Int k = safeIndex(b, numElements(a), i);
  return unsafeAt(a, k);
}

// `!?`: the element at index i, or Nothing when i is out of bounds. An offset that the index
// type maps outside the array (its `unsafeIndex` disagreeing with its range size) is Nothing too,
// never a read outside the storage.
template <IsIArray A>
[[nodiscard]] platform::Maybe<ArrayElem<A>> atMaybe(const A& a, const ArrayIndex<A>& i) {
  BoundsOf<A> b = bounds(a);
  if (!platform::inRange(b, i)) return platform::Nothing;
  platform::Int k = platform::unsafeIndex(b, i);
  if (k < 0 || k >= numElements(a)) return platform::Nothing;
  return platform::Maybe<ArrayElem<A>>(unsafeAt(a, k));
}

// The indices of the bounds, in ascending order: as many as the array has elements (which is
// all of them for an array whose count is its range size).
template <IsIArray A>
[[nodiscard]] std::vector<ArrayIndex<A>> indices(const A& a) {
  platform::Int n = numElements(a);
  std::vector<ArrayIndex<A>> out;
  if (n <= 0) return out;
  for (const ArrayIndex<A>& i : platform::indexRange(bounds(a))) {
    out.push_back(i);
    if (static_cast<platform::Int>(out.size()) == n) break;
  }
  return out;
}

// The elements in index order.
template <IsIArray A>
[[nodiscard]] std::vector<ArrayElem<A>> elems(const A& a) {
  platform::Int n = numElements(a);
  std::vector<ArrayElem<A>> out;
  if (n <= 0) return out;
  out.reserve(static_cast<std::size_t>(n));
  for (platform::Int k = 0; k < n; ++k) out.push_back(unsafeAt(a, k));
  return out;
}

// The (index, element) pairs in index order.
template <IsIArray A>
[[nodiscard]] std::vector<std::pair<ArrayIndex<A>, ArrayElem<A>>> assocs(const A& a) {
  BoundsOf<A> b = bounds(a);
  platform::Int n = numElements(a);
  std::vector<std::pair<ArrayIndex<A>, ArrayElem<A>>> out;
  if (n > 0) out.reserve(static_cast<std::size_t>(n));
  for (const ArrayIndex<A>& i : platform::indexRange(b)) {
    platform::Int k = safeIndex(b, n, i);
    out.emplace_back(i, unsafeAt(a, k));
  }
  return out;
}

// `//`: a copy of a with the elements of the (index, element) pairs stored, in order.
template <IsIArray A, class R>
[[nodiscard]] A update(const A& a, R&& assocs) {
  using I = ArrayIndex<A>;
  BoundsOf<A> b = bounds(a);
  detail::KnownCount n{numElements(a)};
  return unsafeReplace(
      a, std::views::transform(std::forward<R>(assocs), detail::offsetsOf<I, ArrayElem<A>>(b, n)));
}

// A copy of a with each (index, v) pair combined in with f(current, v), in order.
template <IsIArray A, class F, class R>
[[nodiscard]] A accum(F&& f, const A& a, R&& assocs) {
  using I = ArrayIndex<A>;
  using V = std::decay_t<decltype(std::declval<std::ranges::range_reference_t<R>>().second)>;
  BoundsOf<A> b = bounds(a);
  detail::KnownCount n{numElements(a)};
  return unsafeAccum(std::forward<F>(f), a,
                     std::views::transform(std::forward<R>(assocs), detail::offsetsOf<I, V>(b, n)));
}

// An array of the same kind and bounds with f applied to every element.
template <IsIArray A, class F>
[[nodiscard]] auto amap(F&& f, const A& a) {
  using E2 = std::decay_t<std::invoke_result_t<F&, const ArrayElem<A>&>>;
  using A2 = ArrayOf<ArrayKind<A>, ArrayIndex<A>, E2>;
  platform::Int n = numElements(a);
  return unsafeArray<A2>(bounds(a),
                         std::views::iota(platform::Int{0}, std::max<platform::Int>(n, 0)) |
                             std::views::transform([&](platform::Int k) {
                               return std::pair<platform::Int, E2>(k, E2(f(unsafeAt(a, k))));
                             }));
}

// An array of the same kind over bounds b2 whose element at i is the source's element at f(i),
// looked up with `!`.
template <class I2, class F, IsIArray A>
[[nodiscard]] auto ixmap(const std::pair<I2, I2>& b2, F&& f, const A& a) {
  using E = ArrayElem<A>;
  using A2 = ArrayOf<ArrayKind<A>, I2, E>;
  BoundsOf<A> sb = bounds(a);
  platform::Int sn = numElements(a);
  detail::LazyCount<I2> n2(b2);
  return unsafeArray<A2>(b2, platform::indexRange(b2) | std::views::transform([&](const I2& i) {
                               platform::Int k = safeIndex(b2, n2.get(), i);
                               platform::Int sk = safeIndex(sb, sn, ArrayIndex<A>(f(i)));
                               return std::pair<platform::Int, E>(k, E(unsafeAt(a, sk)));
                             }));
}

}  // namespace foundry::data_array_base
