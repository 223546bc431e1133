// platform/data/hashmap.hpp
//
// `HashMap<K, V>`: a persistent hash map, keys compared by `==` and placed by `platform::hash`
// (numeric/hashable.hpp). A map is a hash array mapped trie: each node takes five bits of a key's
// 64-bit hash and holds, in two bitmaps, the entries that end there and the child nodes below;
// keys whose whole hashes agree share a collision node. Every update makes a new map that shares
// all but the O(log32 n) nodes on its path with the old one, which stays valid; copying a map is
// one reference count. As in `Map` (data/map.hpp), values live in slots: the operations that
// compute new values from a function store them deferred (`map`, `mapWithKey`, `insertWith`,
// `unionWith`, `intersectionWith`), and their `...Strict` twins compute every value as the map is
// built.
//
//   using H = platform::HashMap<platform::String, int>;
//   H h = H::fromList({{U"a", 1}, {U"b", 2}});
//   h.insert(U"c", 3).size();                        // 3; h unchanged
//   h.lookup(U"b");                                  // Just 2
//   platform::unionWithStrict([](int x, int y) { return x + y; }, h, h).lookup(U"a");   // Just 2
//   platform::foldrWithKey([](const platform::String&, int v, int acc) { return v + acc; }, 0, h);  // 3
//
// Iteration order (every fold, traversal, `toList` and the display): a node's own entries by hash
// bits, then its children by hash bits, depth first. Nodes are kept canonical (a node other than
// the root never holds a single entry alone), so maps holding the same keys have the same shape
// and the same order, however they were built; keys with equal hashes keep the order in which
// they met.
//
// Thread-safety: maps are immutable and may be shared and read from any number of threads; a
// deferred value is computed once, by the first thread that examines it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/conslist.hpp>
#include <platform/core/foldable.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/core/slot.hpp>
#include <platform/memory/counted.hpp>
#include <platform/memory/pool.hpp>
#include <platform/numeric/hashable.hpp>

namespace platform {

namespace detail::hamt {
template <class K, class V>
struct Node;
template <class K, class V>
using NodeRef = Ref<Node<K, V>>;
}  // namespace detail::hamt

template <class K, class V>
class HashMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using NodeRef = detail::hamt::NodeRef<K, V>;

  HashMap() = default;
  [[nodiscard]] static HashMap empty() { return HashMap(); }
  [[nodiscard]] static HashMap singleton(K k, V v) { return HashMap().insert(std::move(k), std::move(v)); }
  // The map of the pairs; of repeated keys the last pair wins.
  template <class R = std::initializer_list<std::pair<K, V>>>
  [[nodiscard]] static HashMap fromList(const R& pairs);
  [[nodiscard]] static HashMap fromList(std::initializer_list<std::pair<K, V>> pairs) {
    return fromList<std::initializer_list<std::pair<K, V>>>(pairs);
  }
  // The map of the pairs, f(new, old) stored (deferred) for a repeated key.
  template <class F, class R>
  [[nodiscard]] static HashMap fromListWith(F f, const R& pairs);

  [[nodiscard]] Int size() const noexcept { return size_; }
  [[nodiscard]] bool null() const noexcept { return size_ == 0; }
  // The value at k, computed now if it is deferred.
  [[nodiscard]] std::optional<V> lookup(const K& k) const;
  // The value at k without copying it (null when k is absent).
  [[nodiscard]] const V* find(const K& k) const;
  // The slot at k, its value left as it is (null when k is absent).
  [[nodiscard]] const Slot<V>* findSlot(const K& k) const;
  [[nodiscard]] bool member(const K& k) const { return findSlot(k) != nullptr; }

  // The map with k bound to v (replacing any value at k).
  [[nodiscard]] HashMap insert(K k, V v) const { return insertSlot(std::move(k), Slot<V>(std::move(v))); }
  [[nodiscard]] HashMap insertSlot(K k, Slot<V> v) const;
  // The map with k bound to v, or to f(v, old) (deferred) when k is bound.
  template <class F>
  [[nodiscard]] HashMap insertWith(F f, K k, V v) const;
  // The map without k (this map when k is absent).
  [[nodiscard]] HashMap delete_(const K& k) const;
  // The map with f(old) (deferred) at k, when k is bound.
  template <class F>
  [[nodiscard]] HashMap adjust(F f, const K& k) const;

  // The entries whose key and value satisfy p (values examined).
  template <class P>
  [[nodiscard]] HashMap filterWithKey(P p) const;
  template <class P>
  [[nodiscard]] HashMap filter(P p) const;
  // The entries for which f(k, v) is a value (`std::optional`), with that value.
  template <class F>
  [[nodiscard]] auto mapMaybeWithKey(F f) const;
  template <class F>
  [[nodiscard]] auto mapMaybe(F f) const;
  // f(v) at every key: deferred (`map`) or computed now (`mapStrict`); same keys and shape.
  template <class F>
  [[nodiscard]] auto map(F f) const;
  template <class F>
  [[nodiscard]] auto mapStrict(F f) const;

  // The entries in iteration order (values computed now).
  [[nodiscard]] std::vector<std::pair<K, V>> toList() const;
  [[nodiscard]] std::vector<K> keys() const;
  [[nodiscard]] std::vector<V> elems() const;

  // Iteration in the map's order; an entry is (key, value), its value computed when
  // dereferenced.
  class iterator;
  [[nodiscard]] iterator begin() const;
  [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }

  // Whether every node is canonical, every entry sits where its hash puts it and the size is
  // right (for tests).
  [[nodiscard]] bool valid() const;
  [[nodiscard]] const NodeRef& root() const noexcept { return root_; }
  HashMap(NodeRef r, Int n) : root_(std::move(r)), size_(n) {}

  // The same keys bound to equal values (whatever the order of colliding keys).
  friend bool operator==(const HashMap& a, const HashMap& b)
    requires std::equality_comparable<V>
  {
    if (a.size_ != b.size_) return false;
    if (a.root_ == b.root_) return true;
    for (auto it = a.begin(); it != a.end(); ++it) {
      const V* w = b.find(it.key());
      if (w == nullptr || !((*it).second == *w)) return false;
    }
    return true;
  }

 private:
  NodeRef root_;
  Int size_ = 0;
};

// ---- Combining maps -----------------------------------------------------------------------------
// The left map's value wins where both hold a key.
template <class K, class V>
[[nodiscard]] HashMap<K, V> union_(const HashMap<K, V>& a, const HashMap<K, V>& b);
// Where both hold k, f(a's value, b's value): deferred, or computed as the union is built
// (`unionWithStrict`); `unionWithKey` passes k first.
template <class F, class K, class V>
[[nodiscard]] HashMap<K, V> unionWith(F f, const HashMap<K, V>& a, const HashMap<K, V>& b);
template <class F, class K, class V>
[[nodiscard]] HashMap<K, V> unionWithKey(F f, const HashMap<K, V>& a, const HashMap<K, V>& b);
template <class F, class K, class V>
[[nodiscard]] HashMap<K, V> unionWithStrict(F f, const HashMap<K, V>& a, const HashMap<K, V>& b);
// The keys both hold: a's value; f(a's, b's) or f(k, a's, b's), deferred or (`...Strict`)
// computed as the map is built.
template <class K, class V, class W>
[[nodiscard]] HashMap<K, V> intersection(const HashMap<K, V>& a, const HashMap<K, W>& b);
template <class F, class K, class V, class W>
[[nodiscard]] auto intersectionWith(F f, const HashMap<K, V>& a, const HashMap<K, W>& b);
template <class F, class K, class V, class W>
[[nodiscard]] auto intersectionWithKey(F f, const HashMap<K, V>& a, const HashMap<K, W>& b);
template <class F, class K, class V, class W>
[[nodiscard]] auto intersectionWithStrict(F f, const HashMap<K, V>& a, const HashMap<K, W>& b);
template <class F, class K, class V, class W>
[[nodiscard]] auto intersectionWithKeyStrict(F f, const HashMap<K, V>& a, const HashMap<K, W>& b);
// a's entries whose keys b does not hold.
template <class K, class V, class W>
[[nodiscard]] HashMap<K, V> difference(const HashMap<K, V>& a, const HashMap<K, W>& b);

// ---- Keyed walks (in the map's order) -----------------------------------------------------------
// f(k, v) at every key: deferred, or computed now (`mapWithKeyStrict`); same keys and shape.
template <class F, class K, class V>
[[nodiscard]] auto mapWithKey(F f, const HashMap<K, V>& m);
template <class F, class K, class V>
[[nodiscard]] auto mapWithKeyStrict(F f, const HashMap<K, V>& m);
// f(k1, v1, f(k2, v2, ... f(kn, vn, z))); with f taking the accumulator as a `Lazy<B>`, the fold
// of the rest is computed only if f forces it, otherwise a loop from the last entry.
template <class F, class B, class K, class V>
[[nodiscard]] B foldrWithKey(F f, B z, const HashMap<K, V>& m);
// f(... f(f(z, k1, v1), k2, v2) ..., kn, vn), a loop.
template <class F, class B, class K, class V>
[[nodiscard]] B foldlWithKey(F f, B z, const HashMap<K, V>& m);
// f(k1, v1) <> (... <> (f(kn, vn) <> mempty)).
template <class F, class K, class V>
[[nodiscard]] auto foldMapWithKey(F f, const HashMap<K, V>& m);
// Runs f(k, v) in the map's order and gives the map of their values, same keys.
template <class F, class K, class V>
[[nodiscard]] auto traverseWithKey(F f, const HashMap<K, V>& m);

template <class K>
struct HashMapK {
  template <class V>
  using of = HashMap<K, V>;
};
template <class K, class V>
struct KindOf<HashMap<K, V>> {
  using type = HashMapK<K>;
  using value = V;
};

// =================================================================================================
// Definitions
// =================================================================================================

namespace detail::hamt {

inline constexpr int kBits = 5;
inline constexpr int kMaxShift = 64;  // a node at this shift is a collision node

inline std::uint32_t bitFor(Word64 h, int shift) noexcept {
  return std::uint32_t{1} << ((h >> shift) & 31u);
}
// The number of bits set, inline: for the baseline x86-64 target `std::popcount` is a library call.
inline int bitCount(std::uint32_t x) noexcept {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  return static_cast<int>((((x + (x >> 4)) & 0x0f0f0f0fu) * 0x01010101u) >> 24);
}
inline int indexIn(std::uint32_t map, std::uint32_t bit) noexcept { return bitCount(map & (bit - 1)); }

// The key's hash, mixed so that every bit depends on every bit of it (the interface's hashes of
// nearby integers differ mostly in their low bits): a bijection, so keys collide here exactly
// when their hashes are equal.
template <class K>
Word64 hashOf(const K& k) {
  auto x = static_cast<Word64>(platform::hash(k));
  x ^= x >> 31;
  x *= 0x7fb5d329728ea185ULL;
  x ^= x >> 27;
  x *= 0x81dadef4bc2dd44dULL;
  x ^= x >> 33;
  return x;
}

template <class K, class V>
struct Leaf {
  Word64 hash;
  K key;
  Slot<V> value;
};

// A node: `datamap` marks the hash positions of its own entries, `nodemap` those of its children;
// the children, then the entries, stand after the header in one block (the children first, so
// that a search through the node reads the header's cache line). A collision node (at shift 64
// and beyond) has no bitmaps: all its entries share one hash.
template <class K, class V>
struct Node : Counted {
  using LeafT = Leaf<K, V>;
  std::uint32_t datamap = 0, nodemap = 0;
  std::uint32_t nLeaves = 0, nChildren = 0;
  bool collision = false;

  static constexpr std::size_t childrenOffset() {
    constexpr std::size_t a = alignof(NodeRef<K, V>);
    return (sizeof(Node) + a - 1) / a * a;
  }
  static std::size_t leavesOffset(std::size_t nc) {
    std::size_t end = childrenOffset() + nc * sizeof(NodeRef<K, V>);
    constexpr std::size_t a = alignof(LeafT);
    return (end + a - 1) / a * a;
  }
  static std::size_t bytes(std::size_t nl, std::size_t nc) { return leavesOffset(nc) + nl * sizeof(LeafT); }
  NodeRef<K, V>* children() const {
    return reinterpret_cast<NodeRef<K, V>*>(reinterpret_cast<char*>(const_cast<Node*>(this)) + childrenOffset());
  }
  LeafT* leaves() const {
    return reinterpret_cast<LeafT*>(reinterpret_cast<char*>(const_cast<Node*>(this)) + leavesOffset(nChildren));
  }
  void destroy() const noexcept override {
    auto* self = const_cast<Node*>(this);
    std::size_t n = bytes(nLeaves, nChildren);
    for (std::uint32_t i = 0; i < nLeaves; ++i) leaves()[i].~LeafT();
    for (std::uint32_t i = 0; i < nChildren; ++i) children()[i].~NodeRef<K, V>();
    self->~Node();
    detail::poolDeallocate(self, n);
  }
};

// A node of nl entries and nc children, entry j copied from leafAt(j) and child j from childAt(j);
// null when it would hold nothing.
template <class K, class V, class LeafAt, class ChildAt>
NodeRef<K, V> build(std::uint32_t datamap, std::uint32_t nodemap, std::uint32_t nl, std::uint32_t nc,
                    const LeafAt& leafAt, const ChildAt& childAt, bool collision = false) {
  using N = Node<K, V>;
  static_assert(alignof(Leaf<K, V>) <= 16, "pool blocks are 16-byte aligned");
  if (nl == 0 && nc == 0) return nullptr;
  std::size_t n = N::bytes(nl, nc);
  void* mem = detail::poolAllocate(n);
  N* node = ::new (mem) N();
  node->datamap = datamap;
  node->nodemap = nodemap;
  node->collision = collision;
  // The children (their copies cannot fail) fix where the entries stand; a failing entry copy
  // undoes what was built and frees the block.
  for (std::uint32_t j = 0; j < nc; ++j) {
    ::new (static_cast<void*>(node->children() + j)) NodeRef<K, V>(childAt(j));
    ++node->nChildren;
  }
  try {
    for (std::uint32_t j = 0; j < nl; ++j) {
      ::new (static_cast<void*>(node->leaves() + j)) Leaf<K, V>(leafAt(j));
      ++node->nLeaves;
    }
  } catch (...) {
    for (std::uint32_t i = 0; i < node->nLeaves; ++i) node->leaves()[i].~Leaf<K, V>();
    for (std::uint32_t i = 0; i < node->nChildren; ++i) node->children()[i].~NodeRef<K, V>();
    node->~N();
    detail::poolDeallocate(mem, n);
    throw;
  }
  return NodeRef<K, V>::adopt(node);
}

// A node from its parts (copied in); null when it would hold nothing.
template <class K, class V>
NodeRef<K, V> make(std::uint32_t datamap, std::uint32_t nodemap, const std::vector<Leaf<K, V>>& ls,
                   const std::vector<NodeRef<K, V>>& cs, bool collision = false) {
  return build<K, V>(
      datamap, nodemap, static_cast<std::uint32_t>(ls.size()), static_cast<std::uint32_t>(cs.size()),
      [&ls](std::uint32_t j) -> const Leaf<K, V>& { return ls[j]; },
      [&cs](std::uint32_t j) -> const NodeRef<K, V>& { return cs[j]; }, collision);
}

template <class K, class V>
std::vector<Leaf<K, V>> leavesOf(const Node<K, V>& n) {
  return {n.leaves(), n.leaves() + n.nLeaves};
}
template <class K, class V>
std::vector<NodeRef<K, V>> childrenOf(const Node<K, V>& n) {
  return {n.children(), n.children() + n.nChildren};
}

template <class K, class V>
const Leaf<K, V>* findLeaf(const Node<K, V>* n, Word64 h, const K& k) {
  int shift = 0;
  while (n != nullptr) {
    if (n->collision) {
      for (std::uint32_t i = 0; i < n->nLeaves; ++i) {
        const Leaf<K, V>& l = n->leaves()[i];
        if (l.key == k) return &l;
      }
      return nullptr;
    }
    std::uint32_t bit = bitFor(h, shift);
    if ((n->datamap & bit) != 0) {
      const Leaf<K, V>& l = n->leaves()[indexIn(n->datamap, bit)];
      return (l.hash == h && l.key == k) ? &l : nullptr;
    }
    if ((n->nodemap & bit) == 0) return nullptr;
    n = n->children()[indexIn(n->nodemap, bit)].get();
    shift += kBits;
  }
  return nullptr;
}

// The node holding the two leaves (different keys), from the given shift down.
template <class K, class V>
NodeRef<K, V> pair(const Leaf<K, V>& a, const Leaf<K, V>& b, int shift) {
  if (shift >= kMaxShift) return make<K, V>(0, 0, {a, b}, {}, true);
  std::uint32_t ba = bitFor(a.hash, shift), bb = bitFor(b.hash, shift);
  if (ba == bb) return make<K, V>(0, ba, {}, {pair(a, b, shift + kBits)});
  if (ba < bb) return make<K, V>(ba | bb, 0, {a, b}, {});
  return make<K, V>(ba | bb, 0, {b, a}, {});
}

// Inserts the leaf; where its key is bound, combine(old leaf's slot) is the new value. `grew`
// tells whether the key was new.
template <class K, class V, class C>
NodeRef<K, V> insert(const NodeRef<K, V>& t, const Leaf<K, V>& leaf, int shift, const C& combine,
                     bool& grew) {
  if (!t) {
    grew = true;
    return make<K, V>(bitFor(leaf.hash, shift), 0, {leaf}, {});
  }
  const Node<K, V>& n = *t;
  if (n.collision) {
    auto ls = leavesOf(n);
    for (auto& l : ls)
      if (l.key == leaf.key) {
        l.value = combine(l.value);
        grew = false;
        return make<K, V>(0, 0, ls, {}, true);
      }
    ls.push_back(leaf);
    grew = true;
    return make<K, V>(0, 0, ls, {}, true);
  }
  std::uint32_t bit = bitFor(leaf.hash, shift);
  const Leaf<K, V>* leaves = n.leaves();
  const NodeRef<K, V>* children = n.children();
  auto sameChild = [children](std::uint32_t j) -> const NodeRef<K, V>& { return children[j]; };
  if ((n.datamap & bit) != 0) {
    auto i = static_cast<std::uint32_t>(indexIn(n.datamap, bit));
    const Leaf<K, V>& old = leaves[i];
    if (old.hash == leaf.hash && old.key == leaf.key) {
      grew = false;
      Leaf<K, V> replaced{old.hash, old.key, combine(old.value)};
      return build<K, V>(
          n.datamap, n.nodemap, n.nLeaves, n.nChildren,
          [&](std::uint32_t j) -> const Leaf<K, V>& { return j == i ? replaced : leaves[j]; }, sameChild);
    }
    // Two keys at this position: a child node holds both.
    grew = true;
    NodeRef<K, V> sub = pair(old, leaf, shift + kBits);
    auto ci = static_cast<std::uint32_t>(indexIn(n.nodemap, bit));
    return build<K, V>(
        n.datamap & ~bit, n.nodemap | bit, n.nLeaves - 1, n.nChildren + 1,
        [&](std::uint32_t j) -> const Leaf<K, V>& { return leaves[j < i ? j : j + 1]; },
        [&](std::uint32_t j) -> const NodeRef<K, V>& { return j < ci ? children[j] : (j == ci ? sub : children[j - 1]); });
  }
  if ((n.nodemap & bit) != 0) {
    auto i = static_cast<std::uint32_t>(indexIn(n.nodemap, bit));
    NodeRef<K, V> child = insert(children[i], leaf, shift + kBits, combine, grew);
    return build<K, V>(
        n.datamap, n.nodemap, n.nLeaves, n.nChildren, [leaves](std::uint32_t j) -> const Leaf<K, V>& { return leaves[j]; },
        [&](std::uint32_t j) -> const NodeRef<K, V>& { return j == i ? child : children[j]; });
  }
  grew = true;
  auto li = static_cast<std::uint32_t>(indexIn(n.datamap, bit));
  return build<K, V>(
      n.datamap | bit, n.nodemap, n.nLeaves + 1, n.nChildren,
      [&](std::uint32_t j) -> const Leaf<K, V>& { return j < li ? leaves[j] : (j == li ? leaf : leaves[j - 1]); },
      sameChild);
}

// What a rebuilt subtree is: nothing, a single leaf to be held by the parent, or a node.
template <class K, class V>
struct Part {
  std::optional<Leaf<K, V>> leaf;
  NodeRef<K, V> node;
  [[nodiscard]] bool empty() const { return !leaf && !node; }
};

// Builds a node from entries per hash position (in position order), holding a position's single
// leaf itself; a non-root node that would hold one leaf alone gives that leaf up to its parent.
template <class K, class V>
class Assembler {
 public:
  void add(std::uint32_t bit, Part<K, V> p) {
    if (p.leaf) {
      datamap_ |= bit;
      leaves_.push_back(std::move(*p.leaf));
    } else if (p.node) {
      nodemap_ |= bit;
      children_.push_back(std::move(p.node));
    }
  }
  Part<K, V> finish(bool root) {
    if (!root && children_.empty() && leaves_.size() == 1) return {std::move(leaves_[0]), nullptr};
    return {std::nullopt, make<K, V>(datamap_, nodemap_, leaves_, children_)};
  }

 private:
  std::uint32_t datamap_ = 0, nodemap_ = 0;
  std::vector<Leaf<K, V>> leaves_;
  std::vector<NodeRef<K, V>> children_;
};

// A collision node's leaves as a part.
template <class K, class V>
Part<K, V> collisionPart(std::vector<Leaf<K, V>> ls, bool root) {
  if (ls.empty()) return {};
  if (ls.size() == 1 && !root) return {std::move(ls[0]), nullptr};
  if (ls.size() == 1) return {std::nullopt, make<K, V>(bitFor(ls[0].hash, 0), 0, ls, {})};
  return {std::nullopt, make<K, V>(0, 0, ls, {}, true)};
}

// The subtree without key k (`removed` tells whether it held k), kept canonical.
template <class K, class V>
Part<K, V> erase(const NodeRef<K, V>& t, Word64 h, const K& k, int shift, bool root, bool& removed) {
  const Node<K, V>& n = *t;
  if (n.collision) {
    auto ls = leavesOf(n);
    for (std::size_t i = 0; i < ls.size(); ++i)
      if (ls[i].key == k) {
        removed = true;
        ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(i));
        return collisionPart<K, V>(std::move(ls), root);
      }
    return {std::nullopt, t};
  }
  std::uint32_t bit = bitFor(h, shift);
  if ((n.datamap & bit) != 0) {
    int i = indexIn(n.datamap, bit);
    const Leaf<K, V>& l = n.leaves()[i];
    if (!(l.hash == h && l.key == k)) return {std::nullopt, t};
    removed = true;
    if (!root && n.nChildren == 0 && n.nLeaves == 2) return {n.leaves()[1 - i], nullptr};
    auto ls = leavesOf(n);
    ls.erase(ls.begin() + i);
    return {std::nullopt, make<K, V>(n.datamap & ~bit, n.nodemap, ls, childrenOf(n))};
  }
  if ((n.nodemap & bit) == 0) return {std::nullopt, t};
  int ci = indexIn(n.nodemap, bit);
  Part<K, V> sub = erase(n.children()[ci], h, k, shift + kBits, false, removed);
  if (!removed) return {std::nullopt, t};
  auto cs = childrenOf(n);
  if (sub.node) {
    cs[static_cast<std::size_t>(ci)] = std::move(sub.node);
    return {std::nullopt, make<K, V>(n.datamap, n.nodemap, leavesOf(n), cs)};
  }
  // The child gave up its last entry but one: that entry moves up into this node.
  if (!root && n.nChildren == 1 && n.nLeaves == 0) return {std::move(sub.leaf), nullptr};
  cs.erase(cs.begin() + ci);
  auto ls = leavesOf(n);
  ls.insert(ls.begin() + indexIn(n.datamap, bit), std::move(*sub.leaf));
  return {std::nullopt, make<K, V>(n.datamap | bit, n.nodemap & ~bit, ls, cs)};
}

// Rebuilds the subtree with each leaf replaced by what step(leaf) gives (nothing drops it).
template <class K, class W, class V, class Step>
Part<K, W> rebuild(const Node<K, V>& n, int shift, bool root, const Step& step) {
  if (n.collision) {
    std::vector<Leaf<K, W>> ls;
    for (std::uint32_t i = 0; i < n.nLeaves; ++i)
      if (auto l = step(n.leaves()[i])) ls.push_back(std::move(*l));
    return collisionPart<K, W>(std::move(ls), root);
  }
  Assembler<K, W> out;
  std::uint32_t all = n.datamap | n.nodemap;
  while (all != 0) {
    std::uint32_t bit = all & (~all + 1);
    all &= all - 1;
    if ((n.datamap & bit) != 0) {
      if (auto l = step(n.leaves()[indexIn(n.datamap, bit)])) out.add(bit, {std::move(*l), nullptr});
    } else {
      out.add(bit, rebuild<K, W>(*n.children()[indexIn(n.nodemap, bit)], shift + kBits, false, step));
    }
  }
  return out.finish(root);
}

// The same shape with make(leaf) as each slot.
template <class K, class W, class V, class Make>
NodeRef<K, W> mapNodes(const NodeRef<K, V>& t, const Make& mk) {
  if (!t) return nullptr;
  const Node<K, V>& n = *t;
  std::vector<Leaf<K, W>> ls;
  ls.reserve(n.nLeaves);
  for (std::uint32_t i = 0; i < n.nLeaves; ++i) {
    const Leaf<K, V>& l = n.leaves()[i];
    ls.push_back(Leaf<K, W>{l.hash, l.key, mk(l)});
  }
  std::vector<NodeRef<K, W>> cs;
  cs.reserve(n.nChildren);
  for (std::uint32_t i = 0; i < n.nChildren; ++i) cs.push_back(mapNodes<K, W>(n.children()[i], mk));
  return make<K, W>(n.datamap, n.nodemap, ls, cs, n.collision);
}

// The part of a union: a's and b's subtrees at one position.
template <class K, class V, class C>
Part<K, V> unite(const Part<K, V>& a, const Part<K, V>& b, int shift, const C& combine, Int& common);

template <class K, class V, class C>
Part<K, V> uniteNodes(const Node<K, V>& a, const Node<K, V>& b, int shift, bool root, const C& combine,
                      Int& common) {
  if (a.collision || b.collision || shift >= kMaxShift) {
    // Insert b's leaves into a, one by one.
    NodeRef<K, V> acc = NodeRef<K, V>::share(&a);
    for (std::uint32_t i = 0; i < b.nLeaves; ++i) {
      bool grew = false;
      const Leaf<K, V>& l = b.leaves()[i];
      acc = insert(acc, l, shift, [&](const Slot<V>& old) { return combine(l.key, old, l.value); },
                   grew);
      if (!grew) ++common;
    }
    for (std::uint32_t i = 0; i < b.nChildren; ++i) {
      Part<K, V> merged =
          unite(Part<K, V>{std::nullopt, acc}, Part<K, V>{std::nullopt, b.children()[i]}, shift,
                combine, common);
      acc = merged.node;
    }
    return {std::nullopt, acc};
  }
  Assembler<K, V> out;
  std::uint32_t all = a.datamap | a.nodemap | b.datamap | b.nodemap;
  while (all != 0) {
    std::uint32_t bit = all & (~all + 1);
    all &= all - 1;
    auto partOf = [bit](const Node<K, V>& n) -> Part<K, V> {
      if ((n.datamap & bit) != 0) return {n.leaves()[indexIn(n.datamap, bit)], nullptr};
      if ((n.nodemap & bit) != 0) return {std::nullopt, n.children()[indexIn(n.nodemap, bit)]};
      return {};
    };
    out.add(bit, unite(partOf(a), partOf(b), shift + kBits, combine, common));
  }
  return out.finish(root);
}

template <class K, class V, class C>
Part<K, V> unite(const Part<K, V>& a, const Part<K, V>& b, int shift, const C& combine, Int& common) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (a.leaf && b.leaf) {
    if (a.leaf->hash == b.leaf->hash && a.leaf->key == b.leaf->key) {
      ++common;
      return {Leaf<K, V>{a.leaf->hash, a.leaf->key, combine(a.leaf->key, a.leaf->value, b.leaf->value)},
              nullptr};
    }
    return {std::nullopt, pair(*a.leaf, *b.leaf, shift)};
  }
  if (a.leaf) {
    bool grew = false;
    const Leaf<K, V>& l = *a.leaf;
    auto t = insert(b.node, l, shift, [&](const Slot<V>& old) { return combine(l.key, l.value, old); },
                    grew);
    if (!grew) ++common;
    return {std::nullopt, t};
  }
  if (b.leaf) {
    bool grew = false;
    const Leaf<K, V>& l = *b.leaf;
    auto t = insert(a.node, l, shift, [&](const Slot<V>& old) { return combine(l.key, old, l.value); },
                    grew);
    if (!grew) ++common;
    return {std::nullopt, t};
  }
  if (a.node == b.node) {
    // One subtree on both sides: every key is common.
    Part<K, V> same = rebuild<K, V>(*a.node, shift, false, [&](const Leaf<K, V>& l) {
      ++common;
      return std::optional<Leaf<K, V>>(Leaf<K, V>{l.hash, l.key, combine(l.key, l.value, l.value)});
    });
    return same;
  }
  return uniteNodes(*a.node, *b.node, shift, false, combine, common);
}

// Depth-first walk in the map's order: a stack of (node, next position), positions counting a
// node's leaves first, then its children.
template <class K, class V>
class Walk {
 public:
  explicit Walk(const Node<K, V>* root) {
    if (root != nullptr) stack_.push_back({root, 0});
    settle();
  }
  [[nodiscard]] bool done() const noexcept { return stack_.empty(); }
  [[nodiscard]] const Leaf<K, V>& current() const {
    const Frame& f = stack_.back();
    return f.node->leaves()[f.pos];
  }
  void next() {
    ++stack_.back().pos;
    settle();
  }

 private:
  struct Frame {
    const Node<K, V>* node;
    std::uint32_t pos;
  };
  // Moves to the next leaf, descending into children and leaving finished nodes.
  void settle() {
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      if (f.pos < f.node->nLeaves) return;
      std::uint32_t c = f.pos - f.node->nLeaves;
      if (c < f.node->nChildren) {
        ++f.pos;
        stack_.push_back({f.node->children()[c].get(), 0});
        continue;
      }
      stack_.pop_back();
    }
  }
  std::vector<Frame> stack_;
};

template <class K, class V>
bool validNode(const Node<K, V>& n, int shift, Word64 prefix, bool root, Int& count) {
  if (n.collision) {
    if (shift < kMaxShift || n.nLeaves < 2 || n.nChildren != 0) return false;
    for (std::uint32_t i = 0; i < n.nLeaves; ++i)
      if (n.leaves()[i].hash != n.leaves()[0].hash) return false;
    count += n.nLeaves;
    return true;
  }
  if (static_cast<int>(n.nLeaves) != std::popcount(n.datamap) ||
      static_cast<int>(n.nChildren) != std::popcount(n.nodemap) || (n.datamap & n.nodemap) != 0)
    return false;
  if (!root && n.nChildren == 0 && n.nLeaves < 2) return false;
  Word64 low = shift == 0 ? 0 : (~Word64{0} >> (64 - shift));
  for (std::uint32_t i = 0; i < n.nLeaves; ++i) {
    const Leaf<K, V>& l = n.leaves()[i];
    if ((l.hash & low) != prefix || (n.datamap & bitFor(l.hash, shift)) == 0) return false;
    if (l.hash != hashOf(l.key)) return false;
  }
  count += n.nLeaves;
  std::uint32_t map = n.nodemap;
  for (std::uint32_t i = 0; i < n.nChildren; ++i) {
    std::uint32_t bit = map & (~map + 1);
    map &= map - 1;
    Word64 pos = static_cast<Word64>(std::countr_zero(bit));
    if (!validNode(*n.children()[i], shift + kBits, prefix | (shift < 64 ? (pos << shift) : 0), false,
                   count))
      return false;
  }
  return true;
}

}  // namespace detail::hamt

template <class K, class V>
class HashMap<K, V>::iterator {
 public:
  using value_type = std::pair<const K&, const V&>;
  using difference_type = std::ptrdiff_t;
  explicit iterator(const detail::hamt::Node<K, V>* root) : walk_(root) {}
  std::pair<const K&, const V&> operator*() const {
    const auto& l = walk_.current();
    return {l.key, l.value.get()};
  }
  [[nodiscard]] const K& key() const { return walk_.current().key; }
  // The current entry's slot, unexamined.
  [[nodiscard]] const Slot<V>& slot() const { return walk_.current().value; }
  iterator& operator++() {
    walk_.next();
    return *this;
  }
  void operator++(int) { walk_.next(); }
  friend bool operator==(const iterator& i, std::default_sentinel_t) { return i.walk_.done(); }

 private:
  detail::hamt::Walk<K, V> walk_;
};

template <class K, class V>
template <class R>
HashMap<K, V> HashMap<K, V>::fromList(const R& pairs) {
  HashMap m;
  for (const auto& [k, v] : pairs) m = m.insert(k, v);
  return m;
}
template <class K, class V>
template <class F, class R>
HashMap<K, V> HashMap<K, V>::fromListWith(F f, const R& pairs) {
  HashMap m;
  for (const auto& [k, v] : pairs) m = m.insertWith(f, k, v);
  return m;
}

template <class K, class V>
const Slot<V>* HashMap<K, V>::findSlot(const K& k) const {
  if (!root_) return nullptr;
  const auto* l = detail::hamt::findLeaf(root_.get(), detail::hamt::hashOf(k), k);
  return l == nullptr ? nullptr : &l->value;
}
template <class K, class V>
const V* HashMap<K, V>::find(const K& k) const {
  const Slot<V>* s = findSlot(k);
  return s == nullptr ? nullptr : &s->get();
}
template <class K, class V>
std::optional<V> HashMap<K, V>::lookup(const K& k) const {
  const V* v = find(k);
  if (v == nullptr) return std::nullopt;
  return *v;
}

template <class K, class V>
HashMap<K, V> HashMap<K, V>::insertSlot(K k, Slot<V> v) const {
  bool grew = false;
  detail::hamt::Leaf<K, V> leaf{detail::hamt::hashOf(k), std::move(k), v};
  auto r = detail::hamt::insert(root_, leaf, 0, [&v](const Slot<V>&) { return v; }, grew);
  return HashMap(std::move(r), size_ + (grew ? 1 : 0));
}
template <class K, class V>
template <class F>
HashMap<K, V> HashMap<K, V>::insertWith(F f, K k, V v) const {
  bool grew = false;
  Slot<V> fresh(std::move(v));
  detail::hamt::Leaf<K, V> leaf{detail::hamt::hashOf(k), std::move(k), fresh};
  auto r = detail::hamt::insert(
      root_, leaf, 0,
      [&f, &fresh](const Slot<V>& old) {
        return Slot<V>::defer([f, fresh, old] { return f(fresh.get(), old.get()); });
      },
      grew);
  return HashMap(std::move(r), size_ + (grew ? 1 : 0));
}
template <class K, class V>
HashMap<K, V> HashMap<K, V>::delete_(const K& k) const {
  if (!root_) return *this;
  bool removed = false;
  auto p = detail::hamt::erase(root_, detail::hamt::hashOf(k), k, 0, true, removed);
  if (!removed) return *this;
  return HashMap(std::move(p.node), size_ - 1);
}
template <class K, class V>
template <class F>
HashMap<K, V> HashMap<K, V>::adjust(F f, const K& k) const {
  const Slot<V>* old = findSlot(k);
  if (old == nullptr) return *this;
  Slot<V> prev = *old;
  return insertSlot(k, Slot<V>::defer([f, prev] { return f(prev.get()); }));
}

namespace detail::hamt {
// The map of the leaves step(leaf) gives, in place of each leaf.
template <class K, class W, class V, class Step>
HashMap<K, W> rebuildMap(const HashMap<K, V>& m, const Step& step) {
  if (!m.root()) return {};
  Int n = 0;
  auto counted = [&](const Leaf<K, V>& l) {
    std::optional<Leaf<K, W>> r = step(l);
    if (r) ++n;
    return r;
  };
  Part<K, W> p = rebuild<K, W>(*m.root(), 0, true, counted);
  return HashMap<K, W>(std::move(p.node), n);
}
}  // namespace detail::hamt

template <class K, class V>
template <class P>
HashMap<K, V> HashMap<K, V>::filterWithKey(P p) const {
  // Unchanged subtrees are rebuilt too; filtering keeps the canonical shape.
  return detail::hamt::rebuildMap<K, V>(*this, [&p](const detail::hamt::Leaf<K, V>& l) {
    return p(l.key, l.value.get()) ? std::optional<detail::hamt::Leaf<K, V>>(l) : std::nullopt;
  });
}
template <class K, class V>
template <class P>
HashMap<K, V> HashMap<K, V>::filter(P p) const {
  return filterWithKey([&p](const K&, const V& v) { return p(v); });
}
template <class K, class V>
template <class F>
auto HashMap<K, V>::mapMaybeWithKey(F f) const {
  using C = typename std::decay_t<std::invoke_result_t<F&, const K&, const V&>>::value_type;
  return detail::hamt::rebuildMap<K, C>(*this, [&f](const detail::hamt::Leaf<K, V>& l) {
    std::optional<C> c = f(l.key, l.value.get());
    if (!c) return std::optional<detail::hamt::Leaf<K, C>>();
    return std::optional<detail::hamt::Leaf<K, C>>(
        detail::hamt::Leaf<K, C>{l.hash, l.key, Slot<C>(std::move(*c))});
  });
}
template <class K, class V>
template <class F>
auto HashMap<K, V>::mapMaybe(F f) const {
  return mapMaybeWithKey([&f](const K&, const V& v) { return f(v); });
}
template <class K, class V>
template <class F>
auto HashMap<K, V>::map(F f) const {
  return mapWithKey([f = std::move(f)](const K&, const V& v) { return f(v); }, *this);
}
template <class K, class V>
template <class F>
auto HashMap<K, V>::mapStrict(F f) const {
  return mapWithKeyStrict([&f](const K&, const V& v) { return f(v); }, *this);
}

template <class K, class V>
std::vector<std::pair<K, V>> HashMap<K, V>::toList() const {
  std::vector<std::pair<K, V>> out;
  out.reserve(static_cast<std::size_t>(size_));
  for (detail::hamt::Walk<K, V> w(root_.get()); !w.done(); w.next())
    out.emplace_back(w.current().key, w.current().value.get());
  return out;
}
template <class K, class V>
std::vector<K> HashMap<K, V>::keys() const {
  std::vector<K> out;
  out.reserve(static_cast<std::size_t>(size_));
  for (detail::hamt::Walk<K, V> w(root_.get()); !w.done(); w.next()) out.push_back(w.current().key);
  return out;
}
template <class K, class V>
std::vector<V> HashMap<K, V>::elems() const {
  std::vector<V> out;
  out.reserve(static_cast<std::size_t>(size_));
  for (detail::hamt::Walk<K, V> w(root_.get()); !w.done(); w.next())
    out.push_back(w.current().value.get());
  return out;
}
template <class K, class V>
auto HashMap<K, V>::begin() const -> iterator {
  return iterator(root_.get());
}
template <class K, class V>
bool HashMap<K, V>::valid() const {
  if (!root_) return size_ == 0;
  Int count = 0;
  return detail::hamt::validNode(*root_, 0, 0, true, count) && count == size_ && count > 0;
}

namespace detail::hamt {
template <class K, class V, class C>
HashMap<K, V> unionMaps(const HashMap<K, V>& a, const HashMap<K, V>& b, const C& combine) {
  if (b.null()) return a;
  if (a.null()) return b;
  Int common = 0;
  Part<K, V> p = uniteNodes(*a.root(), *b.root(), 0, true, combine, common);
  return HashMap<K, V>(std::move(p.node), a.size() + b.size() - common);
}
}  // namespace detail::hamt

template <class K, class V>
HashMap<K, V> union_(const HashMap<K, V>& a, const HashMap<K, V>& b) {
  return detail::hamt::unionMaps(a, b, [](const K&, const Slot<V>& x, const Slot<V>&) { return x; });
}
template <class F, class K, class V>
HashMap<K, V> unionWithKey(F f, const HashMap<K, V>& a, const HashMap<K, V>& b) {
  auto fn = std::make_shared<const F>(std::move(f));
  return detail::hamt::unionMaps(a, b, [&fn](const K& k, const Slot<V>& x, const Slot<V>& y) {
    return Slot<V>::defer([fn, k, x, y] { return (*fn)(k, x.get(), y.get()); });
  });
}
template <class F, class K, class V>
HashMap<K, V> unionWith(F f, const HashMap<K, V>& a, const HashMap<K, V>& b) {
  return unionWithKey([f = std::move(f)](const K&, const V& x, const V& y) { return f(x, y); }, a, b);
}
template <class F, class K, class V>
HashMap<K, V> unionWithStrict(F f, const HashMap<K, V>& a, const HashMap<K, V>& b) {
  return detail::hamt::unionMaps(a, b, [&f](const K&, const Slot<V>& x, const Slot<V>& y) {
    return Slot<V>(f(x.get(), y.get()));
  });
}

namespace detail::hamt {
template <class K, class V, class W, class Make>
auto intersect(const HashMap<K, V>& a, const HashMap<K, W>& b, const Make& mk) {
  using C = typename std::decay_t<decltype(mk(std::declval<const Leaf<K, V>&>(),
                                               std::declval<const Slot<W>&>()))>::value_type;
  return rebuildMap<K, C>(a, [&](const Leaf<K, V>& l) {
    std::optional<Leaf<K, C>> out;
    if (!b.root()) return out;
    if (const Leaf<K, W>* r = findLeaf(b.root().get(), l.hash, l.key))
      out.emplace(Leaf<K, C>{l.hash, l.key, mk(l, r->value)});
    return out;
  });
}
}  // namespace detail::hamt

template <class K, class V, class W>
HashMap<K, V> intersection(const HashMap<K, V>& a, const HashMap<K, W>& b) {
  return detail::hamt::intersect(a, b, [](const detail::hamt::Leaf<K, V>& l, const Slot<W>&) {
    return l.value;
  });
}
template <class F, class K, class V, class W>
auto intersectionWithKey(F f, const HashMap<K, V>& a, const HashMap<K, W>& b) {
  using C = std::decay_t<std::invoke_result_t<F&, const K&, const V&, const W&>>;
  auto fn = std::make_shared<const F>(std::move(f));
  return detail::hamt::intersect(a, b, [&fn](const detail::hamt::Leaf<K, V>& l, const Slot<W>& y) {
    return Slot<C>::defer([fn, k = l.key, x = l.value, y] { return (*fn)(k, x.get(), y.get()); });
  });
}
template <class F, class K, class V, class W>
auto intersectionWith(F f, const HashMap<K, V>& a, const HashMap<K, W>& b) {
  return intersectionWithKey(
      [f = std::move(f)](const K&, const V& x, const W& y) { return f(x, y); }, a, b);
}
template <class F, class K, class V, class W>
auto intersectionWithKeyStrict(F f, const HashMap<K, V>& a, const HashMap<K, W>& b) {
  using C = std::decay_t<std::invoke_result_t<F&, const K&, const V&, const W&>>;
  return detail::hamt::intersect(a, b, [&f](const detail::hamt::Leaf<K, V>& l, const Slot<W>& y) {
    return Slot<C>(f(l.key, l.value.get(), y.get()));
  });
}
template <class F, class K, class V, class W>
auto intersectionWithStrict(F f, const HashMap<K, V>& a, const HashMap<K, W>& b) {
  return intersectionWithKeyStrict([&f](const K&, const V& x, const W& y) { return f(x, y); }, a, b);
}
template <class K, class V, class W>
HashMap<K, V> difference(const HashMap<K, V>& a, const HashMap<K, W>& b) {
  if (b.null()) return a;
  return a.filterWithKey([&b](const K& k, const V&) { return !b.member(k); });
}

template <class F, class K, class V>
auto mapWithKey(F f, const HashMap<K, V>& m) {
  using C = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  auto fn = std::make_shared<const F>(std::move(f));
  return HashMap<K, C>(detail::hamt::mapNodes<K, C>(m.root(),
                                                    [&fn](const detail::hamt::Leaf<K, V>& l) {
                                                      return Slot<C>::defer([fn, k = l.key, v = l.value] {
                                                        return (*fn)(k, v.get());
                                                      });
                                                    }),
                       m.size());
}
template <class F, class K, class V>
auto mapWithKeyStrict(F f, const HashMap<K, V>& m) {
  using C = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  return HashMap<K, C>(detail::hamt::mapNodes<K, C>(m.root(),
                                                    [&f](const detail::hamt::Leaf<K, V>& l) {
                                                      return Slot<C>(f(l.key, l.value.get()));
                                                    }),
                       m.size());
}

namespace detail::hamt {
template <class F, class B, class K, class V>
B foldrLazy(std::shared_ptr<Walk<K, V>> w, const std::shared_ptr<F>& f, const B& z) {
  if (w->done()) return z;
  const Leaf<K, V>& l = w->current();
  Lazy<B> rest([w, f, z]() {
    w->next();
    return foldrLazy<F, B, K, V>(w, f, z);
  });
  return (*f)(l.key, l.value.get(), rest);
}
}  // namespace detail::hamt

template <class F, class B, class K, class V>
B foldrWithKey(F f, B z, const HashMap<K, V>& m) {
  if constexpr (std::is_invocable_v<F&, const K&, const V&, B>) {
    std::vector<const detail::hamt::Leaf<K, V>*> ls;
    ls.reserve(static_cast<std::size_t>(m.size()));
    for (detail::hamt::Walk<K, V> w(m.root().get()); !w.done(); w.next()) ls.push_back(&w.current());
    for (std::size_t i = ls.size(); i-- > 0;) z = f(ls[i]->key, ls[i]->value.get(), std::move(z));
    return z;
  } else {
    auto w = std::make_shared<detail::hamt::Walk<K, V>>(m.root().get());
    auto keep = std::make_shared<std::pair<HashMap<K, V>, F>>(m, std::move(f));
    auto fn = std::shared_ptr<F>(keep, &keep->second);
    return detail::hamt::foldrLazy<F, B, K, V>(w, fn, z);
  }
}
template <class F, class B, class K, class V>
B foldlWithKey(F f, B z, const HashMap<K, V>& m) {
  for (detail::hamt::Walk<K, V> w(m.root().get()); !w.done(); w.next())
    z = f(std::move(z), w.current().key, w.current().value.get());
  return z;
}
template <class F, class K, class V>
auto foldMapWithKey(F f, const HashMap<K, V>& m) {
  using Mo = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  std::vector<Mo> parts;
  parts.reserve(static_cast<std::size_t>(m.size()));
  for (detail::hamt::Walk<K, V> w(m.root().get()); !w.done(); w.next())
    parts.push_back(f(w.current().key, w.current().value.get()));
  return mconcatRight<Mo>(parts);
}

template <class F, class K, class V>
auto traverseWithKey(F f, const HashMap<K, V>& m) {
  using FB = std::decay_t<std::invoke_result_t<F&, const K&, const V&>>;
  using AK = KindOf_t<FB>;
  using B = ValueOf_t<FB>;
  // The values' computations in the map's order, combined into the list of values (persistent,
  // back to front: a cons shares the rest, where a vector would be copied at every entry),
  // which then fills a map of the same shape.
  auto acc = Applicative<AK>::pure(ConsList<B>{});
  for (detail::hamt::Walk<K, V> w(m.root().get()); !w.done(); w.next())
    acc = platform::liftA2([](const ConsList<B>& bs, const B& b) { return bs.cons(b); }, acc,
                           f(w.current().key, w.current().value.get()));
  return Functor<AK>::fmap(
      [m](const ConsList<B>& rev) {
        std::vector<B> bs = rev.toVectorReversed();
        std::size_t i = 0;
        return HashMap<K, B>(detail::hamt::mapNodes<K, B>(
                                 m.root(), [&](const detail::hamt::Leaf<K, V>&) { return Slot<B>(bs[i++]); }),
                             m.size());
      },
      acc);
}

template <class K>
struct Functor<HashMapK<K>> {
  template <class F, class V>
  static auto fmap(F f, const HashMap<K, V>& m) {
    return m.map(std::move(f));
  }
};
template <class K>
struct Foldable<HashMapK<K>> {
  template <class F, class B, class V>
  static B foldr(F&& f, B z, const HashMap<K, V>& m) {
    return foldrWithKey([&f](const K&, const V& v, B acc) { return f(v, std::move(acc)); },
                        std::move(z), m);
  }
  template <class V>
  static std::vector<V> toList(const HashMap<K, V>& m) {
    return m.elems();
  }
};
template <class K>
struct Traversable<HashMapK<K>> {
  template <class AK, class F, class V>
  static auto traverse(F f, const HashMap<K, V>& m) {
    return traverseWithKey([&f](const K&, const V& v) { return f(v); }, m);
  }
};

// "fromList [(k1,v1),(k2,v2)]" in the map's order, at precedence 10.
template <IsShow K, IsShow V>
struct Show<HashMap<K, V>> {
  static void showsPrec(int d, const HashMap<K, V>& m, String& out) {
    showParen(d > 10, out, [&] {
      out += U"fromList ";
      showList<std::pair<K, V>>(m.toList(), out);
    });
  }
};

// The size and the sum of the entries' hashes, so that the order of colliding keys does not
// matter.
template <IsHashable K, IsHashable V>
struct Hashable<HashMap<K, V>> {
  static Int hashWithSalt(Int salt, const HashMap<K, V>& m) {
    Word64 sum = 0;
    for (auto it = m.begin(); it != m.end(); ++it) {
      auto [k, v] = *it;
      sum += static_cast<Word64>(Hashable<V>::hashWithSalt(Hashable<K>::hash(k), v));
    }
    return Hashable<Int>::hashWithSalt(Hashable<Int>::hashWithSalt(salt, m.size()),
                                       static_cast<Int>(sum));
  }
  static Int hash(const HashMap<K, V>& m) { return hashWithSalt(defaultSalt, m); }
};

}  // namespace platform
