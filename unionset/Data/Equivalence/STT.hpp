// Data.Equivalence.STT
//
// A partition of elements into equivalence classes, each with a descriptor, kept as a union-find
// forest (union by weight, path compression) of mutable entries inside a state thread. A store
// (`Equiv`) maps every element entered so far to its entry; a class handle (`Class`) refers to an
// entry. Descriptors are deferred: `singleDesc` and `combDesc` are applied when a descriptor is
// first demanded, once each, in constant stack however many merges made it.
//
//   namespace platform = foundry::platform;
//   using namespace foundry::data_equivalence_stt;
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
// takes a lock of its own. Its entries are places in arrays of the store (no node per element)
// and are used with the store that made them, while it lives; an integral element type is looked
// up in a hash table of its own, any other in an ordered map.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <platform/control/ref.hpp>
#include <platform/control/st.hpp>
#include <platform/core/base.hpp>
#include <platform/core/exception.hpp>
#include <platform/core/lazy.hpp>

namespace foundry::data_equivalence_stt {

namespace detail {

inline constexpr std::uint32_t kNoIndex = 0xFFFFFFFF;
// A descriptor handle with this bit is `singleDesc` of the entry in the other bits, not yet a node.
inline constexpr std::uint32_t kSingle = 0x80000000;
inline constexpr std::uint32_t kMaxIndex = kSingle - 1;

// The map from elements to their latest entries: an ordered map, or for an integral element type
// a hash table (open addressing, at most half full) whose keys are sorted when listed.
template <class V, bool Hashed = std::is_integral_v<V>>
class ElementMap {
 public:
  [[nodiscard]] std::uint32_t find(const V& x) const {
    auto it = map_.find(x);
    return it == map_.end() ? kNoIndex : it->second;
  }
  void assign(const V& x, std::uint32_t e) { map_.insert_or_assign(x, e); }
  [[nodiscard]] std::size_t size() const noexcept { return map_.size(); }
  // f(element, entry) in ascending order of the elements.
  template <class F>
  void each(F f) const {
    for (const auto& [x, e] : map_) f(x, e);
  }

 private:
  std::map<V, std::uint32_t> map_;
};

template <class V>
class ElementMap<V, true> {
 public:
  [[nodiscard]] std::uint32_t find(V x) const {
    if (slots_.empty()) return kNoIndex;
    for (std::size_t i = home(x);; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (s.entry == kNoIndex) return kNoIndex;
      if (s.key == x) return s.entry;
    }
  }
  void assign(V x, std::uint32_t e) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    for (std::size_t i = home(x);; i = (i + 1) & mask()) {
      Slot& s = slots_[i];
      if (s.entry == kNoIndex) {
        s = Slot{x, e};
        ++count_;
        return;
      }
      if (s.key == x) {
        s.entry = e;
        return;
      }
    }
  }
  [[nodiscard]] std::size_t size() const noexcept { return count_; }
  template <class F>
  void each(F f) const {
    std::vector<Slot> sorted;
    sorted.reserve(count_);
    for (const Slot& s : slots_)
      if (s.entry != kNoIndex) sorted.push_back(s);
    std::sort(sorted.begin(), sorted.end(), [](const Slot& a, const Slot& b) { return a.key < b.key; });
    for (const Slot& s : sorted) f(s.key, s.entry);
  }

 private:
  struct Slot {
    V key;
    std::uint32_t entry;
  };
  [[nodiscard]] std::size_t mask() const noexcept { return slots_.size() - 1; }
  [[nodiscard]] std::size_t home(V x) const noexcept {
    // Fibonacci hashing: the top bits of the product.
    return static_cast<std::size_t>((static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ULL) >> shift_);
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t cap = old.empty() ? 16 : 2 * old.size();
    slots_.assign(cap, Slot{V{}, kNoIndex});
    shift_ = 64 - static_cast<int>(std::countr_zero(cap));
    count_ = 0;
    for (const Slot& s : old)
      if (s.entry != kNoIndex) assign(s.key, s.entry);
  }
  std::vector<Slot> slots_;
  std::size_t count_ = 0;
  int shift_ = 64;
};

// The store: every entry ever made, as places in arrays (a parent, the fields of a root, the
// element), the descriptor nodes made by merges, and the element map.
template <class D, class V>
class Store : public std::enable_shared_from_this<Store<D, V>> {
 public:
  Store(std::function<D(const V&)> single, std::function<D(const D&, const D&)> comb)
      : single_(std::move(single)), comb_(std::move(comb)) {}

  // A root's fields: its weight, its descriptor (a handle), whether it is removed; and the node
  // of the entry's own `singleDesc`, once demanded.
  struct Info {
    platform::Int weight;
    std::uint32_t desc;
    std::uint32_t single;
    bool deleted;
  };
  std::vector<std::uint32_t> parent;  // the parent entry; the entry itself for a root
  std::vector<Info> info;
  std::vector<V> value;
  ElementMap<V> map;

  // A new root of weight 1 for x, not in the map.
  std::uint32_t add(const V& x) {
    if (parent.size() >= kMaxIndex) throw std::bad_alloc();
    const auto e = static_cast<std::uint32_t>(parent.size());
    value.push_back(x);
    info.push_back(Info{1, e | kSingle, kNoIndex, false});
    parent.push_back(e);
    return e;
  }
  [[nodiscard]] bool isRoot(std::uint32_t e) const noexcept { return parent[e] == e; }
  // The handle of combDesc applied to the descriptors a and b, computed when demanded.
  std::uint32_t combined(std::uint32_t a, std::uint32_t b) {
    if (nodes_.size() >= kMaxIndex) throw std::bad_alloc();
    nodes_.push_back(Node{a, b, std::nullopt});
    return static_cast<std::uint32_t>(nodes_.size() - 1);
  }
  // The handle of a descriptor given as a deferred value (a `Root` written by the caller), forced
  // when demanded.
  std::uint32_t given(platform::Lazy<D> d) {
    if (nodes_.size() >= kMaxIndex) throw std::bad_alloc();
    nodes_.push_back(Node{kNoIndex, kNoIndex, std::nullopt});
    const auto h = static_cast<std::uint32_t>(nodes_.size() - 1);
    given_.emplace(h, std::move(d));
    return h;
  }
  // The descriptor of a handle, computed bottom up from a work list, each node once, so that a
  // class merged a million times forces in constant stack.
  D force(std::uint32_t h);
  // The deferred descriptor of a handle.
  platform::Lazy<D> lazy(std::uint32_t h) {
    return platform::Lazy<D>([s = this->shared_from_this(), h] { return s->force(h); });
  }

 private:
  struct Node {
    std::uint32_t left, right;
    std::optional<D> value;
  };
  // The computed value of a handle, or null.
  const D* ready(std::uint32_t h) const {
    if (h & kSingle) {
      std::uint32_t n = info[h & ~kSingle].single;
      return n == kNoIndex ? nullptr : &*nodes_[n].value;
    }
    return nodes_[h].value ? &*nodes_[h].value : nullptr;
  }
  std::function<D(const V&)> single_;
  std::function<D(const D&, const D&)> comb_;
  std::vector<Node> nodes_;
  std::unordered_map<std::uint32_t, platform::Lazy<D>> given_;  // the nodes of `given`
};

template <class D, class V>
D Store<D, V>::force(std::uint32_t root) {
  if (const D* d = ready(root)) return *d;
  std::vector<std::uint32_t> work{root};
  while (!work.empty()) {
    const std::uint32_t h = work.back();
    if (ready(h) != nullptr) {
      work.pop_back();
      continue;
    }
    if (h & kSingle) {
      const std::uint32_t e = h & ~kSingle;
      D d = single_(value[e]);
      nodes_.push_back(Node{kNoIndex, kNoIndex, std::move(d)});
      info[e].single = static_cast<std::uint32_t>(nodes_.size() - 1);
      work.pop_back();
      continue;
    }
    const std::uint32_t l = nodes_[h].left, r = nodes_[h].right;
    if (l == kNoIndex) {
      D d = given_.at(h).force();
      nodes_[h].value.emplace(std::move(d));
      given_.erase(h);
      work.pop_back();
      continue;
    }
    const D* dl = ready(l);
    const D* dr = ready(r);
    if (dl == nullptr || dr == nullptr) {
      if (dr == nullptr) work.push_back(r);
      if (dl == nullptr) work.push_back(l);  // on top: the first descriptor is computed first
      continue;
    }
    D d = comb_(*dl, *dr);
    nodes_[h].value.emplace(std::move(d));
    work.pop_back();
  }
  return *ready(root);
}

}  // namespace detail

// One node of the forest: a place in the store that made it. Entries are the same node exactly
// when they are the same place.
template <class D, class V>
struct EntryRef {
  detail::Store<D, V>* store = nullptr;
  std::uint32_t index = detail::kNoIndex;
  friend bool operator==(const EntryRef&, const EntryRef&) noexcept = default;
};
template <class S, class D, class V>
struct Entry {
  EntryRef<D, V> ref;
  friend bool operator==(const Entry& a, const Entry& b) noexcept { return a.ref == b.ref; }
};
template <class S, class D, class V>
const EntryRef<D, V>& unentry(const Entry<S, D, V>& e) noexcept {
  return e.ref;
}

// The contents of an entry: `Node` (parent, element) or `Root` (descriptor, weight, element,
// removed flag), as read from the store (`readEntry`) or written into it (`writeEntry`).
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
  std::uint32_t descNode;  // the handle entryDesc computes
};
template <class S, class D, class V>
struct EntryData : std::variant<NodeData<S, D, V>, RootData<S, D, V>> {
  using std::variant<NodeData<S, D, V>, RootData<S, D, V>>::variant;
  static EntryData Node(Entry<S, D, V> parent, V value) {
    return EntryData(NodeData<S, D, V>{std::move(parent), std::move(value)});
  }
  // A root with the given descriptor, weight, element and removed flag; written into the store,
  // its descriptor is forced only when demanded.
  static EntryData Root(platform::Lazy<D> desc, platform::Int weight, V value, bool deleted) {
    return EntryData(RootData<S, D, V>{std::move(desc), weight, std::move(value), deleted,
                                       detail::kNoIndex});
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

// The contents of an entry, and a write of them (the element stays the entry's own).
template <class Ctx, class D, class V>
EntryData<platform::StateOf<Ctx>, D, V> readEntry(Ctx, const Entry<platform::StateOf<Ctx>, D, V>& e) {
  using S = platform::StateOf<Ctx>;
  detail::Store<D, V>& s = *e.ref.store;
  const std::uint32_t i = e.ref.index;
  if (!s.isRoot(i)) return EntryData<S, D, V>::Node(Entry<S, D, V>{{&s, s.parent[i]}}, s.value[i]);
  const auto& f = s.info[i];
  return EntryData<S, D, V>(RootData<S, D, V>{s.lazy(f.desc), f.weight, s.value[i], f.deleted, f.desc});
}
template <class Ctx, class D, class V>
void writeEntry(Ctx, const Entry<platform::StateOf<Ctx>, D, V>& e,
                const EntryData<platform::StateOf<Ctx>, D, V>& d) {
  detail::Store<D, V>& s = *e.ref.store;
  const std::uint32_t i = e.ref.index;
  if (!d.isRoot()) {
    s.parent[i] = std::get<0>(d).entryParent.ref.index;
    return;
  }
  const auto& r = std::get<1>(d);
  s.parent[i] = i;
  s.info[i].weight = r.entryWeight;
  s.info[i].desc = r.descNode != detail::kNoIndex ? r.descNode : s.given(r.entryDesc);
  s.info[i].deleted = r.entryDeleted;
}

// A class handle: a mutable reference to an entry, re-pointed when it is resolved after its class
// was removed.
template <class S, class D, class V>
using Class = platform::STRef<S, Entry<S, D, V>>;

// The store (its entries, their arrays and the element map, shared by copies of the record) and
// the descriptor functions.
template <class S, class D, class V>
struct Equiv {
  std::shared_ptr<detail::Store<D, V>> entries;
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
auto leastEquiv(Ctx, F f, G g) {
  using D = std::decay_t<std::invoke_result_t<F&, const V&>>;
  using S = platform::StateOf<Ctx>;
  std::function<D(const V&)> single(std::move(f));
  std::function<D(const D&, const D&)> comb(std::move(g));
  return Equiv<S, D, V>{std::make_shared<detail::Store<D, V>>(single, comb), single, comb};
}

// ---- Internal operations ---------------------------------------------------------------------

// The element's entry, or nothing.
template <class Ctx, class S, class D, class V>
std::optional<Entry<S, D, V>> getEntry(Ctx, const Equiv<S, D, V>& eq, const V& x) {
  const std::uint32_t e = eq.entries->map.find(x);
  if (e == detail::kNoIndex) return std::nullopt;
  return Entry<S, D, V>{{eq.entries.get(), e}};
}

// A new one-element class for x, which becomes x's mapping.
template <class Ctx, class S, class D, class V>
Entry<S, D, V> mkEntry(Ctx, const Equiv<S, D, V>& eq, const V& x) {
  detail::Store<D, V>& s = *eq.entries;
  const std::uint32_t e = s.add(x);
  s.map.assign(x, e);
  return Entry<S, D, V>{{&s, e}};
}

template <class Ctx, class S, class D, class V>
Entry<S, D, V> getOrMkEntry(Ctx st, const Equiv<S, D, V>& eq, const V& x) {
  if (auto e = getEntry(st, eq, x)) return *e;
  return mkEntry(st, eq, x);
}

// The walk to the root with path compression: (the root, or nothing when e is a root; the root's
// removed flag). Every entry on the path whose parent is not the root is re-pointed at the root.
template <class Ctx, class S, class D, class V>
std::pair<std::optional<Entry<S, D, V>>, bool> walkToRoot(Ctx, const Entry<S, D, V>& e) {
  detail::Store<D, V>& s = *e.ref.store;
  std::uint32_t i = e.ref.index;
  std::uint32_t r = s.parent[i];
  if (r == i) return {std::nullopt, s.info[i].deleted};
  while (s.parent[r] != r) r = s.parent[r];
  while (s.parent[i] != r) {
    const std::uint32_t next = s.parent[i];
    s.parent[i] = r;
    i = next;
  }
  return {Entry<S, D, V>{{&s, r}}, s.info[r].deleted};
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
  const V x = e.ref.store->value[e.ref.index];
  return mkEntry(st, eq, x);
}

// The representative of a handle's class, never a removed one.
template <class Ctx, class S, class D, class V>
Entry<S, D, V> classRoot(Ctx st, const Equiv<S, D, V>& eq, const Class<S, D, V>& h) {
  Entry<S, D, V> e = platform::readSTRef(st, h);
  auto [r, deleted] = walkToRoot(st, e);
  if (!deleted) return rootOr(r, e);
  const V x = e.ref.store->value[e.ref.index];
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
  return eq.entries->lazy(eq.entries->info[r.ref.index].desc);
}
// The descriptor of the handle's class now.
template <class Ctx, class S, class D, class V>
platform::Lazy<D> desc(Ctx st, const Equiv<S, D, V>& eq, const Class<S, D, V>& h) {
  Entry<S, D, V> r = classRoot(st, eq, h);
  return eq.entries->lazy(eq.entries->info[r.ref.index].desc);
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
std::vector<V> values(Ctx, const Equiv<S, D, V>& eq) {
  std::vector<V> out;
  out.reserve(eq.entries->map.size());
  eq.entries->map.each([&](const V& x, std::uint32_t) { out.push_back(x); });
  return out;
}

// New handles, one on each root entry the map holds (removed roots included), in element order.
template <class Ctx, class S, class D, class V>
std::vector<Class<S, D, V>> classes(Ctx st, const Equiv<S, D, V>& eq) {
  detail::Store<D, V>& s = *eq.entries;
  std::vector<std::uint32_t> roots;
  s.map.each([&](const V&, std::uint32_t e) {
    if (s.isRoot(e)) roots.push_back(e);
  });
  std::vector<Class<S, D, V>> out;
  out.reserve(roots.size());
  for (std::uint32_t e : roots) out.push_back(platform::newSTRef(st, Entry<S, D, V>{{&s, e}}));
  return out;
}

// ---- Merging and removing ---------------------------------------------------------------------

// The union of two representatives (x the accumulated one): the lighter root goes under the
// other, the first surviving on equal weights; the descriptor is combDesc(dx, dy) either way.
template <class Ctx, class S, class D, class V>
Entry<S, D, V> equateEntry(Ctx, const Equiv<S, D, V>& eq, const Entry<S, D, V>& x,
                           const Entry<S, D, V>& y) {
  if (x == y) return x;
  detail::Store<D, V>& s = *eq.entries;
  FOUNDRY_ASSERT(x.ref.store == &s && y.ref.store == &s);  // entries of this store
  const std::uint32_t a = x.ref.index, b = y.ref.index;
  if (!s.isRoot(a)) detail::equateEntryError();
  if (!s.isRoot(b)) detail::equateEntryError();
  const std::uint32_t d = s.combined(s.info[a].desc, s.info[b].desc);
  const platform::Int wa = s.info[a].weight, wb = s.info[b].weight;
  const auto w = static_cast<platform::Int>(static_cast<platform::Word>(wa) +
                                            static_cast<platform::Word>(wb));
  const std::uint32_t top = wa < wb ? b : a, under = wa < wb ? a : b;
  s.parent[under] = top;
  s.info[top].weight = w;
  s.info[top].desc = d;
  return wa < wb ? y : x;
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
void removeEntry(Ctx, const Entry<S, D, V>& r) {
  detail::Store<D, V>& s = *r.ref.store;
  if (!s.isRoot(r.ref.index)) detail::removeEntryNode();
  s.info[r.ref.index].deleted = true;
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
  const V x = e.ref.store->value[e.ref.index];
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

}  // namespace foundry::data_equivalence_stt
