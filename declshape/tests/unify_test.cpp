/*
 * Checks unification: finding a substitution that makes several types equal, or reporting the two
 * subterms that cannot agree. `unifyTypes` runs against a table of declarations, because synonyms
 * are expanded first, while `unifyPrime` compares two types directly and returns either the
 * failing pair or the substitution. Fixed tables pin the exact bindings and messages. Random pairs
 * test the general property that applying the substitution makes both sides equal, and deep types
 * are unified on a small stack.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::unify_test {

using namespace language_quillon_kiln_datatype;
using namespace declshape_fixture;
using platform::SigT;
using platform::StarT;

TEST(UnifyTypes, Table) {
  Environment env;
  const Type a = var(U"a");
  const Type b = var(U"b");
  const Type intT = con(U"Int");
  struct Case {
    const char* what;
    std::vector<Type> ts;
    Substitution want;
  };
  // Of two variables the left one is bound, so a and b give a := b. With three types, Either a b
  // against Either Int b gives a := Int; the third type is then compared with that applied, which
  // adds b := Bool. In the composition case a meets both b and Int, and the result must hold Int
  // for both instead of leaving a := b.
  const Case cases[] = {
      {"no types", {}, {}},
      {"one type", {app(con(U"Flip"), a, b)}, {}},
      {"a variable and a constant", {a, intT}, {{n(U"a"), intT}}},
      {"either way round", {intT, a}, {{n(U"a"), intT}}},
      {"the same variable", {a, a}, {}},
      {"two variables", {a, b}, {{n(U"a"), b}}},
      {"applications", {app(con(U"Maybe"), a), app(con(U"Maybe"), intT)}, {{n(U"a"), intT}}},
      {"kinds are looked through", {SigT(a, StarT()), intT}, {{n(U"a"), intT}}},
      {"a variable against a signature takes all of it", {SigT(a, StarT()), b}, {{n(U"b"), SigT(a, StarT())}}},
      {"synonyms are expanded first", {con(U"MyInt"), intT}, {}},
      {"each type against the first, the substitution so far applied",
       {app(con(U"Either"), a, b), app(con(U"Either"), intT, b), app(con(U"Either"), a, con(U"Bool"))},
       {{n(U"a"), intT}, {n(U"b"), con(U"Bool")}}},
      {"composition", {app(app(var(U"f"), a), a), app(app(con(U"Either"), b), intT)},
       {{n(U"a"), intT}, {n(U"b"), intT}, {n(U"f"), con(U"Either")}}},
      {"equal quantified types", {platform::ForallT({written(U"a")}, {}, a), platform::ForallT({written(U"a")}, {}, a)}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ran(env, unifyTypes(c.ts)), c.want);
  }
}

TEST(UnifyTypes, FailuresShowTheSubtermsWhereUnificationStopped) {
  Environment env;
  const Type a = var(U"a");
  struct Case {
    std::vector<Type> ts;
    const char* message;
  };
  // The pair shown is the innermost mismatch, after expansion: Maybe Int against Maybe Name
  // reports Int and the list of Char. Variables come first whichever way round the inputs are.
  // Kind applications are reported whole, and quantified types that differ only in the bound name
  // do not unify.
  const Case cases[] = {
      {{a, app(con(U"Maybe"), a)}, "Unable to unify types (VarT a) and (AppT (ConT Maybe) (VarT a))"},
      {{app(con(U"Maybe"), a), a}, "Unable to unify types (VarT a) and (AppT (ConT Maybe) (VarT a))"},
      {{a, con(U"Int"), con(U"Bool")}, "Unable to unify types (ConT Int) and (ConT Bool)"},
      {{platform::AppKindT(con(U"T"), var(U"k")), platform::AppKindT(con(U"T"), StarT())},
       "Unable to unify types (AppKindT (ConT T) (VarT k)) and (AppKindT (ConT T) StarT)"},
      {{app(con(U"Maybe"), con(U"Int")), app(con(U"Maybe"), con(U"Name"))},
       "Unable to unify types (ConT Int) and (AppT ListT (ConT Char))"},
      {{platform::ForallT({written(U"a")}, {}, a), platform::ForallT({written(U"b")}, {}, var(U"b"))},
       "Unable to unify types (ForallT [PlainTV a SpecifiedSpec] [] (VarT a)) and (ForallT [PlainTV b "
       "SpecifiedSpec] [] (VarT b))"},
      {{platform::ArrowT(), StarT()}, "Unable to unify types ArrowT and StarT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(failure(env, unifyTypes(c.ts)), c.message);
  }
  // The occurs check looks at free variables only.
  EXPECT_EQ(unifyPrime(a, platform::ForallT({written(U"a")}, {}, a)).fromRight(),
            (Substitution{{n(U"a"), platform::ForallT({written(U"a")}, {}, a)}}));
}

TEST(UnifyTypes, UnifiersMakeBothSidesEqual) {
  RandomTypes g(4242, {false, false, false});
  int unified = 0;
  for (int i = 0; i < 600; ++i) {
    Type t = g.type(1 + i % 16);
    // Even rounds draw two unrelated types. Odd rounds derive u from t by replacing one variable,
    // which gives pairs of similar shape that unify more often.
    Type u = i % 2 == 0 ? g.type(1 + i % 16) : applySubstitution(Substitution{{g.variable(), g.type(3)}}, t);
    SCOPED_TRACE(shown(t) + " ~ " + shown(u));
    auto r = unifyPrime(t, u);
    if (r.isRight()) {
      ++unified;
      const Substitution& s = r.fromRight();
      EXPECT_EQ(applySubstitution(s, t), applySubstitution(s, u));
    } else {
      // The pair shown is where the two sides differ: one is a variable occurring in the
      // other, or two different non-variable forms.
      const auto& [x, y] = r.fromLeft();
      // A variable on the left of a failed pair must occur free in the other side, since otherwise
      // it could simply have been bound.
      if (const auto* v = std::get_if<Type::Var>(&x.form())) {
        std::vector<platform::Name> fv = freeVariables(y);
        EXPECT_NE(std::find(fv.begin(), fv.end(), v->name), fv.end());
      } else {
        // A variable is reported on the left, so if x is not one, y must not be one either.
        EXPECT_FALSE(std::holds_alternative<Type::Var>(y.form()));
        EXPECT_NE(x, y);
      }
    }
  }
  // Keeps the test from passing emptily: more than 200 of the 600 pairs must reach the equality
  // check.
  EXPECT_GT(unified, 200);
}

TEST(UnifyTypes, DeepTypesInConstantStack) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr int depth = 20000;
#else
  constexpr int depth = 200000;
#endif
  // Covers both directions of nesting, since recursion into either the argument or the function
  // side would use up the small stack.
  platform::testing::onSmallStack([&] {
    Type t = var(U"a");
    Type u = con(U"Int");
    for (int i = 0; i < depth; ++i) {
      t = app(con(U"Maybe"), t);
      u = app(con(U"Maybe"), u);
    }
    Type spineT = con(U"T");
    Type spineU = con(U"T");
    for (int i = 0; i < depth; ++i) {
      spineT = app(spineT, con(U"Int"));
      // Only the first argument, at the very bottom of the left-nested spine, differs, so b := Int
      // is found only by going through all the applications.
      spineU = app(spineU, i == 0 ? var(U"b") : con(U"Int"));
    }
    Environment env;
    EXPECT_EQ(ran(env, unifyTypes({t, u})), (Substitution{{n(U"a"), con(U"Int")}}));
    EXPECT_EQ(ran(env, unifyTypes({spineT, spineU})), (Substitution{{n(U"b"), con(U"Int")}}));
  });
}

}  // namespace foundry::unify_test
