/*
 * Checks the helpers that collect, order, quantify and rename type variables and their kinds. The
 * pure ones are compared with expected values, several through tables of cases. Those that make
 * fresh names run in an Environment whose counter numbers the names from 1, so expected names
 * carry numbers that depend on the order of the calls within a test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "expect_throw.hpp"
#include "fixture.hpp"

namespace foundry::fresh_test {

using namespace language_quillon_kiln_datatype;
using namespace declshape_fixture;
using platform::ForallT;
using platform::mkNameU;
using platform::Name;
using platform::SigT;
using platform::StarT;

TEST(FreshenFreeVariables, RenamesOnlyFreeVariablesInNameOrder) {
  Environment env;
  // The variable is bound and Maybe is a constructor, so nothing is free: the type comes back
  // unchanged and no name is made.
  Type closed = ForallT({written(U"a")}, {}, app(con(U"Maybe"), var(U"a")));
  EXPECT_EQ(ran(env, freshenFreeVariables(closed)), closed);
  EXPECT_EQ(env.namesMade(), 0u);
  // Free in the order b, a; names are asked for in the name order, a first.
  Type t = app(var(U"b"), ForallT({written(U"a")}, {}, app(var(U"a"), var(U"b"))));
  // Here a occurs both bound, under the quantifier, and free, as the last argument.
  Type u = app(t, var(U"a"));
  // The free a gets number 1 and b number 2. Both uses of b, one of them under the quantifier,
  // share the new name, while the bound a keeps its own.
  EXPECT_EQ(shown(ran(env, freshenFreeVariables(u))),
            shown(app(app(VarT(mkNameU(U"b", 2)), ForallT({written(U"a")}, {}, app(var(U"a"), VarT(mkNameU(U"b", 2))))),
                      VarT(mkNameU(U"a", 1)))));
}

TEST(KindSignatures, Table) {
  const Type k = var(U"k");
  struct Case {
    const char* what;
    Type t;
    KindMap want;
  };
  // When a variable has several signatures, the outer one beats one inside its kind, and the left
  // one beats the right. In the quantified row the signature of b sits in the context and
  // survives, because only the bound a is removed.
  const Case cases[] = {
      {"a signature", SigT(var(U"a"), k), {{n(U"a"), k}}},
      {"the outer signature replaces one inside its kind", SigT(var(U"a"), SigT(var(U"a"), StarT())),
       {{n(U"a"), SigT(var(U"a"), StarT())}}},
      {"the left one wins", app(SigT(var(U"a"), k), SigT(var(U"a"), StarT())), {{n(U"a"), k}}},
      {"inside the kind of a signature", SigT(con(U"T"), SigT(var(U"k"), StarT())), {{n(U"k"), StarT()}}},
      {"bound names are removed", ForallT({written(U"a")}, {SigT(var(U"b"), k)}, SigT(var(U"a"), StarT())),
       {{n(U"b"), k}}},
      {"kind applications", platform::AppKindT(SigT(var(U"a"), k), SigT(var(U"b"), k)), {{n(U"a"), k}, {n(U"b"), k}}},
      {"parentheses hide", platform::ParensT(SigT(var(U"a"), k)), {}},
      {"implicit parameters", platform::ImplicitParamT(U"x", SigT(var(U"a"), k)), {{n(U"a"), k}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kindSignatures(c.t), c.want);
  }
}

TEST(FreeVariablesWellScoped, KindVariablesComeFirst) {
  const Type k = var(U"k");
  struct Case {
    const char* what;
    std::vector<Type> tys;
    std::vector<platform::TyVarBndr<platform::Unit>> want;
  };
  // In the third row the variables first occur as z, x, y, but the kind of z mentions y, so y
  // moves to the front, past x as well. Where a :: Type wins over a :: k, the variable k is still
  // free and stays in the result, now after a because the kind kept for a does not mention it.
  const Case cases[] = {
      {"a kind variable moves before its user", {app(SigT(var(U"a"), k), var(U"b"))},
       {plain(U"k"), kinded(U"a", k), plain(U"b")}},
      {"no dependencies: free-variable order", {var(U"b"), var(U"a")}, {plain(U"b"), plain(U"a")}},
      {"past the variables right of its user", {var(U"z"), var(U"x"), SigT(var(U"z"), var(U"y"))},
       {plain(U"y"), kinded(U"z", var(U"y")), plain(U"x")}},
      {"the first type's signature wins", {SigT(var(U"a"), k), SigT(var(U"a"), StarT())}, {plain(U"k"), kinded(U"a", k)}},
      {"within a type the left one wins", {app(SigT(var(U"a"), StarT()), SigT(var(U"a"), k))},
       {kinded(U"a", StarT()), plain(U"k")}},
      {"bound variables contribute nothing", {ForallT({written(U"a")}, {}, SigT(var(U"a"), StarT()))}, {}},
      {"none", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(freeVariablesWellScoped(c.tys), c.want);
  }
}

TEST(QuantifyType, ClosesOverTheFreeVariables) {
  // With nothing free no quantifier is added.
  EXPECT_EQ(quantifyType(con(U"Int")), con(U"Int"));
  Type t = ForallT({written(U"a")}, {}, app(var(U"a"), var(U"b")));
  // The free b joins the existing quantifier in front of a, instead of adding a second quantifier
  // around it.
  EXPECT_EQ(quantifyType(t), ForallT({written(U"b"), written(U"a")}, {}, app(var(U"a"), var(U"b"))));
  // The kind of a mentions k, so k must be bound first.
  EXPECT_EQ(quantifyType(SigT(var(U"a"), var(U"k"))),
            ForallT({written(U"k"), writtenKinded(U"a", var(U"k"))}, {}, SigT(var(U"a"), var(U"k"))));
}

TEST(BinderKindMap, NameKindAndTheSignaturesInside) {
  // A binder without a kind is entered with the kind Type.
  EXPECT_EQ(binderKindMap(plain(U"a")), (KindMap{{n(U"a"), StarT()}}));
  // The entry for a keeps the whole kind, signature included, and the signature inside adds a
  // separate entry for k.
  Type k = arrowK(SigT(var(U"k"), StarT()), var(U"k"));
  EXPECT_EQ(binderKindMap(kinded(U"a", k)), (KindMap{{n(U"a"), k}, {n(U"k"), StarT()}}));
  // Kind applications are not walked.
  EXPECT_EQ(binderKindMap(kinded(U"a", platform::AppKindT(SigT(var(U"k"), StarT()), StarT()))).size(), 1u);
  EXPECT_THROW_TEXT(binderKindMap(kinded(U"a", ForallT({written(U"k")}, {}, var(U"k")))), platform::ErrorCall,
                    U"`forall` type used in data family pattern");
  // The quantifier is found below an arrow too, and is refused even with no binders.
  EXPECT_THROW_TEXT(binderKindMap(kinded(U"a", arrowK(StarT(), ForallT({}, {}, StarT())))), platform::ErrorCall,
                    U"`forall` type used in data family pattern");
}

TEST(ExtraKindBinders, OneFreshBinderPerArrow) {
  Environment env;
  auto one = ran(env, extraKindBinders(arrowK(StarT(), StarT())));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], platform::KindedTV(mkNameU(U"x", 1), platform::unit, StarT()));
  // A kind without arrows makes no name, so the numbering below goes on at 2.
  EXPECT_TRUE(ran(env, extraKindBinders(StarT())).empty());
  // Synonyms of the kind are resolved first.
  auto two = ran(env, extraKindBinders(con(U"K2")));
  // The fixture defines K2 as Type -> Type -> Type: two arrows give two binders, and the final
  // result kind gives none.
  EXPECT_EQ(two, (std::vector{platform::KindedTV(mkNameU(U"x", 2), platform::unit, StarT()),
                              platform::KindedTV(mkNameU(U"x", 3), platform::unit, StarT())}));
}

TEST(BinderRenamingPairs, NamesAndKindVariablesEachWithAComputation) {
  Environment env;
  auto pairs = binderRenamingPairs(std::vector{plain(U"a"), kinded(U"b", app(var(U"k"), var(U"a")))});
  std::vector<Name> names;
  for (const auto& [name, q] : pairs) names.push_back(name);
  // The binders' own names come first, then the variables of their kinds. The list is not reduced
  // to distinct names: a appears as a binder and again from the kind of b.
  EXPECT_EQ(names, (std::vector{n(U"a"), n(U"b"), n(U"k"), n(U"a")}));
  EXPECT_EQ(env.namesMade(), 0u);  // not run
  // The third pair is the first to run and gets number 1, so a name is numbered when its
  // computation runs, not by its place in the list.
  EXPECT_EQ(ran(env, pairs[2].second), mkNameU(U"k", 1));
  EXPECT_EQ(bindersAsTypes(std::vector{plain(U"a"), kinded(U"b", StarT())}),
            (std::vector{var(U"a"), SigT(var(U"b"), StarT())}));
}

TEST(RunNameMap, RunsInKeyOrder) {
  Environment env;
  std::vector<std::string> order;
  // The text is captured by copy because the computation runs after step has returned; order is
  // shared by reference. Each result is the length of order after the push, so it tells the
  // position of the run.
  auto step = [&order](std::string what) {
    return platform::Q<int>(platform::IO<int>([&order, what] {
      order.push_back(what);
      return static_cast<int>(order.size());
    }));
  };
  // The entries are listed out of order on purpose: the numbered a is a key distinct from the
  // plain one and sorts between it and b.
  std::map<Name, platform::Q<int>> m{{n(U"b"), step("b")}, {n(U"a"), step("a")}, {mkNameU(U"a", 1), step("a1")}};
  EXPECT_EQ(ran(env, runNameMap(m)), (std::map<Name, int>{{n(U"a"), 1}, {mkNameU(U"a", 1), 2}, {n(U"b"), 3}}));
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a1", "b"}));
  EXPECT_TRUE(ran(env, runNameMap(std::map<Name, platform::Q<int>>{})).empty());
}

}  // namespace foundry::fresh_test
