/*
 * Checks the helpers that build, inspect and change type variable binders, which hold a name, a
 * flag and, in the kinded form, a kind. The flag's type is a parameter, and most cases move
 * between Specificity flags and the unit flag. Mapping and traversing helpers are given one
 * function per field and must leave out the kind's function when a binder has no kind. Effects are
 * observed in two ways: an IO log shows their order, and optional values show that one missing
 * result empties the whole.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <platform/control/io.hpp>

#include "Language/Quillon/Kiln/Datatype/TyVarBndr.hpp"
#include "fixture.hpp"

namespace foundry::tyvarbndr_test {

using namespace language_quillon_kiln_datatype_tyvarbndr;
using namespace declshape_fixture;
using platform::Kind;
using platform::Name;
using platform::Specificity;
using platform::StarT;
using platform::TyVarBndr;
using platform::Unit;

TEST(Binders, BuildersGiveTheirFlags) {
  Name a = n(U"a");
  Kind k = var(U"k");
  EXPECT_EQ(plainTVInferred(a), platform::PlainTV(a, Specificity::InferredSpec));
  EXPECT_EQ(plainTVSpecified(a), platform::PlainTV(a, Specificity::SpecifiedSpec));
  EXPECT_EQ(plainTVReq(a), platform::PlainTV(a, platform::unit));
  // Both builders attach the unit flag, so their results cannot be told apart.
  EXPECT_EQ(plainTVReq(a), plainTVInvis(a));
  // The flag may be of any type; here it is a plain int.
  EXPECT_EQ(plainTVFlag(a, 3), platform::PlainTV(a, 3));
  EXPECT_EQ(kindedTVInferred(a, k), platform::KindedTV(a, Specificity::InferredSpec, k));
  EXPECT_EQ(kindedTVSpecified(a, k), platform::KindedTV(a, Specificity::SpecifiedSpec, k));
  EXPECT_EQ(kindedTVReq(a, k), kindedTVInvis(a, k));
  EXPECT_EQ(kindedTVFlag(a, platform::unit, k), kindedTVReq(a, k));
}

TEST(Binders, AccessorsAndEliminators) {
  auto p = plainTVSpecified(n(U"a"));
  auto q = kindedTVReq(n(U"b"), var(U"k"));
  EXPECT_EQ(tvName(p), n(U"a"));
  EXPECT_EQ(tvFlag(p), Specificity::SpecifiedSpec);
  // A binder without a kind reports StarT, the same answer as one whose kind is written as StarT.
  EXPECT_EQ(tvKind(p), StarT());
  EXPECT_EQ(tvKind(q), var(U"k"));
  // Generic because p and q differ in type: one carries a Specificity flag, the other a unit flag.
  auto describe = [](const auto& b) {
    return elimTV([](const Name& x) { return s(x.nameBase()); },
                  [](const Name& x, const Kind& k) { return s(x.nameBase()) + " :: " + shown(k); }, b);
  };
  EXPECT_EQ(describe(p), "a");
  EXPECT_EQ(describe(q), "b :: VarT k");
  // The function for kinded binders returns false, so true shows both that the plain one was
  // chosen and that it received the flag.
  EXPECT_EQ(elimTVFlag([](const Name&, Specificity f) { return f == Specificity::SpecifiedSpec; },
                       [](const Name&, Specificity, const Kind&) { return false; }, p),
            true);
}

TEST(Binders, VisibilityAndDefaultFlags) {
  // The two flags answer alike: bndrInvis also counts as required, and neither counts as
  // invisible. This agrees with plainTVReq and plainTVInvis giving equal binders above.
  EXPECT_TRUE(isBndrReq(bndrReq));
  EXPECT_TRUE(isBndrReq(bndrInvis));
  EXPECT_FALSE(isBndrInvis(bndrReq));
  EXPECT_FALSE(isBndrInvis(bndrInvis));
  EXPECT_EQ(defaultBndrFlag<Specificity>(), Specificity::SpecifiedSpec);
  EXPECT_EQ(defaultBndrFlag<Unit>(), platform::unit);
}

TEST(Binders, MapsCallOnlyTheFunctionsOfPresentFields) {
  int kindCalls = 0;
  auto rename = [](const Name& x) { return platform::mkName(U"f" + x.nameBase()); };
  // Changes the flag's type as well as its value, so mapped binders compare equal to those made by
  // `plain` and `kinded`, which carry the unit flag.
  auto toUnit = [](Specificity) { return platform::unit; };
  auto toList = [&kindCalls](const Kind& k) {
    ++kindCalls;
    return AppT(platform::ListT(), k);
  };
  EXPECT_EQ(mapTV(rename, toUnit, toList, plainTVSpecified(n(U"a"))), plain(U"fa"));
  EXPECT_EQ(kindCalls, 0);
  EXPECT_EQ(mapTV(rename, toUnit, toList, kindedTVSpecified(n(U"a"), StarT())),
            kinded(U"fa", listOf(StarT())));
  EXPECT_EQ(kindCalls, 1);
  EXPECT_EQ(mapTVName(rename, kinded(U"a", StarT())), kinded(U"fa", StarT()));
  EXPECT_EQ(mapTVFlag(toUnit, kindedTVInferred(n(U"a"), StarT())), kinded(U"a", StarT()));
  EXPECT_EQ(mapTVKind(toList, plain(U"a")), plain(U"a"));
  // Still 1: since the last check the kind's function was passed only to mapTVKind on a plain
  // binder, which must return it unchanged without a call.
  EXPECT_EQ(kindCalls, 1);
  EXPECT_EQ(mapTVKind(toList, kinded(U"a", StarT())), kinded(U"a", listOf(StarT())));
}

TEST(Binders, ChangeTVFlagsKeepsNamesKindsAndOrder) {
  EXPECT_TRUE(changeTVFlags(Specificity::InferredSpec, std::vector<TyVarBndr<Unit>>{}).empty());
  std::vector<TyVarBndr<Unit>> bs = {plain(U"a"), kinded(U"b", var(U"k"))};
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(changeTVFlags(Specificity::InferredSpec, bs),
            (std::vector{plainTVInferred(n(U"a")), kindedTVInferred(n(U"b"), var(U"k"))}));
}

namespace {
// A computation that logs what ran, for the order of effects.
struct Log {
  std::vector<std::string> lines;
  template <class A>
  platform::IO<A> step(std::string what, A value) {
    // The entry is written when the IO is run, not when `step` is called, so the log shows the
    // order of execution. The lambda holds a pointer to the Log, which must therefore outlive the
    // IO.
    return platform::IO<A>([this, what, value] {
      lines.push_back(what);
      return value;
    });
  }
};
}  // namespace

TEST(Binders, TraversalsRunEffectsInFieldOrder) {
  Log log;
  auto fn = [&](const Name& x) { return log.step("name", platform::mkName(x.nameBase() + U"2")); };
  auto ff = [&](Specificity) { return log.step("flag", platform::unit); };
  auto fk = [&](const Kind& k) { return log.step("kind", AppT(platform::ListT(), k)); };
  // The traversal returns an IO, and the trailing call runs it; without that call nothing would be
  // logged.
  EXPECT_EQ(traverseTV(fn, ff, fk, kindedTVSpecified(n(U"a"), StarT()))(), kinded(U"a2", listOf(StarT())));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"name", "flag", "kind"}));
  log.lines.clear();
  EXPECT_EQ(traverseTV(fn, ff, fk, plainTVSpecified(n(U"a")))(), plain(U"a2"));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"name", "flag"}));
  log.lines.clear();
  EXPECT_EQ(mapMTV(fn, ff, fk, kindedTVSpecified(n(U"a"), StarT()))(), kinded(U"a2", listOf(StarT())));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"name", "flag", "kind"}));
  log.lines.clear();
  // The kind's function runs no effect for a binder without a kind.
  EXPECT_EQ(traverseTVKind(fk, plainTVSpecified(n(U"a")))(), plainTVSpecified(n(U"a")));
  EXPECT_EQ(mapMTVKind(fk, plainTVSpecified(n(U"a")))(), plainTVSpecified(n(U"a")));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_EQ(traverseTVKind(fk, kinded(U"a", StarT()))(), kinded(U"a", listOf(StarT())));
  EXPECT_EQ(traverseTVName(fn, kinded(U"a", StarT()))(), kinded(U"a2", StarT()));
  EXPECT_EQ(traverseTVFlag(ff, kindedTVSpecified(n(U"a"), StarT()))(), kinded(U"a", StarT()));
  EXPECT_EQ(mapMTVName(fn, plain(U"a"))(), plain(U"a2"));
  EXPECT_EQ(mapMTVFlag(ff, plainTVInferred(n(U"a")))(), plain(U"a"));
  // The log was empty before these five traversals, and each one handles a single field, so it
  // adds exactly one entry.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"kind", "name", "flag", "name", "flag"}));
}

TEST(Binders, TraversalsInOptionalValues) {
  auto keep = [](const Name& x) { return std::optional<Name>(x); };
  auto noFlag = [](Specificity) { return std::optional<Unit>(); };
  auto unitFlag = [](Specificity) { return std::optional<Unit>(platform::unit); };
  auto kindOk = [](const Kind& k) { return std::optional<Kind>(k); };
  // The name's function succeeds, yet the missing flag alone makes the whole result empty.
  EXPECT_EQ(traverseTV(keep, noFlag, kindOk, plainTVSpecified(n(U"a"))), std::nullopt);
  EXPECT_EQ(traverseTV(keep, unitFlag, kindOk, kindedTVSpecified(n(U"a"), StarT())),
            std::optional(kinded(U"a", StarT())));
}

}  // namespace foundry::tyvarbndr_test
