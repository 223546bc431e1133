// Vectors, hash maps, Tagged and Solo: deferred elements of a mapped vector (computed once, when
// examined), positions relative to a slice, traversals that stop at the first failure, the
// evaluation of the left folds' initial value, one order for all of a hash map's operations, and
// traversals that fail leaving their input as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>

#include "Data/Foldable/WithIndex.hpp"
#include "Data/Traversable/WithIndex.hpp"
#include "Data/Functor/WithIndex/Instances.hpp"
#include "expect_throw.hpp"
#include "trace.hpp"

namespace foundry::instances_test {

using namespace withindex;
using platform::Int;
using platform::Lazy;
using platform::String;
using V = platform::Vector<String>;

// Counts calls of the function to show when it runs. imap over three elements leaves the count at
// 0, and so does size(). The first m[2] computes "c" + "2" and the second returns the kept result,
// so the count ends at 1 rather than 2 or 3.
TEST(Vector, MappedElementsAreComputedWhenExamined) {
  int calls = 0;
  V v = V::fromList({U"a", U"b", U"c"});
  auto m = imap([&calls](Int i, const String& s) {
    ++calls;
    return s + platform::show(i);
  }, v);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(m.size(), 3);
  EXPECT_EQ(m[2], U"c2");
  EXPECT_EQ(m[2], U"c2");
  // A count of 1 after two reads of one index shows both that the result is kept and that elements
  // 0 and 1 were not computed along the way.
  EXPECT_EQ(calls, 1);
  // A slice's positions count from the slice's start.
  auto fromB = imap([](Int i, const String& s) { return s + platform::show(i); }, v.drop(1));
  EXPECT_EQ(fromB.toList(), (std::vector<String>{U"b0", U"c1"}));
  // On an empty vector the function has no element to run on. ADD_FAILURE reports any call without
  // throwing, so null() is still checked afterwards.
  auto none = imap([](Int, const String&) -> String {
    ADD_FAILURE() << "called";
    return String();
  }, V());
  EXPECT_TRUE(none.null());
}

TEST(Vector, TraversalsAndFolds) {
  V v = V::fromList({U"a", U"b", U"c"});
  std::vector<Int> seen;
  // The function returns an empty Maybe at position 1. It has recorded 0 and 1 by then, and the
  // absence of 2 from seen proves that the traversal ended there instead of running on and
  // discarding results.
  auto stopped = itraverse([&seen](Int i, const String& s) {
    seen.push_back(i);
    return i == 1 ? platform::Maybe<String>() : platform::Just(s);
  }, v);
  EXPECT_FALSE(stopped.has_value());
  EXPECT_EQ(seen, (std::vector<Int>{0, 1}));
  auto all = itraverse([](Int i, const String& s) { return platform::Just(s + platform::show(i)); }, v);
  EXPECT_EQ(all->toList(), (std::vector<String>{U"a0", U"b1", U"c2"}));
  // A pair acts as a writer: the first halves "0", "1", "2" are joined in element order into
  // "012", while the second halves become the new elements.
  auto logged = itraverse([](Int i, const String& s) { return std::pair<String, String>(platform::show(i), s); }, v);
  EXPECT_EQ(logged.first, U"012");
  // ifoldMap is the default through itraverse: right-nested, ending in mempty.
  EXPECT_EQ(ifoldMap([](Int, const String& s) { return trace::Trace{s}; }, v).s, U"(a<>(b<>(c<>e)))");
  // The strict variant nests to the left and starts from mempty, so e stands innermost on the left
  // here and at the far right in the default fold. Trace keeps the grouping visible where a plain
  // string would look the same both ways.
  EXPECT_EQ(ifoldMapPrime([](Int, const String& s) { return trace::Trace{s}; }, v).s, U"(((e<>a)<>b)<>c)");
  Lazy<Int> failing([]() -> Int { platform::error(U"z forced"); });
  // The step ignores its accumulator and returns a ready value, so a failure from z can come only
  // from the fold forcing z itself. ifoldlPrime does so before the first step; ifoldl leaves z
  // alone and gives 1.
  auto ignore = [](const auto&, const Lazy<Int>&, const auto&) { return Lazy<Int>::ready(1); };
  EXPECT_THROW_TEXT(ifoldlPrime(ignore, failing, v), platform::ErrorCall, U"z forced");
  // A fresh Lazy with the same failure, so that the forcing above has no bearing on the ifoldl
  // check.
  Lazy<Int> untouched([]() -> Int { platform::error(U"z forced"); });
  EXPECT_EQ(ifoldl(ignore, untouched, v).force(), 1);
  EXPECT_EQ(ifoldr([](Int i, const String& s, String acc) { return s + platform::show(i) + acc; }, String(), v),
            U"a0b1c2");
  // The step takes its accumulator as a Lazy and ignores it, so the first element "a" is the whole
  // result.
  EXPECT_EQ(ifoldr([](Int, const String& s, const Lazy<String>&) { return s; }, String(), v), U"a");
  String order;
  // The accumulator is only passed through; the side effect on order records the visits, which run
  // from position 2 down to 0.
  ifoldrPrime([&order](Int i, const String&, Int acc) {
    order += platform::show(i);
    return acc;
  }, Int{0}, v);
  EXPECT_EQ(order, U"210");
}

TEST(HashMap, EveryOperationSharesTheMapsOrder) {
  using H = platform::HashMap<String, Int>;
  H m;
  // Inserting returns a new map, so the result is assigned back. The keys "0", "7" up to "343" are
  // distinct, which gives 50 entries.
  for (Int i = 0; i < 50; ++i) m = m.insert(platform::show(i * 7), i);
  // The iterator's order is the reference for every check below. The test assumes no particular
  // order, since that depends on the hashing, only that the operations agree on one.
  std::vector<String> order;
  for (auto it = m.begin(); it != m.end(); ++it) order.push_back(it.key());
  auto keysOf = [](const std::vector<std::pair<String, Int>>& ps) {
    std::vector<String> ks;
    for (const auto& [k, v] : ps) ks.push_back(k);
    return ks;
  };
  EXPECT_EQ(keysOf(data_foldable_withindex::itoList(m)), order);
  auto viaMap = ifoldMap([](const String& k, Int) { return std::vector<String>{k}; }, m);
  EXPECT_EQ(viaMap, order);
  auto viaLeft = ifoldl([](const String& k, std::vector<String> acc, Int) {
    acc.push_back(k);
    return acc;
  }, std::vector<String>{}, m);
  EXPECT_EQ(viaLeft, order);
  auto viaStrict = ifoldlPrime([](const String& k, std::vector<String> acc, Int) {
    acc.push_back(k);
    return acc;
  }, std::vector<String>{}, m);
  EXPECT_EQ(viaStrict, order);
  // Each entry logs a one-key vector. The logs are appended in the order of the traversal, so the
  // pair's first half lists the keys as visited.
  auto viaTraverse = itraverse([](const String& k, Int v) { return std::pair<std::vector<String>, Int>({k}, v); }, m);
  EXPECT_EQ(viaTraverse.first, order);
  std::vector<String> fromRight;
  ifoldrPrime([&fromRight](const String& k, Int, Int acc) {
    fromRight.push_back(k);
    return acc;
  }, Int{0}, m);
  // The strict right fold starts at the last entry, so its visits must be the iterator's order
  // exactly reversed.
  EXPECT_EQ(fromRight, std::vector<String>(order.rbegin(), order.rend()));
  // ifoldl' evaluates z first; imap's values are computed when examined.
  Lazy<Int> failing([]() -> Int { platform::error(U"z forced"); });
  auto ignore = [](const auto&, const Lazy<Int>&, const auto&) { return Lazy<Int>::ready(1); };
  EXPECT_THROW_TEXT(ifoldlPrime(ignore, failing, m), platform::ErrorCall, U"z forced");
  int calls = 0;
  auto mapped = imap([&calls](const String& k, Int v) {
    ++calls;
    return k + platform::show(v);
  }, m);
  EXPECT_EQ(calls, 0);
  // Key "14" was inserted at i = 2, so its value is 2 and the mapped text is "14" + "2". Looking
  // it up computes this one value out of 50.
  EXPECT_EQ(mapped.lookup(U"14"), U"142");
  EXPECT_EQ(calls, 1);
}

// A container of one element has no position to report, so the function receives Unit as its
// index. For Tagged the char parameter is only a type; the element is the String in unTagged.
TEST(TaggedAndSolo, OneElementWithIndexUnit) {
  platform::Tagged<char, String> t{U"x"};
  EXPECT_EQ(imap([](platform::Unit, const String& s) { return s + U"!"; }, t).unTagged, U"x!");
  EXPECT_EQ(imap([](platform::Unit, const String& s) { return s + U"!"; }, platform::Solo<String>{U"y"}).value, U"y!");
  // The strict fold combines the element with mempty, giving "(e<>x)", while ifoldMap returns the
  // element's own result "x" with no mempty added. Trace makes this difference visible.
  EXPECT_EQ(ifoldMapPrime([](platform::Unit, const String& s) { return trace::Trace{s}; }, t).s, U"(e<>x)");
  EXPECT_EQ(ifoldMap([](platform::Unit, const String& s) { return trace::Trace{s}; }, t).s, U"x");
  EXPECT_EQ(ifoldMapPrime([](platform::Unit, const String& s) { return trace::Trace{s}; }, platform::Solo<String>{U"y"}).s,
            U"(e<>y)");
  auto tr = itraverse([](platform::Unit, const String& s) { return platform::Just(s.size()); }, t);
  EXPECT_EQ(tr->unTagged, 1u);
}

// A traversal whose function throws passes the failure on; its input is unchanged and no result
// is seen.
TEST(Failures, AThrowingTraversalLeavesNothingHalfBuilt) {
  // Generic in index and element, so one function serves the vector, both maps and the tree. It
  // throws at the value 3, and each container below holds a 3 with other elements beside it.
  auto boom = [](const auto&, const auto& x) {
    if (x == 3) platform::error(U"boom");
    return platform::Just(x);
  };
  auto v = platform::Vector<Int>::fromList({1, 2, 3, 4});
  EXPECT_THROW_TEXT(itraverse(boom, v), platform::ErrorCall, U"boom");
  EXPECT_EQ(v.toList(), (std::vector<Int>{1, 2, 3, 4}));
  platform::HashMap<Int, Int> h;
  for (Int i = 0; i < 10; ++i) h = h.insert(i, i);
  EXPECT_THROW_TEXT(itraverse(boom, h), platform::ErrorCall, U"boom");
  // valid() checks the map's inner structure as well, which the size alone would not show to be
  // intact.
  EXPECT_TRUE(h.valid());
  EXPECT_EQ(h.size(), 10);
  auto m = platform::Map<Int, Int>::fromList({{1, 1}, {2, 2}, {3, 3}});
  EXPECT_THROW_TEXT(itraverse(boom, m), platform::ErrorCall, U"boom");
  EXPECT_TRUE(m.valid());
  // The 3 is the first child, so the failure comes after the root and before the sibling 2. The
  // flattened order 1, 3, 2 then shows the tree unchanged.
  auto t = platform::Tree<Int>::Node(1, {platform::Tree<Int>::Node(3), platform::Tree<Int>::Node(2)});
  EXPECT_THROW_TEXT(itraverse(boom, t), platform::ErrorCall, U"boom");
  EXPECT_EQ(platform::flatten(t), (std::vector<Int>{1, 3, 2}));
  // A mapped vector's failing element fails where it is examined, every time.
  auto mapped = imap([](Int, Int x) {
    if (x == 3) platform::error(U"boom");
    return x;
  }, v);
  EXPECT_EQ(mapped[0], 1);
  EXPECT_THROW_TEXT(mapped[2], platform::ErrorCall, U"boom");
  // The second read must throw again: the first failure may not leave a stored value or an element
  // that looks computed.
  EXPECT_THROW_TEXT(mapped[2], platform::ErrorCall, U"boom");
  // Reading the element after the failing one still works, since each is computed on its own.
  EXPECT_EQ(mapped[3], 4);
}

// A traversal with Maybe calls f for no entry after the first Nothing, in the map's order.
TEST(HashMapRecords, TraversalStopsAtTheFirstFailure) {
  auto m = platform::HashMap<Int, Int>::fromList({{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}});
  // The position of 30 depends on the map's order, so the expected calls are derived from elems()
  // rather than written out.
  std::vector<Int> order = m.elems();
  std::vector<Int> expected;
  for (Int v : order) {
    expected.push_back(v);
    // The break follows the push because f is also called for the failing value itself; only the
    // entries after it are skipped.
    if (v == 30) break;
  }
  std::vector<Int> seen;
  auto f = [&seen](Int, Int v) {
    seen.push_back(v);
    return v == 30 ? std::nullopt : std::optional<Int>(v);
  };
  EXPECT_FALSE(itraverse(f, m).has_value());
  EXPECT_EQ(seen, expected);
  auto all = itraverse([](Int k, Int v) { return std::optional<Int>(k + v); }, m);
  ASSERT_TRUE(all.has_value());
  // The function adds key and value, so key 3 with value 30 gives 33 and shows that results stay
  // under their own keys.
  EXPECT_EQ(all->lookup(3), std::optional<Int>(33));
}

// The accumulating maps over a vector (a slice, so positions count from its start): every call of
// f in order, the new elements at their places; the writer pair's logs and values.
TEST(Vector, AccumulationsAndTheWriterPair) {
  std::vector<std::pair<Int, String>> calls;
  // Logs the position and the state as it was before the step, then returns the state extended by
  // x and the new element. The log thus reveals both the direction and the threading of the state.
  auto f = [&calls](Int i, const String& s, const String& x) {
    calls.emplace_back(i, s);
    return std::pair<String, String>(s + x, x + platform::show(i));
  };
  // Dropping "z" makes a slice that starts inside the original vector; "a" must then be at
  // position 0, not 1.
  V v = V::fromList({U"z", U"a", U"b", U"c"}).drop(1);
  auto l = data_traversable_withindex::imapAccumL(f, String(U">"), v);
  EXPECT_EQ(l.first, U">abc");
  EXPECT_EQ(l.second.toList(), (std::vector<String>{U"a0", U"b1", U"c2"}));
  EXPECT_EQ(calls, (std::vector<std::pair<Int, String>>{{0, U">"}, {1, U">a"}, {2, U">ab"}}));
  // f is shared by both directions, so the log has to be emptied before the second run.
  calls.clear();
  // The state runs from the right, "<" to "<c" to "<cb" to "<cba", yet the new elements keep their
  // places: only the order of the calls changes, not that of the result.
  auto r = data_traversable_withindex::imapAccumR(f, String(U"<"), v);
  EXPECT_EQ(r.first, U"<cba");
  EXPECT_EQ(r.second.toList(), (std::vector<String>{U"a0", U"b1", U"c2"}));
  EXPECT_EQ(calls, (std::vector<std::pair<Int, String>>{{2, U"<"}, {1, U"<c"}, {0, U"<cb"}}));
  auto w = itraverse([](Int i, const String& x) { return std::pair<String, Int>(x + U".", i); }, v);
  EXPECT_EQ(w.first, U"a.b.c.");
  EXPECT_EQ(w.second.toList(), (std::vector<Int>{0, 1, 2}));
}

}  // namespace foundry::instances_test
