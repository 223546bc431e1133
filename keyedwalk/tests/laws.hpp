// The law table: one checker run over random containers of one type, whose rows (one per
// implementation) stand in the *_laws_test.cpp units. For a container c of tag K:
//   imap (const f) = fmap f; ifoldMap (const f) = foldMap f; itraverse (const f) = traverse f,
//   with the writer (effects' order) and the optional (failure) applicatives;
//   itoList gives the indices the implementation defines (the row's own list, computed apart);
//   imap g . imap f = imap (g . f) at each index; ifoldr, ifoldl, their primed forms,
//   ifoldMap and ifoldMap' agree with itoList; imapDefault and ifoldMapDefault agree with imap and
//   ifoldMap; a lazy right fold that stops at the first element calls its step once; the searches
//   find what itoList holds.
// Indices are compared by their display (so `Void` needs none) and elements are `int`s.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/show.hpp>

#include "Data/Foldable/WithIndex.hpp"
#include "Data/Traversable/WithIndex.hpp"
#include "WithIndex.hpp"

namespace foundry::laws {

using platform::Int;
using platform::String;
using Log = std::vector<int>;
// Indices as text, with their elements.
using Pairs = std::vector<std::pair<String, int>>;

template <class I>
String indexText(const I& i) {
  if constexpr (std::is_same_v<I, platform::Void>) {
    FOUNDRY_UNREACHABLE("no index of Void exists");
  } else {
    return platform::show(i);
  }
}
template <class I>
Pairs textOf(const std::vector<std::pair<I, int>>& v) {
  Pairs out;
  for (const auto& [i, a] : v) out.emplace_back(indexText(i), a);
  return out;
}

// The elements through the platform's plain Foldable of the tag.
template <class K, class T>
std::vector<int> elements(const T& c) {
  std::vector<int> out = platform::Foldable<K>::foldr(
      [](const int& a, std::vector<int> acc) {
        acc.push_back(a);
        return acc;
      },
      std::vector<int>{}, c);
  return std::vector<int>(out.rbegin(), out.rend());
}

template <class T>
void checkLaws(const T& c, const Pairs& expected) {
  using K = withindex::KindOf_t<T>;
  using I = withindex::Index_t<K>;
  namespace fw = data_foldable_withindex;
  // The functions handed to the operations have one type per shape, so that each operation is
  // compiled once per row however many laws call it.
  using Mapping = std::function<int(const I&, const int&)>;
  using Test = std::function<bool(const I&, const int&)>;
  using ToPairs = std::function<Pairs(const I&, const int&)>;
  using Cons = std::function<Pairs(const I&, const int&, Pairs)>;
  using Snoc = std::function<Pairs(const I&, Pairs, const int&)>;

  // itoList: the row's indices, the plain Foldable's elements.
  Pairs listed = textOf(fw::itoList(c));
  EXPECT_EQ(listed, expected);
  std::vector<int> plain = elements<K>(c);
  ASSERT_EQ(listed.size(), plain.size());
  for (std::size_t k = 0; k < plain.size(); ++k) EXPECT_EQ(listed[k].second, plain[k]);

  // imap (const f) = fmap f; composition at each index.
  auto f = [](int a) { return a * 3 + 1; };
  Mapping constF = [&f](const I&, const int& a) { return f(a); };
  EXPECT_EQ(elements<K>(withindex::imap(constF, c)), elements<K>(platform::Functor<K>::fmap(f, c)));
  Mapping g = [](const I& i, const int& a) { return a - static_cast<int>(indexText(i).size()); };
  Mapping h = [](const I& i, const int& a) { return a * 2 + static_cast<int>(indexText(i).size()); };
  Mapping hg = [&](const I& i, const int& a) { return h(i, g(i, a)); };
  auto indexed = [](const auto& x) { return textOf(data_foldable_withindex::itoList(x)); };
  EXPECT_EQ(indexed(withindex::imap(h, withindex::imap(g, c))), indexed(withindex::imap(hg, c)));
  EXPECT_EQ(indexed(withindex::imapDefault(g, c)), indexed(withindex::imap(g, c)));

  // ifoldMap (const f) = foldMap f, with a monoid that is not commutative.
  auto shown = [](int a) { return platform::show(a) + U","; };
  String byIndexFold = withindex::ifoldMap(
      std::function<String(const I&, const int&)>([&](const I&, const int& a) { return shown(a); }), c);
  String byPlainFold = platform::Foldable<K>::foldr(
      [&](const int& a, String acc) { return shown(a) + acc; }, String(), c);
  EXPECT_EQ(byIndexFold, byPlainFold);
  ToPairs pairText = [](const I& i, const int& a) { return Pairs{{indexText(i), a}}; };
  EXPECT_EQ(withindex::ifoldMap(pairText, c), expected);
  EXPECT_EQ(withindex::ifoldMapPrime(pairText, c), expected);
  EXPECT_EQ(withindex::ifoldMapDefault(pairText, c), expected);

  // The folds agree with itoList.
  Cons cons = [](const I& i, const int& a, Pairs acc) {
    acc.insert(acc.begin(), {indexText(i), a});
    return acc;
  };
  Snoc snoc = [](const I& i, Pairs acc, const int& a) {
    acc.emplace_back(indexText(i), a);
    return acc;
  };
  EXPECT_EQ(withindex::ifoldr(cons, Pairs{}, c), expected);
  EXPECT_EQ(withindex::ifoldrPrime(cons, Pairs{}, c), expected);
  EXPECT_EQ(withindex::ifoldl(snoc, Pairs{}, c), expected);
  EXPECT_EQ(withindex::ifoldlPrime(snoc, Pairs{}, c), expected);
  int steps = 0;
  int first = withindex::ifoldr(
      [&steps](const I&, const int& a, const platform::Lazy<int>&) {
        ++steps;
        return a;
      },
      -1, c);
  EXPECT_EQ(steps, expected.empty() ? 0 : 1);
  if (!expected.empty()) {
    EXPECT_EQ(first, expected.front().second);
  }

  // itraverse (const f) = traverse f: the writer's log shows the effects' order (and, for
  // itraverse, the index each effect was given).
  auto write = [](int a) { return std::pair<Log, int>(Log{a}, a + 1); };
  auto [logI, outI] = withindex::itraverse(
      [](const I& i, const int& a) { return std::pair<Pairs, int>(Pairs{{indexText(i), a}}, a + 1); }, c);
  auto [logP, outP] = platform::Traversable<K>::template traverse<platform::PairK<Log>>(write, c);
  EXPECT_EQ(logI, expected);
  ASSERT_EQ(logI.size(), logP.size());
  for (std::size_t k = 0; k < logP.size(); ++k) EXPECT_EQ(logI[k].second, logP[k]);
  EXPECT_EQ(elements<K>(outI), elements<K>(outP));
  auto maybe = [](int a) { return a % 7 == 3 ? platform::Maybe<int>() : platform::Just(a * 2); };
  auto mI = withindex::itraverse([&](const I&, const int& a) { return maybe(a); }, c);
  auto mP = platform::Traversable<K>::template traverse<platform::MaybeK>(maybe, c);
  ASSERT_EQ(mI.has_value(), mP.has_value());
  if (mI) {
    EXPECT_EQ(elements<K>(*mI), elements<K>(*mP));
  }

  // The searches find what itoList holds.
  if (!expected.empty()) {
    const auto& last = expected.back();
    Test isLast = [&](const I& i, const int& a) { return indexText(i) == last.first && a == last.second; };
    auto found = fw::ifind(isLast, c);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(indexText(found->first), last.first);
  }
  EXPECT_FALSE(fw::iany(Test([](const I&, const int& a) { return a < -1000; }), c));
  EXPECT_TRUE(fw::iall(Test([](const I&, const int& a) { return a > -1000; }), c));
}

// Runs the checker over `count` random containers of a row: make(rng) gives a container and its
// expected (index, element) list.
template <class Make>
void row(const char* name, int count, Make make) {
  SCOPED_TRACE(name);
  std::mt19937_64 rng(0x6c617773);
  for (int k = 0; k < count; ++k) {
    auto [c, expected] = make(rng);
    SCOPED_TRACE(k);
    checkLaws(c, expected);
  }
}

// Random elements and sizes.
inline int element(std::mt19937_64& rng) { return static_cast<int>(rng() % 200) - 50; }
inline std::vector<int> elementsOf(std::mt19937_64& rng, std::size_t most) {
  std::vector<int> xs(static_cast<std::size_t>(rng() % (most + 1)));
  for (int& x : xs) x = element(rng);
  return xs;
}
// The positions 0 .. n - 1 of a list of elements, as expected pairs (from offset o).
inline Pairs positions(const std::vector<int>& xs, Int o = 0) {
  Pairs out;
  for (std::size_t k = 0; k < xs.size(); ++k) out.emplace_back(platform::show(o + static_cast<Int>(k)), xs[k]);
  return out;
}

// Either indices of two parts.
using Either = platform::Either<Int, Int>;
// Nested lists and the pairs (outer, inner) of their positions.
inline std::pair<std::vector<std::vector<int>>, Pairs> nested(std::mt19937_64& rng) {
  std::vector<std::vector<int>> outer(static_cast<std::size_t>(rng() % 5));
  Pairs expected;
  for (std::size_t i = 0; i < outer.size(); ++i) {
    outer[i] = elementsOf(rng, 4);
    for (std::size_t j = 0; j < outer[i].size(); ++j)
      expected.emplace_back(platform::show(std::pair<Int, Int>(static_cast<Int>(i), static_cast<Int>(j))), outer[i][j]);
  }
  return {outer, expected};
}
// Two lists and the positions of the first as Left, of the second as Right.
inline std::pair<std::pair<std::vector<int>, std::vector<int>>, Pairs> sides(std::mt19937_64& rng) {
  auto xs = elementsOf(rng, 6);
  auto ys = elementsOf(rng, 6);
  Pairs expected;
  for (std::size_t k = 0; k < xs.size(); ++k) expected.emplace_back(platform::show(Either(platform::Left(static_cast<Int>(k)))), xs[k]);
  for (std::size_t k = 0; k < ys.size(); ++k) expected.emplace_back(platform::show(Either(platform::Right(static_cast<Int>(k)))), ys[k]);
  return {{xs, ys}, expected};
}
inline Pairs rightsOf(const std::vector<int>& ys) {
  Pairs out;
  for (std::size_t k = 0; k < ys.size(); ++k) out.emplace_back(platform::show(Either(platform::Right(static_cast<Int>(k)))), ys[k]);
  return out;
}

}  // namespace foundry::laws
