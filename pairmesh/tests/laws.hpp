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

namespace pairmesh_laws {

namespace pm = data_pairmesh_internal;
using platform::Int;
using platform::String;
using T = platform::These<int, int>;
using P = std::pair<int, int>;

template <class I>
String indexText(const I& i) {
  if constexpr (std::is_same_v<I, platform::Void>) {
    PLATFORM_UNREACHABLE("no index of Void exists");
  } else {
    return platform::show(i);
  }
}

// Index text to element, each index once.
template <class X, class C>
std::map<String, X> entries(const C& c) {
  std::map<String, X> out;
  for (const auto& [i, x] : data_foldable_withindex::itoList(c)) {
    bool fresh = out.emplace(indexText(i), x).second;
    EXPECT_TRUE(fresh) << "an index appears twice";
  }
  return out;
}

template <class K, class C>
void checkLaws(const C& a, const C& b) {
  using I = pm::Index_t<K>;
  // One function type per shape, so that each operation is compiled once per row.
  using OnThese = std::function<int(const T&)>;
  using Combine = std::function<int(const int&, const int&)>;
  using Classify = std::function<T(const int&)>;
  using Split = std::function<P(const int&)>;
  using IAlign = std::function<String(const I&, const T&)>;
  using IZip = std::function<String(const I&, const int&, const int&)>;

  auto ea = entries<int>(a);
  auto eb = entries<int>(b);
  std::map<String, T> aligned;
  std::map<String, P> zipped;
  for (const auto& [k, x] : ea) {
    auto it = eb.find(k);
    if (it == eb.end()) {
      aligned.emplace(k, T::This(x));
    } else {
      aligned.emplace(k, T(x, it->second));
      zipped.emplace(k, P(x, it->second));
    }
  }
  for (const auto& [k, y] : eb)
    if (ea.count(k) == 0) aligned.emplace(k, T::That(y));
  auto cut = [&zipped](bool left) {
    std::map<String, int> out;
    for (const auto& [k, p] : zipped) out.emplace(k, left ? p.first : p.second);
    return out;
  };
  auto code = [](const T& t) {
    return t.these([](int x) { return 3 * x; }, [](int y) { return 5 * y; }, [](int x, int y) { return 7 * x + y; });
  };

  // align and its mapping, padZip.
  auto al = pm::detail::own<K>(pm::align(a, b));
  EXPECT_EQ(entries<T>(al), aligned);
  std::map<String, int> coded;
  for (const auto& [k, t] : aligned) coded.emplace(k, code(t));
  EXPECT_EQ(entries<int>(pm::detail::own<K>(pm::alignWith(OnThese(code), a, b))), coded);
  using Pad = std::pair<std::optional<int>, std::optional<int>>;
  auto padded = entries<Pad>(pm::detail::own<K>(pm::padZip(a, b)));
  ASSERT_EQ(padded.size(), aligned.size());
  for (const auto& [k, t] : aligned) {
    EXPECT_EQ(padded[k].first.has_value(), t.hasHere());
    EXPECT_EQ(padded[k].second.has_value(), t.hasThere());
  }

  // zip truncates to the common indices.
  if constexpr (pm::IsZip<K>) {
    auto zp = pm::detail::own<K>(pm::zip(a, b));
    EXPECT_EQ(entries<P>(zp), zipped);
    std::map<String, int> sums;
    for (const auto& [k, p] : zipped) sums.emplace(k, p.first * 10 + p.second);
    Combine weigh = [](const int& x, const int& y) { return x * 10 + y; };
    EXPECT_EQ(entries<int>(pm::detail::own<K>(pm::zipWith(weigh, a, b))), sums);
    if constexpr (pm::IsUnzip<K>) {
      auto [l, r] = pm::unzip(zp);
      EXPECT_EQ(entries<int>(pm::detail::own<K>(std::move(l))), cut(true));
      EXPECT_EQ(entries<int>(pm::detail::own<K>(std::move(r))), cut(false));
      Split split = [](const int& x) { return P(x / 2, x % 2); };
      auto [sl, sr] = pm::unzipWith(split, a);
      auto halves = entries<int>(pm::detail::own<K>(std::move(sl)));
      auto rests = entries<int>(pm::detail::own<K>(std::move(sr)));
      ASSERT_EQ(halves.size(), ea.size());
      for (const auto& [k, x] : ea) EXPECT_EQ(halves[k] * 2 + rests[k], x);
    }
    // Zip with repeat is the identity up to shape.
    if constexpr (pm::IsRepeat<K>) {
      Combine left = [](const int& x, const int&) { return x; };
      Combine right = [](const int&, const int& y) { return y; };
      EXPECT_EQ(entries<int>(pm::detail::own<K>(pm::zipWith(left, a, pm::repeat<K>(7)))), ea);
      auto sevens = entries<int>(pm::detail::own<K>(pm::zipWith(right, a, pm::repeat<K>(7))));
      ASSERT_EQ(sevens.size(), ea.size());
      for (const auto& [k, y] : sevens) EXPECT_EQ(y, 7);
    }
  }

  // unalign . align gives both sides back; unalignWith is unalign after the mapping.
  if constexpr (pm::IsUnalign<K>) {
    auto [l, r] = pm::unalign(al);
    EXPECT_EQ(entries<int>(l), ea);
    EXPECT_EQ(entries<int>(r), eb);
    Classify classify = [](const int& x) {
      if (x % 3 == 0) return T(x, -x);
      return x % 2 == 0 ? T::This(x) : T::That(x);
    };
    auto [cl, cr] = pm::unalignWith(classify, a);
    auto [ml, mr] = pm::unalign(platform::Functor<K>::fmap(classify, a));
    EXPECT_EQ(entries<int>(cl), entries<int>(ml));
    EXPECT_EQ(entries<int>(cr), entries<int>(mr));
  }

  // The indexed forms pass each element its own index and agree with their defaults.
  if constexpr (pm::IsPairmeshWithIndex<K>) {
    IAlign tagged = [](const I& i, const T& t) { return indexText(i) + U":" + platform::show(t); };
    std::map<String, String> expected;
    for (const auto& [k, t] : aligned) expected.emplace(k, k + U":" + platform::show(t));
    EXPECT_EQ(entries<String>(pm::detail::own<K>(pm::ialignWith(tagged, a, b))), expected);
    EXPECT_EQ(entries<String>(pm::detail::own<K>(pm::ialignWithDefault(tagged, a, b))), expected);
  }
  if constexpr (pm::IsZipWithIndex<K>) {
    IZip tagged = [](const I& i, const int& x, const int& y) {
      return indexText(i) + U":" + platform::show(P(x, y));
    };
    std::map<String, String> expected;
    for (const auto& [k, p] : zipped) expected.emplace(k, k + U":" + platform::show(p));
    EXPECT_EQ(entries<String>(pm::detail::own<K>(pm::izipWith(tagged, a, b))), expected);
    EXPECT_EQ(entries<String>(pm::detail::own<K>(pm::izipWithDefault(tagged, a, b))), expected);
  }
  if constexpr (pm::IsRepeatWithIndex<K>) {
    using IRep = std::function<String(const I&)>;
    using Second = std::function<String(const int&, const String&)>;
    IRep own = [](const I& i) { return indexText(i); };
    Second second = [](const int&, const String& s) { return s; };
    auto at = entries<String>(pm::detail::own<K>(pm::zipWith(second, a, pm::irepeat<K>(own))));
    ASSERT_EQ(at.size(), ea.size());
    for (const auto& [k, s] : at) EXPECT_EQ(s, k);
    if constexpr (pm::IsHeldRepeat<K>) {
      EXPECT_EQ(entries<String>(pm::irepeat<K>(own)), entries<String>(pm::irepeatDefault<K>(own)));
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

}  // namespace pairmesh_laws
