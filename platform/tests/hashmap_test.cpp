// The persistent hash map: random operation programs against std::unordered_map (with a key type
// whose hashes collide, too), the canonical shape (same keys, same order), deferred and
// value-evaluating combinations, and the interfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/data/hashmap.hpp>

#include "expect_throw.hpp"

namespace foundry {
namespace hashmap_test {

using platform::Int;

// A key whose hash is one of four values: most keys share a hash with many others.
struct Clash {
  Int v;
  friend bool operator==(const Clash&, const Clash&) = default;
  friend bool operator<(const Clash& a, const Clash& b) { return a.v < b.v; }
};
struct ClashHash {
  std::size_t operator()(const Clash& c) const { return static_cast<std::size_t>(c.v % 4); }
};

}  // namespace hashmap_test

template <>
struct platform::Hashable<hashmap_test::Clash> {
  static Int hashWithSalt(Int salt, const hashmap_test::Clash& c) { return salt ^ (c.v % 4); }
  static Int hash(const hashmap_test::Clash& c) { return c.v % 4; }
};

namespace hashmap_test {

template <class K>
K keyOf(Int k) {
  if constexpr (std::is_same_v<K, Clash>) {
    return Clash{k};
  } else {
    return k;
  }
}

template <class K, class H>
struct Version {
  platform::HashMap<K, Int> map;
  std::unordered_map<K, Int, H> model;
};

template <class K, class H>
::testing::AssertionResult agrees(const Version<K, H>& v) {
  if (!v.map.valid()) return ::testing::AssertionFailure() << "shape broken";
  if (v.map.size() != static_cast<Int>(v.model.size())) return ::testing::AssertionFailure() << "size";
  auto got = v.map.toList();
  std::vector<std::pair<K, Int>> want(v.model.begin(), v.model.end());
  auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
  std::sort(got.begin(), got.end(), byKey);
  std::sort(want.begin(), want.end(), byKey);
  if (got != want) return ::testing::AssertionFailure() << "entries";
  return ::testing::AssertionSuccess();
}

template <class K, class H>
void runPrograms(int programs, Int keys, std::uint64_t seed) {
  using HM = platform::HashMap<K, Int>;
  std::mt19937_64 rng(seed);
  auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int program = 0; program < programs; ++program) {
    std::vector<Version<K, H>> vs{{HM(), {}}};
    int steps = 1 + static_cast<int>(rng() % 40);
    for (int s = 0; s < steps; ++s) {
      const auto& a = vs[pick(vs.size())];
      const auto& b = vs[pick(vs.size())];
      K k = keyOf<K>(static_cast<Int>(rng() % static_cast<std::uint64_t>(keys)));
      Int x = static_cast<Int>(rng() % 1000);
      Version<K, H> next;
      switch (rng() % 10) {
        case 0:
        case 1:
        case 2:
          next.map = a.map.insert(k, x);
          next.model = a.model;
          next.model[k] = x;
          break;
        case 3:
          next.map = a.map.insertWith([](Int n, Int o) { return n - o; }, k, x);
          next.model = a.model;
          if (auto it = next.model.find(k); it != next.model.end()) {
            it->second = x - it->second;
          } else {
            next.model[k] = x;
          }
          break;
        case 4:
        case 5:
          next.map = a.map.delete_(k);
          next.model = a.model;
          next.model.erase(k);
          break;
        case 6:
          next.map = platform::unionWithStrict([](Int p, Int q) { return p * 2 + q; }, a.map, b.map);
          next.model = a.model;
          for (const auto& [bk, bv] : b.model) {
            auto [it, fresh] = next.model.emplace(bk, bv);
            if (!fresh) it->second = it->second * 2 + bv;
          }
          break;
        case 7:
          next.map = platform::intersectionWith([](Int p, Int q) { return p - q; }, a.map, b.map);
          for (const auto& [ak, av] : a.model)
            if (auto it = b.model.find(ak); it != b.model.end()) next.model[ak] = av - it->second;
          break;
        case 8:
          next.map = platform::difference(a.map, b.map);
          for (const auto& [ak, av] : a.model)
            if (!b.model.count(ak)) next.model[ak] = av;
          break;
        default:
          next.map = a.map.filter([](Int v) { return v % 3 != 0; });
          for (const auto& [ak, av] : a.model)
            if (av % 3 != 0) next.model[ak] = av;
          break;
      }
      ASSERT_TRUE(agrees(next)) << "program " << program << " step " << s;
      for (Int probe = 0; probe < keys; probe += 5) {
        K pk = keyOf<K>(probe);
        auto it = next.model.find(pk);
        ASSERT_EQ(next.map.lookup(pk), it == next.model.end() ? std::nullopt : std::optional<Int>(it->second));
      }
      vs.push_back(std::move(next));
    }
    for (const auto& v : vs) ASSERT_TRUE(agrees(v)) << "program " << program << " (old version)";
  }
}

TEST(HashMap, AgreesWithUnorderedMapOverRandomPrograms) {
  runPrograms<Int, std::hash<Int>>(10000, 200, 0x68617368);
}

TEST(HashMap, AgreesWithUnorderedMapWhenHashesCollide) {
  runPrograms<Clash, ClashHash>(2000, 40, 0x636c6173);
}

TEST(HashMap, SameKeysSameShapeAndOrder) {
  using HM = platform::HashMap<Int, Int>;
  HM up, down;
  for (Int i = 0; i < 5000; ++i) up = up.insert(i, i);
  for (Int i = 5000; i-- > 0;) down = down.insert(i, i);
  EXPECT_EQ(up.keys(), down.keys());
  // Deleting keys gives back the shape of never having held them.
  HM thinned = up;
  for (Int i = 0; i < 5000; i += 2) thinned = thinned.delete_(i);
  HM odd;
  for (Int i = 1; i < 5000; i += 2) odd = odd.insert(i, i);
  EXPECT_EQ(thinned.keys(), odd.keys());
  EXPECT_TRUE(thinned.valid());
  EXPECT_EQ(thinned, odd);
  EXPECT_EQ(platform::hash(thinned), platform::hash(odd));
}

TEST(HashMap, EqualityIgnoresTheOrderOfCollidingKeys) {
  using HC = platform::HashMap<Clash, Int>;
  HC a = HC().insert(Clash{1}, 1).insert(Clash{5}, 5).insert(Clash{9}, 9);
  HC b = HC().insert(Clash{9}, 9).insert(Clash{1}, 1).insert(Clash{5}, 5);
  EXPECT_EQ(a, b);
  EXPECT_EQ(platform::hash(a), platform::hash(b));
  EXPECT_NE(a, b.insert(Clash{5}, 6));
  EXPECT_EQ(a.delete_(Clash{5}).delete_(Clash{1}).size(), 1);
  EXPECT_TRUE(a.delete_(Clash{5}).delete_(Clash{1}).valid());
}

// Keys whose hashes are equal keep the order in which they met: two (the pair node) and three
// (a key joining a collision node), in several insertion orders, alone and beside other keys.
TEST(HashMap, CollidingKeysKeepTheOrderInWhichTheyMet) {
  using HC = platform::HashMap<Clash, Int>;
  const std::vector<std::vector<Int>> orders = {{5, 9}, {9, 5}, {1, 5, 9}, {9, 1, 5}, {5, 9, 1, 13}};
  auto collidingKeys = [](const HC& m) {
    std::vector<Int> out;
    for (const Clash& c : m.keys())
      if (c.v % 4 == 1) out.push_back(c.v);
    return out;
  };
  for (const std::vector<Int>& order : orders) {
    HC alone, beside = HC().insert(Clash{2}, 2).insert(Clash{3}, 3);
    for (Int k : order) {
      alone = alone.insert(Clash{k}, k);
      beside = beside.insert(Clash{k}, k);
    }
    EXPECT_EQ(collidingKeys(alone), order);
    EXPECT_EQ(collidingKeys(beside), order);
    // Replacing a value keeps the key where it stands.
    EXPECT_EQ(collidingKeys(alone.insert(Clash{order.front()}, 0)), order);
  }
}

// Displayed as an application: parenthesised at precedence 11 and above.
TEST(HashMap, DisplayIsParenthesisedAsAnApplication) {
  using HM = platform::HashMap<Int, Int>;
  const HM m = HM::fromList({{1, 2}});
  const std::pair<int, const char32_t*> cases[] = {{0, U"fromList [(1,2)]"},
                                                    {10, U"fromList [(1,2)]"},
                                                    {11, U"(fromList [(1,2)])"},
                                                    {12, U"(fromList [(1,2)])"}};
  for (const auto& [d, text] : cases) {
    SCOPED_TRACE(d);
    platform::String out;
    platform::showsPrec(d, m, out);
    EXPECT_EQ(out, text);
  }
  EXPECT_EQ(platform::show(std::optional<HM>(m)), U"Just (fromList [(1,2)])");
}

TEST(HashMap, DeferredAndValueEvaluatingCombinations) {
  using HM = platform::HashMap<Int, Int>;
  HM a = HM::fromList({{1, 1}, {2, 2}});
  HM b = HM::fromList({{2, 0}, {5, 5}});
  auto divide = [](Int x, Int y) -> Int {
    if (y == 0) platform::error(U"divide by zero");
    return x / y;
  };
  // Deferred: the map is built, the value fails where it is examined.
  auto lazy = platform::intersectionWith(divide, a, b);
  EXPECT_EQ(lazy.size(), 1);
  EXPECT_THROW_TEXT(lazy.lookup(2), platform::ErrorCall, U"divide by zero");
  // Value-evaluating: building the map computes every value.
  EXPECT_THROW_TEXT(platform::intersectionWithStrict(divide, a, b), platform::ErrorCall, U"divide by zero");
  EXPECT_THROW_TEXT(platform::unionWithStrict(divide, a, b), platform::ErrorCall, U"divide by zero");
  int calls = 0;
  auto mapped = platform::mapWithKey([&calls](Int k, Int v) {
    ++calls;
    return k * 100 + v;
  }, a);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(mapped.lookup(2), 202);
  EXPECT_EQ(calls, 1);
  auto strict = a.mapStrict([&calls](Int v) {
    ++calls;
    return v;
  });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(strict, a);
}

TEST(HashMap, FoldsAgreeOnOneOrder) {
  using HM = platform::HashMap<platform::String, Int>;
  HM m;
  for (Int i = 0; i < 100; ++i) m = m.insert(platform::show(i), i);
  std::vector<Int> byRight = platform::foldrWithKey(
      [](const platform::String&, Int v, std::vector<Int> acc) {
        acc.insert(acc.begin(), v);
        return acc;
      },
      std::vector<Int>{}, m);
  std::vector<Int> byLeft = platform::foldlWithKey(
      [](std::vector<Int> acc, const platform::String&, Int v) {
        acc.push_back(v);
        return acc;
      },
      std::vector<Int>{}, m);
  EXPECT_EQ(byRight, byLeft);
  EXPECT_EQ(byLeft, m.elems());
  EXPECT_EQ(platform::foldMapWithKey([](const platform::String&, Int v) { return std::vector<Int>{v}; }, m), byLeft);
  auto logged = platform::traverseWithKey(
      [](const platform::String&, Int v) { return std::pair<std::vector<Int>, Int>({v}, v + 1); }, m);
  EXPECT_EQ(logged.first, byLeft);  // effects in the same order
  EXPECT_EQ(logged.second.lookup(U"7"), 8);
  EXPECT_EQ(platform::show(HM::fromList({{U"x", 1}})), U"fromList [(\"x\",1)]");
}

// A traversal with Maybe: the map of the values in the same shape and order, or Nothing from the
// first Nothing on, after which f is called for no entry (a later entry's failure is not met).
TEST(HashMap, TraverseWithMaybeStopsAtTheFirstNothing) {
  using HM = platform::HashMap<Int, Int>;
  HM m;
  for (Int i = 0; i < 3000; ++i) m = m.insert(i, i * 10);
  std::vector<Int> seen;
  auto all = platform::traverseWithKey(
      [&seen](Int k, Int v) {
        seen.push_back(k);
        return std::optional<Int>(v + 1);
      },
      m);
  ASSERT_TRUE(all.has_value());
  EXPECT_TRUE(all->valid());
  EXPECT_EQ(all->size(), 3000);
  EXPECT_EQ(all->keys(), m.keys());  // the same shape: the same order
  EXPECT_EQ(seen, m.keys());         // f called in the map's order
  EXPECT_EQ(all->lookup(1234), 12341);
  // Stopping: the entry at position `stop` of the map's order gives Nothing.
  std::vector<Int> order = m.keys();
  for (std::size_t stop : {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{2999}}) {
    std::size_t calls = 0;
    auto none = platform::traverseWithKey(
        [&](Int k, Int v) -> std::optional<Int> {
          ++calls;
          if (k == order[stop]) return std::nullopt;
          if (calls > stop + 1) platform::error(U"called after the first Nothing");
          return v;
        },
        m);
    EXPECT_FALSE(none.has_value()) << stop;
    EXPECT_EQ(calls, stop + 1) << stop;
  }
  auto empty = platform::traverseWithKey([](Int, Int v) { return std::optional<Int>(v); }, HM());
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->null());
  // Colliding keys: a collision node's entries are walked and rebuilt in their own order.
  using HC = platform::HashMap<Clash, Int>;
  HC c;
  for (Int i = 0; i < 200; ++i) c = c.insert(Clash{i}, i);
  auto cs = platform::traverseWithKey([](const Clash& k, Int v) { return std::optional<Int>(k.v + v); }, c);
  ASSERT_TRUE(cs.has_value());
  EXPECT_TRUE(cs->valid());
  EXPECT_EQ(cs->keys(), c.keys());
  EXPECT_EQ(cs->lookup(Clash{77}), 154);
}

// An `Int` key hashes as the interface defines it (four steps over its 16-bit parts from the
// default salt), on the short path below 2^32 and the whole one above: the map's order follows it.
TEST(HashMap, IntKeysHashAsTheInterfaceHashesThem) {
  auto defined = [](Int k) {
    auto s = static_cast<platform::Word64>(platform::defaultSalt);
    auto v = static_cast<platform::Word64>(k);
    for (int shift = 48; shift >= 0; shift -= 16) s = (s * 0x100000001b3ULL) ^ ((v >> shift) & 0xFFFF);
    return static_cast<Int>(s);
  };
  for (Int k : {Int{0}, Int{1}, Int{-1}, Int{2}, Int{65535}, Int{65536}, Int{-65536}, Int{0x7fffffffffffffff},
                Int{-0x7fffffffffffffff - 1}, Int{0x123456789abcdef}, Int{-0x123456789abcdef}, Int{1} << 32,
                Int{1} << 48, (Int{1} << 47) + 12345, Int{0xffffffff}, Int{0xfffffffe}, Int{0x100000001},
                Int{-0x100000000}, Int{0x7fff0000}, Int{0xabcd1234}})
  {
    EXPECT_EQ(platform::hash(k), defined(k)) << k;
    EXPECT_EQ(platform::hashWithSalt(platform::defaultSalt, k), defined(k)) << k;
  }
}

TEST(HashMap, UnionSharesAndCounts) {
  using HM = platform::HashMap<Int, Int>;
  HM a, b;
  for (Int i = 0; i < 3000; ++i) a = a.insert(i, i);
  for (Int i = 2000; i < 6000; ++i) b = b.insert(i, -i);
  HM u = platform::union_(a, b);
  EXPECT_TRUE(u.valid());
  EXPECT_EQ(u.size(), 6000);
  EXPECT_EQ(u.lookup(2500), 2500);  // the left map's value
  EXPECT_EQ(u.lookup(5000), -5000);
  EXPECT_EQ(platform::union_(a, a), a);
  HM w = platform::unionWith([](Int x, Int y) { return x + y; }, a, a);
  EXPECT_EQ(w.lookup(10), 20);
}

}  // namespace hashmap_test
}  // namespace foundry
