// platform/data/map.hpp
//
// `Map<K, V>`: a persistent ordered map, keys ascending by `<`. A map is a weight-balanced binary
// tree of shared immutable nodes: every update makes a new map that shares all but the O(log n)
// nodes on its path with the old one, which stays valid; copying a map is one reference count.
// Values live in slots (core/slot.hpp): the operations that compute new values from a function
// (`map`, `mapWithKey`, `insertWith`, `adjust`, `unionWith`, `intersectionWith`, ...) store them
// deferred, computed when first examined; keys and shape are always built at once.
//
//   namespace platform = foundry::platform;
//   using M = platform::Map<int, platform::Char>;
//   M m = M::fromList({{3, U'c'}, {1, U'a'}});
//   m.insert(2, U'b').toList();                      // {{1,'a'}, {2,'b'}, {3,'c'}}; m unchanged
//   m.lookup(3);                                    // Just 'c'
//   auto left = [](platform::Char a, platform::Char) { return a; };
//   platform::unionWith(left, m, M::singleton(5, U'e')).size();   // 3
//   auto [lo, hi] = m.split(2);                     // {1:'a'} and {3:'c'}
//   platform::show(m);                              // U"fromList [(1,'a'),(3,'c')]"
//
// Balance: a node's two subtrees hold at most 3 times as many entries as each other (or one
// entry), so look-up, insertion and deletion take O(log n) steps and a tree of n entries is at
// most about 2.4 log2(n) levels deep (every walk here recurses at most that deep). The set
// operations (`union_`, `intersection`, `difference`, `mergeWithKey`) split one map along the
// other's keys and join the pieces (`link`, `link2`): O(m log(n/m + 1)) for sizes m <= n, and a
// subtree that comes out unchanged is shared, not copied.
//
// Folds, traversals and equality visit entries in ascending key order. The functions given to
// `mapWithKey`, `foldrWithKey` and the other keyed operations take the key first, then the value.
// Destroying a map releases its nodes without nesting (the node queue of memory/counted.hpp).
//
// Thread-safety: maps are immutable and may be shared and read from any number of threads; a
// deferred value is computed once, by the first thread that examines it.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/core/slot.hpp>
#include <platform/memory/counted.hpp>
#include <platform/numeric/hashable.hpp>

namespace foundry::platform {

template <class K, class V>
class Map;

namespace detail::wbt {
template <class K, class V>
struct Node;
template <class K, class V>
using Tree = Ref<Node<K, V>>;
}  // namespace detail::wbt

template <class K, class V>
class Map {
 public:
  using key_type = K;
  using mapped_type = V;
  using Tree = detail::wbt::Tree<K, V>;

  // The empty map.
  Map() = default;
  [[nodiscard]] static Map empty() { return Map(); }
  [[nodiscard]] static Map singleton(K k, V v);
  // The map of the pairs; of repeated keys the last pair wins.
  template <class R = std::initializer_list<std::pair<K, V>>>
  [[nodiscard]] static Map fromList(const R& pairs);
  [[nodiscard]] static Map fromList(std::initializer_list<std::pair<K, V>> pairs) {
    return fromList<std::initializer_list<std::pair<K, V>>>(pairs);
  }
  // The map of the pairs, f(new, old) stored (deferred) for a repeated key.
  template <class F, class R>
  [[nodiscard]] static Map fromListWith(F f, const R& pairs);
  // The map of pairs whose keys strictly ascend (unchecked), built in linear time.
  template <class R>
  [[nodiscard]] static Map fromDistinctAscList(const R& pairs);

  [[nodiscard]] Int size() const noexcept;
  [[nodiscard]] bool null() const noexcept { return !root_; }
  // The value at k, computed now if it is deferred.
  [[nodiscard]] std::optional<V> lookup(const K& k) const;
  // The value at k without copying it (null when k is absent).
  [[nodiscard]] const V* find(const K& k) const;
  // The slot at k, its value left as it is (null when k is absent).
  [[nodiscard]] const Slot<V>* findSlot(const K& k) const;
  [[nodiscard]] bool member(const K& k) const { return findSlot(k) != nullptr; }
  // The entries with the least and greatest key.
  [[nodiscard]] std::optional<std::pair<K, V>> lookupMin() const;
  [[nodiscard]] std::optional<std::pair<K, V>> lookupMax() const;

  // The map with k bound to v (replacing any value at k).
  [[nodiscard]] Map insert(K k, V v) const { return insertSlot(std::move(k), Slot<V>(std::move(v))); }
  [[nodiscard]] Map insertSlot(K k, Slot<V> v) const;
  // The map with k bound to v, or to f(v, old) (deferred) when k is bound.
  template <class F>
  [[nodiscard]] Map insertWith(F f, K k, V v) const;
  // The map without k (this map when k is absent).
  [[nodiscard]] Map delete_(const K& k) const;
  // The map with f(old) (deferred) at k, when k is bound.
  template <class F>
  [[nodiscard]] Map adjust(F f, const K& k) const;

  // The entries with keys below k and those above k.
  [[nodiscard]] std::pair<Map, Map> split(const K& k) const;
  // The same, with the slot at k (unexamined) between them when k is bound.
  [[nodiscard]] std::tuple<Map, std::optional<Slot<V>>, Map> splitLookup(const K& k) const;
  // The balancing join: the map of l, the entry (k, v) and r, where every key of l is below k and
  // every key of r above it (unchecked). O(log n).
  [[nodiscard]] static Map link(K k, Slot<V> v, const Map& l, const Map& r);
  // The join of l and r, every key of l below every key of r (unchecked). O(log n).
  [[nodiscard]] static Map link2(const Map& l, const Map& r);
  // The root entry and its two subtrees, for walks that take a map apart (nothing when empty).
  struct View {
    const K& key;
    const Slot<V>& value;
    Map left;
    Map right;
  };
  [[nodiscard]] std::optional<View> view() const;

  // The entries whose key and value satisfy p (values examined).
  template <class P>
  [[nodiscard]] Map filterWithKey(P p) const;
  template <class P>
  [[nodiscard]] Map filter(P p) const;
  // The entries for which f(k, v) is a value (`std::optional`), with that value.
  template <class F>
  [[nodiscard]] auto mapMaybeWithKey(F f) const;
  // f(v) at every key (deferred), same keys and shape.
  template <class F>
  [[nodiscard]] auto map(F f) const;

  // The entries in ascending key order (values computed now).
  [[nodiscard]] std::vector<std::pair<K, V>> toList() const;
  [[nodiscard]] std::vector<std::pair<K, V>> toAscList() const { return toList(); }
  [[nodiscard]] std::vector<std::pair<K, V>> toDescList() const;
  [[nodiscard]] std::vector<K> keys() const;
  [[nodiscard]] std::vector<V> elems() const;

  // Ascending iteration; an entry is (key, value), its value computed when dereferenced.
  class iterator;
  [[nodiscard]] iterator begin() const;
  [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }

  // Whether the tree's sizes, key order and balance hold (for tests).
  [[nodiscard]] bool valid() const;
  // The tree itself, for the map walks of other modules.
  [[nodiscard]] const Tree& tree() const noexcept { return root_; }
  explicit Map(Tree t) : root_(std::move(t)) {}

  // Same keys bound to equal values.
  friend bool operator==(const Map& a, const Map& b)
    requires std::equality_comparable<K> && std::equality_comparable<V>
  {
    if (a.root_ == b.root_) return true;
    if (a.size() != b.size()) return false;
    auto i = a.begin();
    auto j = b.begin();
    for (; i != a.end(); ++i, ++j) {
      auto [ka, va] = *i;
      auto [kb, vb] = *j;
      if (!(ka == kb) || !(va == vb)) return false;
    }
    return true;
  }
  // The lexicographic order of the ascending entry lists.
  friend auto operator<=>(const Map& a, const Map& b)
    requires std::three_way_comparable<K> && std::three_way_comparable<V>
  {
    using R = std::common_comparison_category_t<std::compare_three_way_result_t<K>,
                                                std::compare_three_way_result_t<V>>;
    auto i = a.begin();
    auto j = b.begin();
    for (; i != a.end() && j != b.end(); ++i, ++j) {
      auto [ka, va] = *i;
      auto [kb, vb] = *j;
      if (auto c = ka <=> kb; c != 0) return R(c);
      if (auto c = va <=> vb; c != 0) return R(c);
    }
    if (i != a.end()) return R(std::strong_ordering::greater);
    if (j != b.end()) return R(std::strong_ordering::less);
    return R(std::strong_ordering::equal);
  }

 private:
  Tree root_;
};

// ---- Combining maps ------------------------------------------------------------------------------
// The left map's value wins where both maps hold a key (`union` is a C++ keyword).
template <class K, class V>
[[nodiscard]] Map<K, V> union_(const Map<K, V>& a, const Map<K, V>& b);
// Where both hold k, f(a's value, b's value) (deferred); `unionWithKey` passes k first.
template <class F, class K, class V>
[[nodiscard]] Map<K, V> unionWith(F f, const Map<K, V>& a, const Map<K, V>& b);
template <class F, class K, class V>
[[nodiscard]] Map<K, V> unionWithKey(F f, const Map<K, V>& a, const Map<K, V>& b);
// The keys both hold, with a's value; `intersectionWith` stores f(a's, b's) (deferred),
// `intersectionWithKey` f(k, a's, b's).
template <class K, class V, class W>
[[nodiscard]] Map<K, V> intersection(const Map<K, V>& a, const Map<K, W>& b);
template <class F, class K, class V, class W>
[[nodiscard]] auto intersectionWith(F f, const Map<K, V>& a, const Map<K, W>& b);
template <class F, class K, class V, class W>
[[nodiscard]] auto intersectionWithKey(F f, const Map<K, V>& a, const Map<K, W>& b);
// a's entries whose keys b does not hold.
template <class K, class V, class W>
[[nodiscard]] Map<K, V> difference(const Map<K, V>& a, const Map<K, W>& b);
// The general merge: a key both hold gets both(k, va, vb), kept when it is a value
// (`std::optional<C>`; called when the merge is built); the parts of a whose keys b lacks become
// onlyA(part) and those of b onlyB(part), each applied to whole subtrees where it can be and
// required to return a map of keys of its argument (`map`, `filter` and the like).
template <class Both, class OnlyA, class OnlyB, class K, class V, class W>
[[nodiscard]] auto mergeWithKey(Both both, OnlyA onlyA, OnlyB onlyB, const Map<K, V>& a,
                                const Map<K, W>& b);
// The merge that keeps every key of either map, entry by entry on slots: both(k, a's slot, b's
// slot) where both hold k, onlyA(k, a's slot) and onlyB(k, b's slot) where one does, each giving
// the result's slot (which may defer its value; nothing here examines a value). b is examined
// first: an empty b gives a with onlyA at every entry in a's own tree shape, then an empty a gives
// b likewise with onlyB; otherwise b is split at a's root key, the parts above it merged first,
// then those below, and the two joined around the root: work only along the paths of a's keys,
// down to pieces of at most 128 entries together, which are merged by one walk over both in key
// order and built balanced.
template <class Both, class OnlyA, class OnlyB, class K, class V, class W>
[[nodiscard]] auto mergeSlotsWithKey(Both both, OnlyA onlyA, OnlyB onlyB, const Map<K, V>& a,
                                     const Map<K, W>& b);

// ---- Keyed walks ---------------------------------------------------------------------------------
// f(k, v) at every key k (deferred), same keys and shape.
template <class F, class K, class V>
[[nodiscard]] auto mapWithKey(F f, const Map<K, V>& m);
// f(k, v) at every key, computed now (`mapWithKey` computes them when examined).
template <class F, class K, class V>
[[nodiscard]] auto mapWithKeyStrict(F f, const Map<K, V>& m);
// f(k1, v1, f(k2, v2, ... f(kn, vn, z))). When f takes the accumulator as a `Lazy<B>`, the fold
// of the rest is computed only if f forces it, the force nesting on the growing stack
// (`lazyFoldr`); a function taking a plain B gets a loop from the greatest key down.
template <class F, class B, class K, class V>
[[nodiscard]] B foldrWithKey(F f, B z, const Map<K, V>& m);
// f(... f(f(z, k1, v1), k2, v2) ..., kn, vn), a loop from the least key.
template <class F, class B, class K, class V>
[[nodiscard]] B foldlWithKey(F f, B z, const Map<K, V>& m);
// The combination of f(k, v) in key order, right-nested: f(k1, v1) <> (... <> (f(kn, vn) <>
// mempty)).
template <class F, class K, class V>
[[nodiscard]] auto foldMapWithKey(F f, const Map<K, V>& m);
// Runs f(k, v) (a computation of the applicative its result is) in key order and gives the map of
// their values, same keys.
template <class F, class K, class V>
[[nodiscard]] auto traverseWithKey(F f, const Map<K, V>& m);

// ---- Interfaces ----------------------------------------------------------------------------------

template <class K>
struct MapK {
  template <class V>
  using of = Map<K, V>;
};
template <class K, class V>
struct KindOf<Map<K, V>> {
  using type = MapK<K>;
  using value = V;
};

// =================================================================================================
// Definitions
// =================================================================================================

namespace detail::wbt {

inline constexpr Int kDelta = 3;
inline constexpr Int kRatio = 2;

// The key and the subtrees first, so that a search reads one cache line per level.
template <class K, class V>
struct Node : Counted {
  Node(Int n, K k, Slot<V> v, Tree<K, V> l, Tree<K, V> r)
      : size(n), key(std::move(k)), left(std::move(l)), right(std::move(r)), value(std::move(v)) {}
  Int size;
  K key;
  Tree<K, V> left;
  Tree<K, V> right;
  Slot<V> value;
};

template <class K, class V>
Int size(const Tree<K, V>& t) noexcept {
  return t ? t->size : 0;
}
template <class K, class V>
Tree<K, V> bin(K k, Slot<V> v, Tree<K, V> l, Tree<K, V> r) {
  Int n = size(l) + size(r) + 1;
  return makeCounted<Node<K, V>>(n, std::move(k), std::move(v), std::move(l), std::move(r));
}
template <class K, class V>
Tree<K, V> single(K k, Slot<V> v) {
  return bin<K, V>(std::move(k), std::move(v), nullptr, nullptr);
}

// Rebuilds a node whose subtrees differ in size by at most a little more than the balance allows
// (one insertion or deletion, or a join step), rotating once or twice.
template <class K, class V>
Tree<K, V> balance(const K& k, const Slot<V>& v, Tree<K, V> l, Tree<K, V> r) {
  Int sl = size(l), sr = size(r);
  if (sl + sr <= 1) return bin(k, v, std::move(l), std::move(r));
  if (sr > kDelta * sl) {
    const Node<K, V>& rn = *r;
    if (size(rn.left) < kRatio * size(rn.right))
      return bin(rn.key, rn.value, bin(k, v, std::move(l), rn.left), rn.right);
    const Node<K, V>& rl = *rn.left;
    return bin(rl.key, rl.value, bin(k, v, std::move(l), rl.left),
               bin(rn.key, rn.value, rl.right, rn.right));
  }
  if (sl > kDelta * sr) {
    const Node<K, V>& ln = *l;
    if (size(ln.right) < kRatio * size(ln.left))
      return bin(ln.key, ln.value, ln.left, bin(k, v, ln.right, std::move(r)));
    const Node<K, V>& lr = *ln.right;
    return bin(lr.key, lr.value, bin(ln.key, ln.value, ln.left, lr.left),
               bin(k, v, lr.right, std::move(r)));
  }
  return bin(k, v, std::move(l), std::move(r));
}

template <class K, class V>
Tree<K, V> insertMin(const K& k, const Slot<V>& v, const Tree<K, V>& t) {
  if (!t) return single(k, v);
  return balance(t->key, t->value, insertMin(k, v, t->left), t->right);
}
template <class K, class V>
Tree<K, V> insertMax(const K& k, const Slot<V>& v, const Tree<K, V>& t) {
  if (!t) return single(k, v);
  return balance(t->key, t->value, t->left, insertMax(k, v, t->right));
}

template <class K, class V>
Tree<K, V> link(const K& k, const Slot<V>& v, const Tree<K, V>& l, const Tree<K, V>& r) {
  if (!l) return insertMin(k, v, r);
  if (!r) return insertMax(k, v, l);
  if (kDelta * l->size < r->size) return balance(r->key, r->value, link(k, v, l, r->left), r->right);
  if (kDelta * r->size < l->size) return balance(l->key, l->value, l->left, link(k, v, l->right, r));
  return bin(k, v, l, r);
}

// The least entry of a non-empty tree and the tree without it.
template <class K, class V>
Tree<K, V> deleteFindMin(const Tree<K, V>& t, const Node<K, V>*& min) {
  if (!t->left) {
    min = t.get();
    return t->right;
  }
  return balance(t->key, t->value, deleteFindMin(t->left, min), t->right);
}
template <class K, class V>
Tree<K, V> deleteFindMax(const Tree<K, V>& t, const Node<K, V>*& max) {
  if (!t->right) {
    max = t.get();
    return t->left;
  }
  return balance(t->key, t->value, t->left, deleteFindMax(t->right, max));
}

// The join of two trees whose sizes are balanced with each other.
template <class K, class V>
Tree<K, V> glue(const Tree<K, V>& l, const Tree<K, V>& r) {
  if (!l) return r;
  if (!r) return l;
  const Node<K, V>* m = nullptr;
  if (l->size > r->size) {
    Tree<K, V> rest = deleteFindMax(l, m);
    return balance(m->key, m->value, std::move(rest), r);
  }
  Tree<K, V> rest = deleteFindMin(r, m);
  return balance(m->key, m->value, l, std::move(rest));
}

template <class K, class V>
Tree<K, V> link2(const Tree<K, V>& l, const Tree<K, V>& r) {
  if (!l) return r;
  if (!r) return l;
  if (kDelta * l->size < r->size) return balance(r->key, r->value, link2(l, r->left), r->right);
  if (kDelta * r->size < l->size) return balance(l->key, l->value, l->left, link2(l->right, r));
  return glue(l, r);
}

// One comparison per level down to a leaf, keeping the last node whose key is not below k: the
// node of k if any node is.
template <class K, class V>
const Node<K, V>* findNode(const Tree<K, V>& t, const K& k) {
  const Node<K, V>* n = t.get();
  const Node<K, V>* candidate = nullptr;
  while (n != nullptr) {
    if (n->key < k) {
      n = n->right.get();
    } else {
      candidate = n;
      n = n->left.get();
    }
  }
  return (candidate != nullptr && !(k < candidate->key)) ? candidate : nullptr;
}

// Inserts (k, v), or combine(old slot) when k is bound.
template <class K, class V, class C>
Tree<K, V> insertWith(const Tree<K, V>& t, const K& k, const Slot<V>& v, const C& combine) {
  if (!t) return single(k, v);
  if (k < t->key) return balance(t->key, t->value, insertWith(t->left, k, v, combine), t->right);
  if (t->key < k) return balance(t->key, t->value, t->left, insertWith(t->right, k, v, combine));
  return bin(k, combine(t->value), t->left, t->right);
}

template <class K, class V>
Tree<K, V> erase(const Tree<K, V>& t, const K& k) {
  if (!t) return t;
  if (k < t->key) {
    Tree<K, V> l = erase(t->left, k);
    if (l == t->left) return t;
    return balance(t->key, t->value, std::move(l), t->right);
  }
  if (t->key < k) {
    Tree<K, V> r = erase(t->right, k);
    if (r == t->right) return t;
    return balance(t->key, t->value, t->left, std::move(r));
  }
  return glue(t->left, t->right);
}

template <class K, class V>
std::pair<Tree<K, V>, Tree<K, V>> split(const Tree<K, V>& t, const K& k,
                                        const Slot<V>** found = nullptr) {
  if (!t) return {nullptr, nullptr};
  if (k < t->key) {
    auto [lt, gt] = split(t->left, k, found);
    return {std::move(lt), link(t->key, t->value, gt, t->right)};
  }
  if (t->key < k) {
    auto [lt, gt] = split(t->right, k, found);
    return {link(t->key, t->value, t->left, lt), std::move(gt)};
  }
  if (found != nullptr) *found = &t->value;
  return {t->left, t->right};
}

template <class K, class V>
Tree<K, V> unionLeft(const Tree<K, V>& a, const Tree<K, V>& b) {
  if (!b) return a;
  if (!a) return b;
  if (b->size == 1) {
    return insertWith(a, b->key, b->value, [](const Slot<V>& old) { return old; });
  }
  if (a->size == 1) {
    return insertWith(b, a->key, a->value, [&a](const Slot<V>&) { return a->value; });
  }
  auto [bl, br] = split(b, a->key);
  Tree<K, V> l = unionLeft(a->left, bl);
  Tree<K, V> r = unionLeft(a->right, br);
  if (l == a->left && r == a->right) return a;
  return link(a->key, a->value, l, r);
}

// Where both hold a key, combine(key, a's slot, b's slot).
template <class K, class V, class C>
Tree<K, V> unionCombine(const Tree<K, V>& a, const Tree<K, V>& b, const C& combine) {
  if (!b) return a;
  if (!a) return b;
  const Slot<V>* found = nullptr;
  auto [bl, br] = split(b, a->key, &found);
  Tree<K, V> l = unionCombine(a->left, bl, combine);
  Tree<K, V> r = unionCombine(a->right, br, combine);
  if (found == nullptr) {
    if (l == a->left && r == a->right) return a;
    return link(a->key, a->value, l, r);
  }
  return link(a->key, combine(a->key, a->value, *found), l, r);
}

// The keys both hold, with make(key, a's slot, b's slot).
template <class K, class C, class V, class W, class Make>
Tree<K, C> intersect(const Tree<K, V>& a, const Tree<K, W>& b, const Make& make) {
  if (!a || !b) return nullptr;
  const Slot<W>* found = nullptr;
  auto [bl, br] = split(b, a->key, &found);
  Tree<K, C> l = intersect<K, C>(a->left, bl, make);
  Tree<K, C> r = intersect<K, C>(a->right, br, make);
  if (found == nullptr) return link2(l, r);
  return link(a->key, make(a->key, a->value, *found), l, r);
}

template <class K, class V, class W>
Tree<K, V> difference(const Tree<K, V>& a, const Tree<K, W>& b) {
  if (!a) return nullptr;
  if (!b) return a;
  auto [al, ar] = split(a, b->key);
  Tree<K, V> l = difference(al, b->left);
  Tree<K, V> r = difference(ar, b->right);
  if (size(l) + size(r) == a->size) return a;
  return link2(l, r);
}

template <class K, class V, class P>
Tree<K, V> filter(const Tree<K, V>& t, const P& keep) {
  if (!t) return t;
  Tree<K, V> l = filter(t->left, keep);
  bool here = keep(t->key, t->value.get());
  Tree<K, V> r = filter(t->right, keep);
  if (!here) return link2(l, r);
  if (l == t->left && r == t->right) return t;
  return link(t->key, t->value, l, r);
}

// The same shape with make(node) as each slot.
template <class K, class C, class V, class Make>
Tree<K, C> mapTree(const Tree<K, V>& t, const Make& make) {
  if (!t) return nullptr;
  Tree<K, C> l = mapTree<K, C>(t->left, make);
  Slot<C> v = make(t);
  Tree<K, C> r = mapTree<K, C>(t->right, make);
  return makeCounted<Node<K, C>>(t->size, t->key, std::move(v), std::move(l), std::move(r));
}

// In-order walk with an explicit stack of the nodes still to visit (at most the tree's height).
template <class K, class V, bool Descending = false>
class Walk {
 public:
  explicit Walk(const Node<K, V>* root) { descend(root); }
  [[nodiscard]] bool done() const noexcept { return stack_.empty(); }
  [[nodiscard]] const Node<K, V>* current() const noexcept { return stack_.back(); }
  void next() {
    const Node<K, V>* n = stack_.back();
    stack_.pop_back();
    descend(Descending ? n->left.get() : n->right.get());
  }

 private:
  void descend(const Node<K, V>* n) {
    while (n != nullptr) {
      stack_.push_back(n);
      n = Descending ? n->right.get() : n->left.get();
    }
  }
  std::vector<const Node<K, V>*> stack_;
};

template <class K, class V, class R>
Tree<K, V> buildAsc(const R& pairs) {
  // Sizes of the perfectly balanced tree over [lo, hi) are fixed by the ranges, so the tree is
  // built from a vector of slots in one pass.
  std::vector<std::pair<K, Slot<V>>> items;
  for (const auto& p : pairs) items.emplace_back(p.first, Slot<V>(p.second));
  struct Builder {
    std::vector<std::pair<K, Slot<V>>>& xs;
    Tree<K, V> go(std::size_t lo, std::size_t hi) {
      if (lo >= hi) return nullptr;
      std::size_t mid = lo + (hi - lo) / 2;
      Tree<K, V> l = go(lo, mid);
      Tree<K, V> r = go(mid + 1, hi);
      return bin(std::move(xs[mid].first), std::move(xs[mid].second), std::move(l), std::move(r));
    }
  };
  return Builder{items}.go(0, items.size());
}

template <class K, class V>
bool validTree(const Tree<K, V>& t, const K* lo, const K* hi) {
  if (!t) return true;
  if (lo != nullptr && !(*lo < t->key)) return false;
  if (hi != nullptr && !(t->key < *hi)) return false;
  Int sl = size(t->left), sr = size(t->right);
  if (t->size != sl + sr + 1) return false;
  if (sl + sr > 1 && (sl > kDelta * sr || sr > kDelta * sl)) return false;
  return validTree(t->left, lo, &t->key) && validTree(t->right, &t->key, hi);
}

// A shared function object, so that each deferred value holds one reference to it.
template <class F>
using SharedFn = std::shared_ptr<const F>;

}  // namespace detail::wbt

template <class K, class V>
class Map<K, V>::iterator {
 public:
  using value_type = std::pair<const K&, const V&>;
  using difference_type = std::ptrdiff_t;
  explicit iterator(const detail::wbt::Node<K, V>* root) : walk_(root) {}
  std::pair<const K&, const V&> operator*() const {
    const auto* n = walk_.current();
    return {n->key, n->value.get()};
  }
  // The current entry's slot, unexamined.
  [[nodiscard]] const Slot<V>& slot() const { return walk_.current()->value; }
  [[nodiscard]] const K& key() const { return walk_.current()->key; }
  iterator& operator++() {
    walk_.next();
    return *this;
  }
  void operator++(int) { walk_.next(); }
  friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.walk_.done(); }

 private:
  detail::wbt::Walk<K, V> walk_;
};

template <class K, class V>
Map<K, V> Map<K, V>::singleton(K k, V v) {
  return Map(detail::wbt::single<K, V>(std::move(k), Slot<V>(std::move(v))));
}

template <class K, class V>
template <class R>
Map<K, V> Map<K, V>::fromList(const R& pairs) {
  Map m;
  for (const auto& [k, v] : pairs) m = m.insert(k, v);
  return m;
}

template <class K, class V>
template <class F, class R>
Map<K, V> Map<K, V>::fromListWith(F f, const R& pairs) {
  Map m;
  for (const auto& [k, v] : pairs) m = m.insertWith(f, k, v);
  return m;
}

template <class K, class V>
template <class R>
Map<K, V> Map<K, V>::fromDistinctAscList(const R& pairs) {
  return Map(detail::wbt::buildAsc<K, V>(pairs));
}

template <class K, class V>
Int Map<K, V>::size() const noexcept {
  return detail::wbt::size(root_);
}

template <class K, class V>
const Slot<V>* Map<K, V>::findSlot(const K& k) const {
  const auto* n = detail::wbt::findNode(root_, k);
  return n == nullptr ? nullptr : &n->value;
}
template <class K, class V>
const V* Map<K, V>::find(const K& k) const {
  const Slot<V>* s = findSlot(k);
  return s == nullptr ? nullptr : &s->get();
}
template <class K, class V>
std::optional<V> Map<K, V>::lookup(const K& k) const {
  const V* v = find(k);
  if (v == nullptr) return std::nullopt;
  return *v;
}

template <class K, class V>
std::optional<std::pair<K, V>> Map<K, V>::lookupMin() const {
  const auto* n = root_.get();
  if (n == nullptr) return std::nullopt;
  while (n->left) n = n->left.get();
  return std::pair<K, V>(n->key, n->value.get());
}
template <class K, class V>
std::optional<std::pair<K, V>> Map<K, V>::lookupMax() const {
  const auto* n = root_.get();
  if (n == nullptr) return std::nullopt;
  while (n->right) n = n->right.get();
  return std::pair<K, V>(n->key, n->value.get());
}

template <class K, class V>
Map<K, V> Map<K, V>::insertSlot(K k, Slot<V> v) const {
  return Map(detail::wbt::insertWith(root_, k, v, [&v](const Slot<V>&) { return v; }));
}

template <class K, class V>
template <class F>
Map<K, V> Map<K, V>::insertWith(F f, K k, V v) const {
  Slot<V> fresh(std::move(v));
  return Map(detail::wbt::insertWith(root_, k, fresh, [&f, &fresh](const Slot<V>& old) {
    return Slot<V>::defer([f, fresh, old] { return f(fresh.get(), old.get()); });
  }));
}

template <class K, class V>
Map<K, V> Map<K, V>::delete_(const K& k) const {
  return Map(detail::wbt::erase(root_, k));
}

template <class K, class V>
template <class F>
Map<K, V> Map<K, V>::adjust(F f, const K& k) const {
  const Slot<V>* old = findSlot(k);
  if (old == nullptr) return *this;
  Slot<V> prev = *old;
  return insertSlot(k, Slot<V>::defer([f, prev] { return f(prev.get()); }));
}

template <class K, class V>
std::pair<Map<K, V>, Map<K, V>> Map<K, V>::split(const K& k) const {
  auto [l, r] = detail::wbt::split(root_, k);
  return {Map(std::move(l)), Map(std::move(r))};
}
template <class K, class V>
std::tuple<Map<K, V>, std::optional<Slot<V>>, Map<K, V>> Map<K, V>::splitLookup(const K& k) const {
  const Slot<V>* found = nullptr;
  auto [l, r] = detail::wbt::split(root_, k, &found);
  std::optional<Slot<V>> at;
  if (found != nullptr) at.emplace(*found);
  return {Map(std::move(l)), std::move(at), Map(std::move(r))};
}
template <class K, class V>
Map<K, V> Map<K, V>::link(K k, Slot<V> v, const Map& l, const Map& r) {
  return Map(detail::wbt::link(k, v, l.root_, r.root_));
}
template <class K, class V>
Map<K, V> Map<K, V>::link2(const Map& l, const Map& r) {
  return Map(detail::wbt::link2(l.root_, r.root_));
}
template <class K, class V>
auto Map<K, V>::view() const -> std::optional<View> {
  if (!root_) return std::nullopt;
  return View{root_->key, root_->value, Map(root_->left), Map(root_->right)};
}

template <class K, class V>
template <class P>
Map<K, V> Map<K, V>::filterWithKey(P p) const {
  return Map(detail::wbt::filter(root_, p));
}
template <class K, class V>
template <class P>
Map<K, V> Map<K, V>::filter(P p) const {
  return filterWithKey([&p](const K&, const V& v) { return p(v); });
}

template <class K, class V>
template <class F>
auto Map<K, V>::mapMaybeWithKey(F f) const {
  using C = typename std::decay_t<std::invoke_result_t<F&, const K&, const V&>>::value_type;
  using Out = detail::wbt::Tree<K, C>;
  // Same walk as the filter, each kept value computed here.
  struct Go {
    F& f;
    Out operator()(const detail::wbt::Tree<K, V>& t) const {
      if (!t) return nullptr;
      Out l = (*this)(t->left);
      std::optional<C> here = f(t->key, t->value.get());
      Out r = (*this)(t->right);
      if (!here) return detail::wbt::link2(l, r);
      return detail::wbt::link(t->key, Slot<C>(std::move(*here)), l, r);
    }
  };
  return Map<K, C>(Go{f}(root_));
}

template <class K, class V>
template <class F>
auto Map<K, V>::map(F f) const {
  return mapWithKey([f = std::move(f)](const K&, const V& v) { return f(v); }, *this);
}

template <class K, class V>
std::vector<std::pair<K, V>> Map<K, V>::toList() const {
  std::vector<std::pair<K, V>> out;
  out.reserve(static_cast<std::size_t>(size()));
  for (detail::wbt::Walk<K, V> w(root_.get()); !w.done(); w.next())
    out.emplace_back(w.current()->key, w.current()->value.get());
  return out;
}
template <class K, class V>
std::vector<std::pair<K, V>> Map<K, V>::toDescList() const {
  std::vector<std::pair<K, V>> out;
  out.reserve(static_cast<std::size_t>(size()));
  for (detail::wbt::Walk<K, V, true> w(root_.get()); !w.done(); w.next())
    out.emplace_back(w.current()->key, w.current()->value.get());
  return out;
}
template <class K, class V>
std::vector<K> Map<K, V>::keys() const {
  std::vector<K> out;
  out.reserve(static_cast<std::size_t>(size()));
  for (detail::wbt::Walk<K, V> w(root_.get()); !w.done(); w.next())
    out.push_back(w.current()->key);
  return out;
}
template <class K, class V>
std::vector<V> Map<K, V>::elems() const {
  std::vector<V> out;
  out.reserve(static_cast<std::size_t>(size()));
  for (detail::wbt::Walk<K, V> w(root_.get()); !w.done(); w.next())
    out.push_back(w.current()->value.get());
  return out;
}
template <class K, class V>
auto Map<K, V>::begin() const -> iterator {
  return iterator(root_.get());
}
template <class K, class V>
bool Map<K, V>::valid() const {
  return detail::wbt::validTree<K, V>(root_, nullptr, nullptr);
}

template <class K, class V>
Map<K, V> union_(const Map<K, V>& a, const Map<K, V>& b) {
  return Map<K, V>(detail::wbt::unionLeft(a.tree(), b.tree()));
}
template <class F, class K, class V>
Map<K, V> unionWithKey(F f, const Map<K, V>& a, const Map<K, V>& b) {
  auto fn = std::make_shared<const F>(std::move(f));
  return Map<K, V>(detail::wbt::unionCombine(
      a.tree(), b.tree(), [&fn](const K& k, const Slot<V>& x, const Slot<V>& y) {
        return Slot<V>::defer([fn, k, x, y] { return (*fn)(k, x.get(), y.get()); });
      }));
}
template <class F, class K, class V>
Map<K, V> unionWith(F f, const Map<K, V>& a, const Map<K, V>& b) {
  return unionWithKey([f = std::move(f)](const K&, const V& x, const V& y) { return f(x, y); }, a, b);
}

template <class K, class V, class W>
Map<K, V> intersection(const Map<K, V>& a, const Map<K, W>& b) {
  return Map<K, V>(detail::wbt::intersect<K, V>(
      a.tree(), b.tree(), [](const K&, const Slot<V>& x, const Slot<W>&) { return x; }));
}
template <class F, class K, class V, class W>
auto intersectionWithKey(F f, const Map<K, V>& a, const Map<K, W>& b) {
  using C = std::decay_t<std::invoke_result_t<F&, const K&, const V&, const W&>>;
  auto fn = std::make_shared<const F>(std::move(f));
  return Map<K, C>(detail::wbt::intersect<K, C>(
      a.tree(), b.tree(), [&fn](const K& k, const Slot<V>& x, const Slot<W>& y) {
        return Slot<C>::defer([fn, k, x, y] { return (*fn)(k, x.get(), y.get()); });
      }));
}
template <class F, class K, class V, class W>
auto intersectionWith(F f, const Map<K, V>& a, const Map<K, W>& b) {
  return intersectionWithKey(
      [f = std::move(f)](const K&, const V& x, const W& y) { return f(x, y); }, a, b);
}
template <class K, class V, class W>
Map<K, V> difference(const Map<K, V>& a, const Map<K, W>& b) {
  return Map<K, V>(detail::wbt::difference(a.tree(), b.tree()));
}

template <class Both, class OnlyA, class OnlyB, class K, class V, class W>
auto mergeWithKey(Both both, OnlyA onlyA, OnlyB onlyB, const Map<K, V>& a, const Map<K, W>& b) {
  using C = typename std::decay_t<
      std::invoke_result_t<Both&, const K&, const V&, const W&>>::value_type;
  using Out = Map<K, C>;
  struct Go {
    Both& both;
    OnlyA& onlyA;
    OnlyB& onlyB;
    Out operator()(const Map<K, V>& x, const Map<K, W>& y) const {
      if (y.null()) return onlyA(x);
      if (x.null()) return onlyB(y);
      auto root = *x.view();
      auto [yl, at, yr] = y.splitLookup(root.key);
      Out l = (*this)(root.left, yl);
      Out r = (*this)(root.right, yr);
      if (at) {
        std::optional<C> c = both(root.key, root.value.get(), at->get());
        if (!c) return Out::link2(l, r);
        return Out::link(root.key, Slot<C>(std::move(*c)), l, r);
      }
      // The root alone: what onlyA makes of it (no entry, or one at the same key).
      Out one = onlyA(Map<K, V>(detail::wbt::single(root.key, root.value)));
      if (const Slot<C>* s = one.findSlot(root.key)) return Out::link(root.key, *s, l, r);
      return Out::link2(l, r);
    }
  };
  return Go{both, onlyA, onlyB}(a, b);
}

namespace detail::wbt {
// Pieces of at most this many entries together are merged by one walk over both.
inline constexpr Int kMergeRun = 128;

// The nodes of a tree of at most kMergeRun entries, in key order (recursion as deep as the tree).
template <class K, class V>
void inOrder(const Node<K, V>* n, const Node<K, V>** out, std::size_t& count) {
  if (n == nullptr) return;
  inOrder(n->left.get(), out, count);
  out[count++] = n;
  inOrder(n->right.get(), out, count);
}

// A small merge: the entries of both pieces in key order (a's node, b's node, or both), then the
// balanced tree of them, each slot made in key order as the tree is built.
template <class K, class C, class V, class W, class Both, class OnlyA, class OnlyB>
struct SmallMerge {
  const Both& both;
  const OnlyA& onlyA;
  const OnlyB& onlyB;
  std::array<std::pair<const Node<K, V>*, const Node<K, W>*>, kMergeRun> entries{};
  std::size_t n = 0;

  SmallMerge(const Tree<K, V>& a, const Tree<K, W>& b, const Both& bo, const OnlyA& oa, const OnlyB& ob)
      : both(bo), onlyA(oa), onlyB(ob) {
    std::array<const Node<K, V>*, kMergeRun> xs{};
    std::array<const Node<K, W>*, kMergeRun> ys{};
    std::size_t nx = 0, ny = 0;
    inOrder(a.get(), xs.data(), nx);
    inOrder(b.get(), ys.data(), ny);
    std::size_t i = 0, j = 0;
    while (i < nx && j < ny) {
      if (xs[i]->key < ys[j]->key) {
        entries[n++] = {xs[i++], nullptr};
      } else if (ys[j]->key < xs[i]->key) {
        entries[n++] = {nullptr, ys[j++]};
      } else {
        entries[n++] = {xs[i++], ys[j++]};
      }
    }
    for (; i < nx; ++i) entries[n++] = {xs[i], nullptr};
    for (; j < ny; ++j) entries[n++] = {nullptr, ys[j]};
  }
  Tree<K, C> build(std::size_t lo, std::size_t hi) const {
    if (lo >= hi) return nullptr;
    std::size_t mid = lo + (hi - lo) / 2;
    Tree<K, C> l = build(lo, mid);
    auto [x, y] = entries[mid];
    Slot<C> here = x == nullptr ? onlyB(y->key, y->value)
                                : (y == nullptr ? onlyA(x->key, x->value) : both(x->key, x->value, y->value));
    Tree<K, C> r = build(mid + 1, hi);
    return bin(x == nullptr ? y->key : x->key, std::move(here), std::move(l), std::move(r));
  }
};

template <class K, class C, class V, class W, class Both, class OnlyA, class OnlyB>
Tree<K, C> mergeSlots(const Tree<K, V>& a, const Tree<K, W>& b, const Both& both, const OnlyA& onlyA,
                      const OnlyB& onlyB) {
  if (!b) return mapTree<K, C>(a, [&onlyA](const Tree<K, V>& n) { return onlyA(n->key, n->value); });
  if (!a) return mapTree<K, C>(b, [&onlyB](const Tree<K, W>& n) { return onlyB(n->key, n->value); });
  if (a->size + b->size <= kMergeRun) {
    // Small pieces: splitting would build and drop a path of nodes per key, so both are walked
    // in key order and the merged entries built into one balanced tree.
    SmallMerge<K, C, V, W, Both, OnlyA, OnlyB> m(a, b, both, onlyA, onlyB);
    return m.build(0, m.n);
  }
  const Slot<W>* found = nullptr;
  auto [below, above] = split(b, a->key, &found);
  std::optional<Slot<W>> at;
  if (found != nullptr) at.emplace(*found);
  Tree<K, C> r = mergeSlots<K, C>(a->right, above, both, onlyA, onlyB);
  Tree<K, C> l = mergeSlots<K, C>(a->left, below, both, onlyA, onlyB);
  Slot<C> here = at ? both(a->key, a->value, *at) : onlyA(a->key, a->value);
  return link(a->key, here, l, r);
}
}  // namespace detail::wbt

template <class Both, class OnlyA, class OnlyB, class K, class V, class W>
auto mergeSlotsWithKey(Both both, OnlyA onlyA, OnlyB onlyB, const Map<K, V>& a, const Map<K, W>& b) {
  using C = typename std::decay_t<
      std::invoke_result_t<Both&, const K&, const Slot<V>&, const Slot<W>&>>::value_type;
  return Map<K, C>(detail::wbt::mergeSlots<K, C>(a.tree(), b.tree(), both, onlyA, onlyB));
}

template <class F, class K, class V>
auto mapWithKey(F f, const Map<K, V>& m) {
  using C = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  auto fn = std::make_shared<const F>(std::move(f));
  return Map<K, C>(detail::wbt::mapTree<K, C>(m.tree(), [&fn](const detail::wbt::Tree<K, V>& n) {
    return Slot<C>::defer([fn, n] { return (*fn)(n->key, n->value.get()); });
  }));
}
template <class F, class K, class V>
auto mapWithKeyStrict(F f, const Map<K, V>& m) {
  using C = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  return Map<K, C>(detail::wbt::mapTree<K, C>(m.tree(), [&f](const detail::wbt::Tree<K, V>& n) {
    return Slot<C>(f(n->key, n->value.get()));
  }));
}

template <class F, class B, class K, class V>
B foldrWithKey(F f, B z, const Map<K, V>& m) {
  if constexpr (std::is_invocable_v<F&, const K&, const V&, B>) {
    for (detail::wbt::Walk<K, V, true> w(m.tree().get()); !w.done(); w.next())
      z = f(w.current()->key, w.current()->value.get(), std::move(z));
    return z;
  } else {
    // The nodes in key order; the walk holds the map, so they stay alive.
    struct Nodes {
      Map<K, V> keep;
      detail::wbt::Walk<K, V> w;
      bool started = false;
      std::optional<const detail::wbt::Node<K, V>*> next() {
        if (started) w.next();
        started = true;
        if (w.done()) return std::nullopt;
        return w.current();
      }
    };
    return lazyFoldr(
        Nodes{m, detail::wbt::Walk<K, V>(m.tree().get())},
        [f = std::move(f)](const detail::wbt::Node<K, V>* n, const Lazy<B>& rest) mutable {
          return f(n->key, n->value.get(), rest);
        },
        std::move(z));
  }
}
template <class F, class B, class K, class V>
B foldlWithKey(F f, B z, const Map<K, V>& m) {
  for (detail::wbt::Walk<K, V> w(m.tree().get()); !w.done(); w.next())
    z = f(std::move(z), w.current()->key, w.current()->value.get());
  return z;
}
template <class F, class K, class V>
auto foldMapWithKey(F f, const Map<K, V>& m) {
  using Mo = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  std::vector<Mo> parts;
  parts.reserve(static_cast<std::size_t>(m.size()));
  for (detail::wbt::Walk<K, V> w(m.tree().get()); !w.done(); w.next())
    parts.push_back(f(w.current()->key, w.current()->value.get()));
  return mconcatRight<Mo>(parts);
}

namespace detail::wbt {
template <class AK, class K, class B, class V, class F>
Of<AK, Tree<K, B>> traverseTree(const Tree<K, V>& t, F& f) {
  if (!t) return Applicative<AK>::pure(Tree<K, B>());
  auto l = traverseTree<AK, K, B>(t->left, f);
  auto x = f(t->key, t->value.get());
  auto r = traverseTree<AK, K, B>(t->right, f);
  const Node<K, V>* n = t.get();
  auto xr = platform::liftA2(
      [](const B& b, const Tree<K, B>& rt) { return std::pair<B, Tree<K, B>>(b, rt); }, x, r);
  return platform::liftA2(
      [n](const Tree<K, B>& lt, const std::pair<B, Tree<K, B>>& br) {
        return makeCounted<Node<K, B>>(n->size, n->key, Slot<B>(br.first), lt, br.second);
      },
      l, xr);
}
}  // namespace detail::wbt

template <class F, class K, class V>
auto traverseWithKey(F f, const Map<K, V>& m) {
  using FB = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  using AK = KindOf_t<FB>;
  using B = ValueOf_t<FB>;
  return Functor<AK>::fmap([](const detail::wbt::Tree<K, B>& t) { return Map<K, B>(t); },
                           detail::wbt::traverseTree<AK, K, B>(m.tree(), f));
}

template <class K>
struct Functor<MapK<K>> {
  template <class F, class V>
  static auto fmap(F f, const Map<K, V>& m) {
    return m.map(std::move(f));
  }
};
template <class K>
struct Foldable<MapK<K>> {
  template <class F, class B, class V>
  static B foldr(F&& f, B z, const Map<K, V>& m) {
    return foldrWithKey([&f](const K&, const V& v, B acc) { return f(v, std::move(acc)); },
                        std::move(z), m);
  }
  template <class V>
  static std::vector<V> toList(const Map<K, V>& m) {
    return m.elems();
  }
};
template <class K>
struct Traversable<MapK<K>> {
  template <class AK, class F, class V>
  static auto traverse(F f, const Map<K, V>& m) {
    return traverseWithKey([&f](const K&, const V& v) { return f(v); }, m);
  }
};

// "fromList [(k1,v1),(k2,v2)]" at precedence 10.
template <IsShow K, IsShow V>
struct Show<Map<K, V>> {
  static void showsPrec(int d, const Map<K, V>& m, String& out) {
    showParen(d > 10, out, [&] {
      out += U"fromList ";
      showList<std::pair<K, V>>(m.toList(), out);
    });
  }
};

// The size, then each key and value in ascending order.
template <IsHashable K, IsHashable V>
struct Hashable<Map<K, V>> {
  static Int hashWithSalt(Int salt, const Map<K, V>& m) {
    Int h = Hashable<Int>::hashWithSalt(salt, m.size());
    for (auto it = m.begin(); it != m.end(); ++it) {
      auto [k, v] = *it;
      h = Hashable<V>::hashWithSalt(Hashable<K>::hashWithSalt(h, k), v);
    }
    return h;
  }
  static Int hash(const Map<K, V>& m) { return hashWithSalt(defaultSalt, m); }
};

}  // namespace foundry::platform
