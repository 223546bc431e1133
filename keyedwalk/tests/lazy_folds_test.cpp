// The lazy right folds of every container's record (ifoldr with a step taking its rest
// deferred, ifoldrMap1 with such a g, the list workers over any range) over 10^6 elements, on
// every kind of stack: a step forcing its rest gives the fold's value, with its index, its
// element and what it captured still right after the force; a step stopping early ends the walk
// there (also over endless lists), called once at every position up to it and at none past it.
// A tree's steps see their own path while later nodes are walked: nested, through rests handed
// back and forced later, and by steps further back (forced by other threads:
// thread_tree_fold_test.cpp).
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <thread>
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
#include <platform/system/thread.hpp>

#include "Data/Foldable1/WithIndex.hpp"
#include "WithIndex.hpp"
#include "every_stack.hpp"
#include "lazy_fold_check.hpp"
#include "labelled_tree.hpp"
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
using keyedwalk_testing::Labelled;
using keyedwalk_testing::labelled;

// A container of n elements (or an endless one), made once, and its lazy right fold.
struct Row {
  const char* name;
  bool endless;
  std::function<Fold(Int n)> make;
};

platform::LazyList<Int> naturals() {
  return platform::LazyList<Int>::generate([](std::size_t i) { return static_cast<Int>(i); });
}
// ifoldr with the row's step, checking every element x's index i with check(i, x) before the
// step and after it (once it has forced the rest, if it does).
template <class I, class C>
Fold byIndex(C c, void (*check)(const I& i, Int x)) {
  return [c, check](const Step& f) {
    return withindex::ifoldr(
        [&f, check](const I& i, const Int& x, const L& r) {
          check(i, x);
          Int v = f(x, r);
          check(i, x);
          return v;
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
                                   Int v = f(x, r);
                                   EXPECT_EQ(i, x);
                                   return v;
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
      {"range, forward", false,
       [](Int n) -> Fold {
         return [n](const Step& f) {
           return withindex::ifoldrListOff(
               0,
               [&f](Int i, const Int& x, const L& r) {
                 Int v = f(x, r);
                 return i == x ? v : -1000;
               },
               Int{0}, std::views::iota(Int{0}, n));
         };
       }},
      {"range, single pass", false,
       [](Int n) -> Fold {
         return [n](const Step& f) {
           auto next = [n, i = Int{0}]() mutable -> std::optional<Int> {
             return i < n ? std::optional<Int>(i++) : std::nullopt;
           };
           return withindex::ifoldrListOff(
               0,
               [&f](Int i, const Int& x, const L& r) {
                 Int v = f(x, r);
                 return i == x ? v : -1000;
               },
               Int{0}, platform::unfold<Int>(next));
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

TEST(LazyFolds, EveryRecordFoldsTenToTheSix) {
  for (const Row& row : rows()) checkRow(row, kLong);
}

// Every finite row on every kind of stack, with a step that forces its rest first and then
// reads what it captured and its element.
TEST(LazyFolds, EveryRecordFoldsTenToTheSixOnEveryStack) {
  for (const Row& row : rows()) {
    if (row.endless) continue;
    SCOPED_TRACE(row.name);
    Fold fold = row.make(kLong);
    platform::testing::onEveryStack([&] {
      const std::vector<Int> weights = {3, 5};
      Int got = fold([weights](Int x, const L& r) {
        const Int after = r.force();
        return after + weights[1] * x + weights[0];
      });
      EXPECT_EQ(got, 5 * (kLong * (kLong - 1) / 2) + 3 * kLong);
    });
  }
}

TEST(LazyFolds, ShortFoldsKeepTheirOrder) {
  // The elements read back through the fold's nesting, in order.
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

// Steps that read their element and what they captured after forcing the rest: the fold's state
// lives while they run (ifoldrMap1 over a short NonEmpty, and the default through ifoldMap).
TEST(LazyFolds, StepsReadTheirElementsAfterForcing) {
  const std::vector<Int> weights = {1, 10};
  Int got = withindex::ifoldrMap1([weights](Int, const Int& a) { return a * weights[1]; },
                                  [weights](Int i, const Int& a, const L& r) {
                                    Int after = r.force();
                                    return after + a * weights[0] + i;
                                  },
                                  platform::NonEmpty<Int>(7, {1, 2}));
  EXPECT_EQ(got, 20 + 1 + 1 + 7 + 0);
  std::vector<std::vector<Int>> outer = {{}, {}};
  for (Int x = 1; x <= 40; ++x) outer[static_cast<std::size_t>(x % 2)].push_back(x);
  platform::Compose<platform::ListK, platform::ListK, Int> c{outer};
  Int sum = withindex::ifoldr(
      [weights](const std::pair<Int, Int>& ij, const Int& x, const L& r) {
        Int after = r.force();
        return after + x * weights[0] + ij.first;
      },
      Int{0}, c);
  EXPECT_EQ(sum, 820 + 20);
}

// A node's label and the fold of the nodes after it, handed back unforced.
struct Cell {
  Int label = -1;
  std::optional<platform::Lazy<Cell>> rest;
};

TEST(LazyFolds, TreeStepsSeeTheirOwnPath) {
  for (auto [deep, wide] : {std::pair<Int, Int>{0, 30}, {40, 30}, {kLong, 2}}) {
    SCOPED_TRACE(deep);
    const Labelled t = labelled(deep, wide);
    const Int n = t.size();
    auto right = [&t](const Path& p, Int x) { return t.right(p, x); };
    // Nested: every step reads its path after forcing the rest.
    Int wrong = withindex::ifoldr(
        [&right](const Path& p, const Int& x, const L& r) {
          Int after = r.force();
          return after + (right(p, x) ? 0 : 1);
        },
        Int{0}, t.tree);
    EXPECT_EQ(wrong, 0);

    // Rests handed back and forced later, after the fold returned, each step reading its path
    // then; and steps that take two nodes, forcing their rest and the rest after it.
    Int bad = 0;
    auto handsBack = [&](const Path& p, const Int& x, const platform::Lazy<Cell>& r) {
      if (!right(p, x)) ++bad;
      return Cell{x, r};
    };
    Cell c = withindex::ifoldr(handsBack, Cell{}, t.tree);
    Int seen = 0;
    for (; c.rest; ++seen) {
      Cell next = c.rest->force();
      c = std::move(next);
    }
    EXPECT_EQ(seen, n);
    auto pairs = [&](const Path& p, const Int& x, const platform::Lazy<Cell>& r) {
      Cell one = r.force();
      Cell two = one.rest ? one.rest->force() : Cell{};
      if (!right(p, x)) ++bad;
      return Cell{x, two.rest ? two.rest : std::nullopt};
    };
    c = withindex::ifoldr(pairs, Cell{}, t.tree);
    while (c.rest) {
      Cell next = c.rest->force();
      c = std::move(next);
    }
    // The root's step forcing every later rest in turn, reading its path between them.
    auto walksOn = [&](const Path& p, const Int& x, const platform::Lazy<Cell>& r) {
      if (x == 0) {
        std::optional<platform::Lazy<Cell>> at = r;
        while (at) {
          Cell next = at->force();
          if (!right(p, x)) ++bad;
          at = next.rest;
        }
      }
      if (!right(p, x)) ++bad;
      return Cell{x, r};
    };
    (void)withindex::ifoldr(walksOn, Cell{}, t.tree);
    EXPECT_EQ(bad, 0);
  }
}

TEST(LazyFolds, ATreeStepsPathStaysWhereItIsWhileItsRestIsForced) {
  // The steps that a force nests in may move on the same path object and back: its elements
  // stay where they were, so what the step took from it before the force still reads after.
  for (auto [deep, wide] : {std::pair<Int, Int>{0, 30}, {60, 30}, {kLong / 10, 2}}) {
    SCOPED_TRACE(deep);
    const Labelled t = labelled(deep, wide);
    Int moved = 0, wrong = 0;
    Int got = withindex::ifoldr(
        [&](const Path& p, const Int& x, const L& r) {
          const Int* first = p.data();
          const Int* last = p.empty() ? nullptr : &p.back();
          const Int lastValue = p.empty() ? 0 : p.back();
          const Int after = r.force();
          if (p.data() != first) ++moved;
          if (last != nullptr && *last != lastValue) ++wrong;
          if (!t.right(p, x)) ++wrong;
          return after + 1;
        },
        Int{0}, t.tree);
    EXPECT_EQ(got, t.size());
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(wrong, 0);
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

// A tree's steps ended by an asynchronous exception run again at their own nodes, with their own
// paths, when the rest is forced again (a later rest first, then an earlier one).
TEST(LazyFolds, InterruptedTreeStepsRunAgainWithTheirPaths) {
  for (auto [deep, wide] : {std::pair<Int, Int>{0, 30}, {40, 30}, {kLong / 10, 2}}) {
    SCOPED_TRACE(deep);
    const Labelled t = labelled(deep, wide);
    const Int n = t.size();
    for (Int at : {Int{1}, n / 2, n - 1}) {
      std::optional<L> second, fifth;
      bool interrupted = false;
      Int wrong = 0;
      auto step = [&](const Path& p, const Int& x, const L& r) -> Int {
        if (x == 0) second.emplace(r);
        if (x == 3) fifth.emplace(r);
        if (x == at && !interrupted) {
          interrupted = true;
          throw platform::threadKilled();
        }
        const Int after = r.force();
        if (!t.right(p, x)) ++wrong;
        return after + x;
      };
      EXPECT_THROW((void)withindex::ifoldr(step, Int{0}, t.tree), platform::AsyncException);
      ASSERT_TRUE(second.has_value());
      // A later rest first, then the first one again, whose steps the walk has moved past.
      if (fifth) {
        EXPECT_EQ(fifth->force(), n * (n - 1) / 2 - 6);
      }
      EXPECT_EQ(second->force(), n * (n - 1) / 2);
      EXPECT_EQ(wrong, 0);
    }
  }
}

}  // namespace foundry::lazy_folds_test
