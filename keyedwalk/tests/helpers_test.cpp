// The interfaces' defaults (over containers whose records give no operation, or one), the helper
// types, and the helper operations of Data.Foldable.WithIndex and Data.Traversable.WithIndex.
#include <gtest/gtest.h>

#include <ranges>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>

#include "CoerceCompat.hpp"
#include "Data/Foldable/WithIndex.hpp"
#include "Data/Foldable1/WithIndex.hpp"
#include "Data/Traversable/WithIndex.hpp"
#include "WithIndex.hpp"
#include "expect_throw.hpp"
#include "stack_depth.hpp"
#include "trace.hpp"

namespace foundry {
namespace helpers_test {

using platform::Int;
using platform::Lazy;
using platform::String;
using trace::Trace;
namespace fw = data_foldable_withindex;
namespace tw = data_traversable_withindex;

// A list whose indexed records give nothing: every operation is a default.
template <class A>
struct Bag {
  std::vector<A> xs;
};
struct BagK {
  template <class A>
  using of = Bag<A>;
};
// A non-empty list whose Foldable1WithIndex gives only ifoldMap1 (`One`) or only ifoldrMap1.
template <class A>
struct One {
  platform::NonEmpty<A> xs;
};
struct OneK {
  template <class A>
  using of = One<A>;
};
template <class A>
struct OneR {
  platform::NonEmpty<A> xs;
};
struct OneRK {
  template <class A>
  using of = OneR<A>;
};
// The endless list 0, 1, 2, ...: its right fold is the list worker's over an endless range.
template <class A>
struct Naturals {};
struct NaturalsK {
  template <class A>
  using of = Naturals<A>;
};

// A log that shows how it was combined: "(ab)" for a <> b, "e" for mempty (not associative, so
// a traversal's nesting shows).
struct Nesting {
  std::string text;
  bool operator==(const Nesting&) const = default;
};

}  // namespace helpers_test

namespace platform {
template <>
struct Semigroup<helpers_test::Nesting> {
  static helpers_test::Nesting append(const helpers_test::Nesting& a, const helpers_test::Nesting& b) {
    return {"(" + a.text + b.text + ")"};
  }
};
template <>
struct Monoid<helpers_test::Nesting> {
  static helpers_test::Nesting mempty() { return {"e"}; }
};
// Links Bag<A> to its tag and its element type, which is how a record written once for BagK can
// serve a Bag of any element type.
template <class A>
struct KindOf<helpers_test::Bag<A>> {
  using type = helpers_test::BagK;
  using value = A;
};
template <class A>
struct KindOf<helpers_test::One<A>> {
  using type = helpers_test::OneK;
  using value = A;
};
template <class A>
struct KindOf<helpers_test::OneR<A>> {
  using type = helpers_test::OneRK;
  using value = A;
};
template <class A>
struct KindOf<helpers_test::Naturals<A>> {
  using type = helpers_test::NaturalsK;
  using value = A;
};
template <>
struct Functor<helpers_test::BagK> {
  template <class F, class A>
  static auto fmap(F f, const helpers_test::Bag<A>& b) {
    return helpers_test::Bag<ResultOf<F, A>>{Functor<ListK>::fmap(f, b.xs)};
  }
};
template <>
struct Foldable<helpers_test::BagK> {
  template <class F, class B, class A>
  static B foldr(F&& f, B z, const helpers_test::Bag<A>& b) {
    return Foldable<ListK>::foldr(f, std::move(z), b.xs);
  }
};
template <>
struct Traversable<helpers_test::BagK> {
  template <class AK, class F, class A>
  static auto traverse(F f, const helpers_test::Bag<A>& b) {
    using B = ValueOf_t<std::invoke_result_t<F&, const A&>>;
    // The list traversal performs all the effects; the outer fmap only puts the finished vector
    // back into a Bag. The order and nesting of the effects are thus the list's, which the tests
    // of the defaults rely on.
    return Functor<AK>::fmap([](const std::vector<B>& v) { return helpers_test::Bag<B>{v}; },
                             Traversable<ListK>::traverse<AK>(f, b.xs));
  }
};
// One record serves both wrappers: the constraint admits just these two tags, and the body needs
// only that c.xs is a NonEmpty.
template <class K>
  requires std::is_same_v<K, helpers_test::OneK> || std::is_same_v<K, helpers_test::OneRK>
struct Foldable<K> {
  template <class F, class B, class C>
  static B foldr(F&& f, B z, const C& c) {
    return Foldable<ListK>::foldr(f, std::move(z), c.xs.toList());
  }
};
template <class K>
  requires std::is_same_v<K, helpers_test::OneK> || std::is_same_v<K, helpers_test::OneRK>
struct Foldable1<K> {
  template <class F, class C>
  static auto foldMap1(F&& f, const C& c) {
    return Foldable1<NonEmptyK>::foldMap1(f, c.xs);
  }
};
template <>
struct Foldable<helpers_test::NaturalsK> {
  template <class F, class B, class A>
  [[noreturn]] static B foldr(F&&, B, const helpers_test::Naturals<A>&) {
    // An endless list has no right end to start from, so this member is not meant to run. Tests on
    // Naturals have to go through the indexed ifoldr further down, which can stop early.
    FOUNDRY_UNREACHABLE("an endless fold from the right");
  }
};
}  // namespace platform

namespace withindex {
// Only the index type is given. An operation added to this record or the next two would replace a
// default, and the Defaults tests would no longer exercise it.
template <>
struct FunctorWithIndex<helpers_test::BagK> {
  using index_type = platform::Int;
};
template <>
struct FoldableWithIndex<helpers_test::BagK> {
  using index_type = platform::Int;
};
template <>
struct TraversableWithIndex<helpers_test::BagK> {};
template <class K>
  requires std::is_same_v<K, helpers_test::OneK> || std::is_same_v<K, helpers_test::OneRK>
struct FoldableWithIndex<K> {
  using index_type = platform::Int;
  template <class F, class C>
  static auto ifoldMap(F f, const C& c) {
    // The qualified name reaches the free function for the NonEmpty inside; a bare ifoldMap would
    // find this member itself.
    return withindex::ifoldMap(std::move(f), c.xs);
  }
};
template <>
struct Foldable1WithIndex<helpers_test::OneK> {
  template <class F, class A>
  static auto ifoldMap1(F f, const helpers_test::One<A>& c) {
    return withindex::ifoldMap1(std::move(f), c.xs);
  }
};
template <>
struct Foldable1WithIndex<helpers_test::OneRK> {
  template <class F, class G, class A>
  static auto ifoldrMap1(F f, G g, const helpers_test::OneR<A>& c) {
    return withindex::ifoldrMap1(std::move(f), std::move(g), c.xs);
  }
};
template <>
struct FoldableWithIndex<helpers_test::NaturalsK> {
  using index_type = platform::Int;
  template <class F, class B>
  static B ifoldr(F f, B z, const helpers_test::Naturals<platform::Int>&) {
    // The numbering starts at offset 0 over an unbounded range that also starts at 0, so element
    // and index are equal. The fold ends only if f returns without asking for the rest; z is not
    // reached.
    return ifoldrListOff(0, std::move(f), std::move(z), std::views::iota(platform::Int{0}));
  }
};
}  // namespace withindex

namespace helpers_test {

using withindex::ifoldl;
using withindex::ifoldlPrime;
using withindex::ifoldMap;
using withindex::ifoldMapPrime;
using withindex::ifoldr;
using withindex::ifoldrPrime;
using withindex::imap;
using withindex::itraverse;

TEST(Defaults, ItraverseNumbersElementsInTheTraversalsOrder) {
  Bag<String> abc{{U"a", U"b", U"c"}};
  auto logged = itraverse([](Int i, const String& s) { return std::pair<String, String>(platform::show(i), s + U"!"); }, abc);
  // The writer's log joins the index texts in the order of the effects, so 012 shows both the
  // numbering and the order.
  EXPECT_EQ(logged.first, U"012");
  EXPECT_EQ(logged.second.xs, (std::vector<String>{U"a!", U"b!", U"c!"}));
  int calls = 0;
  auto none = itraverse([&calls](Int, const String& s) {
    ++calls;
    return platform::Just(s);
  }, Bag<String>{});
  EXPECT_TRUE(none.has_value() && none->xs.empty());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(imap([](Int i, const String& s) { return s + platform::show(i); }, abc).xs,
            (std::vector<String>{U"a0", U"b1", U"c2"}));
}

TEST(Defaults, FoldsThroughTheRecordsOwnOperations) {
  Bag<String> abc{{U"a", U"b", U"c"}};
  auto traced = [](Int i, const String& s) { return Trace{s + platform::show(i)}; };
  // ifoldMap through itraverse with Const: the list traversal's combination.
  EXPECT_EQ(ifoldMap(traced, abc).s, U"(a0<>(b1<>(c2<>e)))");
  EXPECT_EQ(ifoldMapPrime(traced, Bag<String>{}).s, U"e");
  // ifoldMap' starts from mempty and combines on the left, which puts the e first: (e<>x0). The
  // ifoldMap default above ends in mempty instead, at the right.
  EXPECT_EQ(ifoldMapPrime(traced, Bag<String>{{U"x"}}).s, U"(e<>x0)");
  // The step fails the test if it is called; an empty container must hand back the seed z as it
  // is.
  EXPECT_EQ(ifoldr([](Int, const String&, String) -> String { ADD_FAILURE(); return String(); }, String(U"z"),
                   Bag<String>{}),
            U"z");
  auto step = [](Int i, const String& s, String acc) { return U"f(" + platform::show(i) + s + U"," + acc + U")"; };
  EXPECT_EQ(ifoldr(step, String(U"z"), abc), U"f(0a,f(1b,f(2c,z)))");
  EXPECT_EQ(ifoldrPrime(step, String(U"z"), abc), U"f(0a,f(1b,f(2c,z)))");
  auto lstep = [](Int i, String acc, const String& s) { return U"g(" + acc + U"," + platform::show(i) + s + U")"; };
  EXPECT_EQ(ifoldl(lstep, String(U"z"), abc), U"g(g(g(z,0a),1b),2c)");
  // The default ifoldl' hands z to the first step unevaluated.
  Lazy<Int> failing([]() -> Int { platform::error(U"z forced"); });
  // The step takes its accumulator as a Lazy and does not force it, then returns a ready 1, so the
  // failing seed is dropped. A default that evaluated z up front would raise "z forced" here.
  auto ignore = [](Int, const Lazy<Int>&, const String&) { return Lazy<Int>::ready(1); };
  EXPECT_EQ(ifoldlPrime(ignore, failing, abc).force(), 1);
}

TEST(Defaults, NonEmptyFoldsThroughEachOther) {
  auto f = [](Int i, const String& s) { return s + platform::show(i); };
  std::vector<String> gCalls;
  // Records each element g is asked about, so the one-element cases can check that f alone gives
  // the result.
  auto g = [&gCalls](Int i, const String& s, String acc) {
    gCalls.push_back(s);
    return U"g(" + s + platform::show(i) + U"," + acc + U")";
  };
  auto gl = [](Int i, String acc, const String& s) { return U"g(" + acc + U"," + s + platform::show(i) + U")"; };
  One<String> one{platform::NonEmpty<String>(U"x")};
  OneR<String> oneR{platform::NonEmpty<String>(U"x")};
  EXPECT_EQ(withindex::ifoldrMap1(f, g, one), U"x0");
  EXPECT_EQ(withindex::ifoldlMap1(f, gl, one), U"x0");
  EXPECT_EQ(withindex::ifoldlMap1Prime(f, gl, oneR), U"x0");
  EXPECT_EQ(withindex::ifoldrMap1Prime(f, g, one), U"x0");
  EXPECT_EQ(withindex::ifoldMap1(f, oneR), U"x0");
  // Must stand before the two-element folds, since those do call g and add to gCalls.
  EXPECT_TRUE(gCalls.empty());
  One<String> two{platform::NonEmpty<String>(U"a", {U"b"})};
  OneR<String> twoR{platform::NonEmpty<String>(U"a", {U"b"})};
  // f maps the last element to b1, then g joins a in front of it: g(a0,b1).
  EXPECT_EQ(withindex::ifoldrMap1(f, g, two), U"g(a0,b1)");
  // Here f maps the first element to a0, and gl takes that as its accumulator with b as the
  // element. gl writes the accumulator first, which is why the left fold prints the same text as
  // the right fold.
  EXPECT_EQ(withindex::ifoldlMap1(f, gl, two), U"g(a0,b1)");
  EXPECT_EQ(withindex::ifoldlMap1Prime(f, gl, twoR), U"g(a0,b1)");
  EXPECT_EQ(withindex::ifoldrMap1Prime(f, g, two), U"g(a0,b1)");
  EXPECT_EQ(withindex::ifoldMap1(f, twoR), U"a0b1");
  EXPECT_EQ(withindex::ifoldMap1Prime(f, twoR), U"a0b1");
}

TEST(HelperTypes, TraversedAndSequenced) {
  using W = platform::PairK<String>;
  using Tr = withindex::Traversed<W, Lazy<Int>>;
  auto step = [](const char32_t* log, Int v) { return Tr{{String(log), Lazy<Int>::ready(v)}}; };
  std::vector<Tr> three{step(U"a", 1), step(U"b", 2), step(U"c", 3)};
  auto s = platform::sconcat(three);
  // The logs are joined but the values are not: only the last step's value, 3, is kept.
  EXPECT_EQ(s.getTraversed.first, U"abc");
  EXPECT_EQ(s.getTraversed.second.force(), 3);
  const String usedT =
      U"Traversed: value used\nCallStack (from HasCallStack):\n  error, called at WithIndex:15:3 in keyedwalk:WithIndex";
  // mconcat finishes with mempty, so the value kept is mempty's, which raises when forced. The log
  // stays readable because that value is lazy.
  auto m = platform::mconcat(three);
  EXPECT_EQ(m.getTraversed.first, U"abc");
  EXPECT_THROW_TEXT(m.getTraversed.second.force(), platform::ErrorCall, usedT);
  auto e = platform::mconcat(std::vector<Tr>{});
  EXPECT_EQ(e.getTraversed.first, U"");
  EXPECT_THROW_TEXT(e.getTraversed.second.force(), platform::ErrorCall, usedT);
  using Sq = withindex::Sequenced<W, Lazy<Int>>;
  auto u = platform::mempty<Sq>();
  EXPECT_THROW_TEXT(u.getSequenced.second.force(), platform::ErrorCall,
                    U"Sequenced: value used\nCallStack (from HasCallStack):\n  error, called at WithIndex:19:3 in "
                    U"keyedwalk:WithIndex");
  auto seq = platform::append(Sq{{U"x", Lazy<Int>::ready(1)}}, Sq{{U"y", Lazy<Int>::ready(2)}});
  EXPECT_EQ(seq.getSequenced.first, U"xy");
  EXPECT_EQ(seq.getSequenced.second.force(), 2);
}

TEST(HelperTypes, FromMaybeAndSMaybe) {
  using FM = withindex::FromMaybe<String>;
  std::vector<String> calls;
  // Logs the name with the argument it was given, "-" for an empty one, so the log shows how
  // results are passed along as well as the order of the calls.
  auto fn = [&calls](const char32_t* name) {
    return FM{[&calls, name](const std::optional<String>& o) {
      calls.push_back(String(name) + (o ? U"(" + *o + U")" : String(U"-")));
      return String(name);
    }};
  };
  auto all = platform::sconcat(std::vector<FM>{fn(U"1"), fn(U"2"), fn(U"3")});
  EXPECT_EQ(all.appFromMaybe(std::nullopt), U"1");
  // The combination is function composition from the right: 3 gets the empty argument, 2 gets "3",
  // 1 gets "2", and the answer of 1 is the result.
  EXPECT_EQ(calls, (std::vector<String>{U"3-", U"2(3)", U"1(2)"}));
  using SM = withindex::SMaybe<Lazy<Int>>;
  EXPECT_FALSE(SM::SNothing().isSJust());
  // SJust evaluates its value while it is being built, so the error comes here and not at a later
  // fromSJust.
  EXPECT_THROW_TEXT(SM::SJust(Lazy<Int>([]() -> Int { platform::error(U"evaluated"); })), platform::ErrorCall,
                    U"evaluated");
  EXPECT_EQ(SM::SJust(Lazy<Int>::ready(4)).fromSJust().force(), 4);
}

TEST(Helpers, SearchesStopAtTheDecidingElement) {
  Naturals<Int> nat;
  std::vector<Int> tested;
  EXPECT_TRUE(fw::iany([&tested](Int i, Int) {
    tested.push_back(i);
    return i == 3;
  }, nat));
  EXPECT_EQ(tested, (std::vector<Int>{0, 1, 2, 3}));
  EXPECT_FALSE(fw::iall([](Int i, Int) { return i < 5; }, nat));
  EXPECT_FALSE(fw::inone([](Int i, Int) { return i == 7; }, nat));
  // A million elements are passed before the match. On a small stack a search that used one frame
  // per element would overflow, so the fold and its lazy rest must not nest deeper with each
  // element.
  platform::testing::onSmallStack([&] {
    auto found = fw::ifind([](Int i, Int) { return i == 1000000; }, nat);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->first, 1000000);
  });
  // On an empty list the predicates have nothing to test, and their constants are chosen to show
  // it: iall is true though its predicate says false, iany is false though its predicate says
  // true.
  std::vector<Int> none;
  EXPECT_FALSE(fw::iany([](Int, Int) { return true; }, none));
  EXPECT_TRUE(fw::iall([](Int, Int) { return false; }, none));
  EXPECT_TRUE(fw::inone([](Int, Int) { return true; }, none));
  EXPECT_FALSE(fw::ifind([](Int, Int) { return true; }, none).has_value());
  EXPECT_TRUE(fw::itoList(none).empty());
  EXPECT_TRUE(fw::iconcatMap([](Int, Int) { return std::vector<Int>{1}; }, none).empty());
  EXPECT_TRUE(fw::none([](Int x) { return x > 5; }, std::vector<Int>{1, 2}));
  EXPECT_EQ(fw::iconcatMap([](Int i, Int x) { return std::vector<Int>{i, x}; }, std::vector<Int>{7, 8}),
            (std::vector<Int>{0, 7, 1, 8}));
}

TEST(Helpers, EffectfulLoopsAndMonadicFolds) {
  // Every combination of two choices at each of two elements: four unit values.
  auto units = fw::itraverse_([](Int, Int x) { return std::vector<Int>{x, -x}; }, std::vector<Int>{1, 2});
  EXPECT_EQ(units.size(), 4u);
  using Log = std::pair<String, platform::Unit>;
  auto logged = fw::ifor_(std::vector<Int>{1, 2}, [](Int i, Int) { return Log(platform::show(i), platform::unit); });
  EXPECT_EQ(logged.first, U"01");
  auto quiet = fw::imapM_([](Int i, Int) { return Log(platform::show(i), platform::unit); }, std::vector<Int>{});
  EXPECT_EQ(quiet.first, U"");
  auto monadic = fw::iforM_(std::vector<Int>{5, 6}, [](Int i, Int) { return Log(platform::show(i), platform::unit); });
  EXPECT_EQ(monadic.first, U"01");
  using WI = std::pair<String, Int>;
  auto r = fw::ifoldrM([](Int i, Int x, Int acc) { return WI(platform::show(i), acc * 10 + x); }, Int{0},
                       std::vector<Int>{1, 2});
  EXPECT_EQ(r.first, U"10");  // f(1, b, z) first, then f(0, a, ...)
  // The last element is taken first: 0 * 10 + 2 = 2, then 2 * 10 + 1 = 21.
  EXPECT_EQ(r.second, 21);
  auto l = fw::ifoldlM([](Int i, Int acc, Int x) { return WI(platform::show(i), acc * 10 + x); }, Int{0},
                       std::vector<Int>{1, 2});
  EXPECT_EQ(l.first, U"01");
  // The left fold goes forwards: 0 * 10 + 1 = 1, then 1 * 10 + 2 = 12, so the digits spell the
  // order of the steps.
  EXPECT_EQ(l.second, 12);
}

TEST(Helpers, Accumulations) {
  std::vector<Int> seen;
  auto f = [&seen](Int i, Int s, Int a) {
    seen.push_back(i);
    // Returns the new state and, as the replacement element, the state before this step; the
    // output is thus a list of running totals that leave out the current element.
    return std::pair<Int, Int>(s + a, s);
  };
  auto [sl, xl] = tw::imapAccumL(f, Int{0}, std::vector<Int>{1, 2, 3});
  EXPECT_EQ(sl, 6);
  EXPECT_EQ(xl, (std::vector<Int>{0, 1, 3}));
  EXPECT_EQ(seen, (std::vector<Int>{0, 1, 2}));
  seen.clear();
  auto [sr, xr] = tw::imapAccumR(f, Int{0}, std::vector<Int>{1, 2, 3});
  EXPECT_EQ(sr, 6);
  // The calls run from the right but each result stays at its element's place: 3 gets 0, 2 gets 3,
  // 1 gets 5, hence {5, 3, 0}.
  EXPECT_EQ(xr, (std::vector<Int>{5, 3, 0}));
  EXPECT_EQ(seen, (std::vector<Int>{2, 1, 0}));
  seen.clear();
  auto [se, xe] = tw::imapAccumL(f, Int{9}, std::vector<Int>{});
  EXPECT_EQ(se, 9);
  EXPECT_TRUE(xe.empty());
  EXPECT_TRUE(seen.empty());
  auto m = tw::imapM([](Int i, Int x) { return platform::Just(x * i); }, std::vector<Int>{1, 2, 3});
  EXPECT_EQ(*m, (std::vector<Int>{0, 2, 6}));
  EXPECT_EQ(*tw::ifor(std::vector<Int>{4}, [](Int, Int x) { return platform::Just(x); }), (std::vector<Int>{4}));
  // coerceAfter applies the second function and wraps its result with the first: 3 > 2 gives true,
  // then Any{true}.
  auto any = coercecompat::coerceAfter([](bool b) { return platform::Any{b}; }, [](Int x) { return x > 2; });
  EXPECT_TRUE(any(3).getAny);
  auto sum2 = coercecompat::coerceAfter2([](Int v) { return platform::Sum<Int>{v}; }, [](Int a, Int b) { return a + b; });
  EXPECT_EQ(sum2(2, 3).getSum, 5);
}

// Every call of f (index, state, element) and its result, in call order, and a failing f's
// exception, for the accumulating maps over a list.
struct AccumCall {
  Int i, s, x;
  bool operator==(const AccumCall&) const = default;
};
TEST(Helpers, AccumulationsCallOrder) {
  std::vector<AccumCall> calls;
  auto f = [&calls](Int i, Int s, Int x) {
    // Recorded before the throw, so a failing call is the last entry of calls.
    calls.push_back({i, s, x});
    if (x < 0) throw std::runtime_error("negative");
    // Each state appends the element as a decimal digit, so the last state spells the order of the
    // steps: 7, 73, 731, 7314, 73141, 731415. Subtracting i makes a wrong index change the new
    // element, as in 731 - 2 = 729.
    return std::pair<Int, Int>(s * 10 + x, s - i);
  };
  const std::vector<Int> xs{3, 1, 4, 1, 5};
  auto l = tw::imapAccumL(f, Int{7}, xs);
  EXPECT_EQ(l, (std::pair<Int, std::vector<Int>>(731415, {7, 72, 729, 7311, 73137})));
  EXPECT_EQ(calls, (std::vector<AccumCall>{{0, 7, 3}, {1, 73, 1}, {2, 731, 4}, {3, 7314, 1}, {4, 73141, 5}}));
  calls.clear();
  auto r = tw::imapAccumR(f, Int{7}, xs);
  // From the right the digits 5, 1, 4, 1, 3 follow the 7. The new elements keep their places:
  // index 4 was handled first, giving 7 - 4 = 3, and stands last.
  EXPECT_EQ(r, (std::pair<Int, std::vector<Int>>(751413, {75141, 7513, 749, 72, 3})));
  EXPECT_EQ(calls, (std::vector<AccumCall>{{4, 7, 5}, {3, 75, 1}, {2, 751, 4}, {1, 7514, 1}, {0, 75141, 3}}));
  // A failing step: the calls up to it, then its exception.
  const std::vector<Int> bad{1, 2, -3, 4};
  calls.clear();
  EXPECT_THROW((void)tw::imapAccumL(f, Int{0}, bad), std::runtime_error);
  // The state 12 handed to the failing call is 1 * 10 + 2 from the step before; the 4 at index 3
  // is not visited.
  EXPECT_EQ(calls, (std::vector<AccumCall>{{0, 0, 1}, {1, 1, 2}, {2, 12, -3}}));
  calls.clear();
  EXPECT_THROW((void)tw::imapAccumR(f, Int{0}, bad), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<AccumCall>{{3, 0, 4}, {2, 4, -3}}));
  // The state and the new elements of other types, moved out of f's pairs.
  auto words = tw::imapAccumL(
      [](Int i, std::string s, const std::string& w) { return std::pair(s + w, std::to_string(i) + s); },
      std::string("<"), std::vector<std::string>{"ab", "c"});
  // Index 0 sees the state "<" and gives "0<"; index 1 sees "<ab" and gives "1<ab"; the last state
  // is "<abc".
  EXPECT_EQ(words, (std::pair<std::string, std::vector<std::string>>("<abc", {"0<", "1<ab"})));
}

// itraverse over a list with the writer pair: f called once per element in order, the logs
// combined right-nested, ending in mempty.
TEST(Helpers, WriterTraversalNesting) {
  std::vector<Int> seen;
  auto f = [&seen](Int i, const std::string& x) {
    seen.push_back(i);
    return std::pair<Nesting, Int>(Nesting{x}, i * 10 + static_cast<Int>(x.size()));
  };
  auto r = withindex::itraverse(f, std::vector<std::string>{"a", "bb", "c"});
  // Gathering the logs from the left would give other text, such as (((ea)bb)c), although both
  // ways agree for an associative log.
  EXPECT_EQ(r.first.text, "(a(bb(ce)))");
  EXPECT_EQ(r.second, (std::vector<Int>{1, 12, 21}));
  EXPECT_EQ(seen, (std::vector<Int>{0, 1, 2}));
  auto none = withindex::itraverse(f, std::vector<std::string>{});
  EXPECT_EQ(none.first.text, "e");
  EXPECT_TRUE(none.second.empty());
  auto sums = withindex::itraverse(
      [](Int i, Int x) { return std::pair<platform::Sum<Int>, Int>(platform::Sum<Int>{x}, i - x); },
      std::vector<Int>{5, 6, 7});
  EXPECT_EQ(sums.first.getSum, 18);
  // Index and element both rise by one, so 0 - 5, 1 - 6 and 2 - 7 all give -5; an index that stood
  // still would make them differ.
  EXPECT_EQ(sums.second, (std::vector<Int>{-5, -5, -5}));
  // A failing f: the calls up to it, then its exception.
  seen.clear();
  auto g = [&seen](Int i, Int x) {
    seen.push_back(i);
    if (x < 0) throw std::runtime_error("negative");
    return std::pair<std::vector<Int>, Int>({x}, x);
  };
  EXPECT_THROW((void)withindex::itraverse(g, std::vector<Int>{1, -2, 3}), std::runtime_error);
  EXPECT_EQ(seen, (std::vector<Int>{0, 1}));
  auto lists = withindex::itraverse(g, std::vector<Int>{1, 2, 3});
  EXPECT_EQ(lists.first, (std::vector<Int>{1, 2, 3}));
}

// ifoldMap over a list into the string and list monoids: f called once per element in order,
// the values one after another; a failing f's calls up to it, then its exception.
TEST(Helpers, FoldMapIntoStringsAndLists) {
  std::vector<Int> seen;
  auto word = [&seen](Int i, const String& x) {
    seen.push_back(i);
    if (x == U"!") throw std::runtime_error("bang");
    return platform::show(i) + x;
  };
  // The inputs cover empty strings, a single element and an empty list. An empty string still adds
  // its index, so two of them give 01, while the empty list gives no text at all.
  const std::vector<std::pair<std::vector<String>, String>> cases{
      {{U"ab", U"", U"c"}, U"0ab12c"},
      {{U"xyz"}, U"0xyz"},
      {{U"", U""}, U"01"},
      {{}, U""},
  };
  for (const auto& [xs, expected] : cases) {
    seen.clear();
    EXPECT_EQ(ifoldMap(word, xs), expected);
    std::vector<Int> indices;
    for (std::size_t k = 0; k < xs.size(); ++k) indices.push_back(static_cast<Int>(k));
    EXPECT_EQ(seen, indices);
  }
  seen.clear();
  EXPECT_THROW((void)ifoldMap(word, std::vector<String>{U"a", U"!", U"b"}), std::runtime_error);
  EXPECT_EQ(seen, (std::vector<Int>{0, 1}));
  // Into lists.
  auto copies = [](Int i, Int x) { return std::vector<Int>(static_cast<std::size_t>(x), i); };
  // Element x at index i becomes x copies of i, so 2, 0, 3 gives two 0s, no 1 and three 2s; the
  // empty piece in the middle must not disturb its neighbours.
  EXPECT_EQ(ifoldMap(copies, std::vector<Int>{2, 0, 3}), (std::vector<Int>{0, 0, 2, 2, 2}));
  EXPECT_EQ(ifoldMap(copies, std::vector<Int>{1, 2, 3}), (std::vector<Int>{0, 1, 1, 2, 2, 2}));
  EXPECT_TRUE(ifoldMap(copies, std::vector<Int>{}).empty());
}

}  // namespace helpers_test
}  // namespace foundry
