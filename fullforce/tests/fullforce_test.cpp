/*
 * Tests which deferred cells full evaluation reaches, in what order, and which it leaves alone.
 * Failing cells made by bad() act as markers: failureOf returns the message of the first one
 * forced, and isEvaluated tells whether a cell was touched. The lifted forms are given functions
 * that record each value, so position and order both show. Further tests walk very long and deep
 * values on a small stack and compare the names and kinds reported for the interfaces.
 */
#include "Control/Fullforce.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <platform/control/io.hpp>
#include <platform/reflect/typeable.hpp>

#include "Control/Fullforce/BackDoor.hpp"
#include "expect_throw.hpp"
#include "fullforce_fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::fullforce_test {

namespace p = platform;
namespace ff = control_fullforce;
using p::Int;
using p::Lazy;
using p::String;
using namespace fixture;  // NOLINT: the test values

namespace {

TEST(Rnf, ForcesWhatItWalksAndNothingElse) {
  std::vector<Lazy<Int>> xs{Lazy<Int>([] { return Int{1}; }), Lazy<Int>([] { return Int{2}; })};
  Lazy<Int> untouched([] { return Int{3}; });
  auto held = std::make_pair(xs, p::newIORef(untouched));
  auto y = ff::force(held);
  // held stores a copy of xs, so this check on xs relies on copies of a Lazy sharing one
  // evaluation.
  EXPECT_TRUE(xs[0].isEvaluated() && xs[1].isEvaluated());
  EXPECT_FALSE(untouched.isEvaluated());
  EXPECT_EQ(y.first[1].force(), 2);
}

TEST(Rwhnf, EvaluatesOnlyTheOutermostConstructor) {
  // The outer cell is ready and both components fail. rwhnf therefore has nothing left to raise,
  // while rnf goes into the pair and meets first before second.
  auto pair = Lazy<std::pair<Lazy<Int>, Lazy<Int>>>::ready({bad(U"first"), bad(U"second")});
  EXPECT_NO_THROW(ff::rwhnf(pair));
  EXPECT_EQ(failureOf([&] { ff::rnf(pair); }), "first");
  EXPECT_EQ(failureOf([] { ff::rwhnf(bad(U"itself")); }), "itself");
}

TEST(Fullforce, EvaluatesTheFirstArgumentBeforeTheSecond) {
  Lazy<Int> second([] { return Int{7}; });
  std::vector<Lazy<Int>> xs{ok(1), ok(2), bad(U"third")};
  EXPECT_EQ(failureOf([&] { ff::fullforce(xs, second); }), "third");
  EXPECT_FALSE(second.isEvaluated());
  EXPECT_EQ(ff::fullforce(ok(1), second).force(), 7);
  EXPECT_TRUE(second.isEvaluated());
}

// The second argument is evaluated by fullforce itself, to its outermost constructor only: its
// failure comes out of the call, and the pair it yields is left with its failing components.
TEST(Fullforce, EvaluatesTheSecondArgumentToItsOutermostConstructor) {
  EXPECT_EQ(failureOf([] { (void)ff::fullforce(ok(1), bad(U"second")); }), "second");
  Lazy<Int> counted([] { return Int{8}; });
  (void)ff::fullforce(std::vector<Lazy<Int>>{ok(1)}, counted);
  EXPECT_TRUE(counted.isEvaluated());
  // This cell starts deferred, so isEvaluated turning true shows that the call ran it. Both
  // components fail when forced, so a call that went any deeper would throw.
  auto pair = Lazy<std::pair<Lazy<Int>, Lazy<Int>>>(
      [] { return std::make_pair(bad(U"first"), bad(U"second")); });
  auto out = ff::fullforce(ok(1), pair);
  EXPECT_TRUE(pair.isEvaluated());
  EXPECT_FALSE(out.force().first.isEvaluated());
}

TEST(ApplyForced, NeverCallsTheFunctionWhenEvaluationFails) {
  bool called = false;
  // Accepts any argument and never forces it, so the failure must come from the walk that
  // applyForced makes before the call.
  auto ignore = [&](const auto&) {
    called = true;
    return Int{0};
  };
  EXPECT_EQ(failureOf([&] { ff::applyForced(ignore, std::vector<Lazy<Int>>{bad(U"arg")}); }),
            "arg");
  EXPECT_FALSE(called);
  EXPECT_EQ(ff::applyForced([](const Lazy<Int>& x) { return x.force() + 1; }, ok(1)), 2);
}

TEST(FmapForced, EvaluatesAfterTheEffects) {
  std::vector<std::string> log;
  auto m = p::io([&] {
    log.push_back("effect");
    return Int{1};
  });
  auto mapped =
      ff::fmapForced([](Int) { return std::vector<Lazy<Int>>{ok(1), bad(U"mapped")}; }, m);
  // Building the mapped action runs nothing. Calling it runs the effect once, then walks the new
  // vector, whose second element fails; the log entry therefore survives the failure.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(failureOf([&] { mapped(); }), "mapped");
  EXPECT_EQ(log, std::vector<std::string>{"effect"});
  auto fine = ff::fmapForced([](Int x) { return x * 2; }, p::Just(Int{4}));
  EXPECT_EQ(fine, p::Just(Int{8}));
}

// liftRnf applies r at the constructor's parameter position only; the other components get
// their own rnf.
TEST(LiftRnf, AppliesTheFunctionAtTheParameterPosition) {
  std::vector<Int> seen;
  // Forces the cell and records its value. A cell that is evaluated by its own rnf instead leaves
  // no entry, which is how the rows tell the two apart.
  auto r = [&](const Lazy<Int>& x) { seen.push_back(x.force()); };
  // expected lists the values in the order r gets them. It is empty where r is not called: Proxy
  // holds no element, an IORef is not read, and Left and Const keep their cell at the other
  // parameter's position.
  struct Case {
    const char* row;
    std::function<void()> run;
    std::vector<Int> expected;
  } cases[] = {
      {"list", [&] { ff::liftRnf(r, std::vector<Lazy<Int>>{ok(1), ok(2)}); }, {1, 2}},
      {"Maybe", [&] { ff::liftRnf(r, p::Just(ok(5))); }, {5}},
      {"NonEmpty", [&] { ff::liftRnf(r, p::NonEmpty<Lazy<Int>>(ok(1), {ok(2)})); }, {1, 2}},
      {"ZipList", [&] { ff::liftRnf(r, p::ZipList<Lazy<Int>>{{ok(1), ok(2)}}); }, {1, 2}},
      {"Identity", [&] { ff::liftRnf(r, p::Identity<Lazy<Int>>{ok(3)}); }, {3}},
      {"Solo", [&] { ff::liftRnf(r, p::Solo<Lazy<Int>>{ok(3)}); }, {3}},
      {"IORef: not looked into", [&] { ff::liftRnf(r, p::newIORef(ok(3))); }, {}},
      {"Proxy", [&] { ff::liftRnf(r, p::Proxy<Lazy<Int>>{}); }, {}},
      {"Arg: the payload", [&] { ff::liftRnf(r, p::Arg<Lazy<Int>, Lazy<Int>>{ok(1), ok(2)}); }, {2}},
      {"functor Product",
       [&] { ff::liftRnf(r, p::functor::Product<p::MaybeK, p::ListK, Lazy<Int>>{ok(1), {ok(2)}}); },
       {1, 2}},
      {"Either Left gets rnf",
       [&] { ff::liftRnf(r, p::Either<Lazy<Int>, Lazy<Int>>(p::Left(ok(9)))); },
       {}},
      {"Either Right",
       [&] { ff::liftRnf(r, p::Either<Lazy<Int>, Lazy<Int>>(p::Right(ok(9)))); },
       {9}},
      {"pair: last component", [&] { ff::liftRnf(r, std::make_pair(ok(1), ok(2))); }, {2}},
      {"3-tuple", [&] { ff::liftRnf(r, std::make_tuple(ok(1), ok(2), ok(3))); }, {3}},
      {"Const ignores r", [&] { ff::liftRnf(r, p::Const<Lazy<Int>, Lazy<Int>>{ok(4)}); }, {}},
      {"Ratio", [&] { ff::liftRnf(r, p::Ratio<Lazy<Int>>::unreduced(ok(1), ok(2))); }, {1, 2}},
      {"Compose",
       [&] { ff::liftRnf(r, p::Compose<p::ListK, p::MaybeK, Lazy<Int>>{{p::Just(ok(6))}}); },
       {6}},
      {"map values",
       [&] { ff::liftRnf(r, std::map<Int, Lazy<Int>>{{1, ok(10)}, {2, ok(20)}}); },
       {10, 20}},
      {"Tree labels",
       [&] {
         using T = p::Tree<Lazy<Int>>;
         ff::liftRnf(r, T::Node(ok(1), {T::Node(ok(2)), T::Node(ok(3))}));
       },
       {1, 2, 3}},
      {"generic default",
       [&] {
         // Box has no implementation of its own, only its field list. held gives 1, the plain
         // count gives nothing, more gives 2 and 3, and later gives 4 from a cell inside a cell.
         Box<Lazy<Int>> b{ok(1), 7, {ok(2), ok(3)}, Lazy<Lazy<Int>>::ready(ok(4))};
         ff::liftRnf(r, b);
       },
       {1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    seen.clear();
    c.run();
    EXPECT_EQ(seen, c.expected);
  }
}

TEST(LiftRnf2, AppliesOneFunctionPerParameter) {
  // Both functions write to one string, so the order across all the calls shows, and the letter
  // tells which function got the value.
  std::string seen;
  auto r = [&](const Lazy<Int>& x) { seen += "r" + std::to_string(x.force()); };
  auto s = [&](const Lazy<Int>& x) { seen += "s" + std::to_string(x.force()); };
  using E = p::Either<Lazy<Int>, Lazy<Int>>;
  ff::liftRnf2(r, s, E(p::Left(ok(1))));
  ff::liftRnf2(r, s, E(p::Right(ok(2))));
  // Only the last two components are parameters here. The first gets its own rnf, so no 0 appears
  // in the string.
  ff::liftRnf2(r, s, std::make_tuple(ok(0), ok(3), ok(4)));
  ff::liftRnf2(r, s, p::Arg<Lazy<Int>, Lazy<Int>>{ok(5), ok(6)});
  ff::liftRnf2(r, s, p::Const<Lazy<Int>, Lazy<Int>>{ok(7)});
  ff::liftRnf2(r, s, std::make_pair(ok(8), ok(9)));
  ff::liftRnf2(r, s, p::newSTRef(p::ioContext, ok(0)));
  EXPECT_EQ(seen, "r1s2r3s4r5s6r7r8s9");
}

TEST(Rnf1, AgreesWithLiftRnfOfRnf) {
  std::vector<Lazy<Int>> failing{ok(1), bad(U"second")};
  EXPECT_EQ(failureOf([&] { ff::rnf1(failing); }), "second");
  EXPECT_EQ(failureOf([&] { ff::liftRnf([](const Lazy<Int>& x) { ff::rnf(x); }, failing); }),
            "second");
  EXPECT_EQ(failureOf([&] { ff::rnf2(std::make_pair(bad(U"a"), bad(U"b"))); }), "a");
  EXPECT_EQ(failureOf([&] {
              // The failure lies inside a ready outer cell, so the walk has to pass through both
              // layers of later to raise it.
              ff::rnf1(Box<Lazy<Int>>{ok(1), 0, {}, Lazy<Lazy<Int>>::ready(bad(U"later"))});
            }),
            "later");
}

TEST(Grnf, IsTheGenericDefault) {
  namespace bd = control_fullforce_backdoor;
  EXPECT_EQ(failureOf([] { bd::grnf(bd::RnfArgs0<Point>{}, Point{bad(U"x"), ok(1), ok(2)}); }),
            "x");
}

// A linked structure, generic like any record.
struct Chain {
  Int value;
  std::optional<Lazy<Chain>> next;
};
FOUNDRY_GENERIC(Chain, value, next);

TEST(Rnf, DeepAndLongValuesUseConstantStack) {
  // A walk with one call frame per element or level would need a million of them. Each failing
  // part sits at the far end, so its message proves that the whole value was walked.
  constexpr Int n = 1'000'000;
  std::vector<Lazy<Int>> list;
  list.reserve(n);
  for (Int i = 0; i < n; ++i) list.push_back(Lazy<Int>([i] { return i; }));
  list.push_back(bad(U"last"));

  using T = p::Tree<Lazy<Int>>;
  // Built from the inside out: the failing leaf is wrapped n times, so every label above it
  // completes first.
  T tree = T::Node(bad(U"deepest"));
  for (Int i = 0; i < n; ++i) tree = T::Node(ok(i), {tree});

  std::vector<Lazy<Chain>> links;  // keeps every link, so that the chain is freed link by link
  links.push_back(Lazy<Chain>([]() -> Chain { p::error(U"end of chain"); }));
  for (Int i = 0; i < n; ++i) links.push_back(Lazy<Chain>::ready(Chain{i, links.back()}));
  // Refers into links, so it is valid only until the vector changes, which happens after the
  // walks.
  const Lazy<Chain>& head = links.back();
  p::testing::onSmallStack([&] {
    EXPECT_EQ(failureOf([&] { ff::rnf(list); }), "last");
    EXPECT_EQ(failureOf([&] { ff::rnf(tree); }), "deepest");
    EXPECT_EQ(failureOf([&] { ff::rnf(head); }), "end of chain");
    // The leaf has already failed once above; forcing it again raises the same message.
    EXPECT_EQ(failureOf([&] { ff::rnf1(tree); }), "deepest");
  });
  while (!links.empty()) links.pop_back();
}

TEST(Reflection, InterfacesAreNamed) {
  struct Case {
    p::TyCon con;
    std::string name;
    std::string kind;
  } cases[] = {
      {p::tyCon<ff::NFData>(), "NFData", "Type -> Constraint"},
      {p::tyCon<ff::NFData1>(), "NFData1", "(Type -> Type) -> Constraint"},
      {p::tyCon<ff::NFData2>(), "NFData2", "(Type -> Type -> Type) -> Constraint"},
      {p::tyCon<ff::GNFData>(), "GNFData", "Type -> (Type -> Type) -> Constraint"},
      {p::tyCon<ff::RnfArgs>(), "RnfArgs", "Type -> Type -> Type"},
  };
  // Module and package are the same in every row; name and kind differ.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(p::utf8(p::tyConName(c.con)), c.name);
    EXPECT_EQ(p::utf8(p::tyConModule(c.con)), "Control.Fullforce");
    EXPECT_EQ(p::utf8(p::tyConPackage(c.con)), "fullforce");
    EXPECT_EQ(p::utf8(p::show(p::typeRepKind(p::mkTrCon(c.con)))), c.kind);
  }
  EXPECT_EQ(p::utf8(p::show(p::typeRep<ff::Zero>())), "Zero");
  EXPECT_EQ(p::utf8(p::show(p::typeRep<ff::One>())), "One");
}

}  // namespace

}  // namespace foundry::fullforce_test
