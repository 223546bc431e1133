// The lazy right folds of every container's record (ifoldr with a step taking its rest
// deferred, ifoldrMap1 with such a g, the list workers over any range) over 10^6 elements, on a
// program's stack and on the small one: a step forcing its rest gives the fold's value, a step
// stopping early ends the walk there (also over endless lists) and is called at no position
// past it, and at most twice where it goes on.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazy_foldr.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/data/array.hpp>
#include <platform/data/intmap.hpp>
#include <platform/data/map.hpp>
#include <platform/data/seq.hpp>
#include <platform/data/tree.hpp>

#include "Data/Foldable1/WithIndex.hpp"
#include "WithIndex.hpp"
#include "lazy_fold_check.hpp"
#include "stack_depth.hpp"

namespace foundry::lazy_folds_test {

using platform::Int;
using L = platform::Lazy<Int>;
using Path = std::vector<Int>;

constexpr auto kLong = static_cast<Int>(platform::testing::deepNesting);

// A step seeing the element x (the elements are 0, 1, 2, ... in the fold's order) and its rest.
using Step = platform::testing::LazyStep;
using Fold = platform::testing::LazyFold;
using platform::testing::ascending;

// A container of n elements (or an endless one), made once, and its lazy right fold.
struct Row {
  const char* name;
  bool endless;
  std::function<Fold(Int n)> make;
};

platform::LazyList<Int> naturals() {
  return platform::LazyList<Int>::generate([](std::size_t i) { return static_cast<Int>(i); });
}
// ifoldr with the row's step, checking every element x's index i with check(i, x).
template <class I, class C>
Fold byIndex(C c, void (*check)(const I& i, Int x)) {
  return [c, check](const Step& f) {
    return withindex::ifoldr(
        [&f, check](const I& i, const Int& x, const L& r) {
          check(i, x);
          return f(x, r);
        },
        Int{0}, c);
  };
}
// ... checking that the index is the element.
template <class C>
Fold byIndex(C c) {
  return byIndex<Int>(std::move(c), [](const Int& i, Int x) { EXPECT_EQ(i, x); });
}
// A tree's root 0 and its children 1, 2, 3, ...: the root's path is empty, child x's is x - 1.
void childOfTheRoot(const Path& p, Int x) { EXPECT_EQ(p, x == 0 ? Path{} : Path{x - 1}); }
// ifoldrMap1: the last element's value is the step's with the rest 0.
template <class C>
Fold byMap1(C c) {
  return [c](const Step& f) {
    return withindex::ifoldrMap1([&f](Int, const Int& x) { return f(x, L::ready(0)); },
                                 [&f](Int i, const Int& x, const L& r) {
                                   EXPECT_EQ(i, x);
                                   return f(x, r);
                                 },
                                 c);
  };
}

const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      {"list", false, [](Int n) { return byIndex(ascending(n)); }},
      {"ZipList", false, [](Int n) { return byIndex(platform::ZipList<Int>{ascending(n)}); }},
      {"ZipList endless", true, [](Int) { return byIndex(platform::ZipList<Int>{naturals()}); }},
      {"NonEmpty", false,
       [](Int n) {
         auto xs = ascending(n);
         return byIndex(platform::NonEmpty<Int>(0, std::vector<Int>(xs.begin() + 1, xs.end())));
       }},
      {"NonEmpty endless", true,
       [](Int) { return byIndex(platform::NonEmpty<Int>::withRest(0, naturals().drop(1))); }},
      {"NonEmpty ifoldrMap1", false,
       [](Int n) {
         auto xs = ascending(n);
         return byMap1(platform::NonEmpty<Int>(0, std::vector<Int>(xs.begin() + 1, xs.end())));
       }},
      {"NonEmpty endless ifoldrMap1", true,
       [](Int) { return byMap1(platform::NonEmpty<Int>::withRest(0, naturals().drop(1))); }},
      {"range on demand", true,
       [](Int) -> Fold {
         return [](const Step& f) {
           return withindex::ifoldrListOff(
               0, [&f](Int i, const Int& x, const L& r) { return i == x ? f(x, r) : -1000; },
               Int{0}, std::views::iota(Int{0}));
         };
       }},
      {"Array", false,
       [](Int n) -> Fold {
         std::vector<std::pair<Int, Int>> ps;
         for (Int i = 0; i < n; ++i) ps.emplace_back(i, i);
         auto a = platform::Array<Int, Int>::unsafeArray({0, n - 1}, ps);
         return byIndex(a);
       }},
      {"Compose (the default through ifoldMap)", false,
       [](Int n) -> Fold {
         // Rows of 1000: the element is its flat position.
         std::vector<std::vector<Int>> outer;
         for (Int i = 0; i < n; i += 1000) {
           std::vector<Int> inner;
           for (Int j = i; j < n && j < i + 1000; ++j) inner.push_back(j);
           outer.push_back(std::move(inner));
         }
         platform::Compose<platform::ListK, platform::ListK, Int> c{outer};
         return byIndex<std::pair<Int, Int>>(c, [](const std::pair<Int, Int>& ij, Int x) {
           EXPECT_EQ(ij.first * 1000 + ij.second, x);
         });
       }},
      {"Tree, wide", false,
       [](Int n) -> Fold {
         std::vector<platform::Tree<Int>> kids;
         for (Int i = 1; i < n; ++i) kids.push_back(platform::Tree<Int>::Node(i));
         return byIndex(platform::Tree<Int>::Node(0, std::move(kids)), childOfTheRoot);
       }},
      {"Tree, deep", false,
       [](Int n) -> Fold {
         // A chain: node x is the only child of node x - 1, at the path of x zeros.
         auto t = platform::Tree<Int>::Node(n - 1);
         for (Int x = n - 1; x-- > 0;) t = platform::Tree<Int>::Node(x, {t});
         return byIndex<Path>(
             t, [](const Path& p, Int x) { EXPECT_EQ(p.size(), static_cast<std::size_t>(x)); });
       }},
      {"Tree, endless forest", true,
       [](Int) -> Fold {
         // The root's children are 1, 2, 3, ..., each a leaf.
         auto kids = platform::LazyList<platform::Tree<Int>>::generate(
             [](std::size_t i) { return platform::Tree<Int>::Node(static_cast<Int>(i) + 1); });
         return byIndex(platform::Tree<Int>::lazyNode(0, kids), childOfTheRoot);
       }},
  };
  return table;
}

// The row's fold of n elements with a step forcing its rest (finite rows), and with steps
// stopping at the position n - 1 (the deep case) and at the tenth (the shallow case), each call
// counted per element.
void checkRow(const Row& row, Int n) {
  SCOPED_TRACE(row.name);
  platform::testing::checkLazyFold(row.make(n), n, ascending(n), row.endless);
}

TEST(LazyFolds, EveryRecordFoldsTenToTheSixOnAProgramsStack) {
  for (const Row& row : rows())
    platform::testing::onStackOf(platform::testing::mainStack, [&] { checkRow(row, kLong); });
}

TEST(LazyFolds, EveryRecordFoldsTenToTheSixOnASmallStack) {
  for (const Row& row : rows()) platform::testing::onSmallStack([&] { checkRow(row, kLong); });
}

TEST(LazyFolds, ShortFoldsKeepTheirOrder) {
  // The elements read back through the fold's nesting, in order, at lengths around the depth
  // where the loop takes over.
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    for (Int n : {Int{2}, Int{31}, Int{33}, Int{100}}) {
      Fold fold = row.make(n);
      Int expect = 0;
      for (Int x = n; x-- > 0;) expect = expect * 7 % 1000003 + x;
      Int got =
          fold([n](Int x, const L& r) { return x + 1 == n ? x : r.force() * 7 % 1000003 + x; });
      EXPECT_EQ(got, expect) << n;
    }
  }
}

// A value and the fold of the rest, unforced: the rests are read after the fold returned.
struct Cons {
  Int head = -1;
  std::optional<platform::Lazy<Cons>> tail;
};
// The container's elements on demand, as a list of conses; the container dies on return.
template <class C>
Cons consed(C c) {
  return withindex::ifoldr(
      [](const auto&, const Int& x, const platform::Lazy<Cons>& r) { return Cons{x, r}; }, Cons{},
      c);
}
// The first n heads (all of them where the list ends before).
std::vector<Int> heads(Cons c, std::size_t n) {
  std::vector<Int> out;
  while (out.size() < n && c.tail) {
    out.push_back(c.head);
    Cons next = c.tail->force();
    c = std::move(next);
  }
  return out;
}

TEST(LazyFolds, TheRestsHoldWhatTheyFold) {
  // Before, the rests of a finite held list read it in place: the ZipList gone, the second
  // element was read from freed memory.
  const std::vector<Int> five = ascending(5);
  struct Case {
    const char* name;
    std::function<Cons()> fold;
  };
  std::vector<platform::Tree<Int>> leaves;
  for (Int x = 1; x < 5; ++x) leaves.push_back(platform::Tree<Int>::Node(x));
  std::vector<std::pair<Int, Int>> pairs;
  for (Int x : five) pairs.emplace_back(x, x);
  const Case cases[] = {
      {"ZipList", [&] { return consed(platform::ZipList<Int>{five}); }},
      {"ZipList endless", [] { return consed(platform::ZipList<Int>{naturals()}); }},
      {"NonEmpty", [] { return consed(platform::NonEmpty<Int>(0, {1, 2, 3, 4})); }},
      {"NonEmpty endless",
       [] { return consed(platform::NonEmpty<Int>::withRest(0, naturals().drop(1))); }},
      {"Seq", [&] { return consed(platform::Seq<Int>::fromList(five)); }},
      {"IntMap", [&] { return consed(platform::IntMap<Int>::fromList(pairs)); }},
      {"Map", [&] { return consed(platform::Map<Int, Int>::fromList(pairs)); }},
      {"Array", [&] { return consed(platform::Array<Int, Int>::unsafeArray({0, 4}, pairs)); }},
      {"Tree", [&] { return consed(platform::Tree<Int>::Node(0, leaves)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(heads(c.fold(), 5), five);
  }
}

}  // namespace foundry::lazy_folds_test
