// pairmesh/Data/Pairmesh/detail/keyed.hpp: the implementations for the ordered map `Map`, the
// integer map `IntMap` and the hash map `HashMap`, plain and indexed (index: the key), for
// Internal.hpp; not to be included directly.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <platform/core/slot.hpp>
#include <platform/core/these.hpp>
#include <platform/data/hashmap.hpp>
#include <platform/data/intmap.hpp>
#include <platform/data/map.hpp>

#include "Data/Functor/WithIndex/Instances.hpp"
#include "Data/Pairmesh/detail/core.hpp"
#include "WithIndex.hpp"

namespace foundry::data_pairmesh_internal {

namespace detail {

// The ordered map a keyed container of the tree kind is (`view`) and the container an ordered
// map makes (`make`): the map itself, or the integer map over it.
template <class Key>
struct OrderedShape {
  template <class V>
  static const platform::Map<Key, V>& view(const platform::Map<Key, V>& m) {
    return m;
  }
  template <class V>
  static platform::Map<Key, V> make(platform::Map<Key, V> m) {
    return m;
  }
};
struct IntShape {
  template <class V>
  static const platform::Map<platform::Int, V>& view(const platform::IntMap<V>& m) {
    return m.asMap();
  }
  template <class V>
  static platform::IntMap<V> make(platform::Map<platform::Int, V> m) {
    return platform::IntMap<V>(std::move(m));
  }
};

// The slot of f(t): a deferred value, except that the identity over slots whose values are at
// hand stores the These at once (no function of the caller runs, nothing unevaluated is examined).
template <class F, class T, class Make>
auto slotOf(const std::shared_ptr<const F>& f, bool ready, Make make) {
  if constexpr (std::is_same_v<F, Id>) {
    if (ready) return platform::Slot<T>(make());
    return platform::Slot<T>::defer(std::move(make));
  } else {
    using C = platform::ResultOf<F, T>;
    return platform::Slot<C>::defer([f, make = std::move(make)] { return (*f)(make()); });
  }
}

// Every key of m or n once, ascending: f(These v w), f(This v) or f(That w), each computed when
// examined (Algorithms of the ordered map: n examined first, m's tree split along n only at m's
// keys, a side without the other's keys mapped in place).
template <class F, class Key, class V, class W>
auto mergeMaps(F f, const platform::Map<Key, V>& m, const platform::Map<Key, W>& n) {
  using T = platform::These<V, W>;
  auto fn = std::make_shared<const F>(std::move(f));
  return platform::mergeSlotsWithKey(
      [&fn](const Key&, const platform::Slot<V>& v, const platform::Slot<W>& w) {
        return slotOf<F, T>(fn, v.hasValue() && w.hasValue(), [v, w] { return T(v.get(), w.get()); });
      },
      [&fn](const Key&, const platform::Slot<V>& v) {
        return slotOf<F, T>(fn, v.hasValue(), [v] { return T::This(v.get()); });
      },
      [&fn](const Key&, const platform::Slot<W>& w) {
        return slotOf<F, T>(fn, w.hasValue(), [w] { return T::That(w.get()); });
      },
      m, n);
}

// The entries whose value (examined) has a left part, with it; and those with a right part.
template <class Key, class T>
auto unalignMap(const platform::Map<Key, T>& x) {
  using A = typename T::left_type;
  using B = typename T::right_type;
  auto l = x.mapMaybeWithKey(
      [](const Key&, const T& t) { return t.hasHere() ? std::optional<A>(t.here()) : std::nullopt; });
  auto r = x.mapMaybeWithKey(
      [](const Key&, const T& t) { return t.hasThere() ? std::optional<B>(t.there()) : std::nullopt; });
  return std::pair(std::move(l), std::move(r));
}

// The records of the tree-shaped maps, over `Shape`.
template <class Shape>
struct TreePairmesh {
  template <class M1, class M2>
  static auto align(const M1& m, const M2& n) {
    return Shape::make(mergeMaps(Id{}, Shape::view(m), Shape::view(n)));
  }
  template <class F, class M1, class M2>
  static auto alignWith(F f, const M1& m, const M2& n) {
    return Shape::make(mergeMaps(std::move(f), Shape::view(m), Shape::view(n)));
  }
};
template <class Shape>
struct TreeUnalign {
  template <class MT>
  static auto unalign(const MT& x) {
    auto [l, r] = unalignMap(Shape::view(x));
    return std::pair(Shape::make(std::move(l)), Shape::make(std::move(r)));
  }
  // The mapped map computed once (its values deferred), both passes reading it.
  template <class F, class MC>
  static auto unalignWith(F f, const MC& x) {
    auto [l, r] = unalignMap(Shape::view(x).map(std::move(f)));
    return std::pair(Shape::make(std::move(l)), Shape::make(std::move(r)));
  }
};
template <class Shape>
struct TreeZip {
  template <class M1, class M2>
  static auto zip(const M1& m, const M2& n) {
    return zipWith(MakePair{}, m, n);
  }
  // The intersection, each value f(a, b) computed when examined.
  template <class F, class M1, class M2>
  static auto zipWith(F f, const M1& m, const M2& n) {
    return Shape::make(platform::intersectionWith(std::move(f), Shape::view(m), Shape::view(n)));
  }
};
template <class Shape>
struct TreeUnzip {
  // Two maps in x's own tree shape, each value one component selected when it is examined.
  template <class MP>
  static auto unzip(const MP& x) {
    const auto& m = Shape::view(x);
    return std::pair(Shape::make(m.map([](const auto& p) { return p.first; })),
                     Shape::make(m.map([](const auto& p) { return p.second; })));
  }
  template <class F, class MC>
  static auto unzipWith(F f, const MC& x) {
    return unzip(Shape::make(Shape::view(x).map(std::move(f))));
  }
};
template <class Shape>
struct TreePairmeshWithIndex {
  // f(k, t) over the alignment, computed when examined.
  template <class F, class M1, class M2>
  static auto ialignWith(F f, const M1& m, const M2& n) {
    return Shape::make(platform::mapWithKey(std::move(f), mergeMaps(Id{}, Shape::view(m), Shape::view(n))));
  }
};
template <class Shape>
struct TreeZipWithIndex {
  template <class F, class M1, class M2>
  static auto izipWith(F f, const M1& m, const M2& n) {
    return Shape::make(platform::intersectionWithKey(std::move(f), Shape::view(m), Shape::view(n)));
  }
};
}  // namespace detail

// ---- Map ------------------------------------------------------------------------------------------------

template <class Key>
struct Pairmesh<platform::MapK<Key>> : detail::TreePairmesh<detail::OrderedShape<Key>> {};
template <class Key>
struct Align<platform::MapK<Key>> {
  template <class A>
  static platform::Map<Key, A> nil() {
    return {};
  }
};
template <class Key>
struct Unalign<platform::MapK<Key>> : detail::TreeUnalign<detail::OrderedShape<Key>> {};
template <class Key>
struct Zip<platform::MapK<Key>> : detail::TreeZip<detail::OrderedShape<Key>> {};
template <class Key>
struct Unzip<platform::MapK<Key>> : detail::TreeUnzip<detail::OrderedShape<Key>> {};
template <class Key>
struct PairmeshWithIndex<platform::MapK<Key>> : detail::TreePairmeshWithIndex<detail::OrderedShape<Key>> {};
template <class Key>
struct ZipWithIndex<platform::MapK<Key>> : detail::TreeZipWithIndex<detail::OrderedShape<Key>> {};

// ---- IntMap: the same merge, through the platform's integer-map merge ---------------------------------------

template <>
struct Pairmesh<platform::IntMapK> : detail::TreePairmesh<detail::IntShape> {};
template <>
struct Align<platform::IntMapK> {
  template <class A>
  static platform::IntMap<A> nil() {
    return {};
  }
};
template <>
struct Unalign<platform::IntMapK> : detail::TreeUnalign<detail::IntShape> {};
template <>
struct Zip<platform::IntMapK> : detail::TreeZip<detail::IntShape> {};
template <>
struct Unzip<platform::IntMapK> : detail::TreeUnzip<detail::IntShape> {};
template <>
struct PairmeshWithIndex<platform::IntMapK> : detail::TreePairmeshWithIndex<detail::IntShape> {};
template <>
struct ZipWithIndex<platform::IntMapK> : detail::TreeZipWithIndex<detail::IntShape> {};

// ---- HashMap: the union of the wrapped maps ----------------------------------------------------------------

namespace detail {
[[noreturn]] void hashMergeFailed();
// The merge step of the hash-map union: This a and That b give These a b; anything else breaks
// the union's invariant.
struct HashMerge {
  template <class A, class B>
  platform::These<A, B> operator()(const platform::These<A, B>& l, const platform::These<A, B>& r) const {
    if (!l.isThis() || !r.isThat()) hashMergeFailed();
    return platform::These<A, B>(l.here(), r.there());
  }
};
}  // namespace detail

template <class Key>
struct Pairmesh<platform::HashMapK<Key>> {
  // Both maps wrapped (each value copied into its This or That as the wrapping is built), then
  // their union with the merge step, its values computed as it is built; the map's own order.
  template <class A, class B>
  static auto align(const platform::HashMap<Key, A>& m, const platform::HashMap<Key, B>& n) {
    using T = platform::These<A, B>;
    auto l = m.mapStrict([](const A& a) { return T::This(a); });
    auto r = n.mapStrict([](const B& b) { return T::That(b); });
    return platform::unionWithStrict(detail::HashMerge{}, l, r);
  }
  // f over the alignment, each value f(t) computed when examined.
  template <class F, class A, class B>
  static auto alignWith(F f, const platform::HashMap<Key, A>& m, const platform::HashMap<Key, B>& n) {
    return align(m, n).map(std::move(f));
  }
};
template <class Key>
struct Align<platform::HashMapK<Key>> {
  template <class A>
  static platform::HashMap<Key, A> nil() {
    return {};
  }
};
template <class Key>
struct Unalign<platform::HashMapK<Key>> {
  template <class T>
  static auto unalign(const platform::HashMap<Key, T>& x) {
    using A = typename T::left_type;
    using B = typename T::right_type;
    return std::pair(x.mapMaybe([](const T& t) { return t.hasHere() ? std::optional<A>(t.here()) : std::nullopt; }),
                     x.mapMaybe([](const T& t) { return t.hasThere() ? std::optional<B>(t.there()) : std::nullopt; }));
  }
  template <class F, class C>
  static auto unalignWith(F f, const platform::HashMap<Key, C>& x) {
    return unalign(x.map(std::move(f)));
  }
};
template <class Key>
struct Zip<platform::HashMapK<Key>> {
  template <class A, class B>
  static auto zip(const platform::HashMap<Key, A>& m, const platform::HashMap<Key, B>& n) {
    return platform::intersectionWithStrict(detail::MakePair{}, m, n);
  }
  // Every value f(a, b) computed as the map is built.
  template <class F, class A, class B>
  static auto zipWith(F f, const platform::HashMap<Key, A>& m, const platform::HashMap<Key, B>& n) {
    return platform::intersectionWithStrict(std::move(f), m, n);
  }
};
template <class Key>
struct Unzip<platform::HashMapK<Key>> {
  template <class P>
  static auto unzip(const platform::HashMap<Key, P>& x) {
    return std::pair(x.map([](const P& p) { return p.first; }), x.map([](const P& p) { return p.second; }));
  }
  template <class F, class C>
  static auto unzipWith(F f, const platform::HashMap<Key, C>& x) {
    return unzip(x.map(std::move(f)));
  }
};
template <class Key>
struct PairmeshWithIndex<platform::HashMapK<Key>> {
  template <class F, class A, class B>
  static auto ialignWith(F f, const platform::HashMap<Key, A>& m, const platform::HashMap<Key, B>& n) {
    return platform::mapWithKey(std::move(f), Pairmesh<platform::HashMapK<Key>>::align(m, n));
  }
};
template <class Key>
struct ZipWithIndex<platform::HashMapK<Key>> {
  template <class F, class A, class B>
  static auto izipWith(F f, const platform::HashMap<Key, A>& m, const platform::HashMap<Key, B>& n) {
    return platform::intersectionWithKeyStrict(std::move(f), m, n);
  }
};

}  // namespace foundry::data_pairmesh_internal
