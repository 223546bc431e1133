// std::optional, Identity, Tagged, Proxy, Seq and Tree: edge cases, deferred elements
// left unforced, and trees of any depth aligned, zipped and unzipped in constant stack.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/data/seq.hpp>
#include <platform/data/tree.hpp>

#include "Data/Pairmesh/Internal.hpp"
#include "stack_depth.hpp"

namespace foundry::fixed_test {

using namespace data_pairmesh_internal;
using platform::These;
using TI = These<int, char>;
using platform::Tree;

TEST(Maybe, AlignZipUnalign) {
  std::optional<int> none;
  std::optional<int> one(1);
  std::optional<char> a('a');
  EXPECT_EQ(align(none, std::optional<char>()), std::optional<TI>());
  EXPECT_EQ(align(none, a), std::optional<TI>(TI::That('a')));
  EXPECT_EQ(align(one, std::optional<char>()), std::optional<TI>(TI::This(1)));
  EXPECT_EQ(align(one, a), std::optional<TI>(TI(1, 'a')));
  EXPECT_EQ(zip(one, a), (std::optional<std::pair<int, char>>({1, 'a'})));
  EXPECT_EQ(zip(one, std::optional<char>()), (std::optional<std::pair<int, char>>()));
  EXPECT_EQ((unalign(std::optional<TI>(TI(1, 'a')))), std::pair(one, a));
  EXPECT_EQ((unalign(std::optional<TI>())), std::pair(none, std::optional<char>()));
  EXPECT_EQ((unalign(std::optional<TI>(TI::That('a')))), std::pair(none, a));
  EXPECT_EQ((nil<platform::MaybeK, int>()), none);
  EXPECT_EQ(repeat<platform::MaybeK>(4), std::optional<int>(4));
}

// Deferred elements are carried, never forced: a Nothing zips to Nothing whatever the other side
// holds, and the alignment wraps a failing element without computing it.
TEST(Maybe, DeferredElementsStayUnforced) {
  platform::Lazy<int> failing([]() -> int { throw std::runtime_error("forced"); });
  std::optional<platform::Lazy<int>> bad(failing);
  EXPECT_FALSE(zip(std::optional<int>(), bad).has_value());
  auto t = align(bad, std::optional<int>());
  ASSERT_TRUE(t && t->isThis());
  EXPECT_FALSE(failing.isEvaluated());
  auto [l, r] = unzip(std::optional(std::pair(failing, 3)));
  EXPECT_EQ(r, std::optional<int>(3));
  EXPECT_FALSE(failing.isEvaluated());
}

TEST(OneValue, IdentityTaggedProxy) {
  struct Mark {};
  EXPECT_EQ(align(platform::Identity<int>{1}, platform::Identity<char>{'c'}), (platform::Identity<TI>{TI(1, 'c')}));
  EXPECT_EQ(zipWith([](int x, int y) { return x * y; }, platform::Tagged<Mark, int>{6}, platform::Tagged<Mark, int>{7}),
            (platform::Tagged<Mark, int>{42}));
  int calls = 0;
  auto [l, r] = unzipWith(
      [&calls](int x) {
        ++calls;
        return std::pair(x, x + 1);
      },
      platform::Identity<int>{3});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.value, 4);
  EXPECT_EQ(repeat<platform::TaggedK<Mark>>(5).unTagged, 5);
  // Proxy: Proxy for everything, the function never called.
  auto never = [](const auto&) -> int { throw std::runtime_error("called"); };
  EXPECT_EQ(alignWith(never, platform::Proxy<int>{}, platform::Proxy<char>{}), platform::Proxy<int>{});
  auto [pl, pr] = unzip(platform::Proxy<std::pair<int, char>>{});
  EXPECT_EQ(pr, platform::Proxy<char>{});
  auto [ul, ur] = unalignWith([](int) -> TI { throw std::runtime_error("called"); }, platform::Proxy<int>{});
  EXPECT_EQ(ul, platform::Proxy<int>{});
  EXPECT_EQ(irepeat<platform::ProxyK>([](platform::Void) { return 1; }), platform::Proxy<int>{});
}

TEST(Seq, AlignsByLengths) {
  auto two = platform::Seq<int>::fromList({1, 2});
  auto five = platform::Seq<char>::fromList({'a', 'b', 'c', 'd', 'e'});
  auto s = align(two, five).toList();
  EXPECT_EQ(s, (std::vector<TI>{TI(1, 'a'), TI(2, 'b'), TI::That('c'), TI::That('d'), TI::That('e')}));
  EXPECT_TRUE(align(platform::Seq<int>(), platform::Seq<char>()).empty());
  EXPECT_EQ(zip(two, five).size(), 2u);
  EXPECT_EQ(zipWith([](int x, char c) { return x == 2 && c == 'b'; }, two, five).toList(),
            (std::vector<bool>{false, true}));
  EXPECT_EQ(align(five, two).toList().back(), (These<char, int>::This('e')));
}

Tree<int> leaf(int x) { return Tree<int>::Node(x); }

TEST(Tree, AlignsTheUnionAndZipsTheIntersection) {
  Tree<int> x = Tree<int>::Node(1, {leaf(2), Tree<int>::Node(3, {leaf(4)})});
  Tree<char> y = Tree<char>::Node('a', {Tree<char>::Node('b')});
  using T = Tree<TI>;
  T expected = T::Node(TI(1, 'a'), {T::Node(TI(2, 'b')), T::Node(TI::This(3), {T::Node(TI::This(4))})});
  EXPECT_TRUE(align(x, y) == expected);
  // A tree of depth 3 zipped with a leaf: a leaf of the two roots.
  auto z = zip(x, Tree<char>::Node('q'));
  EXPECT_EQ(z.rootLabel(), (std::pair<int, char>(1, 'q')));
  EXPECT_TRUE(z.subForest().empty());
  auto [l, r] = unzip(zip(x, x));
  EXPECT_TRUE(l == x);
  EXPECT_TRUE(r == x);
  int calls = 0;
  (void)unzipWith(
      [&calls](int v) {
        ++calls;
        return std::pair(v, v);
      },
      x);
  EXPECT_EQ(calls, 4);  // once per label, shared by both trees
}

TEST(Tree, DeepTreesInConstantStack) {
  // A chain of 10^5 nodes (each the only child of the one above), built and walked on 256 KiB.
  platform::testing::onSmallStack([] {
    Tree<int> chain = leaf(0);
    for (int i = 1; i < 100000; ++i) chain = Tree<int>::Node(i, {chain});
    Tree<int> shorter = chain.subForest()[0];
    auto a = align(chain, shorter);
    EXPECT_TRUE(a.rootLabel().isThese());
    auto z = zipWith([](int p, int q) { return p - q; }, chain, shorter);
    EXPECT_EQ(z.rootLabel(), 1);
    auto [l, r] = unzip(zip(chain, chain));
    EXPECT_TRUE(l == chain);
  });
}

}  // namespace foundry::fixed_test
