// The persistent ordered map: random operation programs against std::map, the balance and order
// invariants after every step, old versions unchanged, deferred values, the set operations and
// the joins, and the interfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/data/map.hpp>

#include "expect_throw.hpp"

namespace foundry::map_test {

using platform::Int;
using M = platform::Map<Int, Int>;
using Model = std::map<Int, Int>;

// std::map iterates in ascending key order, so this vector can be compared directly with toList,
// and a wrong order fails as surely as a wrong entry.
std::vector<std::pair<Int, Int>> entries(const Model& m) { return {m.begin(), m.end()}; }

// One version of a program: the map and what std::map says it holds.
struct Version {
  // The two members must be changed by matching operations, since agrees compares one against the
  // other.
  M map;
  Model model;
};

::testing::AssertionResult agrees(const Version& v) {
  // The invariants are tested before the contents, so a badly shaped tree is reported as such and
  // not as a wrong size or a wrong list. The first check that fails names the message.
  if (!v.map.valid()) return ::testing::AssertionFailure() << "invariants broken";
  if (v.map.size() != static_cast<Int>(v.model.size())) return ::testing::AssertionFailure() << "size";
  if (v.map.toList() != entries(v.model)) return ::testing::AssertionFailure() << "entries";
  return ::testing::AssertionSuccess();
}

// 10^4 programs of up to 40 steps over keys 0..63; each step takes a random earlier version (and
// for the binary operations a second one), so sharing between versions is exercised, and checks
// the result. At the end every version must still hold what it held.
TEST(Map, AgreesWithStdMapOverRandomPrograms) {
  // The seed is fixed and everything random is drawn from this one generator, so a failing program
  // and step number come up again on the next run. Adding or removing a draw changes all programs
  // after it.
  std::mt19937_64 rng(0x6b657965);
  // n must not be zero, as the remainder would be undefined; the list of versions meets this by
  // starting with the empty map.
  auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
  for (int program = 0; program < 10000; ++program) {
    std::vector<Version> vs{{M(), Model()}};
    int steps = 1 + static_cast<int>(rng() % 40);
    for (int s = 0; s < steps; ++s) {
      // Both are drawn from all versions so far, so a and b can be the same one, which also tests
      // the binary operations on a map combined with itself.
      const Version& a = vs[pick(vs.size())];
      const Version& b = vs[pick(vs.size())];
      Int k = static_cast<Int>(rng() % 64);
      Int x = static_cast<Int>(rng() % 1000);
      Version next;
      // Three of the twelve outcomes insert, which lets maps grow against the operations that
      // shrink them. In the cases that do not start from a copy of a.model, next.model begins
      // empty and is filled entry by entry.
      switch (rng() % 12) {
        case 0:
        case 1:
        case 2:
          next.map = a.map.insert(k, x);
          next.model = a.model;
          next.model[k] = x;
          break;
        case 3:
          // The combining function gets the new value first and the old one second. Subtraction
          // exposes a swap: inserting 8 over a stored 5 must give 3, not -3.
          next.map = a.map.insertWith([](Int n, Int o) { return n - o; }, k, x);
          next.model = a.model;
          if (auto it = next.model.find(k); it != next.model.end()) {
            it->second = x - it->second;
          } else {
            next.model[k] = x;
          }
          break;
        case 4:
          next.map = a.map.delete_(k);
          next.model = a.model;
          next.model.erase(k);
          break;
        case 5:
          next.map = platform::union_(a.map, b.map);
          next.model = a.model;
          // A range insert into std::map leaves keys that are already present alone, so a's value
          // wins on a shared key, as it must in union_.
          next.model.insert(b.model.begin(), b.model.end());
          break;
        case 6:
          // Weighting one side makes the argument order visible: values 3 from a and 4 from b give
          // 10, while swapped arguments would give 11.
          next.map = platform::unionWith([](Int p, Int q) { return p * 2 + q; }, a.map, b.map);
          next.model = a.model;
          for (auto [bk, bv] : b.model) {
            auto [it, fresh] = next.model.emplace(bk, bv);
            if (!fresh) it->second = it->second * 2 + bv;
          }
          break;
        case 7:
          next.map = platform::intersectionWith([](Int p, Int q) { return p - q; }, a.map, b.map);
          for (auto [ak, av] : a.model)
            if (auto it = b.model.find(ak); it != b.model.end()) next.model[ak] = av - it->second;
          break;
        case 8:
          next.map = platform::difference(a.map, b.map);
          for (auto [ak, av] : a.model)
            if (!b.model.count(ak)) next.model[ak] = av;
          break;
        case 9: {
          // Neither half holds k itself, hence the strict comparisons in the model: splitting keys
          // 3, 5, 9 at 5 gives {3} and {9}. One half is picked at random to become the new
          // version.
          auto [lo, hi] = a.map.split(k);
          bool low = rng() % 2 == 0;
          next.map = low ? lo : hi;
          for (auto [ak, av] : a.model)
            if (low ? ak < k : ak > k) next.model[ak] = av;
          break;
        }
        case 10:
          // Values can be negative by now, and the C++ remainder then is negative too. Comparing
          // with zero still works: a sum of -4 leaves -1 and the entry is kept.
          next.map = a.map.filterWithKey([](Int key, Int v) { return (key + v) % 3 != 0; });
          for (auto [ak, av] : a.model)
            if ((ak + av) % 3 != 0) next.model[ak] = av;
          break;
        default:
          // The three functions treat shared keys, keys found just in a, and keys found just in b.
          // With a = {1:5, 2:6, 3:7} and b = {1:1, 2:2, 4:4}, key 1 is dropped as odd, 2 becomes
          // 8, 3 stays 7 and 4 becomes -4.
          next.map = platform::mergeWithKey(
              [](Int key, Int p, Int q) { return key % 2 == 0 ? std::optional<Int>(p + q) : std::nullopt; },
              [](const M& only) { return only; },
              [](const M& only) { return only.map([](Int v) { return -v; }); }, a.map, b.map);
          for (auto [ak, av] : a.model) {
            auto it = b.model.find(ak);
            if (it == b.model.end()) {
              next.model[ak] = av;
            } else if (ak % 2 == 0) {
              next.model[ak] = av + it->second;
            }
          }
          for (auto [bk, bv] : b.model)
            if (!a.model.count(bk)) next.model[bk] = -bv;
          break;
      }
      ASSERT_TRUE(agrees(next)) << "program " << program << " step " << s;
      // Looks up the ten keys 0, 7, up to 63, present or not, because toList walks the whole tree
      // and would not show a search that turns the wrong way.
      for (Int probe = 0; probe < 64; probe += 7) {
        auto it = next.model.find(probe);
        ASSERT_EQ(next.map.lookup(probe), it == next.model.end() ? std::nullopt : std::optional<Int>(it->second));
      }
      // This has to stay the last step: push_back may move the vector's storage, after which the
      // references a and b would dangle.
      vs.push_back(std::move(next));
    }
    // Rechecks the versions once all steps are done, since an operation that wrote into a shared
    // node would damage an older map and not necessarily its own result.
    for (const Version& v : vs) ASSERT_TRUE(agrees(v)) << "program " << program << " (old version)";
  }
}

TEST(Map, JoinsKeepOrderAndBalance) {
  // link and link2 of maps of very different sizes rebalance along one spine.
  M big;
  for (Int i = 0; i < 1000; ++i) big = big.insert(i, i);
  M small = M::fromList({{2000, 1}});
  // The separating key has to lie strictly between the two maps, here 999 < 1500 < 2000. The
  // result has 1000 + 1 + 1 entries.
  M joined = M::link(1500, platform::Slot<Int>(7), big, small);
  EXPECT_TRUE(joined.valid());
  EXPECT_EQ(joined.size(), 1002);
  EXPECT_EQ(joined.lookup(1500), 7);
  M glued = M::link2(small, M());
  EXPECT_EQ(glued.toList(), small.toList());
  // link2 joins without a middle entry, and again the left keys must all lie below the right ones:
  // 1000 + 2 entries.
  M glued2 = M::link2(big, M::fromList({{5000, 5}, {6000, 6}}));
  EXPECT_TRUE(glued2.valid());
  EXPECT_EQ(glued2.size(), 1002);
  // Splitting at the key that link put in must give back the entries of both original maps, with
  // the middle value on its own.
  auto [lo, at, hi] = joined.splitLookup(1500);
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->get(), 7);
  EXPECT_EQ(lo.toList(), big.toList());
  EXPECT_EQ(hi.toList(), small.toList());
  // Key 1499 is absent, so nothing is taken out and the two sides together keep all 1002 entries:
  // 1000 below, and 1500 and 2000 above.
  auto [lo2, none, hi2] = joined.splitLookup(1499);
  EXPECT_FALSE(none.has_value());
  EXPECT_EQ(lo2.size() + hi2.size(), 1002);
}

TEST(Map, FromDistinctAscListIsBalanced) {
  std::vector<std::pair<Int, Int>> xs;
  for (Int i = 0; i < 10000; ++i) xs.emplace_back(i * 2, i);
  // The input is strictly ascending, 0, 2, 4 up to 19998, as the function's name requires of its
  // caller.
  M m = M::fromDistinctAscList(xs);
  EXPECT_TRUE(m.valid());
  EXPECT_EQ(m.toList(), xs);
}

TEST(Map, MappedValuesAreComputedWhenExamined) {
  int calls = 0;
  M m = M::fromList({{1, 10}, {2, 20}, {3, 30}});
  // The function holds a reference to calls and runs later, at a lookup, so calls has to outlive
  // any examination of mapped.
  auto mapped = platform::mapWithKey([&calls](Int k, Int v) {
    ++calls;
    return k + v;
  }, m);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(mapped.size(), 3);  // keys and shape are there at once
  EXPECT_EQ(mapped.lookup(2), 22);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(mapped.lookup(2), 22);  // computed once
  EXPECT_EQ(calls, 1);
  auto strict = platform::mapWithKeyStrict([&calls](Int k, Int v) {
    ++calls;
    return k * v;
  }, m);
  // One call came from the lookup above and three from the strict map, one per entry, all made
  // before strict is looked at.
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(strict.lookup(3), 90);
}

TEST(Map, AFailingValueFailsOnlyWhereItIsExamined) {
  M a = M::fromList({{1, 1}, {2, 2}});
  M b = M::fromList({{2, 0}, {5, 5}});
  auto z = platform::intersectionWith([](Int x, Int y) -> Int {
    if (y == 0) platform::error(U"divide by zero");
    return x / y;
  }, a, b);
  // Key 2 is the one key both maps have. Its value would be 2 / 0, yet size and member answer from
  // the keys and do not raise.
  EXPECT_EQ(z.size(), 1);
  EXPECT_TRUE(z.member(2));
  EXPECT_THROW_TEXT(z.lookup(2), platform::ErrorCall, U"divide by zero");
  EXPECT_THROW_TEXT(z.lookup(2), platform::ErrorCall, U"divide by zero");  // raised again
}

TEST(Map, FoldsTraversalsAndDisplay) {
  using SM = platform::Map<platform::String, Int>;
  SM m = SM::fromList({{U"b", 2}, {U"a", 1}, {U"c", 3}});
  EXPECT_EQ(platform::show(m), U"fromList [(\"a\",1),(\"b\",2),(\"c\",3)]");
  EXPECT_EQ(platform::show(platform::Just(SM())), U"Just (fromList [])");
  platform::String keys = platform::foldrWithKey(
      [](const platform::String& k, Int, platform::String acc) { return k + acc; }, platform::String(), m);
  EXPECT_EQ(keys, U"abc");
  // The fold starts at the smallest key: 0, then 1, then 12, then 123. Another order would arrange
  // the digits differently.
  Int left = platform::foldlWithKey([](Int acc, const platform::String&, Int v) { return acc * 10 + v; }, Int{0}, m);
  EXPECT_EQ(left, 123);
  EXPECT_EQ(platform::foldMapWithKey([](const platform::String& k, Int) { return k; }, m), U"abc");
  // A step taking the rest deferred ends the walk where it stops forcing it.
  int steps = 0;
  Int firstOver1 = platform::foldrWithKey(
      [&steps](const platform::String&, Int v, const platform::Lazy<Int>& rest) {
        ++steps;
        return v > 1 ? v : rest.force();
      },
      Int{-1}, m);
  // The walk sees 1 at "a" and forces the rest, then sees 2 at "b" and returns without forcing, so
  // "c" is not visited and steps is 2.
  EXPECT_EQ(firstOver1, 2);
  EXPECT_EQ(steps, 2);
  auto t = platform::traverseWithKey([](const platform::String& k, Int v) {
    return k == U"b" ? platform::Maybe<Int>() : platform::Just(v);
  }, m);
  // The empty result at "b" makes the whole traversal empty, although "a" and "c" gave values.
  EXPECT_FALSE(t.has_value());
  // The writer computation's log shows the order of the effects: ascending keys.
  auto logged = platform::traverseWithKey(
      [](const platform::String& k, Int v) { return std::pair<platform::String, Int>(k, v * 2); }, m);
  EXPECT_EQ(logged.first, U"abc");
  EXPECT_EQ(logged.second.toList(), (std::vector<std::pair<platform::String, Int>>{{U"a", 2}, {U"b", 4}, {U"c", 6}}));
  EXPECT_EQ(platform::toList(platform::fmap([](Int v) { return v + 1; }, m)), (std::vector<Int>{2, 3, 4}));
  EXPECT_EQ(platform::sum(m), 6);
}

TEST(Map, EqualityOrderingAndHashing) {
  M a = M::fromList({{1, 1}, {2, 2}});
  // The same entries go in in the opposite order, so equality and hash have to follow from the
  // entries and not from how the tree was built.
  M b = M().insert(2, 2).insert(1, 1);
  EXPECT_EQ(a, b);
  EXPECT_EQ(platform::hash(a), platform::hash(b));
  EXPECT_NE(a, a.insert(3, 3));
  EXPECT_LT(a, a.insert(3, 3));           // a prefix orders first
  EXPECT_LT(a, M::fromList({{1, 2}}));    // then values decide
  EXPECT_LT(M::fromList({{0, 9}}), M::fromList({{1, 0}}));  // keys before values
  EXPECT_EQ(a.lookupMin(), (std::pair<Int, Int>{1, 1}));
  EXPECT_EQ(a.lookupMax(), (std::pair<Int, Int>{2, 2}));
  EXPECT_FALSE(M().lookupMin().has_value());
}

// The least and greatest entries at every depth: maps of 1 to 300 keys, built ascending,
// descending and from a shuffled order, so the extreme entry lies at every level of the tree.
TEST(Map, LookupMinAndMaxReachTheBottomOfEveryShape) {
  std::mt19937 gen(0x6d696e6d);
  for (Int n = 1; n <= 300; ++n) {
    std::vector<Int> keys;
    // Keys run 7, 10, 13 and so on, and the value stored later is the negated key, so an extreme
    // key returned with another entry's value is caught. For n = 3 the greatest entry is 13 with
    // -13.
    for (Int k = 0; k < n; ++k) keys.push_back(3 * k + 7);
    std::vector<Int> shuffled = keys;
    std::shuffle(shuffled.begin(), shuffled.end(), gen);
    M up, down, mixed;
    for (Int k : keys) up = up.insert(k, -k);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) down = down.insert(*it, -*it);
    for (Int k : shuffled) mixed = mixed.insert(k, -k);
    const std::pair<Int, Int> least{7, -7}, greatest{3 * (n - 1) + 7, -(3 * (n - 1) + 7)};
    for (const M* m : {&up, &down, &mixed}) {
      SCOPED_TRACE(n);
      EXPECT_EQ(m->lookupMin(), least);
      EXPECT_EQ(m->lookupMax(), greatest);
    }
  }
}

TEST(Map, LargeMapsDieWithoutNesting) {
  M m;
  // Each assignment releases the previous version, which shares most of its nodes with the new
  // one, so this also exercises destroying maps that are partly shared.
  for (Int i = 0; i < 200000; ++i) m = m.insert(i, i);
  EXPECT_TRUE(m.valid());
  M n = m.map([](Int v) { return v + 1; });
  // Drops the old map while n is still in use, so n has to keep alive by itself whatever its
  // values need. The lookup then gives 199999 + 1.
  m = M();
  EXPECT_EQ(n.lookup(199999), 200000);
}

}  // namespace foundry::map_test
