// The union-find store: entries and walks, queries, merging and removal, against a naive
// partition with removal and, for `equivalent` after random merges, Boost's disjoint_sets.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#ifdef UNIONSET_HAVE_BOOST
#include <boost/pending/disjoint_sets.hpp>
#endif

#include <platform/core/patfail.hpp>

#include "Data/Equivalence/STT.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::stt_test {

using namespace data_equivalence_stt;
using platform::ErrorCall;
using platform::Int;

namespace {

// One state thread for every test of this file, so that the store's templates are made once.
struct TestThread {};
using S = TestThread;
constexpr platform::STThread<S> st{};

using Desc = std::string;

// A single element is described by its decimal digits, so 7 gives "7".
auto single() {
  return [](const int& x) { return std::to_string(x); };
}
// The brackets record the shape of the fold as well as its order: joining 1, 2 and 3 from the left
// gives "((1+2)+3)", which differs from "(1+(2+3))".
auto comb() {
  return [](const Desc& a, const Desc& b) { return "(" + a + "+" + b + ")"; };
}

// Tells whether an entry is a root at this moment; the answer can change, since a merge turns one
// of the two roots into a node.
bool isRoot(const Entry<S, Desc, int>& e) { return readEntry(st, e).isRoot(); }

TEST(Store, NewStoreAndFirstQueries) {
  {
    auto eq = leastEquiv<int>(st, single(), comb());
    EXPECT_TRUE(values(st, eq).empty());
    EXPECT_TRUE(classes(st, eq).empty());
    // Asking for the descriptor of an unknown element enters it as a class of its own, which is
    // why 7 is among the values on the next line.
    EXPECT_EQ(classDesc(st, eq, 7).force(), "7");
    EXPECT_EQ(values(st, eq), std::vector<int>{7});
    EXPECT_TRUE(equivalent(st, eq, 3, 3));
    EXPECT_FALSE(equivalent(st, eq, 5, 4));
    // `equivalent` has entered its arguments too, and the values come back in element order, not
    // in order of entry.
    EXPECT_EQ(values(st, eq), (std::vector<int>{3, 4, 5, 7}));
    auto h1 = getClass(st, eq, 9);
    auto h2 = getClass(st, eq, 9);
    // Each getClass call makes a handle of its own, so == tells them apart even though both refer
    // to the class of 9.
    EXPECT_FALSE(h1 == h2);
    EXPECT_TRUE(same(st, eq, h1, h2));
  }
}

TEST(Store, ARootWrittenByTheCallerKeepsItsFields) {
  auto eq = leastEquiv<int>(st, single(), comb());
  using E = Entry<S, Desc, int>;
  // mkEntry also records the entry in the store, so the cells overwritten below are the ones later
  // lookups of 1 and 2 will find.
  E a = mkEntry(st, eq, 1), b = mkEntry(st, eq, 2);
  int forced = 0;
  // The count rises when the thunk is evaluated, so it shows both that reading fields does not
  // force it and that its value is kept afterwards.
  platform::Lazy<Desc> given([&forced] {
    ++forced;
    return Desc("given");
  });
  // The root gets weight 5 although the class will have two members; what is read back must be
  // what was written, not a recount.
  writeEntry(st, a, EntryData<S, Desc, int>::Root(given, 5, 1, false));
  writeEntry(st, b, EntryData<S, Desc, int>::Node(a, 2));
  auto r = readEntry(st, a);
  ASSERT_TRUE(r.isRoot());
  EXPECT_EQ(entryWeight(r), 5);
  EXPECT_FALSE(entryDeleted(r));
  EXPECT_EQ(entryValue(r), 1);
  EXPECT_EQ(forced, 0);  // nothing demanded it yet
  EXPECT_EQ(classDesc(st, eq, 2).force(), "given");
  // Merged, the given descriptor is combined like any other, and forced once.
  equate(st, eq, 2, 3);
  EXPECT_EQ(classDesc(st, eq, 3).force(), "(given+3)");
  EXPECT_EQ(forced, 1);
}

TEST(Store, WalkCompressesThePathNearestTheRootFirst) {
  {
    auto eq = leastEquiv<int>(st, single(), comb());
    using E = Entry<S, Desc, int>;
    // Four separate roots are rewired by hand into the chain a -> b -> c -> d, leaving d as the
    // only root.
    E a = mkEntry(st, eq, 1), b = mkEntry(st, eq, 2), c = mkEntry(st, eq, 3), d = mkEntry(st, eq, 4);
    writeEntry(st, a, EntryData<S, Desc, int>::Node(b, 1));
    writeEntry(st, b, EntryData<S, Desc, int>::Node(c, 2));
    writeEntry(st, c, EntryData<S, Desc, int>::Node(d, 3));
    auto cBefore = readEntry(st, c);
    // The walk yields the root and that root's deleted flag, and on the way re-points the entries
    // it passed: a, b and c all have d as parent afterwards.
    auto [r, deleted] = walkToRoot(st, a);
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(*r == d);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(entryParent(readEntry(st, a)) == d);
    EXPECT_TRUE(entryParent(readEntry(st, b)) == d);
    EXPECT_TRUE(entryParent(readEntry(st, c)) == d);
    // Compression changes the parent only; the node keeps its own element.
    EXPECT_EQ(entryValue(readEntry(st, a)), 1);
    // Starting at the root itself gives no entry, so a caller must take an empty result to mean
    // that it already holds the root.
    auto [none, flag] = walkToRoot(st, d);
    EXPECT_FALSE(none.has_value());
    EXPECT_FALSE(flag);
    // Accessors of the other constructor fail naming the field.
    EXPECT_THROW_TEXT(entryParent(readEntry(st, d)), platform::RecSelError,
                      U"No match in record selector entryParent");
    EXPECT_THROW_TEXT(entryWeight(readEntry(st, a)), platform::RecSelError,
                      U"No match in record selector entryWeight");
    (void)cBefore;
  }
}

TEST(Merge, UnionByWeightAndDescriptorOrder) {
  {
    int singles = 0, combs = 0;
    auto eq = leastEquiv<int>(
        st, [&](const int& x) { ++singles; return std::to_string(x); },
        [&](const Desc& a, const Desc& b) { ++combs; return "(" + a + "+" + b + ")"; });
    equate(st, eq, 1, 2);
    // With equal weights of 1 and 1 the root of the first argument survives, and its weight
    // becomes 2.
    auto e1 = *getEntry(st, eq, 1);
    EXPECT_TRUE(isRoot(e1));
    EXPECT_EQ(entryWeight(readEntry(st, e1)), 2);
    EXPECT_FALSE(isRoot(*getEntry(st, eq, 2)));
    EXPECT_EQ(combs, 0);  // nothing is computed until demanded
    equateAll(st, eq, std::vector<int>{3, 4, 5});
    // 9 (weight 1) with the class of 3 (weight 3): the root of 3 survives, descriptor order kept.
    equate(st, eq, 9, 4);
    // Weight picks the surviving root and argument order picks the descriptor order,
    // independently. The class of 9 weighs 1 and that of 4 weighs 3, so 3 stays root with weight
    // 4, while 9 still comes first in the descriptor.
    auto r3 = *getEntry(st, eq, 3);
    EXPECT_TRUE(isRoot(r3));
    EXPECT_EQ(entryWeight(readEntry(st, r3)), 4);
    EXPECT_EQ(classDesc(st, eq, 5).force(), "(9+((3+4)+5))");
    EXPECT_EQ(classDesc(st, eq, 2).force(), "(1+2)");
    // Three applications for the class of 5, namely 3+4, then +5, then 9+, and one for 1+2.
    EXPECT_EQ(combs, 4);
    EXPECT_EQ(classDesc(st, eq, 2).force(), "(1+2)");
    EXPECT_EQ(combs, 4);  // applied once
    // Merging a class with itself applies nothing and writes nothing.
    equate(st, eq, 1, 2);
    equateAll(st, eq, std::vector<int>{});
    // A list of one merges nothing but still enters its element, so 42 has a class below.
    equateAll(st, eq, std::vector<int>{42});
    EXPECT_EQ(classDesc(st, eq, 1).force(), "(1+2)");
    EXPECT_EQ(classDesc(st, eq, 42).force(), "42");
    EXPECT_EQ(combs, 4);
    // classes: the root entries in element order.
    auto hs = classes(st, eq);
    std::vector<std::string> ds;
    for (auto& h : hs) ds.push_back(desc(st, eq, h).force());
    // The order follows the root elements 1, 3 and 42. The middle descriptor starts with 9, but
    // the root of that class is 3.
    EXPECT_EQ(ds, (std::vector<std::string>{"(1+2)", "(9+((3+4)+5))", "42"}));
  }
}

TEST(Merge, DescriptorsOfLongMergesForceInConstantStack) {
  // 10^5 merges in one left fold and 10^5 pairwise, forced and released on a 256 KiB stack.
  platform::testing::onSmallStack([] {
    // The sum is taken in Int because the expected total, 19999900000, does not fit in 32 bits.
    auto eq = leastEquiv<int>(st, [](const int& x) { return Int{x}; },
                              [](Int a, Int b) { return a + b; });
    std::vector<int> xs;
    for (int i = 0; i < 100000; ++i) xs.push_back(i);
    equateAll(st, eq, xs);
    // The first pair joins 100000 to 99999, already in the folded class, so all elements from 0 to
    // 199999 end in one class and the sum covers them all.
    for (int i = 100000; i < 200000; ++i) equate(st, eq, i - 1, i);
    EXPECT_EQ(classDesc(st, eq, 7).force(), Int{199999} * 200000 / 2);
  });
}

TEST(Merge, CombineYieldsTheFirstHandle) {
  {
    auto eq = leastEquiv<int>(st, single(), comb());
    auto h1 = getClass(st, eq, 1), h2 = getClass(st, eq, 2);
    auto h = combine(st, eq, h1, h2);
    // The result is the very handle passed first, not merely one of the same class.
    EXPECT_TRUE(h == h1);
    EXPECT_TRUE(same(st, eq, h1, h2));
    EXPECT_TRUE(equivalent(st, eq, 1, 2));
  }
}

TEST(Remove, DissolvesTheClass) {
  {
    auto eq = leastEquiv<int>(st, single(), comb());
    // Removing an unknown element reports false and, unlike the queries, does not enter it.
    EXPECT_FALSE(removeClass(st, eq, 8));
    EXPECT_TRUE(values(st, eq).empty());
    equateAll(st, eq, std::vector<int>{1, 2, 3});
    // Naming 2 removes the whole class, so the second call, through the same member, finds nothing
    // left to remove.
    EXPECT_TRUE(removeClass(st, eq, 2));
    EXPECT_FALSE(removeClass(st, eq, 2));
    // The elements stay in the store after their class is gone.
    EXPECT_EQ(values(st, eq), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(classes(st, eq).size(), 1u);  // the removed root, its element not entered anew
    // The query enters 1 and 3 anew as separate classes, so their former link is lost and the
    // descriptor of 3 is "3" alone.
    EXPECT_FALSE(equivalent(st, eq, 1, 3));
    EXPECT_EQ(classDesc(st, eq, 3).force(), "3");
    // This succeeds where the repeated removal of 2 did not, because 3 has a new class by now.
    EXPECT_TRUE(removeClass(st, eq, 3));
    // The same element twice: the first resolution enters the entry the second finds.
    EXPECT_TRUE(equivalent(st, eq, 2, 2));
  }
}

TEST(Remove, HandlesOfRemovedClasses) {
  {
    auto eq = leastEquiv<int>(st, single(), comb());
    equate(st, eq, 1, 2);
    auto h = getClass(st, eq, 1);
    EXPECT_TRUE(remove(st, eq, h));
    // Element 1 has not been resolved since the removal, so the handle has no live class to
    // remove.
    EXPECT_FALSE(remove(st, eq, h));
    // Entered anew: the handle removes the element's new class and now refers to it.
    (void)classDesc(st, eq, 1);
    auto fresh = *getEntry(st, eq, 1);
    EXPECT_TRUE(remove(st, eq, h));
    // The handle was made for the old entry, so removing through it has moved its reference to the
    // new one.
    EXPECT_TRUE(platform::readSTRef(st, h) == fresh);
    // desc of a handle whose element was not entered anew gives a new class, re-pointing h.
    auto g = getClass(st, eq, 2);
    // The failed removal does not enter 2 anew, so `g` still holds its old entry when `desc` is
    // asked next.
    EXPECT_TRUE(removeClass(st, eq, 2) == false);  // 2 was in the removed class of 1
    auto before = platform::readSTRef(st, g);
    EXPECT_EQ(desc(st, eq, g).force(), "2");
    EXPECT_FALSE(platform::readSTRef(st, g) == before);
    // With 2 entered anew first, desc finds that class and leaves the handle alone.
    auto k = getClass(st, eq, 3);
    equate(st, eq, 3, 4);
    // The class is removed through 4, and then only 3 is entered anew, so its descriptor is "3"
    // with no trace of 4.
    EXPECT_TRUE(removeClass(st, eq, 4));
    (void)classDesc(st, eq, 3);
    auto kBefore = platform::readSTRef(st, k);
    EXPECT_EQ(desc(st, eq, k).force(), "3");
    // Unlike the removal through `h` above, `desc` does not move the handle when the element
    // already has a live class.
    EXPECT_TRUE(platform::readSTRef(st, k) == kBefore);
  }
}

TEST(Failures, UnreachableGuardsKeepTheirTexts) {
  {
    auto eq = leastEquiv<int>(st, single(), comb());
    equate(st, eq, 1, 2);
    auto r = *getEntry(st, eq, 1), n = *getEntry(st, eq, 2);
    // The entry of 2 became a node under 1, so passing it where a root is expected reaches the
    // guard.
    EXPECT_THROW_TEXT(equateEntry(st, eq, n, r), ErrorCall,
                      U"error on `equateEntry`\nCallStack (from HasCallStack):\n"
                      U"  error, called at src/Data/Equivalence/STT:270:12 in "
                      U"unionset:Data.Equivalence.STT");
    EXPECT_THROW_TEXT(removeEntry(st, n), platform::PatternMatchFail,
                      U"src/Data/Equivalence/STT:370:22-44|case");
  }
}

// A partition with removal, written from the definitions: each element's class number.
struct Naive {
  std::map<int, int> cls;
  std::map<int, std::vector<int>> descs;  // class -> descriptor (lists of elements, in order)
  std::set<int> removed;
  int next = 0;
  // Returns the live class of x, making a fresh single class if x is unknown or its class was
  // removed. Each store query that enters elements must be matched by a call to this.
  int enter(int x) {
    auto it = cls.find(x);
    if (it == cls.end() || removed.count(it->second)) {
      cls[x] = next;
      descs[next] = {x};
      return next++;
    }
    return it->second;
  }
  // Both classes are live once entered, so relabelling b to a cannot touch a removed class. Equal
  // numbers return early; otherwise the class's descriptor would be appended to itself.
  void equate(int x, int y) {
    int a = enter(x), b = enter(y);
    if (a == b) return;
    for (auto& [k, c] : cls)
      if (c == b) c = a;
    auto& d = descs[a];
    d.insert(d.end(), descs[b].begin(), descs[b].end());
  }
  // False for an unknown element and for one whose class is already removed, and in neither case
  // is x entered, as with the store's own removal.
  bool removeClass(int x) {
    auto it = cls.find(x);
    if (it == cls.end() || removed.count(it->second)) return false;
    removed.insert(it->second);
    return true;
  }
};

TEST(Store, RandomOperationsAgainstANaivePartition) {
  // A fixed seed makes each run of the test perform the same operations, so a failure can be
  // repeated.
  std::mt19937_64 g(19);
  for (int round = 0; round < 40; ++round) {
    {
      auto eq = leastEquiv<int>(st, [](const int& x) { return std::vector<int>{x}; },
                                [](std::vector<int> a, const std::vector<int>& b) {
                                  a.insert(a.end(), b.begin(), b.end());
                                  return a;
                                });
      Naive model;
      for (int step = 0; step < 200; ++step) {
        // Twelve elements over 200 steps make repeated merges, removals and new entries of the
        // same element frequent.
        int x = static_cast<int>(g() % 12), y = static_cast<int>(g() % 12);
        switch (g() % 4) {
          case 0:
            equate(st, eq, x, y);
            model.equate(x, y);
            break;
          case 1:
            EXPECT_EQ(removeClass(st, eq, x), model.removeClass(x));
            break;
          case 2: {
            // The two `enter` calls may run in either order; that can swap the new class numbers
            // but not whether they are equal. After {1, 2} is removed, for example, asking about 1
            // and 2 enters each alone and gives false.
            bool want = model.enter(x) == model.enter(y);
            EXPECT_EQ(equivalent(st, eq, x, y), want);
            break;
          }
          default: {
            int c = model.enter(x);
            auto got = classDesc(st, eq, x).force();
            auto want = model.descs[c];
            // Sorting compares the members and not their order. Both lists are copies, so the
            // descriptors in the store and the model keep their order.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got, want);
          }
        }
      }
    }
  }
}

#ifdef UNIONSET_HAVE_BOOST
TEST(Store, EquivalentAgreesWithBoostDisjointSets) {
  std::mt19937_64 g(2026);
  const int n = 2000;
  std::vector<int> rank(n), parent(n);
  // disjoint_sets works directly on the two arrays it is given, so `rank` and `parent` must
  // outlive it and must not be resized.
  boost::disjoint_sets<int*, int*> ds(rank.data(), parent.data());
  // Each element has to be made a set before it is merged or looked up.
  for (int i = 0; i < n; ++i) ds.make_set(i);
  {
    auto eq = leastEquiv<int>(st, [](const int&) { return platform::unit; },
                              [](platform::Unit, platform::Unit) { return platform::unit; });
    // A merge lowers the number of classes by at most one, so at least 500 of the 2000 remain and
    // the queries are not all trivially true.
    for (int k = 0; k < 1500; ++k) {
      int x = static_cast<int>(g() % n), y = static_cast<int>(g() % n);
      equate(st, eq, x, y);
      ds.union_set(x, y);
    }
    for (int k = 0; k < 5000; ++k) {
      int x = static_cast<int>(g() % n), y = static_cast<int>(g() % n);
      // ASSERT ends the test at the first disagreement and prints the pair, instead of reporting
      // thousands of mismatches that follow from it.
      ASSERT_EQ(equivalent(st, eq, x, y), ds.find_set(x) == ds.find_set(y)) << x << " " << y;
    }
  }
}
#endif

}  // namespace

}  // namespace foundry::stt_test
