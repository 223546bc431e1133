#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::substitution_test {

using namespace language_quillon_kiln_datatype;
using namespace declshape_fixture;
using platform::ForallT;
using platform::Name;
using platform::StarT;

namespace {
std::vector<Name> names(std::initializer_list<const char32_t*> texts) {
  std::vector<Name> out;
  for (const char32_t* t : texts) out.push_back(n(t));
  return out;
}
}  // namespace

TEST(ApplySubstitution, Table) {
  const Type a = var(U"a");
  const Type b = var(U"b");
  struct Case {
    const char* what;
    Substitution s;
    Type in;
    Type out;
  };
  const Case cases[] = {
      {"empty substitution", {}, app(con(U"Maybe"), a), app(con(U"Maybe"), a)},
      {"a value is put in once", {{n(U"a"), b}, {n(U"b"), con(U"T")}}, a, b},
      {"a bound variable is shadowed", {{n(U"a"), con(U"T")}}, ForallT({written(U"a")}, {}, a),
       ForallT({written(U"a")}, {}, a)},
      {"a capturing binder is renamed", {{n(U"b"), a}}, ForallT({written(U"a")}, {}, app(a, b)),
       ForallT({written(U"fa")}, {}, app(var(U"fa"), a))},
      {"past the variables the values bring in", {{n(U"b"), app(a, var(U"fa"))}},
       ForallT({written(U"a")}, {}, app(a, b)), ForallT({written(U"ffa")}, {}, app(var(U"ffa"), app(a, var(U"fa"))))},
      {"a shadowing binder's kind still sees the key", {{n(U"a"), con(U"T")}},
       ForallT({writtenKinded(U"a", a)}, {}, a), ForallT({writtenKinded(U"a", con(U"T"))}, {}, a)},
      {"each binder's kind in the substitution before it", {{n(U"a"), con(U"T")}, {n(U"k"), StarT()}},
       ForallT({written(U"k"), writtenKinded(U"b", var(U"k"))}, {a}, app(a, var(U"b"))),
       ForallT({written(U"k"), writtenKinded(U"b", var(U"k"))}, {con(U"T")}, app(con(U"T"), var(U"b")))},
      {"visible quantifiers", {{n(U"b"), a}}, platform::ForallVisT({plain(U"a")}, app(a, b)),
       platform::ForallVisT({plain(U"fa")}, app(var(U"fa"), a))},
      {"operators are never substituted", {{n(U"+"), con(U"T")}, {n(U"a"), b}},
       platform::InfixT(a, n(U"+"), platform::ParensT(a)), platform::InfixT(b, n(U"+"), platform::ParensT(b))},
      {"kind applications, signatures, implicit parameters", {{n(U"a"), b}},
       platform::AppKindT(platform::SigT(a, a), platform::ImplicitParamT(U"x", a)),
       platform::AppKindT(platform::SigT(b, b), platform::ImplicitParamT(U"x", b))},
      {"constructors and promoted names stay", {{n(U"T"), b}}, app(con(U"T"), platform::PromotedT(n(U"T"))),
       app(con(U"T"), platform::PromotedT(n(U"T")))},
      {"names equal in base text only are other names", {{platform::mkNameU(U"a", 1), b}}, a, a},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(applySubstitution(c.s, c.in)), shown(c.out));
  }
}

// The renamed binder must not capture what the quantified type already mentions free: a name
// that is neither brought in by the substitution nor free in the body, the context or the later
// binders' kinds. (Testing the new name against the substitution's variables alone made `fa`
// here, binding the free `fa`.)
TEST(ApplySubstitution, RenamedBinderAvoidsTheFreeVariablesOfItsScope) {
  const Type a = var(U"a");
  const Type b = var(U"b");
  const Type fa = var(U"fa");
  const Substitution s{{n(U"b"), a}};
  EXPECT_EQ(shown(applySubstitution(s, ForallT({written(U"a")}, {}, app(app(a, b), fa)))),
            shown(ForallT({written(U"ffa")}, {}, app(app(var(U"ffa"), a), fa))));
  EXPECT_EQ(shown(applySubstitution(s, ForallT({written(U"a")}, {app(con(U"Eq"), fa)}, app(a, b)))),
            shown(ForallT({written(U"ffa")}, {app(con(U"Eq"), fa)}, app(var(U"ffa"), a))));
  EXPECT_EQ(shown(applySubstitution(s, ForallT({written(U"a"), writtenKinded(U"c", fa)}, {}, app(a, b)))),
            shown(ForallT({written(U"ffa"), writtenKinded(U"c", fa)}, {}, app(var(U"ffa"), a))));
  // A later binder named like a candidate keeps binding what it bound.
  EXPECT_EQ(shown(applySubstitution(s, ForallT({written(U"a"), written(U"fa")}, {}, app(app(a, b), fa)))),
            shown(ForallT({written(U"ffa"), written(U"fa")}, {}, app(app(var(U"ffa"), a), fa))));
}

// Nor what the quantifier's own kinds mention: every binder binds every kind of its quantifier,
// so a new name free in the renamed binder's own kind or in an earlier binder's kind would be
// bound there. (Testing those two against nothing made `forall (fb :: fb). b fb`.)
TEST(ApplySubstitution, RenamedBinderAvoidsEveryKindOfItsQuantifier) {
  const Type fb = var(U"fb");
  const Substitution s{{n(U"a"), var(U"b")}};
  struct Case {
    const char* what;
    Type in;
    Type out;
  };
  const Case cases[] = {
      {"its own kind", ForallT({writtenKinded(U"b", fb)}, {}, app(var(U"a"), var(U"b"))),
       ForallT({writtenKinded(U"ffb", fb)}, {}, app(var(U"b"), var(U"ffb")))},
      {"an earlier binder's kind", ForallT({writtenKinded(U"c", fb), written(U"b")}, {}, app(var(U"a"), var(U"b"))),
       ForallT({writtenKinded(U"c", fb), written(U"ffb")}, {}, app(var(U"b"), var(U"ffb")))},
      {"a visible quantifier", platform::ForallVisT({kinded(U"b", app(con(U"Maybe"), fb))}, app(var(U"a"), var(U"b"))),
       platform::ForallVisT({kinded(U"ffb", app(con(U"Maybe"), fb))}, app(var(U"b"), var(U"ffb")))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Type out = applySubstitution(s, c.in);
    EXPECT_EQ(shown(out), shown(c.out));
    EXPECT_EQ(freeVariables(out), names({U"fb", U"b"}));
  }
  auto [inner, bs] = substituteBinders(s, std::vector{plain(U"c"), kinded(U"b", fb)});
  EXPECT_EQ(bs, (std::vector{plain(U"c"), kinded(U"ffb", fb)}));
}

// A binder named like a key shadows the key, and is renamed when the rest of the substitution
// would bring in its name. (Shadowing alone left `forall b. a b` with a := b as `forall b. b b`.)
TEST(ApplySubstitution, AShadowingBinderDoesNotCaptureEither) {
  const Substitution s{{n(U"a"), var(U"b")}, {n(U"b"), con(U"T")}};
  EXPECT_EQ(shown(applySubstitution(s, ForallT({written(U"b")}, {}, app(var(U"a"), var(U"b"))))),
            shown(ForallT({written(U"fb")}, {}, app(var(U"b"), var(U"fb")))));
  EXPECT_EQ(shown(applySubstitution(s, ForallT({written(U"b"), writtenKinded(U"c", var(U"a"))}, {}, var(U"b")))),
            shown(ForallT({written(U"fb"), writtenKinded(U"c", var(U"b"))}, {}, var(U"fb"))));
  // Without such a value the binder keeps its name.
  const Substitution t{{n(U"a"), var(U"c")}, {n(U"b"), con(U"T")}};
  EXPECT_EQ(shown(applySubstitution(t, ForallT({written(U"b")}, {}, app(var(U"a"), var(U"b"))))),
            shown(ForallT({written(U"b")}, {}, app(var(U"c"), var(U"b")))));
}

// Kept as the substitution and the free variables are specified: a quantifier's kinds are taken
// binder by binder (each under the binders before it), while its free variables treat every
// binder as binding all its kinds. The two disagree only on quantifiers whose kinds mention a
// later binder (or their own), which are ill-scoped.
TEST(ApplySubstitution, KindsOfIllScopedQuantifiers) {
  Type t = ForallT({writtenKinded(U"a", var(U"k")), written(U"k")}, {}, var(U"a"));
  EXPECT_TRUE(freeVariables(t).empty());
  EXPECT_EQ(shown(applySubstitution(Substitution{{n(U"k"), con(U"Int")}}, t)),
            shown(ForallT({writtenKinded(U"a", con(U"Int")), written(U"k")}, {}, var(U"a"))));
}

TEST(SubstituteBinders, GivesTheInnerSubstitutionAndTheBinders) {
  auto [inner, bs] = substituteBinders(Substitution{{n(U"b"), var(U"a")}, {n(U"c"), con(U"T")}},
                                       std::vector{plain(U"a"), kinded(U"c", var(U"b"))});
  EXPECT_EQ(bs, (std::vector{plain(U"fa"), kinded(U"c", var(U"a"))}));
  EXPECT_EQ(inner, (Substitution{{n(U"a"), var(U"fa")}, {n(U"b"), var(U"a")}}));
  // With the scope given, its free variables are avoided too.
  auto [inner2, bs2] = substituteBinders(Substitution{{n(U"b"), var(U"a")}}, std::vector{plain(U"a")},
                                         {var(U"fa")});
  EXPECT_EQ(bs2, std::vector{plain(U"ffa")});
}

TEST(FreeVariables, InOrderOfFirstFreeOccurrence) {
  const Type a = var(U"a");
  const Type b = var(U"b");
  struct Case {
    const char* what;
    Type t;
    std::vector<Name> fv;
  };
  const Case cases[] = {
      {"binder kinds are free", ForallT({writtenKinded(U"a", var(U"k"))}, {}, app(a, b)), names({U"k", U"b"})},
      {"first occurrence", app(b, app(a, b)), names({U"b", U"a"})},
      {"binders bind their kinds too", ForallT({writtenKinded(U"a", var(U"k")), written(U"k")}, {}, app(a, b)),
       names({U"b"})},
      {"kinds, context, body", ForallT({writtenKinded(U"x", var(U"k"))}, {app(con(U"C"), var(U"c"))}, app(a, var(U"x"))),
       names({U"k", U"c", U"a"})},
      {"a bound name free elsewhere", app(ForallT({written(U"a")}, {}, app(a, b)), a), names({U"b", U"a"})},
      {"operands, not operators", platform::UInfixT(a, n(U"op"), platform::PromotedInfixT(b, n(U"x"), a)),
       names({U"a", U"b"})},
      {"inside parentheses, signatures and implicit parameters",
       platform::SigT(platform::ParensT(a), platform::ImplicitParamT(U"b", var(U"c"))), names({U"a", U"c"})},
      {"none", app(con(U"T"), platform::LitT(platform::NumTyLit(1))), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(freeVariables(c.t), c.fv);
  }
  EXPECT_EQ(freeVariables(std::vector{b, a, b}), names({U"b", U"a"}));
  // Lists of lists: each element's list, joined at first occurrence.
  EXPECT_EQ(freeVariables(std::vector<std::vector<Type>>{{b}, {a, b}}), names({U"b", U"a"}));
}

TEST(ConstructorInfoSubstitution, TheConstructorsVariablesShadow) {
  ConstructorInfo c{n(U"MkT"),
                    {kinded(U"b", var(U"k")), plain(U"a")},
                    {app(con(U"Show"), var(U"b")), app(con(U"Eq"), var(U"c"))},
                    {var(U"a"), var(U"c"), var(U"b")},
                    {notStrictAnnot, isStrictAnnot, unpackedAnnot},
                    ConstructorVariant::InfixConstructor()};
  EXPECT_EQ(freeVariables(c), names({U"k", U"c"}));
  Substitution s{{n(U"a"), con(U"Int")}, {n(U"c"), var(U"b")}, {n(U"k"), StarT()}};
  ConstructorInfo d = applySubstitution(s, c);
  // No renaming: the brought-in b is bound by the constructor's b.
  EXPECT_EQ(d.constructorVars, (std::vector{kinded(U"b", StarT()), plain(U"a")}));
  EXPECT_EQ(d.constructorContext, (platform::Cxt{app(con(U"Show"), var(U"b")), app(con(U"Eq"), var(U"b"))}));
  EXPECT_EQ(d.constructorFields, (std::vector{var(U"a"), var(U"b"), var(U"b")}));
  EXPECT_EQ(d.constructorStrictness, c.constructorStrictness);
  EXPECT_EQ(d.constructorVariant, c.constructorVariant);
  EXPECT_EQ(freeVariables(std::vector{c, c}), names({U"k", U"c"}));
  EXPECT_EQ(applySubstitution(s, std::vector{c}), std::vector{d});
}

TEST(CombineSubstitutions, ComposesLeftThenRight) {
  Substitution x{{n(U"a"), var(U"b")}};
  Substitution y{{n(U"b"), con(U"T")}, {n(U"a"), con(U"U")}};
  EXPECT_EQ(combineSubstitutions(x, y), (Substitution{{n(U"a"), con(U"T")}, {n(U"b"), con(U"T")}}));
}

TEST(MatchParameterLists, RenamingsAndPredicatesInPairOrder) {
  const Type a = var(U"a");
  const Type b = var(U"b");
  const Type x = var(U"x");
  struct Case {
    const char* what;
    std::vector<Type> params;
    std::vector<Type> args;
    Renaming renaming;
    platform::Cxt preds;
  };
  const Case cases[] = {
      {"the last pair first", {a, b}, {x, x}, {{n(U"x"), n(U"b")}}, {equalPred(a, x)}},
      {"a constant argument", {a}, {con(U"Int")}, {}, {equalPred(a, con(U"Int"))}},
      {"the surplus is ignored", {a}, {x, con(U"Int")}, {{n(U"x"), n(U"a")}}, {}},
      {"the same variable", {a}, {a}, {}, {}},
      {"applications pair up", {app(var(U"f"), a)}, {app(con(U"Maybe"), x)}, {{n(U"x"), n(U"a")}},
       {equalPred(var(U"f"), con(U"Maybe"))}},
      {"signatures are looked through", {platform::SigT(a, StarT())}, {x}, {{n(U"x"), n(U"a")}}, {}},
      {"a signature is no variable", {platform::SigT(a, StarT())}, {platform::SigT(x, StarT())}, {},
       {equalPred(a, platform::SigT(x, StarT()))}},
      {"an argument signature against a variable", {a, b}, {platform::SigT(con(U"Int"), StarT()), con(U"Bool")},
       {}, {equalPred(a, platform::SigT(con(U"Int"), StarT())), equalPred(b, con(U"Bool"))}},
      {"predicates in the order of the pairs", {a, b}, {con(U"Int"), con(U"Bool")}, {},
       {equalPred(a, con(U"Int")), equalPred(b, con(U"Bool"))}},
      {"a constant parameter is no constraint", {con(U"Int")}, {a}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto [m, preds] = matchParameterLists(c.params, c.args);
    EXPECT_EQ(m, c.renaming);
    EXPECT_EQ(preds, c.preds);
  }
  EXPECT_EQ(renamingSubstitution({{n(U"x"), n(U"a")}}), (Substitution{{n(U"x"), var(U"a")}}));
}

namespace {
std::vector<Name> imagesUnion(const Substitution& s, const Type& t) {
  std::vector<std::vector<Name>> lists;
  for (const Name& v : freeVariables(t)) {
    auto it = s.find(v);
    lists.push_back(it == s.end() ? std::vector<Name>{v} : freeVariables(it->second));
  }
  std::set<Name> seen;
  std::vector<Name> out;
  for (const auto& l : lists)
    for (const Name& v : l)
      if (seen.insert(v).second) out.push_back(v);
  return out;
}

Substitution randomSubstitution(RandomTypes& g) {
  Substitution s;
  for (int i = 0; i < 3; ++i) s.insert_or_assign(g.variable(), g.type(4));
  return s;
}
}  // namespace

TEST(SubstitutionProperties, OnRandomTypes) {
  RandomTypes g(20240611, {});
  RandomTypes flat(7, {false, false, false});
  for (int i = 0; i < 400; ++i) {
    Type t = g.type(1 + i % 24);
    SCOPED_TRACE(shown(t));
    EXPECT_EQ(applySubstitution(Substitution{}, t), t);
    Substitution s = randomSubstitution(g);
    Type st = applySubstitution(s, t);
    // The free variables of the result are the images' free variables: in order without
    // binders, as a set with them (renamed binders change no free variable).
    std::vector<Name> fv = freeVariables(st);
    std::vector<Name> want = imagesUnion(s, t);
    EXPECT_EQ(std::set<Name>(fv.begin(), fv.end()), std::set<Name>(want.begin(), want.end()))
        << shown(st) << " with " << shown(std::vector<std::pair<Name, Type>>(s.begin(), s.end()));
    Type u = flat.type(1 + i % 24);
    Substitution x = randomSubstitution(flat);
    Substitution y = randomSubstitution(flat);
    EXPECT_EQ(freeVariables(applySubstitution(x, u)), imagesUnion(x, u));
    EXPECT_EQ(applySubstitution(combineSubstitutions(x, y), u), applySubstitution(y, applySubstitution(x, u)));
  }
}

// The same property where binders' kinds mention the names a renamed binder may take: a new name
// must avoid every kind of its quantifier.
TEST(SubstitutionProperties, KindsMentioningTheNamesARenamingMayTake) {
  RandomTypes g(20240612, {true, true, false, true});
  for (int i = 0; i < 3000; ++i) {
    Type t = g.type(2 + i % 16);
    Substitution s = randomSubstitution(g);
    Type st = applySubstitution(s, t);
    std::vector<Name> fv = freeVariables(st);
    std::vector<Name> want = imagesUnion(s, t);
    ASSERT_EQ(std::set<Name>(fv.begin(), fv.end()), std::set<Name>(want.begin(), want.end()))
        << shown(t) << " with " << shown(std::vector<std::pair<Name, Type>>(s.begin(), s.end()))
        << " gives " << shown(st);
  }
}

namespace {
long statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}
}  // namespace

// When the substitution brings in every binder's name, every binder is renamed; the walk keeps
// one substitution for all of them, so memory grows with the binders, not with their square
// (each renamed binder used to keep a copy of the whole substitution: 2,000 binders took 1.5 GB).
TEST(SubstitutionProperties, RenamingEveryBinderInLinearMemory) {
  constexpr int count = 2000;
  std::vector<Name> as;
  for (int i = 0; i < count; ++i) as.push_back(platform::mkName(U"a" + platform::fromUtf8(std::to_string(i))));
  Type value = con(U"T");
  for (const Name& a : as) value = app(value, VarT(a));
  std::vector<platform::TyVarBndr<platform::Specificity>> bs;
  for (const Name& a : as) bs.push_back(platform::PlainTV(a, platform::Specificity::SpecifiedSpec));
  Type flat = ForallT(bs, {}, var(U"x"));
  Type nested = var(U"x");
  for (int i = count; i-- > 0;) nested = ForallT({bs[static_cast<std::size_t>(i)]}, {}, nested);
  const Substitution s{{n(U"x"), value}};
  {
    std::ofstream("/proc/self/clear_refs") << "5";
  }  // the peak restarts at the current size
  long before = statusKiB("VmRSS");
  Type out = applySubstitution(s, flat);
  Type outNested = applySubstitution(s, nested);
  long growthKiB = statusKiB("VmHWM") - before;
  const auto* q = std::get_if<Type::Forall>(&out.form());
  ASSERT_NE(q, nullptr);
  ASSERT_EQ(q->binders.size(), as.size());
  for (std::size_t i = 0; i < as.size(); ++i)
    EXPECT_EQ(q->binders[i].name(), platform::mkName(U"f" + as[i].nameBase()));
  EXPECT_EQ(q->body, value);
  EXPECT_EQ(freeVariables(out), freeVariables(value));
  EXPECT_EQ(freeVariables(outNested), freeVariables(value));
#if !defined(__SANITIZE_ADDRESS__)
  RecordProperty("peak_growth_kib", static_cast<int>(growthKiB));
  EXPECT_LT(growthKiB, 64 * 1024);
#else
  (void)growthKiB;
#endif
}

TEST(SubstitutionProperties, DeepTypesInConstantStack) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr int depth = 20000;
#else
  constexpr int depth = 200000;
#endif
  platform::testing::onSmallStack([&] {
    Type spine = var(U"a");
    Type nest = var(U"a");
    for (int i = 0; i < depth; ++i) {
      spine = app(spine, var(i % 2 == 0 ? U"b" : U"c"));
      nest = i % 3 == 0 ? ForallT({writtenKinded(U"c", var(U"a")), written(U"b")}, {}, app(nest, var(U"b")))
                        : app(con(U"Maybe"), nest);
    }
    Substitution s{{n(U"a"), var(U"c")}, {n(U"b"), con(U"Int")}};
    Type out = applySubstitution(s, spine);
    EXPECT_EQ(freeVariables(out), names({U"c"}));
    Substitution t{{n(U"a"), con(U"Int")}, {n(U"b"), con(U"Int")}};
    Type shadowed = applySubstitution(t, nest);
    EXPECT_EQ(freeVariables(nest), names({U"a"}));
    EXPECT_TRUE(freeVariables(shadowed).empty());
    auto [m, preds] = matchParameterLists({spine}, {spine});
    EXPECT_TRUE(m.empty() && preds.empty());
  });
}

}  // namespace foundry::substitution_test
