// platform/data/intmap.hpp
//
// `IntMap<V>` and `IntSet`: maps keyed by `Int` and sets of `Int`, walked in ascending signed
// order (negative keys first). An `IntMap` is a persistent map over the ordered map's tree
// (data/map.hpp): an update makes a new map that shares all but O(log n) nodes with the old one,
// copying one is a reference count, and its values live in slots (core/slot.hpp), evaluated
// unless an operation says it defers them. `IntSet` is held in a `std::set`.
//
//   namespace platform = foundry::platform;
//   auto m = platform::IntMap<char>::fromList({{5, 'x'}, {-3, 'y'}});
//   m.toList();                                   // {{-3, 'y'}, {5, 'x'}}
//   platform::IntSet::fromAscList({1, 1, 2}).size();   // 2
//   m.asMap().size();                             // 2: the ordered map it is
//
// The builds from ascending lists take linear time when the order holds; a list out of order
// still gives a valid container (each key once, its first entry kept), in n log n time.
//
// The keyed walks of `IntMap` (`mapWithKey`, `foldMapWithKey`, `foldrWithKey`, `foldlWithKey`,
// `traverseWithKey`) pass the key first, then the value; they, `Functor`, `Foldable` and
// `Traversable` visit keys in ascending signed order; `mapWithKey` and `fmap` compute their
// values as the map is built. `mergeSlotsWithKey` merges two maps entry by entry, sharing the
// work of the ordered map's merge. Iterating gives (key, value) pairs of references.
// Thread-safety: values may be shared and read from any thread.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/data/map.hpp>

namespace foundry::platform {

template <class V>
class IntMap {
 public:
  using value_type = std::pair<const Int, V>;
  using iterator = typename Map<Int, V>::iterator;
  IntMap() = default;
  // The map that the ordered map m is (its tree shared).
  explicit IntMap(Map<Int, V> m) : m_(std::move(m)) {}
  // Of repeated keys the last pair wins.
  static IntMap fromList(const std::vector<std::pair<Int, V>>& xs) {
    return IntMap(Map<Int, V>::fromList(xs));
  }
  // Keys strictly ascending (checked as it goes): linear. Out of order: see the header.
  static IntMap fromDistinctAscList(std::vector<std::pair<Int, V>> xs) {
    bool ascending = true;
    for (std::size_t i = 1; i < xs.size() && ascending; ++i) ascending = xs[i - 1].first < xs[i].first;
    if (ascending) return IntMap(Map<Int, V>::fromDistinctAscList(xs));
    Map<Int, V> m;
    for (auto& [k, v] : xs)
      if (!m.member(k)) m = m.insert(k, std::move(v));
    return IntMap(std::move(m));
  }
  [[nodiscard]] IntMap insert(Int k, V v) const { return IntMap(m_.insert(k, std::move(v))); }
  [[nodiscard]] std::optional<V> lookup(Int k) const { return m_.lookup(k); }
  [[nodiscard]] std::size_t size() const noexcept { return static_cast<std::size_t>(m_.size()); }
  [[nodiscard]] bool empty() const noexcept { return m_.null(); }
  [[nodiscard]] iterator begin() const { return m_.begin(); }
  [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }
  [[nodiscard]] std::vector<std::pair<Int, V>> toList() const { return m_.toList(); }
  // The ordered map this map is: same tree, same slots.
  [[nodiscard]] const Map<Int, V>& asMap() const noexcept { return m_; }
  friend bool operator==(const IntMap& a, const IntMap& b)
    requires std::equality_comparable<V>
  {
    return a.m_ == b.m_;
  }

 private:
  Map<Int, V> m_;
};

struct IntMapK {
  template <class V>
  using of = IntMap<V>;
};
template <class V>
struct KindOf<IntMap<V>> {
  using type = IntMapK;
  using value = V;
};

// f(k, v) at every key k, computed now, keys ascending.
template <class F, class V>
[[nodiscard]] auto mapWithKey(F f, const IntMap<V>& m) {
  using C = std::decay_t<std::invoke_result_t<F&, Int, const V&>>;
  return IntMap<C>(mapWithKeyStrict([&f](const Int& k, const V& v) { return f(k, v); }, m.asMap()));
}
// f(k1, v1) <> (... <> (f(kn, vn) <> mempty)), keys ascending.
template <class F, class V>
[[nodiscard]] auto foldMapWithKey(F f, const IntMap<V>& m) {
  return foldMapWithKey([&f](const Int& k, const V& v) { return f(k, v); }, m.asMap());
}
// f(k1, v1, f(k2, v2, ... f(kn, vn, z))), keys ascending. When f takes the accumulator as a
// `Lazy<B>`, the fold of the rest is computed only if f forces it, in constant stack (the ordered
// map's fold); a function taking a plain B gets a loop from the greatest key.
template <class F, class B, class V>
[[nodiscard]] B foldrWithKey(F f, B z, const IntMap<V>& m) {
  return foldrWithKey(std::move(f), std::move(z), m.asMap());
}
// f(... f(f(z, k1, v1), k2, v2) ..., kn, vn), a loop from the least key.
template <class F, class B, class V>
[[nodiscard]] B foldlWithKey(F f, B z, const IntMap<V>& m) {
  return foldlWithKey(std::move(f), std::move(z), m.asMap());
}
// Runs f(k, v) in ascending key order and gives the map of their values.
template <class F, class V>
[[nodiscard]] auto traverseWithKey(F f, const IntMap<V>& m) {
  using FB = std::decay_t<std::invoke_result_t<F&, Int, const V&>>;
  using AK = KindOf_t<FB>;
  using B = ValueOf_t<FB>;
  return Functor<AK>::fmap([](const Map<Int, B>& r) { return IntMap<B>(r); },
                           traverseWithKey([&f](const Int& k, const V& v) { return f(k, v); }, m.asMap()));
}
// The merge of a and b that keeps every key of either: both(k, a's slot, b's slot) where both
// hold k, onlyA(k, a's slot) and onlyB(k, b's slot) where one does (each giving the result's
// slot, which may defer its value). b is examined first: an empty b gives a mapped in place
// (same tree shape), then an empty a gives b mapped in place; otherwise b is split along a's
// keys, so parts that the other map does not reach are mapped as whole subtrees.
template <class Both, class OnlyA, class OnlyB, class V, class W>
[[nodiscard]] auto mergeSlotsWithKey(Both both, OnlyA onlyA, OnlyB onlyB, const IntMap<V>& a,
                                     const IntMap<W>& b) {
  auto m = mergeSlotsWithKey(std::move(both), std::move(onlyA), std::move(onlyB), a.asMap(), b.asMap());
  return IntMap<typename decltype(m)::mapped_type>(std::move(m));
}

template <>
struct Functor<IntMapK> {
  template <class F, class V>
  static auto fmap(F f, const IntMap<V>& m) {
    return mapWithKey([&f](Int, const V& v) { return f(v); }, m);
  }
};
template <>
struct Foldable<IntMapK> {
  template <class F, class B, class V>
  static B foldr(F&& f, B z, const IntMap<V>& m) {
    return foldrWithKey([&f](Int, const V& v, B acc) { return f(v, std::move(acc)); }, std::move(z), m);
  }
};
template <>
struct Traversable<IntMapK> {
  template <class AK, class F, class V>
  static auto traverse(F f, const IntMap<V>& m) {
    return traverseWithKey([&f](Int, const V& v) { return f(v); }, m);
  }
};

class IntSet {
 public:
  using value_type = Int;
  IntSet() = default;
  static IntSet fromList(const std::vector<Int>& xs) {
    IntSet s;
    s.s_.insert(xs.begin(), xs.end());
    return s;
  }
  // Ascending, repeats allowed (unchecked): linear. Out of order: see the header.
  static IntSet fromAscList(const std::vector<Int>& xs) {
    IntSet s;
    for (Int x : xs) s.s_.emplace_hint(s.s_.end(), x);
    return s;
  }
  [[nodiscard]] bool member(Int x) const { return s_.count(x) != 0; }
  [[nodiscard]] std::size_t size() const noexcept { return s_.size(); }
  [[nodiscard]] bool empty() const noexcept { return s_.empty(); }
  [[nodiscard]] auto begin() const noexcept { return s_.begin(); }
  [[nodiscard]] auto end() const noexcept { return s_.end(); }
  [[nodiscard]] std::vector<Int> toList() const { return {s_.begin(), s_.end()}; }
  friend bool operator==(const IntSet&, const IntSet&) = default;

 private:
  std::set<Int> s_;
};

}  // namespace foundry::platform
