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
//   namespace platform = foundry::platform;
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
#include <platform/core/lazy_foldr.hpp>
#include <platform/core/monad.hpp>
#include <platform/core/monoid.hpp>
#include <platform/core/show.hpp>
#include <platform/core/slot.hpp>
#include <platform/memory/counted.hpp>
#include <platform/memory/pool.hpp>
#include <platform/numeric/hashable.hpp>

namespace foundry::platform {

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
// of the rest is computed only if f forces it, the force nesting on the growing stack
// (`lazyFoldr`), otherwise a loop from the last entry.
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
// The deepest path: a bitmap node at each shift 0, 5, ..., 60, then a collision node.
inline constexpr int kMaxDepth = kMaxShift / kBits + 2;

inline std::uint32_t bitFor(Word64 h, int shift) noexcept {
  return std::uint32_t{1} << ((h >> shift) & 31u);
}
// The number of bits set, inline: for the baseline x86-64 target `std::popcount` is a library call.
inline std::uint32_t bitCount(std::uint32_t x) noexcept {
  x = x - ((x >> 1) & 0x55555555u);
  x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
  return (((x + (x >> 4)) & 0x0f0f0f0fu) * 0x01010101u) >> 24;
}
inline std::uint32_t indexIn(std::uint32_t map, std::uint32_t bit) noexcept { return bitCount(map & (bit - 1)); }

// The key's hash, mixed so that every bit depends on every bit of it (the interface's hashes of
// nearby integers differ mostly in their low bits): a bijection, so keys collide here exactly
// when their hashes are equal.
template <class K>
[[gnu::always_inline]] inline Word64 hashOf(const K& k) {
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

// A node's two bitmaps: `datamap` marks the hash positions of its own entries, `nodemap` those of
// its children. A collision node (at shift 64 and beyond: all its entries share one hash) has
// both empty, which no bitmap node has (it holds something), so a search stops at it as at a
// node without the child sought.
struct Maps {
  std::uint32_t datamap = 0, nodemap = 0;
  [[nodiscard]] bool isCollision() const noexcept { return (datamap | nodemap) == 0; }
  friend bool operator==(Maps, Maps) = default;
};

// A child as its parent holds it: the node (one reference to it) and a copy of its maps, so
// that a search goes from slot to slot, reading no header below the root and no handle.
template <class K, class V>
class Child {
 public:
  Child() noexcept = default;
  // Takes over r's reference (r not null, owning); the maps are read from the node.
  explicit Child(NodeRef<K, V> r) noexcept : maps(r->maps), ptr_(r.leak()) {}
  Child(NodeRef<K, V> r, Maps m) noexcept : maps(m), ptr_(r.leak()) {}
  Child(const Child& o) noexcept : maps(o.maps), ptr_(o.ptr_) {
    if (ptr_ != nullptr) ptr_->retain();
  }
  Child(Child&& o) noexcept : maps(o.maps), ptr_(std::exchange(o.ptr_, nullptr)) {}
  Child& operator=(Child o) noexcept {
    std::swap(ptr_, o.ptr_);
    std::swap(maps, o.maps);
    return *this;
  }
  ~Child() {
    if (ptr_ != nullptr) ptr_->release();
  }
  [[nodiscard]] const Node<K, V>* get() const noexcept { return ptr_; }
  explicit operator bool() const noexcept { return ptr_ != nullptr; }
  // A further handle on the node.
  [[nodiscard]] NodeRef<K, V> ref() const noexcept { return NodeRef<K, V>::share(ptr_); }
  // The handle on the node, this child left empty.
  [[nodiscard]] NodeRef<K, V> take() noexcept { return NodeRef<K, V>::adopt(std::exchange(ptr_, nullptr)); }

  Maps maps;

 private:
  const Node<K, V>* ptr_ = nullptr;
};

// A node: its maps, then in one block its children (in position order) and its entries (in
// position order). A collision node has its entry count where a bitmap node's first child
// stands, then its entries in the order they met.
template <class K, class V>
struct Node : Counted {
  using LeafT = Leaf<K, V>;
  using ChildT = Child<K, V>;
  Maps maps;

  static constexpr std::size_t childrenOffset() {
    constexpr std::size_t a = alignof(ChildT);
    return (sizeof(Node) + a - 1) / a * a;
  }
  static constexpr std::size_t leavesOffset(std::size_t nc) {
    std::size_t end = childrenOffset() + nc * sizeof(ChildT);
    constexpr std::size_t a = alignof(LeafT);
    return (end + a - 1) / a * a;
  }
  // Where a node with these maps and nc children keeps its entries (a collision node: after its
  // count), and its size with nl entries.
  static constexpr std::size_t leavesOffset(Maps m, std::size_t nc) { return leavesOffset(m.isCollision() ? 1 : nc); }
  static constexpr std::size_t bytes(Maps m, std::size_t nl, std::size_t nc) {
    return leavesOffset(m, nc) + nl * sizeof(LeafT);
  }

  [[nodiscard]] bool collision() const noexcept { return maps.isCollision(); }
  [[nodiscard]] std::uint32_t nLeaves() const noexcept { return collision() ? collisionCount() : bitCount(maps.datamap); }
  [[nodiscard]] std::uint32_t nChildren() const noexcept { return bitCount(maps.nodemap); }
  [[nodiscard]] ChildT* children() const noexcept {
    return reinterpret_cast<ChildT*>(reinterpret_cast<char*>(const_cast<Node*>(this)) + childrenOffset());
  }
  // The entries of a bitmap node of nc children.
  [[nodiscard]] LeafT* leaves(std::uint32_t nc) const noexcept {
    return reinterpret_cast<LeafT*>(reinterpret_cast<char*>(const_cast<Node*>(this)) + leavesOffset(nc));
  }
  [[nodiscard]] LeafT* leaves() const noexcept { return leaves(collision() ? 1 : nChildren()); }
  [[nodiscard]] std::uint32_t& collisionCount() const noexcept {
    return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(const_cast<Node*>(this)) + childrenOffset());
  }

  void destroy() const noexcept override {
    auto* self = const_cast<Node*>(this);
    std::uint32_t nl = nLeaves(), nc = nChildren();
    LeafT* ls = leaves();
    for (std::uint32_t i = 0; i < nl; ++i) ls[i].~LeafT();
    for (std::uint32_t i = 0; i < nc; ++i) children()[i].~ChildT();
    std::size_t n = bytes(maps, nl, nc);
    self->~Node();
    detail::poolDeallocate(self, n);
  }
};

// A node of nl entries and nc children, entry j made from leafAt(j) and child j from childAt(j)
// (a `Child`), entries first; null when it would hold nothing. Collision maps (both empty) make
// a collision node of the nl entries. A failing copy undoes what was built and frees the block.
template <class K, class V, class LeafAt, class ChildAt>
NodeRef<K, V> build(Maps maps, std::uint32_t nl, std::uint32_t nc, const LeafAt& leafAt, const ChildAt& childAt) {
  using N = Node<K, V>;
  static_assert(alignof(Leaf<K, V>) <= 16, "pool blocks are 16-byte aligned");
  static_assert(sizeof(Child<K, V>) >= sizeof(std::uint32_t), "a collision node's count stands in a child's place");
  if (nl == 0 && nc == 0) return nullptr;
  std::size_t n = N::bytes(maps, nl, nc);
  void* mem = detail::poolAllocate(n);
  N* node = ::new (mem) N();
  node->maps = maps;
  if (maps.isCollision()) node->collisionCount() = nl;
  Leaf<K, V>* ls = node->leaves();
  Child<K, V>* cs = node->children();
  std::uint32_t i = 0, j = 0;
  try {
    for (; i < nl; ++i) ::new (static_cast<void*>(ls + i)) Leaf<K, V>(leafAt(i));
    for (; j < nc; ++j) ::new (static_cast<void*>(cs + j)) Child<K, V>(childAt(j));
  } catch (...) {
    while (i > 0) ls[--i].~Leaf<K, V>();
    while (j > 0) cs[--j].~Child<K, V>();
    node->~N();
    detail::poolDeallocate(mem, n);
    throw;
  }
  return NodeRef<K, V>::adopt(node);
}

// A node from its parts (copied in); null when it would hold nothing.
template <class K, class V>
NodeRef<K, V> make(Maps maps, const std::vector<Leaf<K, V>>& ls, const std::vector<Child<K, V>>& cs) {
  return build<K, V>(
      maps, static_cast<std::uint32_t>(ls.size()), static_cast<std::uint32_t>(cs.size()),
      [&ls](std::uint32_t j) -> const Leaf<K, V>& { return ls[j]; },
      [&cs](std::uint32_t j) -> const Child<K, V>& { return cs[j]; });
}
template <class K, class V>
NodeRef<K, V> makeCollision(const std::vector<Leaf<K, V>>& ls) {
  return make<K, V>(Maps{}, ls, {});
}

template <class K, class V>
std::vector<Leaf<K, V>> leavesOf(const Node<K, V>& n) {
  return {n.leaves(), n.leaves() + n.nLeaves()};
}
template <class K, class V>
std::vector<Child<K, V>> childrenOf(const Node<K, V>& n) {
  return {n.children(), n.children() + n.nChildren()};
}

// The search. The maps of each node below the root come from its parent's slot, so a level costs
// one read of the node's block (the slot or the entry sought) and a few instructions; those
// instructions are most of a look-up's work while the reads wait, so the search is compiled
// twice: with the processor's population count instruction where it has one (`findLeaf` picks
// once per process), and with the inline bit count.
template <bool kPopcnt>
[[gnu::always_inline]] inline std::uint32_t countBits(std::uint32_t x) noexcept {
  if constexpr (kPopcnt) {
    return static_cast<std::uint32_t>(__builtin_popcount(x));
  } else {
    return bitCount(x);
  }
}
template <class K, class V, bool kPopcnt>
[[gnu::always_inline]] inline const Leaf<K, V>* searchFrom(const Node<K, V>* n, Word64 h, const K& k) {
  using N = Node<K, V>;
  const Maps* maps = &n->maps;
  Word64 rest = h;
  std::uint32_t bit = std::uint32_t{1} << (rest & 31u);
  while ((maps->nodemap & bit) != 0) {
    const Child<K, V>& c = reinterpret_cast<const Child<K, V>*>(reinterpret_cast<const char*>(n) +
                                                                N::childrenOffset())[countBits<kPopcnt>(maps->nodemap & (bit - 1))];
    n = c.get();
    maps = &c.maps;
    rest >>= kBits;
    bit = std::uint32_t{1} << (rest & 31u);
  }
  const std::uint32_t datamap = maps->datamap;
  if ((datamap & bit) != 0) {
    const auto* l = reinterpret_cast<const Leaf<K, V>*>(reinterpret_cast<const char*>(n) +
                                                        N::leavesOffset(countBits<kPopcnt>(maps->nodemap))) +
                    countBits<kPopcnt>(datamap & (bit - 1));
    if constexpr (std::is_integral_v<K>) {
      return l->key == k ? l : nullptr;  // equal keys have equal hashes
    } else {
      return (l->hash == h && l->key == k) ? l : nullptr;
    }
  }
  if (!maps->isCollision()) return nullptr;
  const Leaf<K, V>* ls = n->leaves();
  for (std::uint32_t i = 0, e = n->collisionCount(); i < e; ++i)
    if (ls[i].key == k) return ls + i;
  return nullptr;
}
template <class K, class V>
[[gnu::target("popcnt")]] const Leaf<K, V>* searchPopcnt(const Node<K, V>* n, Word64 h, const K& k) {
  return searchFrom<K, V, true>(n, h, k);
}
template <class K, class V>
const Leaf<K, V>* searchPlain(const Node<K, V>* n, Word64 h, const K& k) {
  return searchFrom<K, V, false>(n, h, k);
}
// The same for a key whose hash is still to be computed (the look-ups' one call).
template <class K, class V>
[[gnu::target("popcnt")]] const Leaf<K, V>* lookUpPopcnt(const Node<K, V>* n, const K& k) {
  return searchFrom<K, V, true>(n, hashOf(k), k);
}
template <class K, class V>
const Leaf<K, V>* lookUpPlain(const Node<K, V>* n, const K& k) {
  return searchFrom<K, V, false>(n, hashOf(k), k);
}
// Whether the processor counts bits in one instruction: a process-wide value, asked for once.
inline bool hasPopcnt() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
  }();
  return has;
}

template <class K, class V>
const Leaf<K, V>* findLeaf(const Node<K, V>* n, Word64 h, const K& k) {
  if (n == nullptr) return nullptr;
  return hasPopcnt() ? searchPopcnt(n, h, k) : searchPlain(n, h, k);
}
template <class K, class V>
const Leaf<K, V>* lookUp(const Node<K, V>* n, const K& k) {
  if (n == nullptr) return nullptr;
  return hasPopcnt() ? lookUpPopcnt(n, k) : lookUpPlain(n, k);
}

// The node holding the two leaves (different keys), from the given shift down.
template <class K, class V>
NodeRef<K, V> pair(const Leaf<K, V>& a, const Leaf<K, V>& b, int shift) {
  if (shift >= kMaxShift) return makeCollision<K, V>({a, b});
  std::uint32_t ba = bitFor(a.hash, shift), bb = bitFor(b.hash, shift);
  if (ba == bb) return make<K, V>({0, ba}, {}, {Child<K, V>(pair(a, b, shift + kBits))});
  if (ba < bb) return make<K, V>({ba | bb, 0}, {a, b}, {});
  return make<K, V>({ba | bb, 0}, {b, a}, {});
}

// Inserts the leaf; where its key is bound, combine(old leaf's slot) is the new value. `grew`
// tells whether the key was new.
template <class K, class V, class C>
NodeRef<K, V> insert(const Node<K, V>* t, const Leaf<K, V>& leaf, int shift, const C& combine, bool& grew) {
  if (t == nullptr) {
    grew = true;
    return make<K, V>({bitFor(leaf.hash, shift), 0}, {leaf}, {});
  }
  const Node<K, V>& n = *t;
  if (n.collision()) {
    auto ls = leavesOf(n);
    for (auto& l : ls)
      if (l.key == leaf.key) {
        l.value = combine(l.value);
        grew = false;
        return makeCollision<K, V>(ls);
      }
    ls.push_back(leaf);
    grew = true;
    return makeCollision<K, V>(ls);
  }
  const Maps maps = n.maps;
  const std::uint32_t nl = n.nLeaves(), nc = n.nChildren();
  std::uint32_t bit = bitFor(leaf.hash, shift);
  const Leaf<K, V>* leaves = n.leaves(nc);
  const Child<K, V>* children = n.children();
  auto sameChild = [children](std::uint32_t j) -> const Child<K, V>& { return children[j]; };
  if ((maps.datamap & bit) != 0) {
    auto i = indexIn(maps.datamap, bit);
    const Leaf<K, V>& old = leaves[i];
    if (old.hash == leaf.hash && old.key == leaf.key) {
      grew = false;
      Leaf<K, V> replaced{old.hash, old.key, combine(old.value)};
      return build<K, V>(
          maps, nl, nc, [&](std::uint32_t j) -> const Leaf<K, V>& { return j == i ? replaced : leaves[j]; },
          sameChild);
    }
    // Two keys at this position: a child node holds both.
    grew = true;
    Child<K, V> sub(pair(old, leaf, shift + kBits));
    auto ci = indexIn(maps.nodemap, bit);
    return build<K, V>(
        {maps.datamap & ~bit, maps.nodemap | bit}, nl - 1, nc + 1,
        [&](std::uint32_t j) -> const Leaf<K, V>& { return leaves[j < i ? j : j + 1]; },
        [&](std::uint32_t j) -> const Child<K, V>& {
          return j < ci ? children[j] : (j == ci ? sub : children[j - 1]);
        });
  }
  if ((maps.nodemap & bit) != 0) {
    auto i = indexIn(maps.nodemap, bit);
    Child<K, V> child(insert(children[i].get(), leaf, shift + kBits, combine, grew));
    return build<K, V>(
        maps, nl, nc, [leaves](std::uint32_t j) -> const Leaf<K, V>& { return leaves[j]; },
        [&](std::uint32_t j) -> const Child<K, V>& { return j == i ? child : children[j]; });
  }
  grew = true;
  auto li = indexIn(maps.datamap, bit);
  return build<K, V>(
      {maps.datamap | bit, maps.nodemap}, nl + 1, nc,
      [&](std::uint32_t j) -> const Leaf<K, V>& { return j < li ? leaves[j] : (j == li ? leaf : leaves[j - 1]); },
      sameChild);
}

// What a rebuilt subtree is: nothing, a single leaf to be held by the parent, or a node (with its
// maps, as a parent holds it).
template <class K, class V>
struct Part {
  std::optional<Leaf<K, V>> leaf;
  Child<K, V> node;
  [[nodiscard]] static Part ofLeaf(Leaf<K, V> l) { return {std::move(l), {}}; }
  [[nodiscard]] static Part ofNode(NodeRef<K, V> r) {
    if (!r) return {};
    return {std::nullopt, Child<K, V>(std::move(r))};
  }
  [[nodiscard]] static Part ofChild(const Child<K, V>& c) { return {std::nullopt, c}; }
  [[nodiscard]] bool empty() const { return !leaf && !node; }
};

// Builds a node from entries per hash position (in position order), holding a position's single
// leaf itself; a non-root node that would hold one leaf alone gives that leaf up to its parent.
template <class K, class V>
class Assembler {
 public:
  void add(std::uint32_t bit, Part<K, V> p) {
    if (p.leaf) {
      maps_.datamap |= bit;
      leaves_.push_back(std::move(*p.leaf));
    } else if (p.node) {
      maps_.nodemap |= bit;
      children_.push_back(std::move(p.node));
    }
  }
  Part<K, V> finish(bool root) {
    if (!root && children_.empty() && leaves_.size() == 1) return Part<K, V>::ofLeaf(std::move(leaves_[0]));
    return Part<K, V>::ofNode(make<K, V>(maps_, leaves_, children_));
  }

 private:
  Maps maps_;
  std::vector<Leaf<K, V>> leaves_;
  std::vector<Child<K, V>> children_;
};

// A collision node's leaves as a part.
template <class K, class V>
Part<K, V> collisionPart(std::vector<Leaf<K, V>> ls, bool root) {
  if (ls.empty()) return {};
  if (ls.size() == 1 && !root) return Part<K, V>::ofLeaf(std::move(ls[0]));
  if (ls.size() == 1) return Part<K, V>::ofNode(make<K, V>({bitFor(ls[0].hash, 0), 0}, ls, {}));
  return Part<K, V>::ofNode(makeCollision<K, V>(ls));
}

// The subtree without key k (`removed` tells whether it held k), kept canonical.
template <class K, class V>
Part<K, V> erase(const Node<K, V>* t, Word64 h, const K& k, int shift, bool root, bool& removed) {
  const Node<K, V>& n = *t;
  auto unchanged = [t] { return Part<K, V>::ofNode(NodeRef<K, V>::share(t)); };
  if (n.collision()) {
    auto ls = leavesOf(n);
    for (std::size_t i = 0; i < ls.size(); ++i)
      if (ls[i].key == k) {
        removed = true;
        ls.erase(ls.begin() + static_cast<std::ptrdiff_t>(i));
        return collisionPart<K, V>(std::move(ls), root);
      }
    return unchanged();
  }
  const Maps maps = n.maps;
  std::uint32_t bit = bitFor(h, shift);
  if ((maps.datamap & bit) != 0) {
    auto i = static_cast<std::ptrdiff_t>(indexIn(maps.datamap, bit));
    const Leaf<K, V>& l = n.leaves()[i];
    if (!(l.hash == h && l.key == k)) return unchanged();
    removed = true;
    if (!root && n.nChildren() == 0 && n.nLeaves() == 2) return Part<K, V>::ofLeaf(n.leaves()[1 - i]);
    auto ls = leavesOf(n);
    ls.erase(ls.begin() + i);
    return Part<K, V>::ofNode(make<K, V>({maps.datamap & ~bit, maps.nodemap}, ls, childrenOf(n)));
  }
  if ((maps.nodemap & bit) == 0) return unchanged();
  auto ci = static_cast<std::ptrdiff_t>(indexIn(maps.nodemap, bit));
  Part<K, V> sub = erase(n.children()[ci].get(), h, k, shift + kBits, false, removed);
  if (!removed) return unchanged();
  auto cs = childrenOf(n);
  if (sub.node) {
    cs[static_cast<std::size_t>(ci)] = std::move(sub.node);
    return Part<K, V>::ofNode(make<K, V>(maps, leavesOf(n), cs));
  }
  // The child gave up its last entry but one: that entry moves up into this node.
  if (!root && n.nChildren() == 1 && n.nLeaves() == 0) return Part<K, V>::ofLeaf(std::move(*sub.leaf));
  cs.erase(cs.begin() + ci);
  auto ls = leavesOf(n);
  ls.insert(ls.begin() + indexIn(maps.datamap, bit), std::move(*sub.leaf));
  return Part<K, V>::ofNode(make<K, V>({maps.datamap | bit, maps.nodemap & ~bit}, ls, cs));
}

// Rebuilds the subtree with each leaf replaced by what step(leaf) gives (nothing drops it).
template <class K, class W, class V, class Step>
Part<K, W> rebuild(const Node<K, V>& n, int shift, bool root, const Step& step) {
  if (n.collision()) {
    std::vector<Leaf<K, W>> ls;
    for (std::uint32_t i = 0; i < n.nLeaves(); ++i)
      if (auto l = step(n.leaves()[i])) ls.push_back(std::move(*l));
    return collisionPart<K, W>(std::move(ls), root);
  }
  Assembler<K, W> out;
  const Maps maps = n.maps;
  const Leaf<K, V>* leaves = n.leaves();
  std::uint32_t all = maps.datamap | maps.nodemap;
  while (all != 0) {
    std::uint32_t bit = all & (~all + 1);
    all &= all - 1;
    if ((maps.datamap & bit) != 0) {
      if (auto l = step(leaves[indexIn(maps.datamap, bit)])) out.add(bit, Part<K, W>::ofLeaf(std::move(*l)));
    } else {
      out.add(bit, rebuild<K, W>(*n.children()[indexIn(maps.nodemap, bit)].get(), shift + kBits, false, step));
    }
  }
  return out.finish(root);
}

// The same shape as n (the same maps at every node) with mk(leaf) as each leaf's slot, made in the
// map's order: a node's entries, then its children. mk gives an optional slot; an empty one stops
// the build (nothing more is made) and gives null.
template <class K, class W, class V, class Make>
NodeRef<K, W> mapShape(const Node<K, V>& n, const Make& mk) {
  using N = Node<K, W>;
  const std::uint32_t nl = n.nLeaves(), nc = n.nChildren();
  const Leaf<K, V>* from = n.leaves();
  const Child<K, V>* below = n.children();
  std::size_t bytes = N::bytes(n.maps, nl, nc);
  void* mem = detail::poolAllocate(bytes);
  N* node = ::new (mem) N();
  node->maps = n.maps;
  if (n.collision()) node->collisionCount() = nl;
  Leaf<K, W>* ls = node->leaves();
  Child<K, W>* cs = node->children();
  // The children are visited after the entries, one by one: their blocks are asked for now, so
  // that they arrive meanwhile (the nodes of a map built by insertions lie anywhere in memory).
  for (std::uint32_t c = 0; c < nc; ++c) __builtin_prefetch(below[c].get());
  std::uint32_t i = 0, j = 0;
  auto undo = [&] {
    while (i > 0) ls[--i].~Leaf<K, W>();
    while (j > 0) cs[--j].~Child<K, W>();
    node->~N();
    detail::poolDeallocate(mem, bytes);
  };
  try {
    for (; i < nl; ++i) {
      std::optional<Slot<W>> s = mk(from[i]);
      if (!s) {
        undo();
        return nullptr;
      }
      ::new (static_cast<void*>(ls + i)) Leaf<K, W>{from[i].hash, from[i].key, std::move(*s)};
    }
    for (; j < nc; ++j) {
      NodeRef<K, W> c = mapShape<K, W>(*below[j].get(), mk);
      if (!c) {
        undo();
        return nullptr;
      }
      ::new (static_cast<void*>(cs + j)) Child<K, W>(std::move(c), below[j].maps);
    }
  } catch (...) {
    undo();
    throw;
  }
  return NodeRef<K, W>::adopt(node);
}
// The same shape with mk(leaf) as each slot.
template <class K, class W, class V, class Make>
NodeRef<K, W> mapNodes(const NodeRef<K, V>& t, const Make& mk) {
  if (!t) return nullptr;
  return mapShape<K, W>(*t, [&mk](const Leaf<K, V>& l) { return std::optional<Slot<W>>(mk(l)); });
}

// The part of a union: a's and b's subtrees at one position.
template <class K, class V, class C>
Part<K, V> unite(const Part<K, V>& a, const Part<K, V>& b, int shift, const C& combine, Int& common);

template <class K, class V, class C>
Part<K, V> uniteNodes(const Node<K, V>& a, const Node<K, V>& b, int shift, bool root, const C& combine,
                      Int& common) {
  if (a.collision() || b.collision() || shift >= kMaxShift) {
    // Insert b's leaves into a, one by one.
    NodeRef<K, V> acc = NodeRef<K, V>::share(&a);
    const Leaf<K, V>* bl = b.leaves();
    for (std::uint32_t i = 0; i < b.nLeaves(); ++i) {
      bool grew = false;
      const Leaf<K, V>& l = bl[i];
      acc = insert(acc.get(), l, shift, [&](const Slot<V>& old) { return combine(l.key, old, l.value); },
                   grew);
      if (!grew) ++common;
    }
    for (std::uint32_t i = 0; i < b.nChildren(); ++i) {
      Part<K, V> merged =
          unite(Part<K, V>::ofNode(acc), Part<K, V>::ofChild(b.children()[i]), shift, combine, common);
      acc = merged.node.take();
    }
    return Part<K, V>::ofNode(acc);
  }
  Assembler<K, V> out;
  const Maps am = a.maps, bm = b.maps;
  const Leaf<K, V>* const al = a.leaves(bitCount(am.nodemap));
  const Leaf<K, V>* const bl = b.leaves(bitCount(bm.nodemap));
  auto partOf = [](Maps m, const Leaf<K, V>* ls, const Child<K, V>* cs, std::uint32_t bit) -> Part<K, V> {
    if ((m.datamap & bit) != 0) return Part<K, V>::ofLeaf(ls[indexIn(m.datamap, bit)]);
    if ((m.nodemap & bit) != 0) return Part<K, V>::ofChild(cs[indexIn(m.nodemap, bit)]);
    return {};
  };
  std::uint32_t all = am.datamap | am.nodemap | bm.datamap | bm.nodemap;
  while (all != 0) {
    std::uint32_t bit = all & (~all + 1);
    all &= all - 1;
    out.add(bit, unite(partOf(am, al, a.children(), bit), partOf(bm, bl, b.children(), bit), shift + kBits,
                       combine, common));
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
      return Part<K, V>::ofLeaf(
          Leaf<K, V>{a.leaf->hash, a.leaf->key, combine(a.leaf->key, a.leaf->value, b.leaf->value)});
    }
    return Part<K, V>::ofNode(pair(*a.leaf, *b.leaf, shift));
  }
  if (a.leaf) {
    bool grew = false;
    const Leaf<K, V>& l = *a.leaf;
    auto t = insert(b.node.get(), l, shift, [&](const Slot<V>& old) { return combine(l.key, l.value, old); },
                    grew);
    if (!grew) ++common;
    return Part<K, V>::ofNode(std::move(t));
  }
  if (b.leaf) {
    bool grew = false;
    const Leaf<K, V>& l = *b.leaf;
    auto t = insert(a.node.get(), l, shift, [&](const Slot<V>& old) { return combine(l.key, old, l.value); },
                    grew);
    if (!grew) ++common;
    return Part<K, V>::ofNode(std::move(t));
  }
  if (a.node.get() == b.node.get()) {
    // One subtree on both sides: every key is common.
    Part<K, V> same = rebuild<K, V>(*a.node.get(), shift, false, [&](const Leaf<K, V>& l) {
      ++common;
      return std::optional<Leaf<K, V>>(Leaf<K, V>{l.hash, l.key, combine(l.key, l.value, l.value)});
    });
    return same;
  }
  return uniteNodes(*a.node.get(), *b.node.get(), shift, false, combine, common);
}

// Depth-first walk in the map's order: a stack (as deep as the deepest path) of nodes, each with
// its next entry and its next child, entries first.
template <class K, class V>
class Walk {
 public:
  explicit Walk(const Node<K, V>* root) {
    if (root != nullptr) push(root);
    settle();
  }
  Walk(const Walk& o) noexcept : depth_(o.depth_) {
    for (int i = 0; i < depth_; ++i) stack_[i] = o.stack_[i];
  }
  Walk& operator=(const Walk& o) noexcept {
    depth_ = o.depth_;
    for (int i = 0; i < depth_; ++i) stack_[i] = o.stack_[i];
    return *this;
  }
  [[nodiscard]] bool done() const noexcept { return depth_ == 0; }
  [[nodiscard]] const Leaf<K, V>& current() const { return *stack_[depth_ - 1].leaf; }
  void next() {
    ++stack_[depth_ - 1].leaf;
    settle();
  }

 private:
  struct Frame {
    const Leaf<K, V>* leaf;
    const Leaf<K, V>* leafEnd;
    const Child<K, V>* child;
    const Child<K, V>* childEnd;
  };
  // A node's children are asked for as it is entered (as in `mapShape`).
  void push(const Node<K, V>* n) {
    const Leaf<K, V>* ls = n->leaves();
    const Child<K, V>* cs = n->children();
    std::uint32_t nc = n->nChildren();
    for (std::uint32_t c = 0; c < nc; ++c) __builtin_prefetch(cs[c].get());
    stack_[depth_++] = {ls, ls + n->nLeaves(), cs, cs + nc};
  }
  // Moves to the next leaf, descending into children and leaving finished nodes.
  void settle() {
    while (depth_ > 0) {
      Frame& f = stack_[depth_ - 1];
      if (f.leaf != f.leafEnd) return;
      if (f.child != f.childEnd) {
        push((f.child++)->get());
        continue;
      }
      --depth_;
    }
  }
  Frame stack_[kMaxDepth];
  int depth_ = 0;
};

template <class K, class V>
bool validNode(const Node<K, V>& n, int shift, Word64 prefix, bool root, Int& count) {
  if (n.collision()) {
    if (shift < kMaxShift || n.nLeaves() < 2) return false;
    for (std::uint32_t i = 0; i < n.nLeaves(); ++i)
      if (n.leaves()[i].hash != n.leaves()[0].hash) return false;
    count += n.nLeaves();
    return true;
  }
  if (shift >= kMaxShift) return false;
  if (!root && n.nChildren() == 0 && n.nLeaves() < 2) return false;
  if (n.nChildren() == 0 && n.nLeaves() == 0) return false;
  Word64 low = shift == 0 ? 0 : (~Word64{0} >> (64 - shift));
  for (std::uint32_t i = 0; i < n.nLeaves(); ++i) {
    const Leaf<K, V>& l = n.leaves()[i];
    if ((l.hash & low) != prefix || (n.maps.datamap & bitFor(l.hash, shift)) == 0) return false;
    if (l.hash != hashOf(l.key)) return false;
  }
  count += n.nLeaves();
  std::uint32_t map = n.maps.nodemap;
  for (std::uint32_t i = 0; i < n.nChildren(); ++i) {
    std::uint32_t bit = map & (~map + 1);
    map &= map - 1;
    Word64 pos = static_cast<Word64>(std::countr_zero(bit));
    const Child<K, V>& c = n.children()[i];
    if (!c || !(c.maps == c.get()->maps)) return false;
    if (!validNode(*c.get(), shift + kBits, prefix | (pos << shift), false, count)) return false;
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
  const auto* l = detail::hamt::lookUp(root_.get(), k);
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
  auto r = detail::hamt::insert(root_.get(), leaf, 0, [&v](const Slot<V>&) { return v; }, grew);
  return HashMap(std::move(r), size_ + (grew ? 1 : 0));
}
template <class K, class V>
template <class F>
HashMap<K, V> HashMap<K, V>::insertWith(F f, K k, V v) const {
  bool grew = false;
  Slot<V> fresh(std::move(v));
  detail::hamt::Leaf<K, V> leaf{detail::hamt::hashOf(k), std::move(k), fresh};
  auto r = detail::hamt::insert(
      root_.get(), leaf, 0,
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
  auto p = detail::hamt::erase(root_.get(), detail::hamt::hashOf(k), k, 0, true, removed);
  if (!removed) return *this;
  return HashMap(p.node.take(), size_ - 1);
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
  return HashMap<K, W>(p.node.take(), n);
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
  return HashMap<K, V>(p.node.take(), a.size() + b.size() - common);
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

template <class F, class B, class K, class V>
B foldrWithKey(F f, B z, const HashMap<K, V>& m) {
  if constexpr (std::is_invocable_v<F&, const K&, const V&, B>) {
    std::vector<const detail::hamt::Leaf<K, V>*> ls;
    ls.reserve(static_cast<std::size_t>(m.size()));
    for (detail::hamt::Walk<K, V> w(m.root().get()); !w.done(); w.next()) ls.push_back(&w.current());
    for (std::size_t i = ls.size(); i-- > 0;) z = f(ls[i]->key, ls[i]->value.get(), std::move(z));
    return z;
  } else {
    // The entries in the map's order; the walk holds the map, so they stay alive.
    struct Entries {
      HashMap<K, V> keep;
      detail::hamt::Walk<K, V> w;
      bool started = false;
      std::optional<const detail::hamt::Leaf<K, V>*> next() {
        if (started) w.next();
        started = true;
        if (w.done()) return std::nullopt;
        return &w.current();
      }
    };
    return lazyFoldr(
        Entries{m, detail::hamt::Walk<K, V>(m.root().get())},
        [f = std::move(f)](const detail::hamt::Leaf<K, V>* l, const Lazy<B>& rest) mutable {
          return f(l->key, l->value.get(), rest);
        },
        std::move(z));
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
  if constexpr (std::is_same_v<AK, MaybeK>) {
    // One pass: the map of the values is built node by node in the map's order, in the source's
    // shape, and the first Nothing stops it (f is called for no later entry).
    using Out = std::optional<HashMap<K, B>>;
    if (!m.root()) return Out(HashMap<K, B>());
    auto r = detail::hamt::mapShape<K, B>(*m.root(), [&f](const detail::hamt::Leaf<K, V>& l) {
      FB b = f(l.key, l.value.get());
      if (!b) return std::optional<Slot<B>>();
      return std::optional<Slot<B>>(Slot<B>(std::move(*b)));
    });
    if (!r) return Out();
    return Out(HashMap<K, B>(std::move(r), m.size()));
  } else {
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

}  // namespace foundry::platform
