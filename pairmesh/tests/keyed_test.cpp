// Map, IntMap and HashMap: edge cases, the merge against a std::map model on larger
// random maps (with the tree's invariants), what the merge shares and when values are computed,
// failing functions, colliding hashes and the hash merge's internal error.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include <platform/data/hashmap.hpp>
#include <platform/data/intmap.hpp>
#include <platform/data/map.hpp>
#include <platform/numeric/hashable.hpp>

#include "Data/Pairmesh/Internal.hpp"

namespace foundry {
namespace keyed_test {

using namespace data_pairmesh_internal;
using platform::Int;
using platform::These;
using M = platform::Map<Int, char>;
using T = These<char, char>;

// The merged keys come out ascending whichever operand held them, and each value records its
// origin: This for the left map only, That for the right only, both when the key is shared.
TEST(MapAlign, ByKeyAscending) {
  M m = M::fromList({{1, 'a'}, {3, 'c'}});
  M n = M::fromList({{2, 'x'}, {3, 'y'}});
  EXPECT_EQ(align(m, n).toList(), (std::vector<std::pair<Int, T>>{{1, T::This('a')}, {2, T::That('x')}, {3, T('c', 'y')}}));
  // Swapping the operands leaves the key order alone but turns each This into That and reverses
  // the shared pair.
  EXPECT_EQ(align(n, m).toList(), (std::vector<std::pair<Int, T>>{{1, T::That('a')}, {2, T::This('x')}, {3, T('y', 'c')}}));
  EXPECT_EQ(align(M(), n).toList(), (std::vector<std::pair<Int, T>>{{2, T::That('x')}, {3, T::That('y')}}));
  auto [l, r] = unalign(align(m, n));
  EXPECT_EQ(l, m);
  EXPECT_EQ(r, n);
  auto [el, er] = unalign(platform::Map<Int, T>());
  EXPECT_TRUE(el.null() && er.null());
  // Zip keeps only shared keys, so two non-empty maps with disjoint keys give an empty map.
  EXPECT_TRUE(zip(M::fromList({{1, 'a'}}), M::fromList({{2, 'b'}})).null());
  EXPECT_EQ(zip(M::fromList({{1, 'a'}, {2, 'b'}}), M::fromList({{2, 'y'}, {5, 'z'}})).toList(),
            (std::vector<std::pair<Int, std::pair<char, char>>>{{2, {'b', 'y'}}}));
  // The function receives the key as well as the values: with 'a' as 97 this gives 1 * 1000 + 97 *
  // 10 + 1 = 1971.
  auto ia = ialignWith([](Int k, const T& t) { return k * 1000 + t.here() * 10 + (t.hasThere() ? 1 : 0); },
                       M::fromList({{1, 'a'}}), M::fromList({{1, 'y'}}));
  EXPECT_EQ(ia.lookup(1), std::optional<Int>(1000 + 'a' * 10 + 1));
  auto iz = izipWith([](Int k, char a, char b) { return k + a - b; }, M::fromList({{1, 'a'}}), M::fromList({{1, 'a'}}));
  EXPECT_EQ(iz.lookup(1), std::optional<Int>(1));
}

// The shape of a map: each node's key and size, left to right.
template <class K, class V>
std::vector<std::pair<K, Int>> shape(const platform::Map<K, V>& m) {
  // An explicit stack replaces recursion. A node is emitted before its subtrees, so a root 2 over
  // leaves 1 and 3 gives (2, 3), (1, 1), (3, 1).
  std::vector<std::pair<K, Int>> out;
  std::vector<platform::Map<K, V>> todo{m};
  while (!todo.empty()) {
    auto x = todo.back();
    todo.pop_back();
    auto v = x.view();
    // An empty subtree has no view and adds no entry, which also ends that path.
    if (!v) continue;
    out.emplace_back(v->key, x.size());
    // The right subtree is pushed first so that the left one is popped and listed first.
    todo.push_back(v->right);
    todo.push_back(v->left);
  }
  return out;
}

// Comparing shapes rather than contents shows that the other map's tree is kept node for node,
// where a rebuild with equal keys could still differ.
TEST(MapAlign, OneSideEmptyKeepsTheOtherShape) {
  std::vector<std::pair<Int, char>> xs;
  for (Int k = 0; k < 100; ++k) xs.emplace_back(k * 3, 'p');
  M m = M::fromList(xs);  // built by insertion: a shape unlike the balanced build's
  EXPECT_EQ(shape(align(m, M())), shape(m));
  EXPECT_EQ(shape(align(M(), m)), shape(m));
  platform::IntMap<char> im(m);
  EXPECT_EQ(shape(align(im, platform::IntMap<char>()).asMap()), shape(m));
}

// Random maps against std::map, for the ordered and the integer map.
template <class MapT, class Make>
void againstModel(Make make) {
  // The fixed seed makes each run draw the same maps, so a failing round can be repeated from its
  // traced number.
  std::mt19937_64 rng(0x6b657965);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::map<Int, int> ma, mb;
    // The first 20 rounds draw 0 to 29 insertions, so empty and tiny maps can occur; later ones
    // draw up to 599 to reach deeper trees.
    std::size_t na = rng() % (round < 20 ? 30 : 600), nb = rng() % (round < 20 ? 30 : 600);
    // Repeated keys overwrite, so a map may end up smaller than its draw count. Both sides draw
    // keys from 0 to 899, which lets them overlap.
    for (std::size_t i = 0; i < na; ++i) ma[static_cast<Int>(rng() % 900)] = static_cast<int>(rng() % 100);
    for (std::size_t i = 0; i < nb; ++i) mb[static_cast<Int>(rng() % 900)] = static_cast<int>(rng() % 100);
    MapT a = make(ma), b = make(mb);
    // The result shows which case ran: 3 on the left alone gives -3, 4 on the right alone gives
    // 1004, and both give 304, where swapped arguments would give 403.
    auto coded = alignWith(
        [](const These<int, int>& t) { return t.these([](int x) { return -x; }, [](int y) { return 1000 + y; },
                                                      [](int x, int y) { return 100 * x + y; }); },
        a, b);
    std::map<Int, int> expected;
    for (auto [k, v] : ma) expected[k] = mb.count(k) != 0 ? 100 * v + mb.at(k) : -v;
    // Shared keys were already coded in the loop over the left map, so only keys missing there are
    // added.
    for (auto [k, v] : mb)
      if (ma.count(k) == 0) expected[k] = 1000 + v;
    EXPECT_EQ(coded.toList(), (std::vector<std::pair<Int, int>>(expected.begin(), expected.end())));
    // Map is checked directly, while IntMap has to expose its underlying map first. The test
    // depends on the template parameter, so the branch that would not compile is discarded.
    if constexpr (requires { coded.valid(); }) {
      EXPECT_TRUE(coded.valid());
    } else {
      EXPECT_TRUE(coded.asMap().valid());
    }
    std::map<Int, int> common;
    for (auto [k, v] : ma)
      if (mb.count(k) != 0) common[k] = v - mb.at(k);
    // Subtraction is not symmetric, so passing the operands in the wrong order would show up as a
    // changed sign.
    auto diff = zipWith([](int x, int y) { return x - y; }, a, b);
    EXPECT_EQ(diff.toList(), (std::vector<std::pair<Int, int>>(common.begin(), common.end())));
  }
}

TEST(KeyedMerge, AgreesWithStdMap) {
  againstModel<platform::Map<Int, int>>([](const std::map<Int, int>& m) { return platform::Map<Int, int>::fromList(m); });
  againstModel<platform::IntMap<int>>([](const std::map<Int, int>& m) {
    return platform::IntMap<int>::fromList({m.begin(), m.end()});
  });
}

// Values computed from the caller's function are deferred; the identity's alignment of
// evaluated values holds them evaluated, and deferred inputs are not forced.
TEST(KeyedMerge, ValuesComputedWhenExamined) {
  int calls = 0;
  auto m = platform::Map<Int, int>::fromList({{1, 1}, {2, 2}});
  auto n = platform::Map<Int, int>::fromList({{2, 20}, {3, 30}});
  auto r = alignWith(
      [&calls](const These<int, int>& t) {
        ++calls;
        return t.hasHere() ? t.here() : 0;
      },
      m, n);
  // The size depends on the keys 1, 2 and 3 alone, so the counter must still be zero afterwards.
  EXPECT_EQ(r.size(), 3);
  EXPECT_EQ(calls, 0);
  // Looking up key 2 runs the function for that entry only, and it returns the left value 2 rather
  // than 20.
  EXPECT_EQ(r.lookup(2), std::optional<int>(2));
  EXPECT_EQ(calls, 1);
  auto failing = m.map([](int) -> int { throw std::runtime_error("forced"); });
  auto a = align(failing, n);
  EXPECT_EQ(a.size(), 3);
  // Key 3 comes only from the evaluated map, whereas key 2 needs a deferred left value and so must
  // stay deferred.
  EXPECT_TRUE(a.findSlot(3)->isEvaluated());
  EXPECT_FALSE(a.findSlot(2)->isEvaluated());
  EXPECT_THROW((void)a.lookup(2), std::runtime_error);
  // This follows the lookup that already made key 2 of the input throw, so the merge meets a value
  // whose computation has failed once.
  auto im = align(platform::IntMap<int>(failing), platform::IntMap<int>(n));
  EXPECT_EQ(im.size(), 3u);
  EXPECT_THROW((void)im.lookup(1), std::runtime_error);
  EXPECT_THROW((void)im.lookup(2), std::runtime_error);  // a failed input value is not taken for one at hand
}

// A failing combining function: the tree maps' zip can be examined, only the common key's value
// failing; the hash map's zip computes every value as it is built.
TEST(KeyedZip, FailingFunction) {
  // The return type is spelled out because a body that only throws would be deduced as void.
  auto boom = [](int, int) -> int { throw std::runtime_error("combine"); };
  auto m = platform::Map<Int, int>::fromList({{1, 1}, {2, 2}});
  auto z = zipWith(boom, m, m);
  EXPECT_EQ(z.size(), 2);
  EXPECT_THROW((void)z.lookup(1), std::runtime_error);
  auto iz = zipWith(boom, platform::IntMap<int>(m), platform::IntMap<int>(m));
  EXPECT_EQ(iz.size(), 2u);
  auto h = platform::HashMap<Int, int>::fromList({{1, 1}});
  // The call itself is wrapped, not a later lookup, because the exception leaves while the result
  // is being built.
  EXPECT_THROW((void)zipWith(boom, h, h), std::runtime_error);
  EXPECT_THROW((void)izipWith([](Int, int, int) -> int { throw std::runtime_error("combine"); }, h, h), std::runtime_error);
}

TEST(KeyedUnzip, KeepsKeysAndShape) {
  auto pairs = platform::Map<Int, std::pair<char, int>>::fromList({{1, {'a', 7}}});
  auto [l, r] = unzip(pairs);
  EXPECT_EQ(l.lookup(1), std::optional<char>('a'));
  EXPECT_EQ(r.lookup(1), std::optional<int>(7));
  // A failing pair affects neither result's keys, only the values that read it.
  auto bad = platform::Map<Int, int>::fromList({{1, 1}, {2, 2}}).map([](int) -> std::pair<int, int> {
    throw std::runtime_error("pair");
  });
  auto [bl, br] = unzip(bad);
  // Sizes and keys are read first to show that they do not run the throwing function; only the
  // lookup does.
  EXPECT_EQ(bl.size(), 2);
  EXPECT_EQ(br.keys(), (std::vector<Int>{1, 2}));
  EXPECT_THROW((void)bl.lookup(1), std::runtime_error);
  auto [hl, hr] = unzip(platform::HashMap<Int, std::pair<char, int>>::fromList({{4, {'d', 8}}}));
  EXPECT_EQ(hr.lookup(4), std::optional<int>(8));
  auto [il, ir] = unzipWith([](int x) { return std::pair(x, -x); }, platform::IntMap<int>::fromList({{-5, 5}}));
  EXPECT_EQ(ir.toList(), (std::vector<std::pair<Int, int>>{{-5, -5}}));
}

// Keys whose hashes are all equal share one collision node.
struct Same {
  // Equality on the id is all that tells two keys apart once their hashes agree.
  int id;
  friend bool operator==(const Same&, const Same&) = default;
};
}  // namespace keyed_test

// A specialisation must be declared in a namespace enclosing its template, hence the break in
// keyed_test, and before the first use that would instantiate it.
template <>
struct platform::Hashable<keyed_test::Same> {
  // Returning the salt unchanged keeps the keys colliding under salted hashing too.
  static platform::Int hashWithSalt(platform::Int salt, const keyed_test::Same&) { return salt; }
  static platform::Int hash(const keyed_test::Same&) { return 42; }
};

namespace keyed_test {

TEST(HashMapAlign, LeftValueFirstWhateverTheLayout) {
  using H = platform::HashMap<Same, int>;
  H m = H::fromList({{{1}, 10}, {{2}, 20}, {{3}, 30}});
  // This side lists its keys in another order and lacks key 2, so entries must be matched by
  // equality, not by position in the collision node.
  H n = H::fromList({{{3}, 300}, {{1}, 100}});
  auto a = align(m, n);
  EXPECT_EQ(a.size(), 3);
  EXPECT_EQ(a.lookup({1}), (std::optional<These<int, int>>(These<int, int>(10, 100))));
  EXPECT_EQ(a.lookup({3}), (std::optional<These<int, int>>(These<int, int>(30, 300))));
  EXPECT_EQ(a.lookup({2}), (std::optional<These<int, int>>(These<int, int>::This(20))));
  auto b = align(n, m);
  EXPECT_EQ(b.lookup({1}), (std::optional<These<int, int>>(These<int, int>(100, 10))));
  // Ordinary integer keys cover the merge without forced collisions. Key 1 is shared and 5 is on
  // the right only, so unalign gives back one and two entries.
  auto plain = align(platform::HashMap<Int, int>::fromList({{1, 1}}), platform::HashMap<Int, int>::fromList({{1, 2}, {5, 5}}));
  EXPECT_EQ(plain.lookup(1), (std::optional<These<int, int>>(These<int, int>(1, 2))));
  auto [l, r] = unalign(plain);
  EXPECT_EQ(l.size(), 1);
  EXPECT_EQ(r.size(), 2);
}

TEST(HashMapAlign, MergeStepGuardsItsInvariant) {
  using TT = These<int, int>;
  try {
    (void)detail::HashMerge{}(TT::That(1), TT::This(2));
    FAIL() << "no exception";
  } catch (const platform::ErrorCall& e) {
    // The whole message is compared, so rewording the error breaks this test.
    EXPECT_EQ(e.message(), U"Data.Align: internal error: Align HashMap: merge");
  }
}

}  // namespace keyed_test
}  // namespace foundry
