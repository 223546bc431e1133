// `These`, the `Apply` defaults, the persistent `IntMap` (its builds against std::map, an
// out-of-order ascending build, sharing) and the slot merge of the ordered and integer maps
// against a model, with its evaluation and sharing.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include <platform/core/apply.hpp>
#include <platform/core/these.hpp>
#include <platform/data/intmap.hpp>
#include <platform/data/map.hpp>

namespace foundry {
namespace these_intmap_test {

using platform::Int;
using platform::Slot;
using platform::String;
using T = platform::These<int, char>;

TEST(These, ConstructorsAndAccessors) {
  T both(1, 'x');
  EXPECT_TRUE(both.isThese());
  EXPECT_EQ(both.here(), 1);
  EXPECT_EQ(both.there(), 'x');
  EXPECT_TRUE(T::This(2).isThis());
  EXPECT_FALSE(T::This(2).hasThere());
  EXPECT_TRUE(T::That('y').hasThere());
  EXPECT_EQ(T::That('y').kind(), T::Kind::That);
  // The handlers are for the first value alone, the second alone and both. Here the third runs and
  // gives 1 + 10 = 11, while the others would give 0 or 1.
  EXPECT_EQ(both.these([](int) { return 0; }, [](char) { return 1; }, [](int a, char) { return a + 10; }), 11);
}

TEST(These, DisplayOrderAndMappings) {
  using TC = platform::These<int, platform::Char>;
  EXPECT_EQ(platform::show(TC(1, U'x')), U"These 1 'x'");
  // A negative number gets parentheses as an argument, just as the nested value does inside Just
  // on the next line.
  EXPECT_EQ(platform::show(TC::This(-2)), U"This (-2)");
  EXPECT_EQ(platform::show(std::optional<TC>(TC::That(U'y'))), U"Just (That 'y')");
  // The constructor decides before the contents: This, then That, then both. The large 9 and 'z'
  // on the left show that the values do not matter across constructors.
  EXPECT_LT(T::This(9), T::That('a'));
  EXPECT_LT(T::That('z'), T(0, 'a'));
  EXPECT_LT(T(0, 'a'), T(0, 'b'));
  auto m = platform::fmap([](char c) { return c == 'x'; }, T(1, 'x'));
  EXPECT_EQ(m, (platform::These<int, bool>(1, true)));
  // fmap acts on the second value alone, so a This keeps its 3 and changes just its type.
  EXPECT_EQ(platform::fmap([](char) { return 0; }, T::This(3)), (platform::These<int, int>::This(3)));
  EXPECT_EQ(platform::bimap([](int a) { return a + 1; }, [](char c) { return c == 'y'; }, T::That('y')),
            (platform::These<int, bool>::That(true)));
  EXPECT_EQ(platform::toList(T(1, 'x')), std::vector<char>{'x'});
  EXPECT_TRUE(platform::toList(T::This(1)).empty());
}

// A functor whose Apply gives only liftF2: the other three come from the defaults.
template <class A>
struct Box {
  A value;
  friend bool operator==(const Box&, const Box&) = default;
};
// Stands for Box without its element type; the Functor and Apply specialisations below are keyed
// on it.
struct BoxK {
  template <class A>
  using of = Box<A>;
};
}  // namespace these_intmap_test

// Leads from a Box<A> back to BoxK and A. A specialisation must be declared in a namespace that
// encloses its template, so the test's own namespace is closed here and reopened afterwards.
template <class A>
struct platform::KindOf<these_intmap_test::Box<A>> {
  using type = these_intmap_test::BoxK;
  using value = A;
};
template <>
struct platform::Functor<these_intmap_test::BoxK> {
  template <class F, class A>
  static auto fmap(F f, const these_intmap_test::Box<A>& b) {
    // The element type follows the function's result, so mapping may turn a Box<int> into a Box of
    // another type.
    return these_intmap_test::Box<platform::ResultOf<F, A>>{f(b.value)};
  }
};
template <>
struct platform::Apply<these_intmap_test::BoxK> {
  template <class F, class A, class B>
  static auto liftF2(F f, const these_intmap_test::Box<A>& a, const these_intmap_test::Box<B>& b) {
    return these_intmap_test::Box<platform::ResultOf<F, A, B>>{f(a.value, b.value)};
  }
};

namespace these_intmap_test {

TEST(Apply, DefaultsThroughLiftF2) {
  static_assert(platform::IsApply<BoxK>);
  Box<int> a{3};
  Box<char> b{'q'};
  // 'q' matches and counts as 1, so the result is 3 + 1 = 4.
  EXPECT_EQ(platform::liftF2([](int x, char c) { return x + (c == 'q'); }, a, b), Box<int>{4});
  auto fs = Box<std::function<int(int)>>{[](int x) { return x * 2; }};
  EXPECT_EQ(platform::apF(fs, a), Box<int>{6});
  // The boxes have different element types, so keeping the wrong side in this or the next check
  // would not compile.
  EXPECT_EQ(platform::thenF(a, b), Box<char>{'q'});
  EXPECT_EQ(platform::thenLeftF(a, b), Box<int>{3});
}

// A value at hand: evaluated, or deferred and computed without failure.
TEST(Slot, HasValue) {
  EXPECT_TRUE(Slot<int>(1).hasValue());
  auto ok = Slot<int>::defer([] { return 2; });
  // Asking hasValue does not run the computation; the get below does.
  EXPECT_FALSE(ok.hasValue());
  (void)ok.get();
  EXPECT_TRUE(ok.hasValue());
  auto bad = Slot<int>::defer([]() -> int { throw std::runtime_error("no"); });
  EXPECT_THROW((void)bad.get(), std::runtime_error);
  // A failed computation counts as evaluated but has no value, which is where the two questions
  // differ.
  EXPECT_TRUE(bad.isEvaluated());
  EXPECT_FALSE(bad.hasValue());
}

using IM = platform::IntMap<int>;
using Model = std::map<Int, int>;

// std::map iterates in ascending key order, so comparing toList with this also checks the order of
// the keys.
std::vector<std::pair<Int, int>> entries(const Model& m) { return {m.begin(), m.end()}; }

TEST(IntMap, BuildsAgreeWithStdMap) {
  std::mt19937_64 rng(0x696e746d);
  for (int round = 0; round < 50; ++round) {
    // Up to 39 entries are drawn from the 30 keys -15 to 14, so repeated keys are common; an empty
    // list can occur too.
    std::vector<std::pair<Int, int>> xs(rng() % 40);
    Model lastWins;
    for (auto& [k, v] : xs) {
      k = static_cast<Int>(rng() % 30) - 15;
      v = static_cast<int>(rng() % 100);
      // Assignment overwrites, which models the last entry winning; the emplace further down
      // leaves an existing key alone and so models the first.
      lastWins[k] = v;
    }
    IM m = IM::fromList(xs);
    EXPECT_EQ(m.toList(), entries(lastWins));
    EXPECT_TRUE(m.asMap().valid());
    // Out of order (or repeated keys): each key once, its first entry kept, a valid tree.
    Model firstWins;
    for (const auto& [k, v] : xs) firstWins.emplace(k, v);
    IM a = IM::fromDistinctAscList(xs);
    EXPECT_EQ(a.toList(), entries(firstWins));
    EXPECT_TRUE(a.asMap().valid());
    EXPECT_EQ(a.size(), firstWins.size());
  }
}

TEST(IntMap, PersistentAndIterable) {
  IM m = IM::fromDistinctAscList({{-3, 1}, {0, 2}, {7, 3}});
  // insert returns a new map; the checks below show that m still has three entries and no key 4.
  IM n = m.insert(4, 9);
  EXPECT_EQ(m.size(), 3U);
  EXPECT_EQ(n.lookup(4), std::optional<int>(9));
  EXPECT_EQ(m.lookup(4), std::nullopt);
  std::vector<std::pair<Int, int>> seen;
  for (const auto& [k, v] : n) seen.emplace_back(k, v);
  EXPECT_EQ(seen, n.toList());
  EXPECT_EQ(seen.front().first, -3);
  IM same = m;
  EXPECT_EQ(same.asMap().tree(), m.asMap().tree());  // a copy shares the tree
  // Equality goes by contents: this map is built from the same entries in another order.
  EXPECT_EQ(m, IM::fromList({{7, 3}, {0, 2}, {-3, 1}}));
  // mapWithKey computes its values as it builds (the deferred form is the ordered map's).
  int calls = 0;
  auto doubled = platform::mapWithKey([&calls](Int k, int v) { ++calls; return v * 2 + static_cast<int>(k); }, m);
  // Checked before the result is read, so the calls were made during the build. The values are 2 -
  // 3 = -1, 4 + 0 = 4 and 6 + 7 = 13.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(doubled.toList(), (std::vector<std::pair<Int, int>>{{-3, -1}, {0, 4}, {7, 13}}));
}

// The merge keeps every key of either map: "L" + value, "R" + value or both, each deferred.
// Small maps meet in one walk; large ones are split along a's keys first.
template <class MapT>
void checkMerge(std::mt19937_64& rng, bool large) {
  auto draw = [&rng, large] {
    Model model;
    // Small maps draw up to 29 keys from -20 to 39, large ones up to 499 from -20 to 1479.
    // Repeated draws fall together, so a map may be smaller than n, or empty.
    std::size_t n = rng() % (large ? 500 : 30);
    Int range = large ? 1500 : 60;
    for (std::size_t i = 0; i < n; ++i) model[static_cast<Int>(rng() % range) - 20] = static_cast<int>(rng() % 9);
    return model;
  };
  Model ma = draw(), mb = draw();
  // Both map types are built from a platform Map, which lets one template test them.
  MapT a(platform::Map<Int, int>::fromList(entries(ma)));
  MapT b(platform::Map<Int, int>::fromList(entries(mb)));
  int computed = 0;
  auto both = [&computed](const Int&, const Slot<int>& x, const Slot<int>& y) {
    // The slots are captured by value because the body runs after this call has returned. The
    // factor 100 shows the order of the sides: 3 and 5 give 305, swapped they would give 503.
    return Slot<int>::defer([&computed, x, y] { ++computed; return 100 * x.get() + y.get(); });
  };
  auto onlyA = [](const Int&, const Slot<int>& x) { return Slot<int>::defer([x] { return -x.get(); }); };
  auto onlyB = [](const Int&, const Slot<int>& y) { return Slot<int>::defer([y] { return 1000 + y.get(); }); };
  auto merged = platform::mergeSlotsWithKey(both, onlyA, onlyB, a, b);
  Model expected;
  // The model is filled from a first, with shared keys combined; the second loop adds the keys
  // that a lacks.
  for (const auto& [k, v] : ma) expected[k] = mb.count(k) != 0 ? 100 * v + mb.at(k) : -v;
  for (const auto& [k, v] : mb)
    if (ma.count(k) == 0) expected[k] = 1000 + v;
  // Must come before toList, which computes the values. The counter covers just the keys present
  // in both maps.
  EXPECT_EQ(computed, 0);  // nothing examined yet
  EXPECT_EQ(merged.toList(), entries(expected));
  // The ordered map has valid itself, while IntMap is checked through asMap; the branch not taken
  // is never instantiated.
  if constexpr (requires { merged.valid(); }) {
    EXPECT_TRUE(merged.valid());
  } else {
    EXPECT_TRUE(merged.asMap().valid());
  }
}

TEST(MergeSlotsWithKey, AgreesWithModel) {
  std::mt19937_64 rng(0x6d657267);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    // Odd rounds use large maps and even rounds small ones. The generator is shared, so the two
    // map types see different inputs.
    checkMerge<platform::Map<Int, int>>(rng, round % 2 == 1);
    checkMerge<IM>(rng, round % 2 == 1);
  }
}

TEST(MergeSlotsWithKey, EmptySideKeepsTheOtherTree) {
  auto a = platform::Map<Int, int>::fromList({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
  // Hands back the very slot it was given, so nothing in the merge asks for a changed value.
  auto keep = [](const Int&, const Slot<int>& x) { return x; };
  auto both = [](const Int&, const Slot<int>& x, const Slot<int>&) { return x; };
  // The second map is empty, so no key is shared and the combining function has nothing to do.
  auto m = platform::mergeSlotsWithKey(both, keep, keep, a, platform::Map<Int, int>());
  // Same shape: every node of the result has its counterpart's key and size.
  std::vector<std::pair<platform::Map<Int, int>, platform::Map<Int, int>>> todo{{a, m}};
  // Walks both trees in step with an explicit stack of matching subtrees.
  while (!todo.empty()) {
    auto [x, y] = todo.back();
    todo.pop_back();
    ASSERT_EQ(x.size(), y.size());
    auto vx = x.view();
    auto vy = y.view();
    // An assertion that ends the test, because vy is dereferenced below after testing vx alone.
    ASSERT_EQ(vx.has_value(), vy.has_value());
    if (!vx) continue;
    EXPECT_EQ(vx->key, vy->key);
    todo.emplace_back(vx->left, vy->left);
    todo.emplace_back(vx->right, vy->right);
  }
}

}  // namespace these_intmap_test
}  // namespace foundry
