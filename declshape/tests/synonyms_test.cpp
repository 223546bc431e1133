/*
 * Checks how type synonyms are expanded inside types, kinds, predicates and data declarations. A
 * case builds an input type, runs the resolver against a table of declarations through `ran` or
 * `failure`, and compares the result or the error message. Two tables of cases pin what is
 * rewritten and what is left alone, and a further test repeats the pass over random types.
 * Definitions that lead back to themselves run in child processes, so that an endless expansion
 * ends the child and not the test program. The last test uses very long and very deep inputs on a
 * small stack.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "fixture.hpp"
#include "in_child.hpp"
#include "stack_depth.hpp"

namespace foundry::synonyms_test {

using namespace language_quillon_kiln_datatype;
using namespace declshape_fixture;
using platform::ForallT;
using platform::StarT;

namespace {
// The list of Char that String, Name and Label are all expected to become.
const Type string = listOf(con(U"Char"));
}  // namespace

TEST(ResolveTypeSynonyms, Table) {
  Environment env;
  const Type intT = con(U"Int");
  const Type boolT = con(U"Bool");
  struct Case {
    const char* what;
    Type in;
    Type out;
  };
  // Arguments are substituted by position and the result is expanded again. So App (Flip Int) Bool
  // first becomes Flip Int Bool, which now has both its arguments, and then Either Bool Int. In
  // the Cap case the b passed in has to stay free, which is why the expected binder is fb: a
  // binder called b would capture it.
  const Case cases[] = {
      {"parentheses on the way are dropped", app(platform::ParensT(con(U"Maybe")), intT),
       app(con(U"Maybe"), intT)},
      {"parameters", app(con(U"Flip"), intT, boolT), app(con(U"Either"), boolT, intT)},
      {"too few arguments: kept, the arguments resolved", app(con(U"Flip"), con(U"String")),
       app(con(U"Flip"), string)},
      {"the surplus applied to the expansion", app(app(con(U"Flip"), intT, boolT), con(U"Char")),
       app(app(con(U"Either"), boolT, intT), con(U"Char"))},
      {"a chain", con(U"Label"), string},
      {"no parameters, no arguments", con(U"Unit0"), platform::TupleT(0)},
      {"a higher-kinded parameter", app(con(U"App"), con(U"Maybe"), con(U"Name")),
       app(con(U"Maybe"), string)},
      {"an expansion makes an application complete",
       app(con(U"App"), app(con(U"Flip"), intT), boolT), app(con(U"Either"), boolT, intT)},
      {"kind arguments of a synonym are dropped", platform::AppKindT(con(U"Label"), StarT()), string},
      {"kind arguments of other heads stay", app(platform::AppKindT(con(U"Maybe"), con(U"KStar")), con(U"Name")),
       app(platform::AppKindT(con(U"Maybe"), StarT()), string)},
      {"names that cannot be reified stay", app(con(U"Unknown"), con(U"String")), app(con(U"Unknown"), string)},
      {"data types, newtypes, families and classes stay",
       app(app(con(U"Either"), con(U"Age"), app(con(U"F"), con(U"D"))), app(con(U"Show"), con(U"Some"))),
       app(app(con(U"Either"), con(U"Age"), app(con(U"F"), con(U"D"))), app(con(U"Show"), con(U"Some")))},
      {"signatures: both parts, then the arguments",
       app(platform::SigT(con(U"Id"), arrowK(con(U"KStar"), con(U"KStar"))), con(U"Name")),
       app(platform::SigT(con(U"Id"), arrowK(StarT(), StarT())), string)},
      {"quantifiers: kinds, context and body",
       ForallT({writtenKinded(U"a", con(U"KStar")), written(U"b")}, {app(con(U"Show"), con(U"String"))}, con(U"Label")),
       ForallT({writtenKinded(U"a", StarT()), written(U"b")}, {app(con(U"Show"), string)}, string)},
      {"a quantified right-hand side avoids capture", app(con(U"Cap"), var(U"b")),
       ForallT({written(U"fb")}, {}, app(con(U"Either"), var(U"b"), var(U"fb")))},
      {"a settled operator takes its operands", platform::InfixT(intT, n(U":+"), con(U"Name")),
       app(con(U"Either"), intT, string)},
      {"an unsettled chain waits for its grouping", platform::UInfixT(con(U"Name"), n(U":+"), boolT),
       platform::UInfixT(string, n(U":+"), boolT)},
      {"promoted operators are never expanded", platform::PromotedInfixT(con(U"Name"), n(U":+"), boolT),
       platform::PromotedInfixT(string, n(U":+"), boolT)},
      {"implicit parameters", platform::ImplicitParamT(U"x", con(U"Name")), platform::ImplicitParamT(U"x", string)},
      {"variables and literals", app(var(U"f"), platform::LitT(platform::StrTyLit(U"s"))),
       app(var(U"f"), platform::LitT(platform::StrTyLit(U"s")))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares the rendered text of the two types, which is also what a failure prints.
    EXPECT_EQ(shown(ran(env, resolveTypeSynonyms(c.in))), shown(c.out));
  }
  // K2 stands for a kind of two arguments; the arrows nest to the right, so the expected value
  // reads * -> (* -> *).
  EXPECT_EQ(ran(env, resolveKindSynonyms(con(U"K2"))), arrowK(StarT(), arrowK(StarT(), StarT())));
  EXPECT_EQ(ran(env, resolvePredSynonyms(app(con(U"Show"), con(U"Name")))), app(con(U"Show"), string));
}

TEST(ResolveTypeSynonyms, OneReificationPerHeadAndNoFailure) {
  Environment env;
  // Flip, then the expansion's Either and its two arguments' heads.
  (void)ran(env, resolveTypeSynonyms(app(con(U"Flip"), con(U"Int"), con(U"Bool"))));
  // Int and Bool count once each although they are present both before and after Flip is expanded:
  // Flip, Either, Int and Bool make 4. Looking the arguments up a second time after the
  // substitution would raise the number.
  EXPECT_EQ(env.reifications, 4);
  env.reifications = 0;
  // Outside any table nothing is in scope: every name stays, and nothing fails.
  Type t = app(con(U"Label"), con(U"Flip"));
  EXPECT_EQ(platform::runQ(resolveTypeSynonyms(t)).fromRight(), t);
}

TEST(ResolveTypeSynonyms, TwiceEqualsOnce) {
  Environment env;
  RandomTypes g(99, {true, true, true});
  for (int i = 0; i < 300; ++i) {
    // The argument runs from 1 to 20, so the 300 rounds use each value 15 times.
    Type t = g.type(1 + i % 20);
    SCOPED_TRACE(shown(t));
    Type once = ran(env, resolveTypeSynonyms(t));
    // The first pass must leave nothing to expand, including applications that became complete
    // only through an expansion. A second pass then returns an equal type.
    EXPECT_EQ(ran(env, resolveTypeSynonyms(once)), once);
  }
}

// A synonym met again while it is being expanded is a cycle: the computation fails naming it,
// instead of expanding for ever (each case runs in a child that an alarm ends).
TEST(ResolveTypeSynonyms, CyclesFailNamingTheSynonym) {
  platform::ReflectionTable env;
  declareSynonym(env, U"C1", {}, con(U"C2"));
  declareSynonym(env, U"C2", {}, con(U"C1"));
  declareSynonym(env, U"Self", {}, app(con(U"Maybe"), con(U"Self")));
  // The argument differs at every step: Int, then Maybe Int, then Maybe (Maybe Int). Comparing
  // whole applications would therefore never see a repeat; the cycle shows only in the name Grow.
  declareSynonym(env, U"Grow", {U"a"}, app(con(U"Grow"), app(con(U"Maybe"), var(U"a"))));
  declareSynonym(env, U"Id", {U"a"}, var(U"a"));
  // Id by itself is harmless. The cycle arises because the argument handed to Id is Via, written
  // in Via's own right-hand side, so an argument has to remember which expansion it came from.
  declareSynonym(env, U"Via", {}, app(con(U"Id"), con(U"Via")));
  declareSynonym(env, U"Pair", {U"a"}, app(app(platform::TupleT(2), var(U"a")), var(U"a")));
  // The operands swap at each step, so Int Loop Char turns into Char Loop Int and back again. This
  // also covers a synonym used as an infix operator.
  declareSynonym(env, U"Loop", {U"a", U"b"},
                 platform::InfixT(var(U"b"), n(U"Loop"), var(U"a")));
  struct Case {
    const char* what;
    Type in;
    const char* message;
  };
  // The name reported is the first synonym to be met again, so it depends on where the expansion
  // starts. C1 goes to C2 and back to C1, which reports C1, while Maybe C2 goes through C2, C1, C2
  // and reports C2.
  const Case cases[] = {
      {"two synonyms naming each other", con(U"C1"), "resolveTypeSynonyms: cyclic type synonym C1"},
      {"from the other end", app(con(U"Maybe"), con(U"C2")), "resolveTypeSynonyms: cyclic type synonym C2"},
      {"a synonym inside its own expansion", con(U"Self"), "resolveTypeSynonyms: cyclic type synonym Self"},
      {"a growing argument", app(con(U"Grow"), con(U"Int")), "resolveTypeSynonyms: cyclic type synonym Grow"},
      {"through an argument of another synonym", con(U"Via"), "resolveTypeSynonyms: cyclic type synonym Via"},
      {"in a kind", ForallT({writtenKinded(U"a", con(U"C2"))}, {}, var(U"a")),
       "resolveTypeSynonyms: cyclic type synonym C2"},
      {"an operator", platform::InfixT(con(U"Int"), n(U"Loop"), con(U"Char")),
       "resolveTypeSynonyms: cyclic type synonym Loop"},
      {"under a synonym that uses its argument twice", app(con(U"Pair"), con(U"Self")),
       "resolveTypeSynonyms: cyclic type synonym Self"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lambda's message comes back from the child as `r.text`; a child ended by a signal has
    // `finished` false.
    ChildOutcome r = inChild(10, [&] { return failure(env, resolveTypeSynonyms(c.in)); });
    EXPECT_TRUE(r.finished) << "ended by signal " << r.signal;
    EXPECT_EQ(r.text, c.message);
  }
  // The kind of a declaration goes through the same expansion.
  ChildOutcome r = inChild(10, [&] {
    // C1 stands in the place of the declared type's kind. The message keeps the
    // resolveTypeSynonyms prefix although the call goes to normalizeDec.
    return failure(env, normalizeDec(platform::DataD({}, n(U"T"), {}, con(U"C1"), {}, {})));
  });
  EXPECT_TRUE(r.finished) << "ended by signal " << r.signal;
  EXPECT_EQ(r.text, "resolveTypeSynonyms: cyclic type synonym C1");
}

// A synonym met again in an argument it was given, or in a separate part of the type, is no
// cycle.
TEST(ResolveTypeSynonyms, ASynonymAgainOutsideItsOwnExpansionIsNoCycle) {
  Environment env;
  declareSynonym(env, U"Pair", {U"a"}, app(app(platform::TupleT(2), var(U"a")), var(U"a")));
  // Twice receives Pair without its argument, and Pair becomes complete only after the
  // substitution. Twice Pair Int gives Pair (Pair Int), then ((Int, Int), (Int, Int)).
  declareSynonym(env, U"Twice", {U"f", U"a"}, app(var(U"f"), app(var(U"f"), var(U"a"))));
  const Type intT = con(U"Int");
  const Type boolT = con(U"Bool");
  const Type pairInt = app(app(platform::TupleT(2), intT), intT);
  struct Case {
    const char* what;
    Type in;
    Type out;
  };
  // What counts is where a name was written. In Id (Id (Id Int)) the inner two uses come from the
  // caller and not from Id's right-hand side, so they are expanded in turn and leave Int. A check
  // that refused any name already seen on the way in would reject these inputs.
  const Case cases[] = {
      {"in its own argument", app(con(U"Id"), app(con(U"Id"), app(con(U"Id"), intT))), intT},
      {"beside itself", app(con(U"Flip"), app(con(U"Flip"), intT, boolT), app(con(U"Flip"), boolT, intT)),
       app(con(U"Either"), app(con(U"Either"), intT, boolT), app(con(U"Either"), boolT, intT))},
      {"an argument used twice", app(con(U"Pair"), app(con(U"Pair"), intT)),
       app(app(platform::TupleT(2), pairInt), pairInt)},
      {"a partial synonym applied by another", app(con(U"Twice"), con(U"Pair"), intT),
       app(app(platform::TupleT(2), pairInt), pairInt)},
      {"a synonym argument at the head", app(con(U"App"), app(con(U"App"), con(U"Maybe")), intT),
       app(con(U"Maybe"), intT)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown(ran(env, resolveTypeSynonyms(c.in))), shown(c.out));
  }
}

TEST(ResolveTypeSynonyms, LongChainsAndDeepTypesInConstantStack) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer makes code slower and its stack frames larger, so this build uses a tenth of
  // the depth.
  constexpr int depth = 10000;
#else
  constexpr int depth = 100000;
#endif
  platform::ReflectionTable chain;
  // Builds S0 a = S1 a, S1 a = S2 a and so on up to S9999 a = S10000 a. The last link refers to
  // S10000, which is declared after the loop as the list of a; without it the chain would stop at
  // an unknown name.
  for (int i = 0; i < 10000; ++i) {
    platform::String name = U"S" + platform::fromUtf8(std::to_string(i));
    platform::String next = U"S" + platform::fromUtf8(std::to_string(i + 1));
    chain.define(platform::mkName(name),
                 platform::TyConI(platform::TySynD(platform::mkName(name), {plain(U"a")},
                                                   app(ConT(platform::mkName(next)), var(U"a")))));
  }
  declareSynonym(chain, U"S10000", {U"a"}, listOf(var(U"a")));
  // Recursing once per link or per level would overflow the small stack. The nested types are also
  // built, compared and destroyed in here, so those operations have to manage the same depth.
  platform::testing::onSmallStack([&] {
    EXPECT_EQ(ran(chain, resolveTypeSynonyms(app(con(U"S0"), con(U"Int")))), listOf(con(U"Int")));
    Environment env;
    Type nested = con(U"Name");
    Type want = string;
    for (int i = 0; i < depth; ++i) {
      // Even steps wrap the type in Maybe and odd steps in Id. Id vanishes on expansion, so `want`
      // grows only on even steps: a depth of 100000 leaves 50000 Maybes around the list of Char.
      nested = app(con(i % 2 == 0 ? U"Maybe" : U"Id"), nested);
      if (i % 2 == 0) want = app(con(U"Maybe"), want);
    }
    EXPECT_EQ(ran(env, resolveTypeSynonyms(nested)), want);
  });
}

}  // namespace foundry::synonyms_test
