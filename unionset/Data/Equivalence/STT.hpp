// Data.Equivalence.STT
//
// A partition of elements into equivalence classes, each with a descriptor, kept as a union-find
// forest (union by weight, path compression) of mutable entries inside a state thread. A store
// (`Equiv`) maps every element entered so far to its entry; a class handle (`Class`) refers to an
// entry. Descriptors are deferred: `singleDesc` and `combDesc` are applied when a descriptor is
// first demanded, once each, in constant stack however many merges made it.
//
//   using namespace data_equivalence_stt;
//   platform::runST([](auto st) {
//     auto eq = leastEquiv<int>(st, [](int x) { return std::to_string(x); },
//                                   [](std::string a, std::string b) { return a + b; });
//     equate(st, eq, 1, 2);
//     equivalent(st, eq, 2, 1);            // true
//     return classDesc(st, eq, 2).force(); // "12"
//   });
//
// Every operation takes the thread's context first and acts at once. Queries change the store too:
// walks compress paths, elements not yet seen and members of removed classes get new entries, and
// handles of removed classes are re-pointed; only `values` and `classes` change nothing. Elements
// are ordered by `operator<`. A store belongs to the state thread that made it; no operation
// takes a lock of its own.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <platform/control/ref.hpp>
#include <platform/control/st.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>
#include <platform/memory/counted.hpp>

namespace data_equivalence_stt {

template <class S, class D, class V>
struct EntryData;

namespace detail {

// A deferred descriptor: `singleDesc` of an element, or `combDesc` of two others. Forcing one
// computes what it needs bottom up with a work list, so a class merged a million times forces in
// constant stack, each node once; a computed node lets go of its inputs. Nodes are counted, so a
// long chain is also released without nesting. A store's descriptors are forced from one thread
// at a time.
template <class D, class V>
struct DescNode : platform::Counted {
  DescNode(std::function<D(const V&)> f, V x) : single(std::move(f)), element(std::move(x)) {}
  DescNode(std::function<D(const D&, const D&)> g, platform::Ref<DescNode> l,
           platform::Ref<DescNode> r)
      : comb(std::move(g)), left(std::move(l)), right(std::move(r)) {}
  std::function<D(const V&)> single;
  std::optional<V> element;
  std::function<D(const D&, const D&)> comb;
  mutable platform::Ref<DescNode> left, right;
  mutable std::optional<D> value;
};

template <class D, class V>
D forceDesc(const platform::Ref<DescNode<D, V>>& root) {
  if (root->value) return *root->value;
  std::vector<const DescNode<D, V>*> work{root.get()};
  while (!work.empty()) {
    const DescNode<D, V>* n = work.back();
    if (n->value) {
      work.pop_back();
      continue;
    }
    if (n->element) {
      n->value = n->single(*n->element);
      work.pop_back();
      continue;
    }
    bool ready = true;
    if (!n->right->value) {
      work.push_back(n->right.get());
      ready = false;
    }
    if (!n->left->value) {  // on top: the first descriptor is computed first
      work.push_back(n->left.get());
      ready = false;
    }
    if (!ready) continue;
    n->value = n->comb(*n->left->value, *n->right->value);
    n->left = nullptr;
    n->right = nullptr;
    work.pop_back();
  }
  return *root->value;
}

template <class D, class V>
platform::Lazy<D> lazyDesc(platform::Ref<DescNode<D, V>> node) {
  return platform::Lazy<D>([node = std::move(node)]() { return forceDesc(node); });
}

}  // namespace detail

// One node of the forest: a mutable reference to its contents. Entries are the same node exactly
// when they wrap the same reference.
template <class S, class D, class V>
struct Entry {
  platform::STRef<S, EntryData<S, D, V>> ref;
  friend bool operator==(const Entry& a, const Entry& b) noexcept { return a.ref == b.ref; }
};
template <class S, class D, class V>
const platform::STRef<S, EntryData<S, D, V>>& unentry(const Entry<S, D, V>& e) noexcept {
  return e.ref;
}

// The contents of an entry: `Node` (parent, element) or `Root` (descriptor, weight, element,
// removed flag).
template <class S, class D, class V>
struct NodeData {
  Entry<S, D, V> entryParent;
  V entryValue;
};
template <class S, class D, class V>
struct RootData {
  platform::Lazy<D> entryDesc;
  platform::Int entryWeight;
  V entryValue;
  bool entryDeleted;
  platform::Ref<detail::DescNode<D, V>> descNode;  // what entryDesc computes, for merging
};
template <class S, class D, class V>
struct EntryData : std::variant<NodeData<S, D, V>, RootData<S, D, V>> {
  using std::variant<NodeData<S, D, V>, RootData<S, D, V>>::variant;
  static EntryData Node(Entry<S, D, V> parent, V value) {
    return EntryData(NodeData<S, D, V>{std::move(parent), std::move(value)});
  }
  static EntryData Root(platform::Ref<detail::DescNode<D, V>> desc, platform::Int weight, V value,
                        bool deleted) {
    platform::Lazy<D> lazy = detail::lazyDesc(desc);
    return EntryData(
        RootData<S, D, V>{std::move(lazy), weight, std::move(value), deleted, std::move(desc)});
  }
  static EntryData Root(const RootData<S, D, V>& r, bool deleted) {
    return EntryData(RootData<S, D, V>{r.entryDesc, r.entryWeight, r.entryValue, deleted, r.descNode});
  }
  [[nodiscard]] bool isRoot() const noexcept { return this->index() == 1; }
};

// The field accessors; `entryParent` of a `Root`, or a root field of a `Node`, raises
// RecSelError ("No match in record selector entryParent").
template <class S, class D, class V>
const V& entryValue(const EntryData<S, D, V>& d) {
  return d.isRoot() ? std::get<1>(d).entryValue : std::get<0>(d).entryValue;
}
template <class S, class D, class V>
const Entry<S, D, V>& entryParent(const EntryData<S, D, V>& d) {
  if (d.isRoot()) platform::recSelError(U"entryParent");
  return std::get<0>(d).entryParent;
}
template <class S, class D, class V>
const platform::Lazy<D>& entryDesc(const EntryData<S, D, V>& d) {
  if (!d.isRoot()) platform::recSelError(U"entryDesc");
  return std::get<1>(d).entryDesc;
}
template <class S, class D, class V>
platform::Int entryWeight(const EntryData<S, D, V>& d) {
  if (!d.isRoot()) platform::recSelError(U"entryWeight");
  return std::get<1>(d).entryWeight;
}
template <class S, class D, class V>
bool entryDeleted(const EntryData<S, D, V>& d) {
  if (!d.isRoot()) platform::recSelError(U"entryDeleted");
  return std::get<1>(d).entryDeleted;
}

// A class handle: a mutable reference to an entry, re-pointed when it is resolved after its class
// was removed.
template <class S, class D, class V>
using Class = platform::STRef<S, Entry<S, D, V>>;

// The store: the map from elements to their latest entries (held in a mutable reference; the map
// itself is changed in place, as nothing but the store holds it), and the descriptor functions.
template <class S, class D, class V>
struct Equiv {
  using Map = std::map<V, Entry<S, D, V>>;
  platform::STRef<S, std::shared_ptr<Map>> entries;
  std::function<D(const V&)> singleDesc;
  std::function<D(const D&, const D&)> combDesc;
};

namespace detail {
// "error on `equateEntry`" (ErrorCall with the record of Data.Equivalence.STT, line 270) and the
// pattern-match failure of `removeEntry` on a node.
[[noreturn]] void equateEntryError();
[[noreturn]] void removeEntryNode();
}  // namespace detail

// A new, empty store with the singleton-descriptor function f and the combining function g.
template <class V, platform::STContext Ctx, class F, class G>
auto leastEquiv(Ctx st, F f, G g) {
  using D = std::decay_t<std::invoke_result_t<F&, const V&>>;
  using S = platform::StateOf<Ctx>;
  using Map = typename Equiv<S, D, V>::Map;
  return Equiv<S, D, V>{platform::newSTRef(st, std::make_shared<Map>()),
                        std::function<D(const V&)>(std::move(f)),
                        std::function<D(const D&, const D&)>(std::move(g))};
}

// ---- Internal operations ---------------------------------------------------------------------

// The element's entry, or nothing.
template <class Ctx, class S, class D, class V>
std::optional<Entry<S, D, V>> getEntry(Ctx st, const Equiv<S, D, V>& eq, const V& x) {
  std::shared_ptr<typename Equiv<S, D, V>::Map> map = platform::readSTRef(st, eq.entries);
  auto it = map->find(x);
  if (it == map->end()) return std::nullopt;
  return it->second;
}

// A new one-element class for x, which becomes x's mapping.
template <class Ctx, class S, class D, class V>
Entry<S, D, V> mkEntry(Ctx st, const Equiv<S, D, V>& eq, const V& x) {
  auto d = platform::makeCounted<detail::DescNode<D, V>>(eq.singleDesc, x);
  Entry<S, D, V> e{platform::newSTRef(st, EntryData<S, D, V>::Root(std::move(d), 1, x, false))};
  std::shared_ptr<typename Equiv<S, D, V>::Map> map = platform::readSTRef(st, eq.entries);
  map->insert_or_assign(x, e);
  platform::writeSTRef(st, eq.entries, std::move(map));
  return e;
}

template <class Ctx, class S, class D, class V>
Entry<S, D, V> getOrMkEntry(Ctx st, const Equiv<S, D, V>& eq, const V& x) {
  if (auto e = getEntry(st, eq, x)) return *e;
  return mkEntry(st, eq, x);
}

// The walk to the root with path compression: (the root, or nothing when e is a root; the root's
// removed flag). Every entry on the path whose parent is not the root is re-pointed at the root,
// nearest the root first.
template <class Ctx, class S, class D, class V>
std::pair<std::optional<Entry<S, D, V>>, bool> walkToRoot(Ctx st, const Entry<S, D, V>& e) {
  EntryData<S, D, V> d = platform::readSTRef(st, e.ref);
  if (d.isRoot()) return {std::nullopt, std::get<1>(d).entryDeleted};
  std::vector<std::pair<Entry<S, D, V>, V>> path;  // entries below the parent, with elements
  Entry<S, D, V> cur = e;
  for (;;) {
    const auto& node = std::get<0>(d);
    Entry<S, D, V> parent = node.entryParent;
    EntryData<S, D, V> pd = platform::readSTRef(st, parent.ref);
    if (pd.isRoot()) {
      bool deleted = std::get<1>(pd).entryDeleted;
      for (auto it = path.rbegin(); it != path.rend(); ++it)
        platform::writeSTRef(st, it->first.ref, EntryData<S, D, V>::Node(parent, it->second));
      return {parent, deleted};
    }
    path.emplace_back(cur, node.entryValue);
    cur = parent;
    d = std::move(pd);
  }
}

template <class S, class D, class V>
Entry<S, D, V> rootOr(const std::optional<Entry<S, D, V>>& r, const Entry<S, D, V>& e) {
  return r ? *r : e;
}

// The representative of x's class, never a removed one.
template <class Ctx, class S, class D, class V>
Entry<S, D, V> elementRoot(Ctx st, const Equiv<S, D, V>& eq, const V& x) {
  auto e = getEntry(st, eq, x);
  if (!e) return mkEntry(st, eq, x);
  auto [r, deleted] = walkToRoot(st, *e);
  if (deleted) return mkEntry(st, eq, x);
  return rootOr(r, *e);
}

// A new entry for the entry's element.
template <class Ctx, class S, class D, class V>
Entry<S, D, V> renewEntry(Ctx st, const Equiv<S, D, V>& eq, const Entry<S, D, V>& e) {
  V x = entryValue(platform::readSTRef(st, e.ref));
  return mkEntry(st, eq, x);
}

// The representative of a handle's class, never a removed one.
template <class Ctx, class S, class D, class V>
Entry<S, D, V> classRoot(Ctx st, const Equiv<S, D, V>& eq, const Class<S, D, V>& h) {
  Entry<S, D, V> e = platform::readSTRef(st, h);
  auto [r, deleted] = walkToRoot(st, e);
  if (!deleted) return rootOr(r, e);
  V x = entryValue(platform::readSTRef(st, e.ref));
  Entry<S, D, V> e2 = getOrMkEntry(st, eq, x);
  auto [r2, deleted2] = walkToRoot(st, e2);
  if (!deleted2) return rootOr(r2, e2);
  Entry<S, D, V> e3 = renewEntry(st, eq, e2);
  platform::writeSTRef(st, h, e3);
  return e3;
}

// ---- Queries ----------------------------------------------------------------------------------

// A new handle on x's class (no walk: a handle of a removed class is resolved later).
template <class Ctx, class S, class D, class V>
Class<S, D, V> getClass(Ctx st, const Equiv<S, D, V>& eq, const V& x) {
  return platform::newSTRef(st, getOrMkEntry(st, eq, x));
}

// The descriptor of x's class now (deferred: forcing it applies the descriptor functions).
template <class Ctx, class S, class D, class V>
platform::Lazy<D> classDesc(Ctx st, const Equiv<S, D, V>& eq, const V& x) {
  Entry<S, D, V> r = elementRoot(st, eq, x);
  return entryDesc(platform::readSTRef(st, r.ref));
}
// The descriptor of the handle's class now.
template <class Ctx, class S, class D, class V>
platform::Lazy<D> desc(Ctx st, const Equiv<S, D, V>& eq, const Class<S, D, V>& h) {
  Entry<S, D, V> r = classRoot(st, eq, h);
  return entryDesc(platform::readSTRef(st, r.ref));
}

// Whether both handles denote one class (h1 resolved first).
template <class Ctx, class S, class D, class V>
bool same(Ctx st, const Equiv<S, D, V>& eq, const Class<S, D, V>& h1, const Class<S, D, V>& h2) {
  Entry<S, D, V> r1 = classRoot(st, eq, h1);
  Entry<S, D, V> r2 = classRoot(st, eq, h2);
  return r1 == r2;
}
// Whether both elements are in one class (x resolved first).
template <class Ctx, class S, class D, class V>
bool equivalent(Ctx st, const Equiv<S, D, V>& eq, const V& x, const V& y) {
  Entry<S, D, V> r1 = elementRoot(st, eq, x);
  Entry<S, D, V> r2 = elementRoot(st, eq, y);
  return r1 == r2;
}

// Every element that has an entry, in ascending order.
template <class Ctx, class S, class D, class V>
std::vector<V> values(Ctx st, const Equiv<S, D, V>& eq) {
  std::shared_ptr<typename Equiv<S, D, V>::Map> map = platform::readSTRef(st, eq.entries);
  std::vector<V> out;
  out.reserve(map->size());
  for (const auto& [k, e] : *map) out.push_back(k);
  return out;
}

// New handles, one on each root entry the map holds (removed roots included), in element order.
template <class Ctx, class S, class D, class V>
std::vector<Class<S, D, V>> classes(Ctx st, const Equiv<S, D, V>& eq) {
  std::shared_ptr<typename Equiv<S, D, V>::Map> map = platform::readSTRef(st, eq.entries);
  std::vector<Entry<S, D, V>> roots;
  for (const auto& [k, e] : *map)
    if (platform::readSTRef(st, e.ref).isRoot()) roots.push_back(e);
  std::vector<Class<S, D, V>> out;
  out.reserve(roots.size());
  for (const auto& e : roots) out.push_back(platform::newSTRef(st, e));
  return out;
}

// ---- Merging and removing ---------------------------------------------------------------------

// The union of two representatives (x the accumulated one): the lighter root goes under the
// other, the first surviving on equal weights; the descriptor is combDesc(dx, dy) either way.
template <class Ctx, class S, class D, class V>
Entry<S, D, V> equateEntry(Ctx st, const Equiv<S, D, V>& eq, const Entry<S, D, V>& x,
                           const Entry<S, D, V>& y) {
  if (x == y) return x;
  EntryData<S, D, V> dx = platform::readSTRef(st, x.ref);
  EntryData<S, D, V> dy = platform::readSTRef(st, y.ref);
  if (!dx.isRoot()) detail::equateEntryError();
  if (!dy.isRoot()) detail::equateEntryError();
  const auto& rx = std::get<1>(dx);
  const auto& ry = std::get<1>(dy);
  auto d = platform::makeCounted<detail::DescNode<D, V>>(eq.combDesc, rx.descNode, ry.descNode);
  platform::Int w = static_cast<platform::Int>(static_cast<platform::Word>(rx.entryWeight) +
                                               static_cast<platform::Word>(ry.entryWeight));
  if (rx.entryWeight < ry.entryWeight) {
    platform::writeSTRef(st, x.ref, EntryData<S, D, V>::Node(y, rx.entryValue));
    platform::writeSTRef(st, y.ref,
                         EntryData<S, D, V>::Root(std::move(d), w, ry.entryValue, ry.entryDeleted));
    return y;
  }
  platform::writeSTRef(st, y.ref, EntryData<S, D, V>::Node(x, ry.entryValue));
  platform::writeSTRef(st, x.ref,
                       EntryData<S, D, V>::Root(std::move(d), w, rx.entryValue, rx.entryDeleted));
  return x;
}

// Resolves each item just before its own union, and merges them as a left fold in list order.
template <class Ctx, class S, class D, class V, class R, class Resolve>
void combineEntries(Ctx st, const Equiv<S, D, V>& eq, R&& items, Resolve resolve) {
  auto it = std::ranges::begin(items);
  auto end = std::ranges::end(items);
  if (it == end) return;
  Entry<S, D, V> r = resolve(*it);
  for (++it; it != end; ++it) {
    Entry<S, D, V> ri = resolve(*it);
    r = equateEntry(st, eq, r, ri);
  }
}

// Merges the classes of all listed elements.
template <class Ctx, class S, class D, class V, std::ranges::input_range R>
void equateAll(Ctx st, const Equiv<S, D, V>& eq, R&& xs) {
  combineEntries(st, eq, std::forward<R>(xs), [&](const V& x) { return elementRoot(st, eq, x); });
}
template <class Ctx, class S, class D, class V>
void equate(Ctx st, const Equiv<S, D, V>& eq, const V& x, const V& y) {
  const V both[] = {x, y};
  equateAll(st, eq, both);
}

// Merges the listed handles' classes.
template <class Ctx, class S, class D, class V, std::ranges::input_range R>
void combineAll(Ctx st, const Equiv<S, D, V>& eq, R&& hs) {
  combineEntries(st, eq, std::forward<R>(hs),
                 [&](const Class<S, D, V>& h) { return classRoot(st, eq, h); });
}
// Merges the classes of h1 and h2; yields h1 itself.
template <class Ctx, class S, class D, class V>
Class<S, D, V> combine(Ctx st, const Equiv<S, D, V>& eq, const Class<S, D, V>& h1,
                       const Class<S, D, V>& h2) {
  const Class<S, D, V> both[] = {h1, h2};
  combineAll(st, eq, both);
  return h1;
}

// Marks a root removed.
template <class Ctx, class S, class D, class V>
void removeEntry(Ctx st, const Entry<S, D, V>& r) {
  EntryData<S, D, V> d = platform::readSTRef(st, r.ref);
  if (!d.isRoot()) detail::removeEntryNode();
  platform::writeSTRef(st, r.ref, EntryData<S, D, V>::Root(std::get<1>(d), true));
}

// Removes the handle's class; true when this call marked a class removed. Never enters an element.
template <class Ctx, class S, class D, class V>
bool remove(Ctx st, const Equiv<S, D, V>& eq, const Class<S, D, V>& h) {
  Entry<S, D, V> e = platform::readSTRef(st, h);
  auto [r, deleted] = walkToRoot(st, e);
  if (!deleted) {
    removeEntry(st, rootOr(r, e));
    return true;
  }
  V x = entryValue(platform::readSTRef(st, e.ref));
  auto e2 = getEntry(st, eq, x);
  if (!e2) return false;
  platform::writeSTRef(st, h, *e2);
  auto [r2, deleted2] = walkToRoot(st, *e2);
  if (deleted2) return false;
  removeEntry(st, rootOr(r2, *e2));
  return true;
}

// Removes x's class; false when x was never entered or its class is removed already.
template <class Ctx, class S, class D, class V>
bool removeClass(Ctx st, const Equiv<S, D, V>& eq, const V& x) {
  auto e = getEntry(st, eq, x);
  if (!e) return false;
  auto [r, deleted] = walkToRoot(st, *e);
  if (deleted) return false;
  removeEntry(st, rootOr(r, *e));
  return true;
}

}  // namespace data_equivalence_stt
