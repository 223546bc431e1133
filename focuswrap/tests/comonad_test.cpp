// Control.Comonad: the implementations' particular behaviours, the combining operations, the
// fixed points, and extend over long lists and deep trees in constant stack.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/control/transformers/identity.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/nonempty.hpp>
#include <platform/core/wrappers.hpp>
#include <platform/data/tree.hpp>

#include "Control/Comonad.hpp"
#include "Control/Comonad/Identity.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::comonad_test {

namespace cw = control_comonad;
using platform::Int;
using platform::Lazy;
using platform::NonEmpty;
using platform::String;
using platform::Tree;
using Ints = std::vector<Int>;

// Under extend this is called on each suffix, so it tells how many elements remain from a position
// on.
Int length(const NonEmpty<Int>& s) { return static_cast<Int>(s.size()); }
Int sumOf(const NonEmpty<Int>& s) {
  Int t = 0;
  for (Int x : s) t += x;
  return t;
}

TEST(NonEmpty, DuplicateOfOneElementHoldsThatList) {
  NonEmpty<Int> one(5);
  auto d = cw::duplicate(one);
  // The sole suffix of a one-element list is the list itself, so duplicate does not add an empty
  // one.
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d.head(), one);
}

TEST(NonEmpty, ExtendGivesEverySuffixLongestFirst) {
  NonEmpty<Int> xs(1, {2, 3, 4});
  // The suffixes are 1 2 3 4, then 2 3 4, 3 4 and 4. Their lengths are 4, 3, 2, 1, and their sums
  // 10, 9, 7, 4.
  EXPECT_EQ(cw::extend(length, xs).toList(), (Ints{4, 3, 2, 1}));
  EXPECT_EQ(cw::extend(sumOf, xs).toList(), (Ints{10, 9, 7, 4}));
  auto d = cw::duplicate(xs);
  EXPECT_EQ(d.tail()[1], NonEmpty<Int>(3, {4}));
  // A suffix shares the list's cells.
  EXPECT_EQ(&d.tail()[1].head(), &xs.tail()[1]);
}

TEST(Tree, ExtendKeepsTheShapeAndSeesEachSubtree) {
  using T = Tree<Int>;
  T t = T::Node(1, {T::Node(2, {T::Node(3)}), T::Node(4)});
  // The function sees a whole subtree at each node. The root counts 4 nodes, the node labelled 2
  // counts itself and its child, and the leaves count 1.
  auto sizes = cw::extend([](const T& s) { return static_cast<Int>(platform::flatten(s).size()); }, t);
  EXPECT_EQ(sizes, (Tree<Int>::Node(4, {T::Node(2, {T::Node(1)}), T::Node(1)})));
  auto d = cw::duplicate(t);
  // Each node of the duplicate holds the subtree that was rooted there: the full tree at the root,
  // a lone 3 at the deepest node.
  EXPECT_EQ(d.rootLabel(), t);
  EXPECT_EQ(d.subForest()[0].subForest()[0].rootLabel(), T::Node(3));
}

TEST(PairAndArg, KeepTheEnvironment) {
  std::pair<char, Int> p('e', 3);
  // The function receives the whole pair, so it can read the environment: 3 * 10 plus 1 for the
  // matching 'e'. The result is stored beside an unchanged 'e'.
  auto q = cw::extend([](const std::pair<char, Int>& w) { return w.second * 10 + (w.first == 'e'); }, p);
  EXPECT_EQ(q, (std::pair<char, Int>('e', 31)));
  EXPECT_EQ(cw::duplicate(p), (std::pair<char, std::pair<char, Int>>('e', p)));
  platform::Arg<char, Int> a{'k', 2};
  auto b = cw::extend([](const platform::Arg<char, Int>& w) { return w.second + 1; }, a);
  EXPECT_EQ(b.first, 'k');
  EXPECT_EQ(b.second, 3);
  // The duplicate's value is the original Arg, so a second step inwards reaches its 2.
  EXPECT_EQ(cw::duplicate(a).second.second, 2);
}

TEST(Function, ExtractsAtMemptyAndShiftsWithTheOuterArgumentOnTheLeft) {
  // For a function from strings, extract applies it to the empty string, which leaves only the
  // final dot.
  std::function<String(String)> w = [](String s) { return s + U"."; };
  EXPECT_EQ(cw::extract(w), U".");
  // The outer argument is remembered and put in front of the inner one, so w finally receives "ab"
  // followed by "cd".
  auto d = cw::duplicate(w);
  EXPECT_EQ(d(U"ab")(U"cd"), U"abcd.");
  // The function given to extend sees w shifted by "m". Its calls with "x" and "y" reach w as "mx"
  // and "my".
  auto e = cw::extend([](const std::function<String(String)>& v) { return v(U"x") + v(U"y"); }, w);
  EXPECT_EQ(e(U"m"), U"mx.my.");
}

// The environments are strings because appending them shows the order, which adding numbers would
// hide.
TEST(ComonadApply, PairsCombineTheirEnvironmentsLeftFirst) {
  std::pair<String, std::function<Int(Int)>> f(U"ab", [](Int x) { return x + 1; });
  std::pair<String, Int> a(U"cd", 4);
  EXPECT_EQ(cw::apW(f, a), (std::pair<String, Int>(U"abcd", 5)));
  // Dropping a value does not drop its environment: both results carry "cd!", whichever side's
  // value is kept.
  EXPECT_EQ(cw::thenW(a, std::pair<String, char>(U"!", 'z')), (std::pair<String, char>(U"cd!", 'z')));
  EXPECT_EQ(cw::thenLeftW(a, std::pair<String, char>(U"!", 'z')), (std::pair<String, Int>(U"cd!", 4)));
}

TEST(ComonadApply, IdentityKeepsTheLeftWrapperWithoutLookingRight) {
  // The right operand raises an error when forced, so the check on isEvaluated below shows that it
  // was never looked at.
  platform::Identity<Lazy<Int>> right{Lazy<Int>([]() -> Int { platform::error(U"examined"); })};
  platform::Identity<Int> left{1};
  EXPECT_EQ(cw::thenLeftW(left, right), left);
  EXPECT_FALSE(right.value.isEvaluated());
  EXPECT_EQ(cw::apW(platform::Identity<std::function<Int(Int)>>{[](Int x) { return -x; }}, left).value, -1);
  EXPECT_EQ(cw::thenW(left, platform::Identity<char>{'r'}).value, 'r');
}

TEST(ComonadApply, NonEmptyAppliesEveryFunctionToEveryValueInOrder) {
  using F = std::function<Int(Int)>;
  // The left list is the outer loop: the first function is applied to all values before the second
  // one starts.
  NonEmpty<F> fs([](Int x) { return x * 10; }, {[](Int x) { return -x; }});
  NonEmpty<Int> xs(1, {2, 3});
  EXPECT_EQ(cw::apW(fs, xs).toList(), (Ints{10, 20, 30, -1, -2, -3}));
  NonEmpty<char> cs('a', {'b'});
  // Each element on the left gives one full pass over the right list, even though the left values
  // themselves are dropped.
  EXPECT_EQ(cw::thenW(cs, xs).toList(), (Ints{1, 2, 3, 1, 2, 3}));
  // Keeping the left values instead repeats each of them once for every element on the right.
  EXPECT_EQ(cw::thenLeftW(cs, xs).toList(), (std::vector<char>{'a', 'a', 'a', 'b', 'b', 'b'}));
  // The values come first here, and one function gives one pass over them.
  EXPECT_EQ(cw::apWFlipped(xs, NonEmpty<F>([](Int x) { return x + 100; })).toList(), (Ints{101, 102, 103}));
}

TEST(ComonadApply, TreesCombineByThePlatformsApplicative) {
  using T = Tree<Int>;
  using F = std::function<Int(Int)>;
  Tree<F> tf = Tree<F>::Node([](Int x) { return x + 10; }, {Tree<F>::Node([](Int x) { return x * 100; })});
  T tx = T::Node(1, {T::Node(2)});
  // f at the root of tx, f over tx's subtrees, then each subtree of tf combined with tx.
  EXPECT_EQ(cw::apW(tf, tx), T::Node(11, {T::Node(12), T::Node(100, {T::Node(200)})}));
  // The root takes tx's label 1. Its children are first tx's own subtree 2, then the left tree's
  // child combined with the whole of tx.
  EXPECT_EQ(cw::thenW(T::Node(0, {T::Node(0)}), tx), T::Node(1, {T::Node(2), T::Node(1, {T::Node(2)})}));
  // The shape is the same as in the line before, but the labels come from the left tree: 7 over
  // tx's nodes, then 8 over them again.
  EXPECT_EQ(cw::thenLeftW(T::Node(7, {T::Node(8)}), tx), T::Node(7, {T::Node(7), T::Node(8, {T::Node(8)})}));
}

TEST(ComonadApply, FunctionsReceiveTheSameArgument) {
  std::function<std::function<Int(Int)>(String)> f = [](String s) {
    return std::function<Int(Int)>([n = static_cast<Int>(s.size())](Int x) { return n * x; });
  };
  std::function<Int(String)> g = [](String s) { return static_cast<Int>(s.size()) + 1; };
  // Both functions receive "abc": f gives a multiplier of 3 and g gives 4, so the result is 12.
  EXPECT_EQ(cw::apW(f, g)(U"abc"), 12);
  // g is used twice on the same "ab", so the difference is 3 - 3.
  EXPECT_EQ(cw::liftW2([](Int a, Int b) { return a - b; }, g, g)(U"ab"), 0);
  EXPECT_EQ(cw::thenW(g, std::function<char(String)>([](String) { return 'q'; }))(U""), 'q');
}

TEST(ComonadApply, IdentityTCombinesTheWrappedStructures) {
  using F = std::function<Int(Int)>;
  platform::IdentityT<platform::NonEmptyK, F> f(NonEmpty<F>([](Int x) { return x + 1; }));
  platform::IdentityT<platform::NonEmptyK, Int> x(NonEmpty<Int>(1, {2}));
  EXPECT_EQ(platform::runIdentityT(cw::apW(f, x)).toList(), (Ints{2, 3}));
  // The last operand varies fastest. With a and b at 1 the results are 2 and 3, and with all three
  // at 2 the last is 2 * 2 + 2 = 6.
  EXPECT_EQ(platform::runIdentityT(cw::liftW3([](Int a, Int b, Int c) { return a * b + c; }, x, x, x)).toList(),
            (Ints{2, 3, 3, 4, 3, 4, 5, 6}));
}

TEST(Sum, ExtendsOnItsOwnSide) {
  using S = platform::functor::Sum<platform::IdentityK, platform::NonEmptyK, Int>;
  // The two sides are told apart by the result: -1 for the single value, and the list's length for
  // the other.
  auto size = [](const S& s) {
    return cw::coproduct([](const platform::Identity<Int>&) { return Int{-1}; }, length, s);
  };
  S r = S::InR(NonEmpty<Int>(1, {2, 3}));
  // Each suffix is wrapped as the right side again before size sees it, so the lengths 3, 2, 1
  // appear and -1 does not.
  auto e = cw::extend(size, r);
  ASSERT_TRUE(e.isInR());
  EXPECT_EQ(e.inR().toList(), (Ints{3, 2, 1}));
  EXPECT_EQ(cw::extract(cw::extend(size, S::InL({4}))), -1);
  EXPECT_EQ(cw::extract(r), 1);
}

TEST(Operators, ComposeThroughExtend) {
  NonEmpty<Int> xs(1, {2, 3});
  // The right function runs first, at every suffix, giving 6, 5 and 3. The left one doubles the
  // head of those sums.
  auto twiceSum = cw::cokleisliCompose([](const NonEmpty<Int>& s) { return 2 * s.head(); }, sumOf);
  EXPECT_EQ(twiceSum(xs), 12);
  // cokleisliThen reads left to right: the sums are made first, and length then counts three of
  // them.
  auto sumThenLength = cw::cokleisliThen(sumOf, length);
  EXPECT_EQ(sumThenLength(xs), 3);
  // cobind takes the structure first and extendOver the function first, with the same result.
  EXPECT_EQ(cw::cobind(xs, length), cw::extendOver(length, xs));
  EXPECT_EQ(cw::liftW([](Int x) { return x * x; }, xs).toList(), (Ints{1, 4, 9}));
  EXPECT_EQ(control_comonad_identity::extract(control_comonad_identity::Identity<Int>{4}), 4);
}

// ---- Fixed points -------------------------------------------------------------------------------

struct Stream {
  Int head;
  Lazy<Stream> tail;
};

TEST(Cfix, TiesOneSelfReferringValueComputedOnce) {
  int calls = 0;
  using W = platform::Identity<Lazy<Stream>>;
  // ones = 1 : ones
  auto f = [&calls](const W& self) {
    ++calls;
    // self is captured by copy and not forced here. cfix is still building the value at this
    // point, and only a later force may follow the reference back.
    return Lazy<Stream>([self] { return Stream{1, self.value}; });
  };
  W ones = cw::cfix<platform::IdentityK, Lazy<Stream>>(f);
  // Every pass forces the value and goes one step round the cycle, and the count below shows that
  // f ran once for all of them.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ones.value.force().tail.force().head, 1);
  EXPECT_EQ(calls, 1);
  // A deferred part that reaches back holds the value: walking on computes nothing again.
  Stream s = ones.value.force();
  // The fixed point is overwritten with a value that fails when forced, so s can go on only
  // through the references it holds itself.
  ones = W{Lazy<Stream>([]() -> Stream { platform::error(U"not read"); })};
  for (int i = 0; i < 100; ++i) s = s.tail.force();
  EXPECT_EQ(s.head, 1);
  EXPECT_EQ(calls, 1);
  // The forced stream holds itself: a counted cycle, never freed. Kept reachable, so that the
  // leak checker reports only cycles nobody meant.
  static std::optional<Stream> kept;
  kept = std::move(s);
}

TEST(Cfix, DemandingTheValueBeingBuiltFails) {
  using W = platform::Identity<Lazy<Int>>;
  // The function forces its own result before returning it, so there is nothing to read yet. cfix
  // reports this as an error with its own message.
  EXPECT_THROW_TEXT((cw::cfix<platform::IdentityK, Lazy<Int>>(
                        [](const W& self) { return Lazy<Int>::ready(self.value.force() + 1); })),
                    platform::ErrorCall, U"cfix: the value was demanded before it was produced");
}

TEST(Cfix, OverFunctionsReadsItselfAtEveryOffset) {
  using M = platform::Sum<Int>;
  using W = std::function<Lazy<Int>(M)>;
  // x at m is 7; cfix's x equals the extend of f over x, f reading x only lazily.
  W x = cw::cfix<platform::FunctionK<M>, Lazy<Int>>(
      [](const W& w) { return Lazy<Int>([w] { return Int{7}; }); });
  // The structure holds a deferred 7 at every offset, so neither the argument 3 nor a shift by 1
  // through duplicate changes what is read.
  EXPECT_EQ(x(M{3}).force(), 7);
  EXPECT_EQ(cw::extract(cw::duplicate(x)(M{1})).force(), 7);
}

TEST(Cfix, AFunctionThatOutlivesTheFixedPointStillReachesIt) {
  using M = platform::Sum<Int>;
  using A = std::function<Int(Int)>;
  using W = std::function<A(M)>;
  // Counts down through the structure: the value at n reads the value one step on at n - 1.
  auto f = [](const W& w) { return A([w](Int n) { return n <= 0 ? Int{0} : 1 + w(M{1})(n - 1); }); };
  // counter is declared outside the block so that it outlives x, while the function it holds still
  // refers back to the structure.
  A counter;
  {
    W x = cw::cfix<platform::FunctionK<M>, A>(f);
    // This is the function at offset zero. Each of its calls moves one offset further and lowers n
    // by one, so counter(3) makes three steps and returns 3.
    counter = cw::extract(x);
    EXPECT_EQ(counter(3), 3);
  }
  // x has been destroyed, and 50 steps go well past the offsets visited earlier, so the captured
  // structure must still be able to produce new positions.
  EXPECT_EQ(counter(50), 50);
}

TEST(Kfix, FeedsTheDuplicateBackThroughApW) {
  using M = platform::Sum<Int>;
  using U = std::function<Int(M)>;
  using F = std::function<Int(const U&)>;
  // u at n: 1 from 20 on, else u (n + 1) + u (n + 2).
  std::function<F(M)> w = [](M m) {
    // n is the absolute position, while v is already shifted to it: v at 1 means u at n + 1. The
    // cut at 20 ends the recursion.
    return F([n = m.getSum](const U& v) { return n >= 20 ? Int{1} : v(M{1}) + v(M{2}); });
  };
  U u = cw::kfix<Int>(w);
  // The table runs in the opposite direction to u: u at n equals fib[21 - n]. Positions 21 and 20
  // hold the two starting ones, and position 0 needs the entry at 21.
  Ints fib{1, 1};
  while (fib.size() < 22) fib.push_back(fib[fib.size() - 1] + fib[fib.size() - 2]);
  EXPECT_EQ(u(M{0}), fib[21]);
  // 21 - 15 is 6, so position 15 holds 13. Position 25 lies beyond the cut and gives 1 directly.
  EXPECT_EQ(u(M{15}), fib[6]);
  EXPECT_EQ(u(M{25}), 1);
}

TEST(Wfix, FeedsEachPositionItsDeferredSuffix) {
  using A = Lazy<Int>;
  using F = std::function<A(const NonEmpty<A>&)>;
  // Each position doubles the next one's value; the last is 1.
  F step = [](const NonEmpty<A>& s) {
    // The suffix is copied into the deferred value, and the neighbour is forced only on demand.
    // The one-element suffix gives 1 without reading further, which stops the chain.
    return A([s] { return s.size() == 1 ? Int{1} : 2 * s.tail()[0].force(); });
  };
  NonEmpty<F> w(step, {step, step, step});
  // From the last position backwards the values are 1, 2, 4 and 8, and wfix returns the one at the
  // head.
  EXPECT_EQ(cw::wfix<A>(w).force(), 8);
}

// ---- Constant stack ---------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr Int kLong = 100000;
#else
// The list tests use this length and the tree test a tenth of it as depth. Work that took a stack
// frame per element would not fit on the small stack.
constexpr Int kLong = 1000000;
#endif

TEST(ConstantStack, ExtendOverALongList) {
  std::vector<Int> xs(static_cast<std::size_t>(kLong), 1);
  // The input is built before entering the small stack, so that only the comonad operations and
  // their checks run there.
  NonEmpty<Int> ne = NonEmpty<Int>::fromList(xs, platform::SrcLoc{});
  platform::testing::onSmallStack([&] {
    auto e = cw::extend(length, ne);
    EXPECT_EQ(e.head(), kLong);
    auto d = cw::duplicate(ne);
    // The last suffix holds just the final element, so reaching it shows that duplicate covered
    // the whole list.
    EXPECT_EQ(d.tail().back().size(), 1u);
  });
}

TEST(ConstantStack, ExtendAndCombineOverADeepTree) {
  using T = Tree<Int>;
  T t = T::Node(0);
  // Each round makes the tree so far the only child of a new root. The result is a chain of kLong
  // / 10 nodes whose root has the label kLong / 10 - 1.
  for (Int i = 1; i < kLong / 10; ++i) t = T::Node(i, {t});
  platform::testing::onSmallStack([&] {
    auto d = cw::duplicate(t);
    EXPECT_EQ(d.rootLabel().rootLabel(), kLong / 10 - 1);
    // Adding 1 to the root's label gives exactly the number of nodes in the chain.
    auto e = cw::extend([](const T& s) { return s.rootLabel() + 1; }, t);
    EXPECT_EQ(e.rootLabel(), kLong / 10);
    // Every node of t is paired with a single 5, so the result is as deep as t and has 5 at the
    // root.
    auto c = cw::thenW(t, T::Node(5));
    EXPECT_EQ(c.rootLabel(), 5);
  });
}

}  // namespace foundry::comonad_test
