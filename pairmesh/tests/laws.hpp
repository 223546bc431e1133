// The law table: one checker run over random pairs of containers of one tag, whose rows (one
// per implementation) stand in the laws_*_test.cpp units. Containers are compared through their
// (index, element) lists (keyedwalk's `itoList`), held as maps from the index's display, so the
// model is a std::map whatever the container's order. For containers a and b of tag K:
//   align keeps every index of either side once, in the right These constructor (the left
//   projections are a, the right ones b); alignWith is the mapping over align; padZip pads;
//   zip keeps the common indices, zipWith combines them; unzip . zip gives a and b cut to the
//   common indices; unalign . align gives a and b back (where K has Unalign), unalignWith is
//   unalign after the mapping; zip with repeat is the identity up to shape (where K has Repeat);
//   the indexed forms give each element its own index and agree with their defaults.
// Elements are `int`s; indices are compared by their display (`Void` has none).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/show.hpp>
#include <platform/core/these.hpp>

#include "Data/Foldable/WithIndex.hpp"
#include "Data/Pairmesh/Internal.hpp"

namespace foundry::pairmesh_laws {

namespace pm = data_pairmesh_internal;
using platform::Int;
using platform::String;
using T = platform::These<int, int>;
using P = std::pair<int, int>;

template <class I>
String indexText(const I& i) {
  if constexpr (std::is_same_v<I, platform::Void>) {
    FOUNDRY_UNREACHABLE("no index of Void exists");
  } else {
    return platform::show(i);
  }
}

// What the checker compares: index text to element.
template <class X>
using Entries = std::map<String, X>;
template <class X>
using Listed = std::vector<std::pair<String, X>>;
using Pad = std::pair<std::optional<int>, std::optional<int>>;

// One function type per shape, so that each operation is compiled once per row.
using OnThese = std::function<int(const T&)>;
using Combine = std::function<int(const int&, const int&)>;
using Classify = std::function<T(const int&)>;
using Split = std::function<P(const int&)>;

// The container-independent half of the checker, compiled once in laws_model.cpp: the model,
// the functions handed to the operations, and the comparisons.

// The std::map model of two containers' entries.
struct Model {
  Model(Entries<int> left, Entries<int> right);
  Entries<int> ea, eb;
  Entries<T> aligned;  // every index of either side once, in its These constructor
  Entries<P> zipped;   // the common indices
  Entries<int> coded;  // aligned through code
  Entries<int> sums;   // zipped through weigh
  Entries<int> lefts, rights;  // zipped's components
  Entries<int> alignedTagged, zippedTagged;  // "index:element" of aligned and zipped, interned
};

struct Functions {
  OnThese code;       // 3x for This x, 5y for That y, 7x + y for These x y
  Combine weigh;      // 10x + y
  Combine left, right;
  Classify classify;  // These x (-x) for multiples of 3, else This for the even, That for the odd
  Split split;        // (x / 2, x % 2)
};
const Functions& functions();

// The map of a listing, each index once (a repeated index fails).
template <class X>
Entries<X> keyed(Listed<X> listed);
template <class X>
void expectEntries(const char* law, const Entries<X>& got, const Entries<X>& want);
void expectPadded(const Entries<Pad>& padded, const Model& m);
void expectSplit(const Entries<int>& halves, const Entries<int>& rests, const Model& m);
void expectAll7(const Entries<int>& sevens, const Model& m);
void expectOwnIndices(const Entries<int>& at, const Model& m);

// A text's number: the same for equal texts, different for different ones. The indexed
// functions give numbers rather than texts, so that their results hold the element type the
// other operations' results hold.
int intern(const String& text);

#define PAIRMESH_LAWS_ENTRIES(X)                                \
  extern template Entries<X> keyed<X>(Listed<X>);               \
  extern template void expectEntries<X>(const char*, const Entries<X>&, const Entries<X>&);
PAIRMESH_LAWS_ENTRIES(int)
PAIRMESH_LAWS_ENTRIES(T)
PAIRMESH_LAWS_ENTRIES(P)
PAIRMESH_LAWS_ENTRIES(Pad)
#undef PAIRMESH_LAWS_ENTRIES

template <class X, class C>
Entries<X> entries(const C& c) {
  Listed<X> out;
  for (const auto& [i, x] : data_foldable_withindex::itoList(c)) out.emplace_back(indexText(i), x);
  return keyed<X>(std::move(out));
}

// The functions of an index type, one per index type (rows of the same index share them).
template <class I>
const std::function<int(const I&, const T&)>& taggedAlign() {
  static const std::function<int(const I&, const T&)> f = [](const I& i, const T& t) {
    return intern(indexText(i) + U":" + platform::show(t));
  };
  return f;
}
template <class I>
const std::function<int(const I&, const int&, const int&)>& taggedZip() {
  static const std::function<int(const I&, const int&, const int&)> f =
      [](const I& i, const int& x, const int& y) { return intern(indexText(i) + U":" + platform::show(P(x, y))); };
  return f;
}
template <class I>
const std::function<int(const I&)>& ownIndex() {
  static const std::function<int(const I&)> f = [](const I& i) { return intern(indexText(i)); };
  return f;
}

template <class K, class C>
void checkLaws(const C& a, const C& b) {
  using I = pm::Index_t<K>;
  const Functions& fn = functions();
  const Model m(entries<int>(a), entries<int>(b));

  // align and its mapping, padZip.
  auto al = pm::detail::own<K>(pm::align(a, b));
  expectEntries("align", entries<T>(al), m.aligned);
  expectEntries("alignWith", entries<int>(pm::detail::own<K>(pm::alignWith(fn.code, a, b))), m.coded);
  expectPadded(entries<Pad>(pm::detail::own<K>(pm::padZip(a, b))), m);

  // zip truncates to the common indices.
  if constexpr (pm::IsZip<K>) {
    auto zp = pm::detail::own<K>(pm::zip(a, b));
    expectEntries("zip", entries<P>(zp), m.zipped);
    expectEntries("zipWith", entries<int>(pm::detail::own<K>(pm::zipWith(fn.weigh, a, b))), m.sums);
    if constexpr (pm::IsUnzip<K>) {
      auto [l, r] = pm::unzip(zp);
      expectEntries("unzip (left)", entries<int>(pm::detail::own<K>(std::move(l))), m.lefts);
      expectEntries("unzip (right)", entries<int>(pm::detail::own<K>(std::move(r))), m.rights);
      auto [sl, sr] = pm::unzipWith(fn.split, a);
      auto halves = entries<int>(pm::detail::own<K>(std::move(sl)));
      expectSplit(halves, entries<int>(pm::detail::own<K>(std::move(sr))), m);
    }
    // Zip with repeat is the identity up to shape.
    if constexpr (pm::IsRepeat<K>) {
      expectEntries("zip with repeat", entries<int>(pm::detail::own<K>(pm::zipWith(fn.left, a, pm::repeat<K>(7)))), m.ea);
      expectAll7(entries<int>(pm::detail::own<K>(pm::zipWith(fn.right, a, pm::repeat<K>(7)))), m);
    }
  }

  // unalign . align gives both sides back; unalignWith is unalign after the mapping.
  if constexpr (pm::IsUnalign<K>) {
    auto [l, r] = pm::unalign(al);
    expectEntries("unalign . align (left)", entries<int>(l), m.ea);
    expectEntries("unalign . align (right)", entries<int>(r), m.eb);
    auto [cl, cr] = pm::unalignWith(fn.classify, a);
    auto [ml, mr] = pm::unalign(platform::Functor<K>::fmap(fn.classify, a));
    expectEntries("unalignWith (left)", entries<int>(cl), entries<int>(ml));
    expectEntries("unalignWith (right)", entries<int>(cr), entries<int>(mr));
  }

  // The indexed forms pass each element its own index and agree with their defaults.
  if constexpr (pm::IsPairmeshWithIndex<K>) {
    const auto& tagged = taggedAlign<I>();
    expectEntries("ialignWith", entries<int>(pm::detail::own<K>(pm::ialignWith(tagged, a, b))), m.alignedTagged);
    expectEntries("ialignWith's default", entries<int>(pm::detail::own<K>(pm::ialignWithDefault(tagged, a, b))), m.alignedTagged);
  }
  if constexpr (pm::IsZipWithIndex<K>) {
    const auto& tagged = taggedZip<I>();
    expectEntries("izipWith", entries<int>(pm::detail::own<K>(pm::izipWith(tagged, a, b))), m.zippedTagged);
    expectEntries("izipWith's default", entries<int>(pm::detail::own<K>(pm::izipWithDefault(tagged, a, b))), m.zippedTagged);
  }
  if constexpr (pm::IsRepeatWithIndex<K>) {
    const auto& own = ownIndex<I>();
    expectOwnIndices(entries<int>(pm::detail::own<K>(pm::zipWith(fn.right, a, pm::irepeat<K>(own)))), m);
    if constexpr (pm::IsHeldRepeat<K>) {
      // Cut to a's shape: a repetition may be endless.
      expectEntries("irepeat's default", entries<int>(pm::detail::own<K>(pm::zipWith(fn.right, a, pm::irepeat<K>(own)))),
                    entries<int>(pm::detail::own<K>(pm::zipWith(fn.right, a, pm::irepeatDefault<K>(own)))));
    }
  }
}

// Runs the checker over `count` random pairs of a row's containers: make(rng) gives one.
template <class K, class Make>
void row(const char* name, int count, Make make) {
  SCOPED_TRACE(name);
  std::mt19937_64 rng(0x7061726d);
  for (int k = 0; k < count; ++k) {
    SCOPED_TRACE(k);
    auto a = make(rng);
    auto b = make(rng);
    checkLaws<K>(a, b);
    checkLaws<K>(b, a);
    checkLaws<K>(a, a);
  }
}

inline int element(std::mt19937_64& rng) { return static_cast<int>(rng() % 200) - 50; }
inline std::vector<int> elementsOf(std::mt19937_64& rng, std::size_t most) {
  std::vector<int> xs(static_cast<std::size_t>(rng() % (most + 1)));
  for (int& x : xs) x = element(rng);
  return xs;
}
inline std::optional<int> maybeOf(std::mt19937_64& rng) {
  if (rng() % 3 == 0) return std::nullopt;
  return element(rng);
}

}  // namespace foundry::pairmesh_laws
