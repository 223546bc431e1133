// Foldable and Traversable of the core containers and combinators, the generic representation
// types, sequences, integer maps, trees and arrays; the Backwards, Const and WrappedMonad
// applicatives. Effects are observed through the writer computation (a pair with its log first).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <platform/control/foldable.hpp>
#include <platform/core/foldable_instances.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/data/array.hpp>
#include <platform/data/hashmap.hpp>
#include <platform/data/intmap.hpp>
#include <platform/data/seq.hpp>
#include <platform/data/tree.hpp>
#include <platform/reflect/generic_rep.hpp>

#include "stack_depth.hpp"

namespace foundry {
namespace foldable_instances_test {

using namespace platform;
using Log = std::vector<int>;
// A writer step that logs x and gives x * 10.
auto logged = [](int x) { return std::pair<Log, int>(Log{x}, x * 10); };
// A log whose combination shows its nesting: "(" a b ")", with "e" for mempty.
struct Nesting {
  // One element's own text at first; each append wraps the two texts it joins in one more pair of
  // parentheses.
  std::string text;
  bool operator==(const Nesting&) const = default;
};

}  // namespace foldable_instances_test

template <>
struct platform::Semigroup<foldable_instances_test::Nesting> {
  // This append is not associative: joining a, b and c gives ((ab)c) or (a(bc)) depending on the
  // grouping, so the text exposes an order of combination that a lawful monoid would hide.
  static foldable_instances_test::Nesting append(const foldable_instances_test::Nesting& a,
                                                 const foldable_instances_test::Nesting& b) {
    return {"(" + a.text + b.text + ")"};
  }
};
template <>
struct platform::Monoid<foldable_instances_test::Nesting> {
  // Not a neutral element either: append(x, mempty()) gives (xe), so an extra or missing mempty
  // shows up in the expected text.
  static foldable_instances_test::Nesting mempty() { return {"e"}; }
};

namespace foldable_instances_test {

TEST(FoldableInstances, ReverseRunsEffectsLastToFirstAndKeepsPlaces) {
  Reverse<ListK, int> r{{1, 2, 3}};
  // Folding starts from the far end although the wrapped vector still holds 1, 2, 3.
  EXPECT_EQ(toList(r), (std::vector<int>{3, 2, 1}));
  auto [log, out] = traverse(logged, r);
  // Only the effects are reversed. Each result goes back to the place of its element, so 1 becomes
  // 10 and stays first.
  EXPECT_EQ(log, (Log{3, 2, 1}));
  EXPECT_EQ(out.getReverse, (std::vector<int>{10, 20, 30}));
  Backwards<ListK, int> b{{1, 2, 3}};
  auto [log2, out2] = traverse(logged, b);
  EXPECT_EQ(log2, (Log{1, 2, 3}));  // as a container Backwards is its inner list
  EXPECT_EQ(out2.forwards, (std::vector<int>{10, 20, 30}));
}

TEST(FoldableInstances, BackwardsApplicativeRunsTheRightOperandFirst) {
  using W = PairK<Log>;
  // Each operand carries its own log. The right one's {2} must come before the left one's {1},
  // while the function still gets its arguments as written: 5 - 3 = 2.
  auto both = liftA2([](int a, int b) { return a - b; }, Backwards<W, int>{{{1}, 5}}, Backwards<W, int>{{{2}, 3}});
  EXPECT_EQ(both.forwards.first, (Log{2, 1}));
  EXPECT_EQ(both.forwards.second, 2);  // still the left value minus the right
}

TEST(FoldableInstances, ConstAndWrappedMonadApplicatives) {
  // With Const as the applicative there are no result elements to collect (Unit stands in their
  // place). What remains is the strings joined in element order: 1, 2 and 3 give 123.
  auto c = Traversable<ListK>::traverse<ConstK<String>>(
      [](int x) { return Const<String, Unit>{show(x)}; }, std::vector<int>{1, 2, 3});
  EXPECT_EQ(c.getConst, U"123");
  // The element 1 passes x > 0 and yields Just(1), but 0 yields an empty Maybe, and one empty step
  // makes the whole traversal empty.
  auto w = Traversable<ListK>::traverse<WrappedMonadK<MaybeK>>(
      [](int x) { return WrappedMonad<MaybeK, int>{x > 0 ? Just(x) : Maybe<int>()}; }, std::vector<int>{1, 0});
  EXPECT_FALSE(w.unwrapMonad.has_value());
}

// A list traversed with the writer pair: f called once per element in order, the logs combined
// right-nested and ending in mempty, the values in order.
TEST(FoldableInstances, ListTraversalWithTheWriterPair) {
  // Records the calls themselves, so that a function run twice or out of order is noticed even if
  // the log came out right.
  std::vector<std::string> seen;
  auto f = [&seen](const std::string& x) {
    seen.push_back(x);
    return std::pair<Nesting, int>(Nesting{x}, static_cast<int>(x.size()) * 10);
  };
  auto r = traverse(f, std::vector<std::string>{"a", "bb", "c"});
  // Built from the right: c with the final mempty gives (ce), then bb gives (bb(ce)), then a gives
  // the whole text. The values are the text lengths times ten.
  EXPECT_EQ(r.first.text, "(a(bb(ce)))");
  EXPECT_EQ(r.second, (std::vector<int>{10, 20, 10}));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "bb", "c"}));
  // The lambda holds seen by reference, so it has to be emptied before the empty list can show
  // that f is not called.
  seen.clear();
  auto none = traverse(f, std::vector<std::string>{});
  EXPECT_EQ(none.first.text, "e");
  EXPECT_TRUE(none.second.empty());
  EXPECT_TRUE(seen.empty());
  // A monoid with its own concatenation (the list's), and a held ZipList through the list's.
  auto lists = traverse([](int x) { return std::pair<Log, int>(Log{x, -x}, x + 1); }, std::vector<int>{1, 2});
  // Each step logs two entries, x and -x; concatenation keeps them together and in element order.
  EXPECT_EQ(lists.first, (Log{1, -1, 2, -2}));
  EXPECT_EQ(lists.second, (std::vector<int>{2, 3}));
  auto z = traverse(f, ZipList<std::string>{{"x", "yz"}});
  // The same right nesting as for a plain list: yz with mempty first, then x around it.
  EXPECT_EQ(z.first.text, "(x(yze))");
  EXPECT_EQ(z.second, (ZipList<int>{{10, 20}}));
}

TEST(FoldableInstances, CombinatorsAndOneElementTypes) {
  // The elements are those inside the inner Maybes, so Nothing adds no element and no log entry
  // but keeps its slot in the outer list.
  Compose<ListK, MaybeK, int> c{{Just(1), Nothing, Just(3)}};
  EXPECT_EQ(toList(c), (std::vector<int>{1, 3}));
  auto [clog, cout_] = traverse(logged, c);
  EXPECT_EQ(clog, (Log{1, 3}));
  // Index 2 is still the third slot, after the Nothing, and holds 3 * 10.
  EXPECT_EQ(cout_.getCompose[2], Just(30));
  // Both halves count as elements, the left list before the right Maybe, in folds and in effects
  // alike.
  functor::Product<ListK, MaybeK, int> p{{1, 2}, Just(3)};
  EXPECT_EQ(toList(p), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(traverse(logged, p).first, (Log{1, 2, 3}));
  auto s = functor::Sum<ListK, MaybeK, int>::InR(Just(4));
  EXPECT_EQ(toList(s), (std::vector<int>{4}));
  // A traversal must give back the same side of the sum it was given.
  EXPECT_TRUE(traverse(logged, s).second.isInR());
  EXPECT_EQ(toList(Tagged<Unit, int>{5}), (std::vector<int>{5}));
  EXPECT_EQ(traverse(logged, Solo<int>{6}).second.value, 60);
  // Just the second component of a pair is an element; the char is carried along as context.
  EXPECT_EQ(toList(std::pair<char, int>{'k', 7}), (std::vector<int>{7}));
  // The 9 is a constant and not an element, so a fold over Const finds nothing, as with Proxy,
  // which holds no value at all.
  EXPECT_TRUE(toList(Const<int, int>{9}).empty());
  EXPECT_TRUE(toList(Proxy<int>{}).empty());
  EXPECT_EQ(toList(Identity<int>{8}), (std::vector<int>{8}));
  IdentityT<ListK, int> it(std::vector<int>{1, 2});
  EXPECT_EQ(runIdentityT(traverse(logged, it).second), (std::vector<int>{10, 20}));
  NonEmpty<int> ne(1, {2, 3});
  // A NonEmpty has at least one element, so this fold needs no value for the empty case.
  EXPECT_EQ(foldMap1([](int x) { return show(x); }, ne), U"123");
  EXPECT_EQ(traverse(logged, ne).second.toList(), (std::vector<int>{10, 20, 30}));
  ZipList<int> z{{4, 5}};
  EXPECT_EQ(traverse(logged, z).first, (Log{4, 5}));
}

TEST(FoldableInstances, GenericRepresentationTypes) {
  // The left part holds exactly one element and the right part a list; they are walked in that
  // order.
  generic::Product<generic::Par1K, ListK, int> p{{1}, {2, 3}};
  EXPECT_EQ(toList(p), (std::vector<int>{1, 2, 3}));
  auto [log, out] = traverse(logged, p);
  EXPECT_EQ(log, (Log{1, 2, 3}));
  EXPECT_EQ(out.right, (std::vector<int>{20, 30}));
  // The braces build the list alternative, so fmap has to reach 4 and 5 inside it and leave the
  // choice of side alone.
  auto s = generic::Sum<generic::Par1K, ListK, int>::R1({4, 5});
  EXPECT_EQ(toList(fmap([](int x) { return x + 1; }, s)), (std::vector<int>{5, 6}));
  // Two layers: an outer list whose items each wrap an inner list, {1, 2} and {3}. The fold
  // flattens both in order.
  generic::Compose<ListK, generic::Rec1K<ListK>, int> c{{{{1, 2}}, {{3}}}};
  EXPECT_EQ(toList(c), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(toList(generic::K1<char, int>{'x'}).empty());
  EXPECT_TRUE(toList(generic::U1<int>{}).empty());
  // The char is a constant that the traversal hands through unchanged; logged takes an int element
  // and is not applied to it.
  EXPECT_EQ(traverse(logged, generic::K1<char, int>{'x'}).second.unK1, 'x');
}

TEST(FoldableInstances, KeyedAndIndexedWalks) {
  auto s = Seq<int>::fromList({5, 6, 7});
  // Indices count from zero: 5 * 10 + 0, 6 * 10 + 1 and 7 * 10 + 2.
  EXPECT_EQ(mapWithIndex([](Int i, int x) { return x * 10 + static_cast<int>(i); }, s).toList(),
            (std::vector<int>{50, 61, 72}));
  EXPECT_EQ(foldMapWithIndex([](Int i, int) { return show(i); }, s), U"012");
  // The accumulator goes 0, then 0 * 10 + 1 * 6 = 6, then 6 * 10 + 2 * 7 = 74.
  EXPECT_EQ(foldlWithIndex([](Int acc, Int i, int x) { return acc * 10 + i * x; }, Int{0}, s), 6 * 10 + 2 * 7);
  EXPECT_EQ(traverseWithIndex([](Int i, int x) { return std::pair<Log, Int>(Log{x}, i); }, s).first, (Log{5, 6, 7}));
  // The keys are given out of order; the walks below must visit them ascending with the negative
  // key first: -3, 0, 5.
  auto m = IntMap<char>::fromList({{5, 'x'}, {-3, 'y'}, {0, 'z'}});
  EXPECT_EQ(foldMapWithKey([](Int k, char) { return show(k); }, m), U"-305");
  // The rest of the fold is lazy. Key -3 is negative and forces it, key 0 answers at once, and -1
  // would come back only if no key were zero or above.
  EXPECT_EQ(foldrWithKey([](Int k, char, const Lazy<Int>& rest) { return k >= 0 ? k : rest.force(); }, Int{-1}, m), 0);
  EXPECT_EQ(mapWithKey([](Int k, char c) { return static_cast<Int>(c) + k; }, m).lookup(5), 'x' + 5);
  EXPECT_EQ(toList(m), (std::vector<char>{'y', 'z', 'x'}));
}

TEST(FoldableInstances, TreesAndArrays) {
  // The root 1 has the children 2 and 3, and 4 hangs below 2. A node comes before its children and
  // a child's whole subtree before the next sibling, hence 1, 2, 4, 3.
  Tree<int> t = Tree<int>::Node(1, {Tree<int>::Node(2, {Tree<int>::Node(4)}), Tree<int>::Node(3)});
  EXPECT_EQ(toList(t), (std::vector<int>{1, 2, 4, 3}));
  auto [log, out] = traverse(logged, t);
  EXPECT_EQ(log, (Log{1, 2, 4, 3}));
  EXPECT_EQ(flatten(out), (std::vector<int>{10, 20, 40, 30}));
  using B = std::pair<Int, Int>;
  // The bounds are 1 to 3, but the pairs name zero-based slots: slot 0 holds 7, slot 2 holds 9 and
  // slot 1 is left unset.
  auto a = Array<Int, int>::unsafeArray(B{1, 3}, std::vector<std::pair<Int, int>>{{0, 7}, {2, 9}});
  auto mapped = Functor<ArrayOfK<Int>>::fmap([](int x) { return x + 1; }, a);
  EXPECT_EQ(mapped.unsafeAt(2), 10);
  EXPECT_FALSE(mapped.isSet(1));  // an unset slot stays unset
  auto full = Array<Int, int>::unsafeArray(B{1, 2}, std::vector<std::pair<Int, int>>{{0, 7}, {1, 9}});
  // The last element is combined first: 0 * 10 + 9 = 9, then 9 * 10 + 7 = 97. A fold from the left
  // would give 79.
  EXPECT_EQ((Foldable<ArrayOfK<Int>>::foldr([](int x, int acc) { return acc * 10 + x; }, 0, full)), 97);
  auto tr = Traversable<ArrayOfK<Int>>::traverse<PairK<Log>>(logged, full);
  EXPECT_EQ(tr.first, (Log{7, 9}));
  // The bounds travel with the array; they are not rebuilt from zero.
  EXPECT_EQ(tr.second.bounds(), (B{1, 2}));
}

TEST(FoldableInstances, DeepTreesTraverseInConstantStack) {
  Tree<int> t = Tree<int>::Node(0);
  // Each step makes the tree so far the only child of a new root, which gives a chain 100000
  // levels deep with 99999 at the top.
  for (int i = 1; i < 100000; ++i) t = Tree<int>::Node(i, {t});
  // A traversal that called itself once per level would need 100000 nested frames here, which the
  // helper's stack is meant not to hold.
  platform::testing::onSmallStack([&] {
    auto r = traverse([](int x) { return Just(x + 1); }, t);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->rootLabel(), 100000);
  });
}

// Traversals of long lists, sequences, hash maps and wide trees take linear time: the lists
// they combine are persistent (a vector copied into every combination took minutes at 10^6).
#if defined(__SANITIZE_ADDRESS__)
constexpr platform::Int kLongTraversal = 100000;
#else
// A tenth of this length must stay above 7, because the hash map check at the end looks up key 7.
constexpr platform::Int kLongTraversal = 1000000;
#endif
TEST(Traversals, LongInputsAreLinear) {
  using W = std::pair<platform::Sum<platform::Int>, platform::Int>;
  std::vector<platform::Int> xs;
  platform::Int total = 0;
  for (platform::Int i = 0; i < kLongTraversal; ++i) {
    // Values repeat from 0 to 96, which keeps the sum small; total is worked out apart from the
    // traversal, as the figure to compare with.
    xs.push_back(i % 97);
    total += i % 97;
  }
  auto logged = [](platform::Int x) { return W(platform::Sum<platform::Int>{x}, x * 2); };
  std::vector<platform::Int> doubled;
  for (platform::Int x : xs) doubled.push_back(x * 2);
  auto l = platform::traverse(logged, xs);
  EXPECT_EQ(l.first.getSum, total);
  EXPECT_EQ(l.second, doubled);
  // The index is ignored, so the sequence must give the same sum and the same values as the list
  // did.
  auto s = platform::traverseWithIndex([&](platform::Int, platform::Int x) { return logged(x); },
                                       platform::Seq<platform::Int>::fromList(xs));
  EXPECT_EQ(s.first.getSum, total);
  EXPECT_EQ(s.second.toList(), doubled);
  // A wide tree and a hash map of a tenth as many elements (building them takes most of the
  // time).
  std::vector<platform::Tree<platform::Int>> leaves;
  platform::Int tenth = 0;
  for (platform::Int i = 0; i < kLongTraversal / 10; ++i) {
    leaves.push_back(platform::Tree<platform::Int>::Node(xs[static_cast<std::size_t>(i)]));
    tenth += xs[static_cast<std::size_t>(i)];
  }
  // The root holds 0 and adds nothing to the sum, so the log must equal the sum over the leaves
  // alone.
  auto t = platform::traverse(logged, platform::Tree<platform::Int>::Node(0, leaves));
  EXPECT_EQ(t.first.getSum, tenth);
  EXPECT_EQ(t.second.subForest().size(), leaves.size());
  std::vector<std::pair<platform::Int, platform::Int>> pairs;
  // The keys are distinct, so no pair replaces another and the map's size must equal the number of
  // pairs.
  for (platform::Int i = 0; i < kLongTraversal / 10; ++i) pairs.emplace_back(i, xs[static_cast<std::size_t>(i)]);
  // Every step returns a value, so the result must be present; a single empty optional would have
  // emptied it.
  auto m = platform::traverseWithKey([](platform::Int k, platform::Int v) { return std::optional<platform::Int>(k + v); },
                                     platform::HashMap<platform::Int, platform::Int>::fromList(pairs));
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->lookup(7), std::optional<platform::Int>(7 + xs[7]));
  EXPECT_EQ(m->size(), static_cast<platform::Int>(pairs.size()));
}

}  // namespace foldable_instances_test
}  // namespace foundry
