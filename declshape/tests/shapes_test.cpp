/*
 * Checks the small functions that build and take apart type expressions and declarations. The pure
 * ones are compared directly with types put together by app, arrowK and the platform's
 * constructors, so the exact tree matters, down to parentheses and signatures. The declaration
 * builders instead return computations, which are run with runQ; Log supplies steps that record
 * their names, so that a test can check the order in which a builder runs its parts as well as the
 * declaration it gives.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "Language/Quillon/Kiln/Datatype/Internal.hpp"
#include "fixture.hpp"

namespace foundry::shapes_test {

using namespace language_quillon_kiln_datatype;
using namespace declshape_fixture;
using language_quillon_kiln_datatype_internal::eqTypeName;
using language_quillon_kiln_datatype_internal::starKindName;
using platform::Q;
using platform::StarT;

TEST(InternalNames, AreTheGlobalNamesOfTheEqualityAndStar) {
  EXPECT_EQ(shown(eqTypeName()), "Corvex.Types.~");
  // The shown text leaves out the package, so it is checked on its own.
  EXPECT_EQ(eqTypeName().namePackage(), platform::String(U"corvex-prim"));
  EXPECT_EQ(eqTypeName().nameSpace(), platform::NameSpace::TcClsName);
  EXPECT_EQ(shown(starKindName()), "Corvex.Prim.*");
  EXPECT_EQ(&eqTypeName(), &eqTypeName());  // made once
}

TEST(Predicates, BuildersApplyFromTheLeft) {
  EXPECT_EQ(classPred(n(U"Eq"), {}), con(U"Eq"));
  EXPECT_EQ(classPred(n(U"C"), {var(U"a"), var(U"b")}), app(con(U"C"), var(U"a"), var(U"b")));
  EXPECT_EQ(equalPred(var(U"a"), con(U"Int")), app(platform::EqualityT(), var(U"a"), con(U"Int")));
  EXPECT_EQ(arrowKCompat(StarT(), StarT()), arrowK(StarT(), StarT()));
}

TEST(Predicates, AsEqualPredRecognisesBothSpellings) {
  using Sides = std::optional<std::pair<Type, Type>>;
  const Type a = var(U"a");
  const Type b = var(U"b");
  struct Case {
    Type t;
    Sides want;
  };
  // A match needs exactly two arguments on EqualityT or on the one global name. The same ~ from
  // another module or without one is refused, and so are parentheses around the whole type or
  // around its inner application.
  const Case cases[] = {
      {app(platform::EqualityT(), a, b), Sides({a, b})},
      {app(ConT(eqTypeName()), a, b), Sides({a, b})},
      {app(ConT(platform::mkNameG_tc(U"corvex-prim", U"Other", U"~")), a, b), std::nullopt},
      {app(ConT(platform::mkName(U"~")), a, b), std::nullopt},
      {platform::ParensT(app(platform::EqualityT(), a, b)), std::nullopt},
      {app(platform::ParensT(app(platform::EqualityT(), a)), b), std::nullopt},
      {app(platform::EqualityT(), a), std::nullopt},
      {platform::EqualityT(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.t));
    EXPECT_EQ(asEqualPred(c.t), c.want);
  }
}

TEST(Predicates, AsClassPredDropsKindArguments) {
  using Parts = std::optional<std::pair<platform::Name, std::vector<Type>>>;
  const Type t = con(U"Int");
  struct Case {
    Type pred;
    Parts want;
  };
  // Parentheses are looked through here, unlike in asEqualPred, but a signature is not. C @* Int
  // gives C with Int alone, and the equality is refused under both its spellings.
  const Case cases[] = {
      {app(platform::AppKindT(con(U"C"), StarT()), t), Parts({n(U"C"), {t}})},
      {platform::ParensT(app(con(U"C"), t)), Parts({n(U"C"), {t}})},
      {app(platform::ParensT(con(U"C")), t), Parts({n(U"C"), {t}})},
      {con(U"C"), Parts({n(U"C"), {}})},
      {app(ConT(eqTypeName()), t, t), std::nullopt},
      {app(var(U"f"), t), std::nullopt},
      {app(platform::EqualityT(), t, t), std::nullopt},
      {platform::SigT(con(U"C"), StarT()), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(shown(c.pred));
    EXPECT_EQ(asClassPred(c.pred), c.want);
  }
}

TEST(Shapes, SplitTypeApplicationWalksTheSpine) {
  // This is (T a @*) b. The outermost application holds the last argument, b, yet the list must
  // read a, *, b; the parentheses in between are passed through and lost.
  Type t = app(platform::ParensT(platform::AppKindT(app(con(U"T"), var(U"a")), StarT())), var(U"b"));
  auto [head, args] = splitTypeApplication(t);
  EXPECT_EQ(head, con(U"T"));
  EXPECT_EQ(args, (std::vector{TypeArg::TANormal(var(U"a")), TypeArg::TyArg(StarT()),
                               TypeArg::TANormal(var(U"b"))}));
  // Folding the arguments back rebuilds the type less its parentheses.
  Type back = head;
  for (const TypeArg& arg : args) back = applyTypeArgument(back, arg);
  EXPECT_EQ(back, app(platform::AppKindT(app(con(U"T"), var(U"a")), StarT()), var(U"b")));
  // A signature is a head, whatever it holds.
  Type sig = platform::SigT(app(con(U"T"), var(U"a")), StarT());
  auto [h2, a2] = splitTypeApplication(sig);
  EXPECT_EQ(h2, sig);
  EXPECT_TRUE(a2.empty());
  EXPECT_EQ(shown(TypeArg::TyArg(StarT()), 11), "(TyArg StarT)");
}

TEST(Shapes, SplitFunctionTypeCollectsQuantifiersAndArguments) {
  Type a = var(U"a");
  Type b = var(U"b");
  Type eq = app(con(U"Eq"), a);
  // This is forall a. Eq a => a -> forall b. b -> a. The quantifier after the first arrow joins
  // the outer one, giving binders a, b and arguments a, b, with the last a as the result.
  Type t = platform::ForallT({written(U"a")}, {eq},
                             arrowK(a, platform::ForallT({written(U"b")}, {}, arrowK(b, a))));
  FunctionTypeParts p = splitFunctionType(t);
  EXPECT_EQ(p.binders, (std::vector{written(U"a"), written(U"b")}));
  EXPECT_EQ(p.context, platform::Cxt{eq});
  EXPECT_EQ(p.arguments, (std::vector{a, b}));
  EXPECT_EQ(p.result, a);
  // Parentheses and signatures end the walk; only ArrowT is an arrow.
  FunctionTypeParts q = splitFunctionType(arrowK(a, platform::ParensT(arrowK(b, a))));
  EXPECT_EQ(q.arguments, std::vector<Type>{a});
  EXPECT_EQ(q.result, platform::ParensT(arrowK(b, a)));
  FunctionTypeParts r = splitFunctionType(app(platform::MulArrowT(), a, b));
  EXPECT_TRUE(r.binders.empty() && r.context.empty() && r.arguments.empty());
  EXPECT_EQ(r.result, app(platform::MulArrowT(), a, b));
}

TEST(Shapes, DatatypeTypeRemovesOneOuterSignature) {
  // The three arguments have no signature, one and two. a stays as it is, b :: * becomes b, and (c
  // :: k) :: * keeps its inner signature as c :: k.
  DatatypeInfo d{{},
                 n(U"T"),
                 {},
                 {var(U"a"), platform::SigT(var(U"b"), StarT()),
                  platform::SigT(platform::SigT(var(U"c"), var(U"k")), StarT())},
                 DatatypeVariant::Datatype,
                 {}};
  EXPECT_EQ(datatypeType(d),
            app(app(con(U"T"), var(U"a"), var(U"b")), platform::SigT(var(U"c"), var(U"k"))));
}

namespace {
struct Log {
  std::vector<std::string> lines;
  template <class A>
  Q<A> step(std::string what, A value) {
    // The line is written when the computation runs, not when step is called. The lambda holds a
    // pointer to this Log, so the Log has to outlive every run; what and value are copied in.
    return Q<A>(platform::IO<A>([this, what, value] {
      lines.push_back(what);
      return value;
    }));
  }
};
}  // namespace

TEST(DeclarationBuilders, DerivingClausesAndOrder) {
  Log log;
  platform::Con c = platform::NormalC(n(U"A"), {});
  // Both steps give the same constructor c, so the declaration cannot show their order and the log
  // has to. An empty list of classes yields no deriving clause at all.
  auto none = dataDCompat(log.step("cxt", platform::Cxt{}), n(U"T"), {plain(U"a")},
                          {log.step("A", c), log.step("B", c)}, {});
  EXPECT_EQ(platform::runQ(none).fromRight(),
            platform::DataD({}, n(U"T"), {plain(U"a")}, std::nullopt, {c, c}, {}));
  EXPECT_EQ(log.lines, (std::vector<std::string>{"cxt", "A", "B"}));
  // Two class names make one clause holding both, not one clause each.
  auto two = dataDCompat(platform::pure<platform::QK>(platform::Cxt{}), n(U"T"), {}, {},
                         {n(U"Eq"), n(U"Show")});
  EXPECT_EQ(platform::runQ(two).fromRight(),
            platform::DataD({}, n(U"T"), {}, std::nullopt, {},
                            {platform::DerivClause{std::nullopt, {con(U"Eq"), con(U"Show")}}}));
  auto nt = newtypeDCompat(platform::pure<platform::QK>(platform::Cxt{}), n(U"N"), {},
                           platform::pure<platform::QK>(c), {n(U"Eq")});
  EXPECT_EQ(platform::runQ(nt).fromRight(),
            platform::NewtypeD({}, n(U"N"), {}, std::nullopt, c,
                               {platform::DerivClause{std::nullopt, {con(U"Eq")}}}));
}

TEST(DeclarationBuilders, TypeFamilyInstances) {
  Log log;
  auto q = tySynInstDCompat(n(U"F"), std::vector{log.step("binder", plain(U"a"))},
                            {log.step("arg1", var(U"a")), log.step("arg2", con(U"Int"))},
                            log.step("rhs", con(U"Bool")));
  EXPECT_EQ(platform::runQ(q).fromRight(),
            platform::TySynInstD(platform::TySynEqn{std::vector{plain(U"a")},
                                                    app(con(U"F"), var(U"a"), con(U"Int")),
                                                    con(U"Bool")}));
  // Binders run first, then the arguments from left to right, then the right-hand side.
  EXPECT_EQ(log.lines, (std::vector<std::string>{"binder", "arg1", "arg2", "rhs"}));
  using Binders = std::optional<std::vector<Q<platform::TyVarBndr<platform::Unit>>>>;
  auto bare = tySynInstDCompat(n(U"F"), Binders(), {}, platform::pure<platform::QK>(con(U"Bool")));
  EXPECT_EQ(platform::runQ(bare).fromRight(),
            platform::TySynInstD(platform::TySynEqn{std::nullopt, con(U"F"), con(U"Bool")}));
  // std::in_place makes an optional that holds an empty list, unlike the empty optional above. The
  // two must stay apart in the result: an explicit quantifier with no binders against no
  // quantifier.
  auto empty = tySynInstDCompat(n(U"F"), Binders(std::in_place), {},
                                platform::pure<platform::QK>(con(U"Bool")));
  EXPECT_EQ(platform::runQ(empty).fromRight(),
            platform::TySynInstD(platform::TySynEqn{std::vector<platform::TyVarBndr<platform::Unit>>{},
                                                    con(U"F"), con(U"Bool")}));
  auto line = pragLineDCompat(12, U"Gen.txt");
  // The test has to stop here if there is no value, because the next line dereferences the
  // optional.
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(platform::runQ(*line).fromRight(), platform::PragmaD(platform::LineP(12, U"Gen.txt")));
}

}  // namespace foundry::shapes_test
