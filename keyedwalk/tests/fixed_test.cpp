// The implementations with a fixed or empty index: optional and one-element values, pairs,
// functions, the element-less types, `uncurryPrime` and `skip`; and the functor combinators and
// transformers (what each passes to the caller's function, and in which order).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>

#include "Data/Foldable/WithIndex.hpp"
#include "WithIndex.hpp"
#include "expect_throw.hpp"
#include "trace.hpp"

namespace foundry::fixed_test {

using namespace withindex;
using platform::Int;
using platform::Lazy;
using platform::String;
using platform::Unit;
using trace::Trace;

TEST(Fixed, MaybeAndOneElement) {
  int calls = 0;
  auto f = [&calls](Unit, const String& s) {
    ++calls;
    return Trace{s};
  };
  EXPECT_FALSE(imap(f, platform::Maybe<String>()).has_value());
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(imap(f, platform::Just(String(U"x")))->s, U"x");
  // ifoldMap of Just x is f(unit, x) alone; ifoldMap' combines it with mempty.
  EXPECT_EQ(ifoldMap(f, platform::Just(String(U"x"))).s, U"x");
  EXPECT_EQ(ifoldMapPrime(f, platform::Just(String(U"x"))).s, U"(e<>x)");
  EXPECT_EQ(ifoldMap(f, platform::Maybe<String>()).s, U"e");
  EXPECT_EQ(ifoldMapPrime(f, platform::Identity<String>{U"y"}).s, U"(e<>y)");
  auto t = itraverse([](Unit, const String& s) { return s.empty() ? platform::Maybe<Int>() : platform::Just(Int{1}); },
                     platform::Just(String()));
  EXPECT_FALSE(t.has_value());
  auto t2 = itraverse([](Unit, const String&) { return platform::Just(Int{1}); }, platform::Just(String(U"a")));
  EXPECT_EQ(*t2, platform::Just(Int{1}));
  auto r = [](Unit, const String& s, String acc) { return U"r(" + s + U"," + acc + U")"; };
  auto l = [](Unit, String acc, const String& s) { return U"l(" + acc + U"," + s + U")"; };
  EXPECT_EQ(ifoldr(r, String(U"z"), platform::Identity<String>{U"a"}), U"r(a,z)");
  EXPECT_EQ(ifoldl(l, String(U"z"), platform::Identity<String>{U"a"}), U"l(z,a)");
  EXPECT_EQ(ifoldr(r, String(U"z"), platform::generic::Par1<String>{U"p"}), U"r(p,z)");
}

TEST(Fixed, PairsAndFunctions) {
  std::pair<String, Int> p{U"k", 3};
  auto m = imap([](const String& k, Int a) { return k + platform::show(a); }, p);
  EXPECT_EQ(m, (std::pair<String, String>(U"k", U"k3")));
  EXPECT_EQ(data_foldable_withindex::itoList(p), (std::vector<std::pair<String, Int>>{{U"k", 3}}));
  auto choices = itraverse([](const String&, Int a) { return std::vector<Int>{a, -a}; }, p);
  EXPECT_EQ(choices, (std::vector<std::pair<String, Int>>{{U"k", 3}, {U"k", -3}}));
  EXPECT_EQ(uncurryPrime([](const String& k, Int a) { return k.size() + static_cast<std::size_t>(a); }, p), 4u);
  Lazy<Int> failing([]() -> Int { platform::error(U"forced"); });
  EXPECT_EQ(skip(failing), platform::unit);
  // A function is indexed by its argument; an f that does not force its deferred second argument
  // never calls g.
  int gCalls = 0;
  std::function<Int(Int)> g = [&gCalls](Int x) {
    ++gCalls;
    return x * 2;
  };
  EXPECT_EQ(imap([](const Int& x, Int y) { return x + y; }, g)(5), 15);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(imap([](const Int& x, const Lazy<Int>&) { return x; }, g)(5), 5);
  EXPECT_EQ(gCalls, 1);
}

// The laws of the two implementations that have imap only: imap (const f) = fmap f, and
// composition at each index, checked at several arguments.
TEST(Fixed, ImapOnlyLaws) {
  std::function<Int(Int)> g = [](Int x) { return x * x - 3; };
  auto f = [](Int a) { return a * 2 + 1; };
  auto viaImap = imap([&f](const Int&, Int a) { return f(a); }, g);
  auto viaFmap = platform::fmap(f, g);
  auto h1 = [](const Int& x, Int a) { return a + x; };
  auto h2 = [](const Int& x, Int a) { return a * x; };
  auto twice = imap(h2, imap(h1, g));
  auto once = imap([&](const Int& x, Int a) { return h2(x, h1(x, a)); }, g);
  for (Int x : {-2, 0, 1, 7}) {
    EXPECT_EQ(viaImap(x), viaFmap(x));
    EXPECT_EQ(twice(x), once(x));
  }
  platform::ReaderT<Int, platform::ListK, Int> r([](const Int& e) { return std::vector<Int>{e, e * 10}; });
  auto rImap = imap([&f](const std::pair<Int, Int>&, Int a) { return f(a); }, r);
  auto rFmap = platform::fmap(f, r);
  auto rTwice = imap([](const std::pair<Int, Int>& ei, Int a) { return a + ei.second; },
                     imap([](const std::pair<Int, Int>& ei, Int a) { return a * ei.first; }, r));
  for (Int e : {1, 3}) {
    EXPECT_EQ(platform::runReaderT(rImap, e), platform::runReaderT(rFmap, e));
    EXPECT_EQ(platform::runReaderT(rTwice, e), (std::vector<Int>{e * e, e * 10 * e + 1}));
  }
}

TEST(Fixed, NoElement) {
  int calls = 0;
  auto f = [&calls](const platform::Void&, Int) {
    ++calls;
    return String();
  };
  auto steps = [&calls](const platform::Void&, Int, String acc) {
    ++calls;
    return acc;
  };
  EXPECT_EQ(ifoldMap(f, platform::Proxy<Int>{}), U"");
  EXPECT_EQ(ifoldr(steps, String(U"z"), platform::Const<char, Int>{'c'}), U"z");
  EXPECT_EQ(ifoldlPrime([](const platform::Void&, String acc, Int) { return acc; }, String(U"z"),
                        platform::Constant<char, Int>{'c'}),
            U"z");
  EXPECT_EQ(imap(f, platform::Const<char, Int>{'c'}).getConst, 'c');
  EXPECT_EQ(imap(f, platform::generic::K1<char, Int>{'k'}).unK1, 'k');
  EXPECT_TRUE(data_foldable_withindex::itoList(platform::generic::U1<Int>{}).empty());
  auto t = itraverse([](const platform::Void&, Int) { return platform::Just(Int{1}); }, platform::Proxy<Int>{});
  EXPECT_TRUE(t.has_value());
  EXPECT_EQ(calls, 0);
}

TEST(Combinators, WhatEachPassesAndInWhichOrder) {
  using platform::ListK;
  using E = platform::Either<Int, Int>;
  // Compose over an empty outer list calls nothing; over a 2 x 2 list the indices go row by row.
  platform::Compose<ListK, ListK, Int> empty{{}};
  EXPECT_EQ(ifoldMap([](const auto&, Int) { return Trace{U"x"}; }, empty).s, U"e");
  platform::Compose<ListK, ListK, Int> grid{{{1, 2}, {3, 4}}};
  auto cells = itraverse([](const std::pair<Int, Int>& ij, Int) {
    return std::pair<String, Int>(platform::show(ij), 0);
  }, grid);
  EXPECT_EQ(cells.first, U"(0,0)(0,1)(1,0)(1,1)");
  // Product: the first part (Left), then the second (Right); a right fold that stops early never
  // reaches the second part.
  platform::functor::Product<ListK, ListK, Int> p{{1, 2}, {3}};
  EXPECT_EQ(data_foldable_withindex::itoList(p),
            (std::vector<std::pair<E, Int>>{{platform::Left(Int{0}), 1}, {platform::Left(Int{1}), 2}, {platform::Right(Int{0}), 3}}));
  int folded = 0;
  ifoldr([&folded](const E&, Int x, const Lazy<Int>&) {
    ++folded;
    return x;
  }, Int{0}, p);
  EXPECT_EQ(folded, 1);
  EXPECT_EQ(ifoldMap([](const E&, Int x) { return Trace{platform::show(x)}; }, p).s, U"((1<>(2<>e))<>(3<>e))");
  // Sum holding InL uses only the first part.
  auto s = platform::functor::Sum<ListK, ListK, Int>::InL({7});
  EXPECT_EQ(data_foldable_withindex::itoList(s), (std::vector<std::pair<E, Int>>{{platform::Left(Int{0}), 7}}));
  EXPECT_TRUE(imap([](const E&, Int x) { return x; }, s).isInL());
  // Reverse: effects and folds from the last inner element, each result at its place, indices
  // not renumbered; Backwards: the inner order.
  platform::Reverse<ListK, Int> r{{10, 20, 30}};
  auto rev = itraverse([](Int i, Int x) { return std::pair<String, Int>(platform::show(i), x + 1); }, r);
  EXPECT_EQ(rev.first, U"210");
  EXPECT_EQ(rev.second.getReverse, (std::vector<Int>{11, 21, 31}));
  EXPECT_EQ(ifoldr([](Int i, Int, String acc) { return platform::show(i) + acc; }, String(), r), U"210");
  EXPECT_EQ(imap([](Int i, Int x) { return x + i; }, r).getReverse, (std::vector<Int>{10, 21, 32}));
  platform::Backwards<ListK, Int> b{{10, 20, 30}};
  EXPECT_EQ(itraverse([](Int i, Int x) { return std::pair<String, Int>(platform::show(i), x); }, b).first, U"012");
  // ReaderT pairs the environment the reader is run with and the inner index.
  platform::ReaderT<Int, ListK, Int> reader([](const Int& e) { return std::vector<Int>{e, e + 1}; });
  auto mapped = imap([](const std::pair<Int, Int>& ei, Int x) { return ei.first * 100 + ei.second * 10 + x; }, reader);
  EXPECT_EQ(platform::runReaderT(mapped, 3), (std::vector<Int>{303, 314}));
  EXPECT_EQ(platform::runReaderT(mapped, 5), (std::vector<Int>{505, 516}));
  // IdentityT is the inner implementation, wrapped.
  platform::IdentityT<ListK, Int> it(std::vector<Int>{4, 5});
  EXPECT_EQ(platform::runIdentityT(imap([](Int i, Int x) { return x * i; }, it)), (std::vector<Int>{0, 5}));
}

}  // namespace foundry::fixed_test
