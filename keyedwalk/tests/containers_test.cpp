// Sequences, integer maps, ordered maps, trees and arrays: their indices and orders, the
// evaluation of the left folds' initial value, the ordered map's deferred values, tree paths,
// and the arrays' bounds, failures and monoids.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>
#include <platform/data/ix.hpp>

#include "Data/Foldable/WithIndex.hpp"
#include "WithIndex.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"
#include "trace.hpp"

namespace foundry {
namespace containers_test {

using namespace withindex;
using platform::Int;
using platform::Lazy;
using platform::String;
using Path = std::vector<Int>;
using T = platform::Tree<String>;
using B = std::pair<Int, Int>;

// An index type that lies: its index of 3 is 5, and its range size is as given.
struct Liar {
  Int v;
  // The defaulted comparison also supplies ==, and it orders Liars by v alone, so the ordering
  // stays truthful.
  friend auto operator<=>(const Liar&, const Liar&) = default;
};

}  // namespace containers_test

// An explicit specialization must stand in a namespace that encloses the primary template, so
// containers_test is closed before this one and opened again after it.
template <>
struct platform::Ix<containers_test::Liar> {
  using L = containers_test::Liar;
  // Both ends are included: bounds 0 and 3 give four indices, and a lower bound above the upper
  // one gives none.
  static std::vector<L> range(const std::pair<L, L>& b) {
    std::vector<L> out;
    for (Int i = b.first.v; i <= b.second.v; ++i) out.push_back(L{i});
    return out;
  }
  // For bounds 0 and 3, the indices 0, 1 and 2 map to their true offsets, while 3 maps to 5, past
  // the four slots, although inRange accepts it.
  static Int index(const std::pair<L, L>& b, const L& i) { return i.v == 3 ? 5 : i.v - b.first.v; }
  static bool inRange(const std::pair<L, L>& b, const L& i) { return b.first.v <= i.v && i.v <= b.second.v; }
  // A lower bound of -1 claims a negative size.
  static Int rangeSize(const std::pair<L, L>& b) { return b.first.v == -1 ? -4 : b.second.v - b.first.v + 1; }
};
template <>
struct platform::Show<containers_test::Liar> {
  static void showsPrec(int, const containers_test::Liar& l, String& out) { out += platform::show(l.v); }
};

namespace containers_test {

TEST(Containers, SequenceAndMapOrders) {
  auto s = platform::Seq<String>::fromList({U"a", U"b", U"c"});
  // Each step writes its index, accumulator and element into the text, so the expected string
  // shows both the nesting and the index paired with each element.
  auto showStep = [](Int i, const String& acc, const String& x) { return U"f(" + platform::show(i) + U"," + acc + U"," + x + U")"; };
  EXPECT_EQ(ifoldl(showStep, String(U"z"), s), U"f(2,f(1,f(0,z,a),b),c)");
  EXPECT_EQ(imap([](Int i, const String& x) { return i == 2 || x == U"a"; }, s).toList(),
            (std::vector<bool>{true, false, true}));
  // The step records an index just while the string is empty, and a shown index is not empty, so
  // the first call wins. The strict right fold starts from the last of three elements, hence 2.
  String firstEvaluated;
  ifoldrPrime([&](Int i, const String&, String acc) {
    if (firstEvaluated.empty()) firstEvaluated = platform::show(i);
    return acc;
  }, String(), s);
  EXPECT_EQ(firstEvaluated, U"2");
  // The keys are given out of order, so the ascending results below come from the map and not from
  // the input.
  auto im = platform::IntMap<char>::fromList({{5, 'x'}, {-3, 'y'}, {0, 'z'}});
  auto keys = [](const auto& c) {
    std::vector<Int> out;
    for (const auto& [k, v] : data_foldable_withindex::itoList(c)) out.push_back(k);
    return out;
  };
  EXPECT_EQ(keys(im), (std::vector<Int>{-3, 0, 5}));
  std::vector<Int> visited;
  // The traversal's result is dropped, since the test needs just the order in which the function
  // is called.
  itraverse([&visited](Int k, char c) {
    visited.push_back(k);
    return platform::Just(c);
  }, im);
  EXPECT_EQ(visited, (std::vector<Int>{-3, 0, 5}));
  EXPECT_EQ(ifoldMapPrime([](Int k, char) { return platform::show(k); }, platform::IntMap<char>()), U"");
  // The shown keys -3, 0 and 5 are joined in ascending order with nothing between them. For the
  // empty map above, the result is the monoid's empty string.
  EXPECT_EQ(ifoldMapPrime([](Int k, char) { return platform::show(k); }, im), U"-305");
}

// IntMap's and Map's ifoldl' evaluate z first; Seq's, Tree's and Array's hand it on as it is.
TEST(Containers, LeftFoldsAndTheirInitialValue) {
  // Forcing this value throws, which makes any evaluation of the initial value visible.
  Lazy<Int> failing([]() -> Int { platform::error(U"z forced"); });
  // The step never forces its accumulator, so if "z forced" is thrown, the fold itself evaluated
  // z. Otherwise the result is the last element, 1.
  auto ignore = [](const auto&, const Lazy<Int>&, const Int& x) { return Lazy<Int>::ready(x); };
  EXPECT_THROW_TEXT(ifoldlPrime(ignore, failing, platform::IntMap<Int>::fromList({{1, 1}})), platform::ErrorCall,
                    U"z forced");
  EXPECT_THROW_TEXT(ifoldlPrime(ignore, failing, platform::Map<Int, Int>::fromList({{1, 1}})), platform::ErrorCall,
                    U"z forced");
  EXPECT_EQ(ifoldlPrime(ignore, failing, platform::Seq<Int>::fromList({1})).force(), 1);
  EXPECT_EQ(ifoldlPrime(ignore, failing, platform::Tree<Int>::Node(1)).force(), 1);
  auto a = platform::Array<Int, Int>::unsafeArray(B{0, 0}, std::vector<std::pair<Int, Int>>{{0, 1}});
  EXPECT_EQ(ifoldlPrime(ignore, failing, a).force(), 1);
}

// The counter shows when the function runs: not during imap, nor when the keys are read. Looking
// up key 2 computes 2 + 20 = 22 and leaves key 1's value uncomputed, so the count is 1.
TEST(Containers, OrderedMapValuesAreComputedWhenExamined) {
  int calls = 0;
  auto m = platform::Map<Int, Int>::fromList({{1, 10}, {2, 20}});
  auto mapped = imap([&calls](Int k, Int v) {
    ++calls;
    return k + v;
  }, m);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(mapped.keys(), (std::vector<Int>{1, 2}));
  EXPECT_EQ(mapped.lookup(2), 22);
  EXPECT_EQ(calls, 1);
}

TEST(Containers, TreePaths) {
  T leaf = T::Node(U"a");
  auto tagged = [](const Path& p, const String& s) { return s + platform::show(p); };
  EXPECT_EQ(imap(tagged, leaf).rootLabel(), U"a[]");
  EXPECT_TRUE(imap(tagged, leaf).subForest().empty());
  // The root r has children b and c, and c has the child d, so the paths are [], [0], [1] and
  // [1,0].
  T t = T::Node(U"r", {T::Node(U"b"), T::Node(U"c", {T::Node(U"d")})});
  T m = imap(tagged, t);
  EXPECT_EQ(m.subForest()[0].rootLabel(), U"b[0]");
  EXPECT_EQ(m.subForest()[1].rootLabel(), U"c[1]");
  EXPECT_EQ(m.subForest()[1].subForest()[0].rootLabel(), U"d[1,0]");
  auto paths = [](const Path& p, const String&) { return std::vector<Path>{p}; };
  // Siblings differ in the last step of the path, while a chain makes the path longer. The two
  // trees together catch a step that is not removed after a subtree, or not added on the way down.
  EXPECT_EQ(ifoldMap(paths, T::Node(U"r", {T::Node(U"x"), T::Node(U"y")})), (std::vector<Path>{{}, {0}, {1}}));
  EXPECT_EQ(ifoldMap(paths, T::Node(U"r", {T::Node(U"x", {T::Node(U"y")})})), (std::vector<Path>{{}, {0}, {0, 0}}));
  // Each node's fold is f(p, a) <> (r0 <> (r1 <> ... <> mempty)): a leaf's is f([], a) <> mempty.
  auto traced = [](const Path&, const String& s) { return trace::Trace{s}; };
  // The trace keeps the grouping of the appends, with e for mempty. In the second tree, x and y
  // each end in their own e, and the last e closes the root's list of children.
  EXPECT_EQ(ifoldMap(traced, T::Node(U"a")).s, U"(a<>e)");
  EXPECT_EQ(ifoldMap(traced, T::Node(U"r", {T::Node(U"x"), T::Node(U"y")})).s, U"(r<>((x<>e)<>((y<>e)<>e)))");
  // itraverse stops at the first Nothing, depth first.
  std::vector<String> called;
  // The calls for r and b succeed and the one for c gives Nothing, so c's child d is never passed
  // to the function.
  auto stopped = itraverse([&called](const Path&, const String& s) {
    called.push_back(s);
    return s == U"c" ? platform::Maybe<String>() : platform::Just(s);
  }, t);
  EXPECT_FALSE(stopped.has_value());
  EXPECT_EQ(called, (std::vector<String>{U"r", U"b", U"c"}));
  // The writer applicative's effects: the node, then its subtrees.
  auto logged = itraverse([](const Path& p, const String& s) { return std::pair<String, String>(s, platform::show(p)); }, t);
  EXPECT_EQ(logged.first, U"rbcd");
  EXPECT_EQ(logged.second.subForest()[1].subForest()[0].rootLabel(), U"[1,0]");
}

TEST(Containers, DeepTreesInConstantStack) {
  platform::Tree<Int> t = platform::Tree<Int>::Node(0);
  // Each new node takes the tree so far as its single child. The result is a chain of 100000
  // nodes, with label 99999 at the root and label 0 at depth 99999.
  for (Int i = 1; i < 100000; ++i) t = platform::Tree<Int>::Node(i, {t});
  // The operations run on a small stack, so one that used a call frame per level of this chain
  // would overflow it.
  platform::testing::onSmallStack([&] {
    auto depth = [](const Path& p, Int) { return platform::Sum<Int>{static_cast<Int>(p.size())}; };
    // The depths 0 to 99999 add up to 99999 * 100000 / 2. Starting from Int{99999} keeps the
    // product in Int, as 9999900000 does not fit in 32 bits.
    EXPECT_EQ(ifoldMap(depth, t).getSum, Int{99999} * 100000 / 2);
    // The root's path is empty, so its label stays 99999 + 0.
    EXPECT_EQ(imap([](const Path& p, Int x) { return x + static_cast<Int>(p.size()); }, t).rootLabel(), 99999);
    EXPECT_TRUE(itraverse([](const Path&, Int x) { return platform::Just(x); }, t).has_value());
    EXPECT_EQ(ifoldr([](const Path&, Int x, Int acc) { return x + acc; }, Int{0}, t), Int{99999} * 100000 / 2);
  });
}

// A monoid whose own mconcat stops at the first true value and counts what it read.
struct FirstTrue {
  bool value;
  // The counter is shared by all values of the type and is not reset by mconcat, so a test must
  // set it to zero before it folds.
  inline static int read = 0;
};

}  // namespace containers_test

template <>
struct platform::Semigroup<containers_test::FirstTrue> {
  // Appending leaves the counter alone, so a fold built from append in place of mconcat would be
  // seen by its count of zero.
  static containers_test::FirstTrue append(containers_test::FirstTrue a, containers_test::FirstTrue b) {
    return {a.value || b.value};
  }
};
template <>
struct platform::Monoid<containers_test::FirstTrue> {
  static containers_test::FirstTrue mempty() { return {false}; }
  template <class R>
  static containers_test::FirstTrue mconcat(R& xs) {
    // The element is counted before it is tested, so the true value that ends the loop is
    // included. With no true value the whole range is read and the result is false, the same as
    // mempty.
    for (const auto& x : xs) {
      ++containers_test::FirstTrue::read;
      if (x.value) return {true};
    }
    return {false};
  }
};

namespace containers_test {

TEST(Containers, Arrays) {
  // The slots are numbered from 0 whatever the bounds are: slot 0 holds the element at index 1,
  // and slot 2 the one at index 3. That is why unsafeAt(2) below gives "c3".
  auto a = platform::Array<Int, String>::unsafeArray(
      B{1, 3}, std::vector<std::pair<Int, String>>{{0, U"a"}, {1, U"b"}, {2, U"c"}});
  std::vector<Int> seen;
  auto m = imap([&seen](Int i, const String& s) {
    seen.push_back(i);
    return s + platform::show(i);
  }, a);
  EXPECT_EQ(seen, (std::vector<Int>{1, 2, 3}));
  EXPECT_EQ(m.bounds(), (B{1, 3}));
  EXPECT_EQ(m.unsafeAt(2), U"c3");
  // A lower bound one above the upper one makes an empty array. Its mapping must keep these bounds
  // and never call the function, which would record a failure.
  auto none = platform::Array<Int, String>::unsafeArray(B{1, 0}, std::vector<std::pair<Int, String>>{});
  auto mn = imap([](Int, const String&) -> String { ADD_FAILURE() << "called"; return String(); }, none);
  EXPECT_EQ(mn.bounds(), (B{1, 0}));
  EXPECT_EQ(mn.numElements(), 0);
  // Inserting at the front while folding from the right leaves the indices ascending. A fold from
  // the left would give 3, 2, 1.
  EXPECT_EQ(ifoldr([](Int i, const String&, std::vector<Int> acc) {
              acc.insert(acc.begin(), i);
              return acc;
            }, std::vector<Int>{}, a),
            (std::vector<Int>{1, 2, 3}));
  // The step returns its index without forcing the lazy rest, so the answer is the first index, 1.
  EXPECT_EQ(ifoldr([](Int i, const String&, const Lazy<Int>&) { return i; }, Int{0}, a), 1);
  std::vector<Int> visited;
  // Index 2 gives Nothing, so index 3 is not visited.
  auto stopped = itraverse([&visited](Int i, const String& s) {
    visited.push_back(i);
    return i == 2 ? platform::Maybe<String>() : platform::Just(s);
  }, a);
  EXPECT_FALSE(stopped.has_value());
  EXPECT_EQ(visited, (std::vector<Int>{1, 2}));
  auto all = itraverse([](Int i, const String& s) { return platform::Just(s + platform::show(i)); }, a);
  EXPECT_EQ(all->bounds(), (B{1, 3}));
  EXPECT_EQ(all->unsafeAt(0), U"a1");
  // The monoid's own mconcat stops reading at the first true value.
  FirstTrue::read = 0;
  // The values for indices 1, 2 and 3 would be false, true and false. Reading ends at the second,
  // so the count is 2.
  EXPECT_TRUE(ifoldMap([](Int i, const String&) { return FirstTrue{i == 2}; }, a).value);
  EXPECT_EQ(FirstTrue::read, 2);
  EXPECT_EQ(ifoldMapPrime([](Int i, const String&) { return platform::show(i); },
                          platform::Array<Int, String>::unsafeArray(B{1, 0}, std::vector<std::pair<Int, String>>{})),
            U"");
}

TEST(Containers, ArraysWithAnIndexThatLies) {
  using LB = std::pair<Liar, Liar>;
  std::vector<std::pair<Int, Int>> four{{0, 10}, {1, 11}, {2, 12}, {3, 13}};
  // Making the array succeeds because the slots are given as offsets, and the wrong offset matters
  // once elements are looked up by index. The range size here is 3 - 0 + 1 = 4, the limit named in
  // the messages.
  auto a = platform::Array<Liar, Int>::unsafeArray(LB{{0}, {3}}, four);
  EXPECT_THROW_TEXT(imap([](const Liar&, Int x) { return x; }, a), platform::ErrorCall,
                    U"Error in array index; 5 not in range [0..4)");
  EXPECT_THROW_TEXT(ifoldMap([](const Liar&, Int x) { return platform::show(x); }, a), platform::ErrorCall,
                    U"Error in array index; 5 not in range [0..4)");
  // The elements before the bad index are folded; a right fold that stops early never reaches it.
  EXPECT_EQ(ifoldr([](const Liar&, Int x, const Lazy<Int>&) { return x; }, Int{0}, a), 10);
  // A range size below zero: the platform's arrays refuse such bounds when they are made, and so
  // do imap's and itraverse's new arrays.
  EXPECT_THROW_TEXT((platform::Array<Liar, Int>::unsafeArray(LB{{-1}, {3}}, four)), platform::ErrorCall,
                    U"Negative range size");
  // The helper is called directly, because an array with these bounds cannot be made and so cannot
  // be passed to imap.
  EXPECT_THROW_TEXT(detail::arrayOf(LB{{-1}, {3}}, std::vector<Int>{1}), platform::ErrorCall, U"Negative range size");
}

TEST(Containers, SequencesOfElementsThatCannotBeCopied) {
  // Every record's operation that copies no element takes a Seq of elements that cannot be
  // copied; before, the lazy right fold copied the sequence and did not compile.
  using Owned = std::unique_ptr<Int>;
  platform::Seq<Owned> s;
  // The sequence is moved into snoc and each pointer is moved in as a temporary, since neither can
  // be copied. Element i holds the value i.
  for (Int i = 0; i < 4; ++i) s = std::move(s).snoc(std::make_unique<Int>(i));
  // The value counts ten times and the index once, so swapping the two roles would still give 11 *
  // i here; the test is about compiling and order.
  auto at = [](Int i, const Owned& p) { return 10 * *p + i; };
  EXPECT_EQ(imap(at, s).toList(), (std::vector<Int>{0, 11, 22, 33}));
  auto pair = [](Int i, const Owned& p) { return std::vector<Int>{i, *p}; };
  const std::vector<Int> pairs{0, 0, 1, 1, 2, 2, 3, 3};
  EXPECT_EQ(ifoldMap(pair, s), pairs);
  EXPECT_EQ(ifoldMapPrime(pair, s), pairs);
  // From the right the accumulator runs 3, 32, 321, 3210. The left folds below run 0, 1, 12, 123,
  // so the digits show the direction.
  EXPECT_EQ(ifoldr([](Int, const Owned& p, Int acc) { return 10 * acc + *p; }, Int{0}, s), 3210);
  EXPECT_EQ(ifoldrPrime([](Int, const Owned& p, Int acc) { return 10 * acc + *p; }, Int{0}, s),
            3210);
  EXPECT_EQ(ifoldl([](Int, Int acc, const Owned& p) { return 10 * acc + *p; }, Int{0}, s), 123);
  EXPECT_EQ(ifoldlPrime([](Int, Int acc, const Owned& p) { return 10 * acc + *p; }, Int{0}, s),
            123);
  EXPECT_EQ(
      ifoldr([](Int i, const Owned& p, const Lazy<Int>& rest) { return *p > 1 ? i : rest.force(); },
             Int{-1}, s),
      2);
  // Maybe (gathered in a loop), the list (through the lazy right fold) and the writer pair.
  auto some = itraverse([](Int i, const Owned& p) { return std::optional<Int>(i + *p); }, s);
  // The assertion ends the test here on failure, before the empty optional is dereferenced.
  ASSERT_TRUE(some.has_value());
  EXPECT_EQ(some->toList(), (std::vector<Int>{0, 2, 4, 6}));
  // Two choices for each of four elements give 2 * 2 * 2 * 2 = 16 sequences. The last element's
  // choice varies fastest, so the second result differs from the first just in -3.
  auto listed = itraverse([](Int, const Owned& p) { return std::vector<Int>{*p, -*p}; }, s);
  ASSERT_EQ(listed.size(), 16u);
  EXPECT_EQ(listed[1].toList(), (std::vector<Int>{0, 1, 2, -3}));
  auto logged = itraverse(
      [](Int i, const Owned& p) { return std::pair<String, Int>(platform::show(i), *p); }, s);
  EXPECT_EQ(logged.first, U"0123");
  EXPECT_EQ(logged.second.toList(), (std::vector<Int>{0, 1, 2, 3}));
  // The searches that give no element.
  namespace fw = data_foldable_withindex;
  EXPECT_TRUE(fw::iany([](Int i, const Owned& p) { return i == 2 && *p == 2; }, s));
  // The element 3 fails the test for being below 3, so iall is false, while no element is above 3,
  // so inone is true.
  EXPECT_FALSE(fw::iall([](Int, const Owned& p) { return *p < 3; }, s));
  EXPECT_TRUE(fw::inone([](Int, const Owned& p) { return *p > 3; }, s));
}

}  // namespace containers_test
}  // namespace foundry
