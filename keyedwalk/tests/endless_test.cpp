// Endless lists held by the platform's containers (the ZipList's list, the NonEmpty's rest, the
// Tree's forest): mapping numbers their positions, the lazy right folds and searches stop at
// the deciding element, a traversal with Maybe stops at the first Nothing, and what needs the
// end raises. And traversals of the keyed containers and Reverse that call f for nothing after
// the first failure.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <platform/bytes/bytestring.hpp>
#include <platform/control/identity.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/lazylist.hpp>
#include <platform/core/wrappers.hpp>

#include "Data/Foldable/WithIndex.hpp"
#include "Data/Foldable1/WithIndex.hpp"
#include "Data/Traversable/WithIndex.hpp"
#include "WithIndex.hpp"
#include "expect_throw.hpp"

namespace foundry {
namespace endless_test {

using platform::Int;
using platform::LazyList;
using platform::Lazy;
namespace fw = data_foldable_withindex;
using Path = std::vector<Int>;

// A monoid whose own mconcat stops at the first value it holds and counts what it read.
struct FirstSome {
  std::optional<Int> value;
  // Static, so the count carries on from one fold to the next; a test must set it to 0 before each
  // fold it measures.
  inline static int read = 0;
};

}  // namespace endless_test

template <>
struct platform::Semigroup<endless_test::FirstSome> {
  static endless_test::FirstSome append(const endless_test::FirstSome& a, const endless_test::FirstSome& b) {
    // Left-biased: with a = {} and b = {4} the result is b, with a = {1} it is a whatever b holds.
    // An empty a therefore acts as the identity, which agrees with mempty.
    return a.value ? a : b;
  }
};
template <>
struct platform::Monoid<endless_test::FirstSome> {
  static endless_test::FirstSome mempty() { return {}; }
  template <class R>
  static endless_test::FirstSome mconcat(R& xs) {
    // The range is read one value at a time, and the return inside the loop is what ends a fold
    // over an endless list. Collecting xs first, or finishing the loop, would never come back.
    for (const auto& x : xs) {
      ++endless_test::FirstSome::read;
      if (x.value) return x;
    }
    return {};
  }
};

namespace endless_test {

// 0, 3, 6, 9, ...
LazyList<Int> threes() {
  return LazyList<Int>::generate([](std::size_t i) { return static_cast<Int>(3 * i); });
}
platform::ZipList<Int> zipThrees() { return {threes()}; }
// 0 :| 3, 6, 9, ...
platform::NonEmpty<Int> neThrees() { return platform::NonEmpty<Int>::withRest(0, threes().drop(1)); }

auto tag = [](Int i, Int x) { return std::pair<Int, Int>(i, x); };

TEST(EndlessHeldLists, MappingNumbersThePositions) {
  auto z = withindex::imap(tag, zipThrees()).getZipList;
  ASSERT_TRUE(z.endless());
  EXPECT_EQ(z.take(3), (std::vector<std::pair<Int, Int>>{{0, 0}, {1, 3}, {2, 6}}));
  EXPECT_EQ(z[100], (std::pair<Int, Int>(100, 300)));
  auto n = withindex::imap(tag, neThrees());
  ASSERT_TRUE(n.endless());
  EXPECT_EQ(n.head(), (std::pair<Int, Int>(0, 0)));
  EXPECT_EQ(n.rest().take(2), (std::vector<std::pair<Int, Int>>{{1, 3}, {2, 6}}));
  // The rest starts at position 1, as the head took index 0, so entry 99 of the rest is position
  // 100 with element 300.
  EXPECT_EQ(n.rest()[99], (std::pair<Int, Int>(100, 300)));
}

TEST(EndlessHeldLists, SearchesStopAtTheDecidingElement) {
  auto twelve = [](Int, Int x) { return x == 12; };
  auto small = [](Int, Int x) { return x < 12; };
  auto big = [](Int i, Int x) { return i > 2 && x > 10; };
  // Each expected answer is one that a single element can settle, here 12 at index 4. The opposite
  // answers, such as iany being false, would need every element and cannot be tested on an endless
  // list.
  EXPECT_TRUE(fw::iany(twelve, zipThrees()));
  EXPECT_FALSE(fw::inone(twelve, zipThrees()));
  EXPECT_FALSE(fw::iall(small, zipThrees()));
  EXPECT_EQ(fw::ifind(big, zipThrees()), (std::optional<std::pair<Int, Int>>({4, 12})));
  EXPECT_TRUE(fw::iany(twelve, neThrees()));
  EXPECT_FALSE(fw::inone(twelve, neThrees()));
  EXPECT_FALSE(fw::iall(small, neThrees()));
  EXPECT_EQ(fw::ifind(big, neThrees()), (std::optional<std::pair<Int, Int>>({4, 12})));
}

TEST(EndlessHeldLists, LazyRightFoldsStopWhereTheStepStops) {
  // The index of the first multiple of 5 after 0.
  auto step = [](Int i, Int x, const Lazy<Int>& rest) { return x > 0 && x % 5 == 0 ? i : rest.force(); };
  // Position 0 fails x > 0, and 3, 6, 9 and 12 each force the rest; 15 at index 5 returns its
  // index without forcing, which ends the fold. The seed -1 would show only if the list had an
  // end.
  EXPECT_EQ(withindex::ifoldr(step, Int{-1}, zipThrees()), 5);
  EXPECT_EQ(withindex::ifoldr(step, Int{-1}, neThrees()), 5);
  // ifoldrMap1: g at every position (there is no last element).
  auto first = [](Int, Int) -> Int { ADD_FAILURE() << "no last element"; return -1; };
  // Were first called for some position, its ADD_FAILURE would mark the test as failed even if the
  // result were still 5.
  EXPECT_EQ(withindex::ifoldrMap1(first, step, neThrees()), 5);
  // A monoid whose own mconcat stops early ends ifoldMap.
  auto some = [](Int i, Int x) { return FirstSome{x > 10 ? std::optional<Int>(i) : std::nullopt}; };
  FirstSome::read = 0;
  EXPECT_EQ(withindex::ifoldMap(some, zipThrees()).value, Int{4});
  // Five pieces were read, for indices 0 to 4: the first element above 10 is 12 at index 4. A fold
  // that built all the pieces ahead would hang before this line.
  EXPECT_EQ(FirstSome::read, 5);
  FirstSome::read = 0;
  EXPECT_EQ(withindex::ifoldMap(some, neThrees()).value, Int{4});
  EXPECT_EQ(FirstSome::read, 5);
}

TEST(EndlessHeldLists, TraversalsWithMaybeStopAtTheFirstNothing) {
  int calls = 0;
  // Answers a value for indices 0 to 3 and Nothing at 4, so a traversal that stops there has made
  // 5 calls; one call more would mean it read past the failure.
  auto upTo4 = [&calls](Int i, Int x) {
    ++calls;
    return i < 4 ? std::optional<Int>(x) : std::nullopt;
  };
  EXPECT_FALSE(withindex::itraverse(upTo4, zipThrees()).has_value());
  EXPECT_EQ(calls, 5);
  calls = 0;
  EXPECT_FALSE(withindex::itraverse(upTo4, neThrees()).has_value());
  EXPECT_EQ(calls, 5);
}

TEST(EndlessHeldLists, WhatNeedsTheEndRaises) {
  // Takes the accumulator as a plain Int, so the fold of the rest must be complete before the step
  // can run; the step in the lazy fold test takes a Lazy<Int> and can leave it unforced.
  auto plain = [](Int i, Int x, Int acc) { return i + x + acc; };
  auto piece = [](Int, Int x) { return std::vector<Int>{x}; };
  // The writer pair has no failing case, so no element can cut the traversal short, and its log
  // would need all of them.
  auto writer = [](Int, Int x) { return std::pair<platform::Sum<Int>, Int>(platform::Sum<Int>{x}, x); };
  EXPECT_THROW_TEXT(withindex::ifoldr(plain, Int{0}, zipThrees()), platform::ErrorCall, U"ifold: endless list");
  EXPECT_THROW_TEXT(withindex::ifoldMap(piece, zipThrees()), platform::ErrorCall, U"ifold: endless list");
  EXPECT_THROW_TEXT(withindex::itraverse(writer, zipThrees()), platform::ErrorCall, U"itraverse: endless list");
  EXPECT_THROW_TEXT(withindex::ifoldr(plain, Int{0}, neThrees()), platform::ErrorCall, U"NonEmpty: endless list");
  EXPECT_THROW_TEXT(withindex::ifoldMap(piece, neThrees()), platform::ErrorCall, U"NonEmpty: endless list");
  EXPECT_THROW_TEXT(withindex::itraverse(writer, neThrees()), platform::ErrorCall, U"NonEmpty: endless list");
}

// An f for walks that must raise before they get far: past 1000 calls (a walk running on over an
// endless list) it raises "walked on", so a regression fails at once instead of filling memory.
template <class Wrap>
auto boundedBy(Wrap wrap) {
  // The counter sits behind a shared_ptr so that copies of the callable add to one count; a count
  // held by value would be copied along and split between them. The index is taken as const auto&,
  // which lets one helper serve both list positions and tree paths.
  return [wrap, calls = std::make_shared<int>(0)](const auto&, Int x) {
    // Calls 1 to 1000 pass and call 1001 raises. This is an ErrorCall as well, so only the
    // compared text tells "walked on" from the expected message.
    if (++*calls > 1000) platform::error(U"walked on");
    return wrap(x);
  };
}

// Identity never stops a walk: over an endless list (a repetition or a producer) every
// traversal that would gather all the values raises, and so do its neighbours that may stop
// (the list applicative) or gather everything anyway (the lazy state, Const).
TEST(EndlessHeldLists, TraversalsThatCannotStopRaise) {
  auto identity = [](Int x) { return platform::Identity<Int>{x}; };
  // Const carries just the Sum and no mapped element, so a traversal with it amounts to a fold and
  // needs every element for the total.
  auto constant = [](Int x) { return platform::Const<platform::Sum<Int>, Int>{platform::Sum<Int>{x}}; };
  auto ones = [] { return platform::ZipList<Int>{LazyList<Int>::repeat(1)}; };
  auto neOnes = [] { return platform::NonEmpty<Int>::withRest(1, LazyList<Int>::repeat(1)); };
  auto count = [](Int, Int s, Int x) { return std::pair<Int, Int>(s + x, s); };
  namespace tw = data_traversable_withindex;
  struct Case {
    const char* what;
    // Held as a function so that the walk starts inside the assertion, not while the table is
    // built. The lambdas refer to the test's locals, so a Case must not outlive the test body.
    std::function<void()> run;
    std::u32string text;
  };
  const std::vector<Case> cases{
      {"ZipList repeat, Identity", [&] { (void)withindex::itraverse(boundedBy(identity), ones()); },
       U"itraverse: endless list"},
      {"ZipList generate, Identity", [&] { (void)withindex::itraverse(boundedBy(identity), zipThrees()); },
       U"itraverse: endless list"},
      {"ZipList, ifor with Identity", [&] { (void)tw::ifor(ones(), boundedBy(identity)); },
       U"itraverse: endless list"},
      {"ZipList, imapM with Identity", [&] { (void)tw::imapM(boundedBy(identity), ones()); },
       U"itraverse: endless list"},
      {"ZipList, Const", [&] { (void)withindex::itraverse(boundedBy(constant), ones()); },
       U"itraverse: endless list"},
      {"ZipList, imapAccumL", [&] { (void)tw::imapAccumL(count, Int{0}, ones()); }, U"itraverse: endless list"},
      {"ZipList, itraverse_ with Identity", [&] { (void)fw::itraverse_(boundedBy(identity), ones()); },
       U"ifold: endless list"},
      {"NonEmpty repeat, Identity", [&] { (void)withindex::itraverse(boundedBy(identity), neOnes()); },
       U"NonEmpty: endless list"},
      {"NonEmpty generate, Identity", [&] { (void)withindex::itraverse(boundedBy(identity), neThrees()); },
       U"NonEmpty: endless list"},
      {"NonEmpty, imapAccumL", [&] { (void)tw::imapAccumL(count, Int{0}, neOnes()); }, U"NonEmpty: endless list"},
      {"Reverse of a ZipList, Identity",
       [&] {
         (void)withindex::itraverse(boundedBy(identity),
                                    platform::Reverse<platform::ZipListK, Int>{ones()});
       },
       U"itraverse: endless list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW_TEXT(c.run(), platform::ErrorCall, c.text);
  }
}

// A monoid whose own mconcat reads every value it is given cannot end over an endless list
// either: ifoldMap raises as it does for the list monoids (and a finite list combines as any).
TEST(EndlessHeldLists, FoldsIntoMonoidsThatReadEveryValueRaise) {
  // Packs index then element as two bytes, so {7, 9} gives 0, 7 from the first position and 1, 9
  // from the second.
  auto byte = [](Int i, Int x) { return platform::ShortByteString::pack({platform::Word8(i), platform::Word8(x)}); };
  EXPECT_EQ(withindex::ifoldMap(byte, platform::ZipList<Int>{{7, 9}}), platform::ShortByteString::pack({0, 7, 1, 9}));
  EXPECT_EQ(withindex::ifoldMap(byte, platform::NonEmpty<Int>(7, {9})), platform::ShortByteString::pack({0, 7, 1, 9}));
  // Yields empty pieces, so the total would stay empty however long the walk ran; the raise has to
  // come from the list being endless, not from a growing result.
  auto bytes = [](Int) { return platform::ShortByteString(); };
  using Tr = withindex::Traversed<platform::IdentityK, Lazy<Int>>;
  auto traversed = [](Int x) { return Tr{platform::Identity<Lazy<Int>>{Lazy<Int>::ready(x)}}; };
  using Sq = withindex::Sequenced<platform::IdentityK, Lazy<Int>>;
  auto sequenced = [](Int x) { return Sq{platform::Identity<Lazy<Int>>{Lazy<Int>::ready(x)}}; };
  EXPECT_THROW_TEXT(withindex::ifoldMap(boundedBy(bytes), zipThrees()), platform::ErrorCall, U"ifold: endless list");
  EXPECT_THROW_TEXT(withindex::ifoldMap(boundedBy(bytes), neThrees()), platform::ErrorCall, U"NonEmpty: endless list");
  EXPECT_THROW_TEXT(withindex::ifoldMap(boundedBy(traversed), zipThrees()), platform::ErrorCall,
                    U"ifold: endless list");
  EXPECT_THROW_TEXT(withindex::ifoldMap(boundedBy(sequenced), neThrees()), platform::ErrorCall,
                    U"NonEmpty: endless list");
}

// The left folds, the strict right folds and the semigroup folds need the end: each raises
// before it reads far (its functions raise "walked on" past 1000 calls).
TEST(EndlessHeldLists, FoldsThatNeedTheEndRaise) {
  // One counter serves the whole table and is not reset between rows, so the limit of 1000 covers
  // the calls of all rows together. A new row that calls its functions often can trip the rows
  // after it.
  auto calls = std::make_shared<int>(0);
  auto count = [calls] {
    if (++*calls > 1000) platform::error(U"walked on");
  };
  // The accumulator comes before the element in a left fold and after it in a right fold. Both are
  // Int, so passing left where right belongs would still compile.
  auto left = [count](Int i, Int acc, Int x) {
    count();
    return acc + i + x;
  };
  auto right = [count](Int i, Int x, Int acc) {
    count();
    return acc + i + x;
  };
  auto one = [count](Int, Int x) {
    count();
    return x;
  };
  auto sum = [count](Int, Int x) {
    count();
    return platform::Sum<Int>{x};
  };
  struct Case {
    const char* what;
    std::function<void()> run;
    std::u32string text;
  };
  const std::vector<Case> cases{
      {"ZipList ifoldl", [&] { (void)withindex::ifoldl(left, Int{0}, zipThrees()); }, U"ifold: endless list"},
      {"ZipList ifoldl'", [&] { (void)withindex::ifoldlPrime(left, Int{0}, zipThrees()); }, U"ifold: endless list"},
      {"ZipList ifoldr'", [&] { (void)withindex::ifoldrPrime(right, Int{0}, zipThrees()); }, U"ifold: endless list"},
      {"ZipList ifoldMap'", [&] { (void)withindex::ifoldMapPrime(sum, zipThrees()); }, U"ifold: endless list"},
      {"NonEmpty ifoldl", [&] { (void)withindex::ifoldl(left, Int{0}, neThrees()); }, U"NonEmpty: endless list"},
      {"NonEmpty ifoldl'", [&] { (void)withindex::ifoldlPrime(left, Int{0}, neThrees()); }, U"NonEmpty: endless list"},
      {"NonEmpty ifoldr'", [&] { (void)withindex::ifoldrPrime(right, Int{0}, neThrees()); }, U"NonEmpty: endless list"},
      {"NonEmpty ifoldMap'", [&] { (void)withindex::ifoldMapPrime(sum, neThrees()); }, U"NonEmpty: endless list"},
      {"NonEmpty ifoldMap1", [&] { (void)withindex::ifoldMap1(sum, neThrees()); }, U"NonEmpty: endless list"},
      {"NonEmpty ifoldMap1'", [&] { (void)withindex::ifoldMap1Prime(sum, neThrees()); }, U"NonEmpty: endless list"},
      {"NonEmpty ifoldrMap1, plain g", [&] { (void)withindex::ifoldrMap1(one, right, neThrees()); },
       U"NonEmpty: endless list"},
      {"NonEmpty ifoldrMap1'", [&] { (void)withindex::ifoldrMap1Prime(one, right, neThrees()); },
       U"NonEmpty: endless list"},
      {"NonEmpty ifoldlMap1", [&] { (void)withindex::ifoldlMap1(one, left, neThrees()); }, U"NonEmpty: endless list"},
      {"NonEmpty ifoldlMap1'", [&] { (void)withindex::ifoldlMap1Prime(one, left, neThrees()); },
       U"NonEmpty: endless list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW_TEXT(c.run(), platform::ErrorCall, c.text);
  }
}

TEST(EndlessTrees, TraversalsThatCannotStopRaise) {
  auto identity = [](Int x) { return platform::Identity<Int>{x}; };
  auto list = [](Int x) { return std::vector<Int>{x, x}; };
  auto mixed = [] {
    // The root's own forest is finite and the endless one sits a level down, at child 1, so a
    // check of the root alone would miss it.
    return platform::Tree<Int>::Node(1, {platform::Tree<Int>::Node(2), platform::Tree<Int>::repeat(3)});
  };
  EXPECT_THROW_TEXT(withindex::itraverse(boundedBy(identity), platform::Tree<Int>::repeat(7)), platform::ErrorCall,
                    U"Tree: endless forest");
  EXPECT_THROW_TEXT(withindex::itraverse(boundedBy(identity), mixed()), platform::ErrorCall, U"Tree: endless forest");
  EXPECT_THROW_TEXT(withindex::itraverse(boundedBy(list), platform::Tree<Int>::repeat(7)), platform::ErrorCall,
                    U"Tree: endless forest");
  EXPECT_THROW_TEXT(fw::itraverse_(boundedBy(identity), mixed()), platform::ErrorCall, U"Tree: endless forest");
}

TEST(EndlessTrees, MappingTouchesNothingBelowTheRootUntilLookedAt) {
  int calls = 0;
  auto depth = [&calls](const Path& p, Int x) {
    ++calls;
    return std::pair<Path, Int>(p, x);
  };
  auto t = withindex::imap(depth, platform::Tree<Int>::repeat(7));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(t.rootLabel(), (std::pair<Path, Int>({}, 7)));
  EXPECT_EQ(t.children()[3].children()[1].rootLabel(), (std::pair<Path, Int>({3, 1}, 7)));
  // An endless node below a finite one.
  auto mixed = platform::Tree<Int>::Node(1, {platform::Tree<Int>::Node(2), platform::Tree<Int>::repeat(3)});
  auto m = withindex::imap(depth, mixed);
  EXPECT_EQ(m.subForest()[0].rootLabel(), (std::pair<Path, Int>({0}, 2)));
  // The path numbering runs on across the change from a finite to an endless forest: child 1 of
  // the root, then child 5 of that node, gives {1, 5}.
  EXPECT_EQ(m.subForest()[1].children()[5].rootLabel(), (std::pair<Path, Int>({1, 5}, 3)));
}

TEST(EndlessTrees, SearchesFindANodeAtFiniteDepth) {
  auto deep = [](const Path& p, Int) { return p.size() == 3; };
  // The walk goes parent first and then into the first child, so the paths visited are {}, {0},
  // {0, 0} and {0, 0, 0}. Going level by level instead would never get past the root's endless
  // children.
  EXPECT_EQ(fw::ifind(deep, platform::Tree<Int>::repeat(7)), (std::optional<std::pair<Path, Int>>({{0, 0, 0}, 7})));
  EXPECT_TRUE(fw::iany(deep, platform::Tree<Int>::repeat(7)));
  auto mixed = platform::Tree<Int>::Node(1, {platform::Tree<Int>::Node(2), platform::Tree<Int>::repeat(3)});
  // Labels 1 at {} and 2 at {0} are passed over, then the endless node at {1} matches by its own
  // label before its forest is entered.
  EXPECT_EQ(fw::ifind([](const Path&, Int x) { return x == 3; }, mixed),
            (std::optional<std::pair<Path, Int>>({{1}, 3})));
  // A walk that would never end still raises.
  EXPECT_THROW_TEXT(withindex::ifoldl([](const Path&, Int acc, Int x) { return acc + x; }, Int{0},
                                      platform::Tree<Int>::repeat(7)),
                    platform::ErrorCall, U"Tree: endless forest");
}

// f's calls of a traversal with Maybe that fails at the element 30 (the third of five).
template <class C>
void stopsAfterTheFailure(const C& c) {
  std::vector<Int> seen;
  auto f = [&seen](const auto&, Int x) {
    seen.push_back(x);
    return x == 30 ? std::nullopt : std::optional<Int>(x);
  };
  EXPECT_FALSE(withindex::itraverse(f, c).has_value());
  EXPECT_EQ(seen, (std::vector<Int>{10, 20, 30}));
}

TEST(StoppingTraversals, KeyedContainersCallNothingAfterTheFirstFailure) {
  std::vector<Int> xs{10, 20, 30, 40, 50};
  stopsAfterTheFailure(platform::Seq<Int>::fromList(xs));
  // The key -2 must come before 0 for 10 to be visited first, so this case also checks that
  // negative keys are taken in ascending order with the rest.
  stopsAfterTheFailure(platform::IntMap<Int>::fromList({{-2, 10}, {0, 20}, {3, 30}, {4, 40}, {9, 50}}));
  stopsAfterTheFailure(platform::Map<Int, Int>::fromList({{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}));
  // Either: the first failure is the result, and the values when none fails.
  auto left = [](Int i, Int x) { return x > 20 ? platform::Either<Int, Int>(platform::Left(i)) : platform::Right(x); };
  // 30 at index 2 is the first above 20. 40 and 50 would fail as well, with 3 and 4, so the value
  // 2 shows that the earliest failure is kept.
  EXPECT_EQ(withindex::itraverse(left, platform::Seq<Int>::fromList(xs)).fromLeft(), 2);
  auto fine = withindex::itraverse([](Int i, Int x) { return std::optional<Int>(i + x); }, platform::Seq<Int>::fromList(xs));
  EXPECT_EQ(fine->toList(), (std::vector<Int>{10, 21, 32, 43, 54}));
}

TEST(StoppingTraversals, ReverseRunsFromTheLastAndStopsAtTheFirstFailure) {
  using R = platform::Reverse<platform::ListK, Int>;
  // Stored backwards so that a run from the last element meets 10, 20, 30, the order
  // stopsAfterTheFailure expects.
  R r{{50, 40, 30, 20, 10}};
  stopsAfterTheFailure(r);
  // Either: the failure met first from the back.
  auto left = [](Int i, Int x) { return x < 40 ? platform::Either<Int, Int>(platform::Left(i)) : platform::Right(x); };
  // From the back, 40 at index 3 passes, then 20 at index 2 fails and gives 2. 10 at index 0 also
  // fails, so a run from the front would have given 0.
  EXPECT_EQ(withindex::itraverse(left, R{{10, 50, 20, 40}}).fromLeft(), 2);
  auto fine = withindex::itraverse([](Int i, Int x) { return std::optional<Int>(i + x); }, r);
  // The effects run backwards, yet indices and places follow the stored order: 50 + 0, 40 + 1, 30
  // + 2, 20 + 3, 10 + 4.
  EXPECT_EQ(fine->getReverse, (std::vector<Int>{50, 41, 32, 23, 14}));
}

}  // namespace endless_test
}  // namespace foundry
