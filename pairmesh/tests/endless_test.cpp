// Endless structures: the repetitions of ZipList, NonEmpty and Tree, aligned and zipped with
// finite and endless ones, read as far as a test asks; products, compositions and Zippy over
// them.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/data/tree.hpp>

#include "Data/Pairmesh/Internal.hpp"
#include "Data/Zip.hpp"

namespace foundry::endless_test {

using namespace data_pairmesh_internal;
using platform::Int;
using platform::LazyList;
using platform::NonEmpty;
using platform::These;
using platform::Tree;
using platform::ZipList;
using platform::ZipListK;
using TI = These<int, char>;

TEST(ZipListRepeat, EndlessAndBoundedByAFiniteSide) {
  auto r = repeat<ZipListK>(0);
  EXPECT_TRUE(r.getZipList.endless());
  EXPECT_EQ(r.getZipList[100000], 0);
  // zip of [1, 2] and repeat 0 is [(1, 0), (2, 0)], either way round.
  ZipList<int> xs{{1, 2}};
  EXPECT_EQ(zip(xs, r).getZipList, (LazyList<std::pair<int, int>>{{1, 0}, {2, 0}}));
  EXPECT_EQ(zip(r, xs).getZipList, (LazyList<std::pair<int, int>>{{0, 1}, {0, 2}}));
  // align of repeat 0 and [a]: These 0 a, then This 0 without end.
  auto al = align(r, ZipList<char>{{'a'}});
  ASSERT_TRUE(al.getZipList.endless());
  EXPECT_EQ(al.getZipList.take(3), (std::vector<TI>{TI(0, 'a'), TI::This(0), TI::This(0)}));
  // Two repetitions align and zip into repetitions: one value, however far read.
  EXPECT_NE(align(r, repeat<ZipListK>('b')).getZipList.repeated(), nullptr);
  EXPECT_NE(zip(r, repeat<ZipListK>('b')).getZipList.repeated(), nullptr);
}

TEST(ZipListRepeat, ResultsComputedWhenLookedAtOnce) {
  int calls = 0;
  auto g = [&calls](Int i) {
    ++calls;
    return static_cast<int>(i);
  };
  auto ir = irepeat<ZipListK>(g);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ir.getZipList.take(3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(ir.getZipList[2], 2);
  EXPECT_EQ(calls, 3);
  // alignWith over an endless side maps each position once, when first read.
  int mapped = 0;
  auto al = alignWith(
      [&mapped](const These<int, int>& t) {
        ++mapped;
        return t.hasThere() ? t.here() + t.there() : t.here();
      },
      ir, ZipList<int>{{100}});
  EXPECT_EQ(mapped, 0);
  EXPECT_EQ(al.getZipList.take(3), (std::vector<int>{100, 1, 2}));
  EXPECT_EQ(al.getZipList.take(3), (std::vector<int>{100, 1, 2}));
  EXPECT_EQ(mapped, 3);
  // unzip of an endless list: both results read one split per position.
  int splits = 0;
  auto [l, r] = unzipWith(
      [&splits](const int& x) {
        ++splits;
        return std::pair(x, -x);
      },
      ir);
  EXPECT_EQ(l.getZipList.take(4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(r.getZipList.take(4), (std::vector<int>{0, -1, -2, -3}));
  EXPECT_EQ(splits, 4);
}

TEST(ZipListRepeat, IndexedFormsOverEndlessLists) {
  auto r = repeat<ZipListK>(5);
  auto iz = izipWith([](Int i, int x, int y) { return static_cast<int>(i) * 100 + x + y; }, r, r);
  ASSERT_TRUE(iz.getZipList.endless());
  EXPECT_EQ(iz.getZipList.take(3), (std::vector<int>{10, 110, 210}));
  auto ia = ialignWith([](Int i, const TI& t) { return static_cast<int>(i) * 10 + (t.hasThere() ? 1 : 0); }, r,
                       ZipList<char>{{'a', 'b'}});
  EXPECT_EQ(ia.getZipList.take(4), (std::vector<int>{1, 11, 20, 30}));
  EXPECT_EQ(izipWith([](Int i, int x, char) { return static_cast<int>(i) + x; }, r, ZipList<char>{{'a', 'b'}}).getZipList,
            (LazyList<int>{5, 6}));
}

TEST(NonEmptyRepeat, HeadThenTheEndlessRest) {
  auto r = repeat<platform::NonEmptyK>(0);
  EXPECT_TRUE(r.endless());
  EXPECT_EQ(r.head(), 0);
  EXPECT_EQ(r.rest()[999], 0);
  // zip with a finite list is the finite list's length.
  EXPECT_EQ(zip(NonEmpty<int>(1, {2}), r), (NonEmpty<std::pair<int, int>>({1, 0}, {{2, 0}})));
  // align of repeat 0 and (a :| []): These 0 a :| This 0, This 0, ...
  auto al = align(r, NonEmpty<char>('a'));
  EXPECT_EQ(al.head(), TI(0, 'a'));
  EXPECT_EQ(al.rest().take(2), (std::vector<TI>{TI::This(0), TI::This(0)}));
  // irepeat: f 0 followed by f 1, f 2, ...
  auto ir = irepeat<platform::NonEmptyK>([](Int i) { return static_cast<int>(i) * 3; });
  EXPECT_EQ(ir.head(), 0);
  EXPECT_EQ(ir.rest().take(3), (std::vector<int>{3, 6, 9}));
  auto [l, rr] = unzip(zip(ir, r));
  EXPECT_EQ(l.rest().take(2), (std::vector<int>{3, 6}));
  EXPECT_EQ(rr.rest()[5], 0);
}

// A tree of depth three: 1 [2 [3], 4].
Tree<int> depthThree() {
  return Tree<int>::Node(1, {Tree<int>::Node(2, {Tree<int>::Node(3)}), Tree<int>::Node(4)});
}

TEST(TreeRepeat, OneNodeThatIsItsOwnChild) {
  auto t = repeat<platform::TreeK>(7);
  EXPECT_TRUE(t.repeats());
  const Tree<int>& c = t.children()[0];
  EXPECT_EQ(c.rootLabel(), 7);
  EXPECT_TRUE(c.endless());
  EXPECT_EQ(c.children()[123].children()[4].rootLabel(), 7);
  // zip with a finite tree takes the finite tree's shape.
  auto z = zip(depthThree(), t);
  using PT = Tree<std::pair<int, int>>;
  EXPECT_EQ(z, PT::Node({1, 7}, {PT::Node({2, 7}, {PT::Node({3, 7})}), PT::Node({4, 7})}));
  EXPECT_EQ(zip(Tree<int>::Node(9), t), PT::Node({9, 7}));
  // Two repetitions zip and align into a repetition.
  EXPECT_TRUE(zip(t, repeat<platform::TreeK>('x')).repeats());
  EXPECT_TRUE(align(t, repeat<platform::TreeK>('x')).repeats());
}

TEST(TreeRepeat, AlignedWithAFiniteTreeIsEndless) {
  using TT = These<int, int>;
  auto al = align(depthThree(), repeat<platform::TreeK>(0));
  EXPECT_EQ(al.rootLabel(), TT(1, 0));
  ASSERT_TRUE(al.endless());
  auto kids = al.children();
  EXPECT_EQ(kids[0].rootLabel(), TT(2, 0));
  EXPECT_EQ(kids[0].children()[0].rootLabel(), TT(3, 0));
  EXPECT_EQ(kids[0].children()[0].children()[0].rootLabel(), TT::That(0));
  EXPECT_EQ(kids[1].rootLabel(), TT(4, 0));
  EXPECT_EQ(kids[2].rootLabel(), TT::That(0));
  EXPECT_EQ(kids[2].children()[50].rootLabel(), TT::That(0));
  // unzip of the endless tree gives the two sides back where they are read.
  auto [l, r] = unzipWith(
      [](const TT& t) { return std::pair(t.hasHere() ? t.here() : -1, t.hasThere() ? t.there() : -1); }, al);
  EXPECT_EQ(l.children()[0].children()[0].rootLabel(), 3);
  EXPECT_EQ(l.children()[5].rootLabel(), -1);
  EXPECT_EQ(r.children()[5].rootLabel(), 0);
}

TEST(FormersRepeat, ProductsAndCompositionsOfEndlessParts) {
  // Compose of Maybe and ZipList: Just an endless list, one inner list shared.
  auto c = repeat<platform::ComposeK<platform::MaybeK, ZipListK>>(4);
  ASSERT_TRUE(c.getCompose.has_value());
  EXPECT_EQ(c.getCompose->getZipList[77], 4);
  // Product of ZipList and Maybe: irepeat f = Pair (f (Left 0), f (Left 1), ...) (Just (f (Right ()))).
  auto p = irepeat<platform::ProductK<ZipListK, platform::MaybeK>>(
      [](const platform::Either<Int, platform::Unit>& e) { return e.isLeft() ? static_cast<int>(e.fromLeft()) : -1; });
  EXPECT_EQ(p.first.getZipList.take(3), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(p.second, std::optional<int>(-1));
}

TEST(ZippyRepeat, ZipListAndTreeMonoids) {
  using S = platform::Sum<int>;
  using ZS = data_zip::Zippy<ZipListK, S>;
  ZS a{ZipList<S>{{{1}, {2}}}};
  EXPECT_EQ(platform::mappend(a, platform::mempty<ZS>()), a);
  auto pz = platform::pure<data_zip::ZippyK<ZipListK>>(3);
  EXPECT_EQ(pz.getZippy.getZipList[10], 3);
  using TS = data_zip::Zippy<platform::TreeK, S>;
  TS t{Tree<S>::Node(S{1}, {Tree<S>::Node(S{2})})};
  EXPECT_EQ(platform::mappend(t, platform::mempty<TS>()), t);
}

}  // namespace foundry::endless_test
