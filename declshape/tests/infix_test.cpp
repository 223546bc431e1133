/*
 * Checks how resolveInfixT regroups types written as operator chains into ordinary applications,
 * using the fixities that an Environment answers. The short builders make the two sides of a
 * comparison: u and pu build unsettled chains, op and pop the grouping wanted. The tests hand the
 * computation and an Environment to ran for its result or to failure for its message, and the
 * Environment also counts fixity lookups. After grouping and errors come the lookup counts, the
 * display of fixities, and chains too long for one stack frame per operator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::infix_test {

using namespace language_quillon_kiln_datatype;
using namespace declshape_fixture;
using platform::FixityDirection;
using platform::OperatorFixity;
using platform::ParensT;
using platform::PromotedUInfixT;
using platform::UInfixT;

namespace {
const Type a = var(U"a");
const Type b = var(U"b");
const Type c = var(U"c");
const Type d = var(U"d");

// The settled form: the operator constructor applied to both operands, so the nesting of calls is
// the grouping itself.
Type op(const char32_t* o, Type l, Type r) { return app(con(o), std::move(l), std::move(r)); }
Type pop(const char32_t* o, Type l, Type r) {
  return app(platform::PromotedT(n(o)), std::move(l), std::move(r));
}
// An unsettled node. Nesting these calls only tells how the chain was written: u(a, +, u(b, +, c))
// still resolves to (a + b) + c. Wrapping an operand in ParensT is what keeps it whole.
Type u(Type l, const char32_t* o, Type r) { return UInfixT(std::move(l), n(o), std::move(r)); }
Type pu(Type l, const char32_t* o, Type r) { return PromotedUInfixT(std::move(l), n(o), std::move(r)); }
}  // namespace

TEST(ResolveInfixT, GroupsChainsByFixity) {
  struct Case {
    const char* what;
    Type in;
    Type out;
  };
  // In the row that mixes heads, + binds tighter than the infixr 5 of :|, so a + b is reduced
  // first and becomes the left operand of the promoted operator. Parentheses steer the grouping
  // and are then dropped from the result, also inside kinds, contexts and signatures.
  const Case cases[] = {
      {"left-associative", u(u(a, U"+", b), U"+", c), op(U"+", op(U"+", a, b), c)},
      {"the chain, however written", u(a, U"+", u(b, U"+", c)), op(U"+", op(U"+", a, b), c)},
      {"right-associative", u(u(a, U"^", b), U"^", c), op(U"^", a, op(U"^", b, c))},
      {"tighter on the right", u(a, U"+", u(b, U"*", c)), op(U"+", a, op(U"*", b, c))},
      {"tighter on the left", u(u(a, U"*", b), U"+", c), op(U"+", op(U"*", a, b), c)},
      {"undeclared and unknown operators are infixl 9", u(u(a, U"?", b), U"%", c),
       op(U"%", op(U"?", a, b), c)},
      {"promoted operators", pu(a, U":|", pu(b, U":|", c)), pop(U":|", a, pop(U":|", b, c))},
      {"each operator keeps its own head", u(a, U"+", pu(b, U":|", c)), pop(U":|", op(U"+", a, b), c)},
      {"a parenthesised chain is one operand", u(ParensT(u(a, U"+", b)), U"*", c),
       op(U"*", op(U"+", a, b), c)},
      {"parentheses at every depth", app(ParensT(ParensT(con(U"Maybe"))), ParensT(a)), app(con(U"Maybe"), a)},
      {"settled operators need no fixity", platform::InfixT(a, n(U"=="), platform::PromotedInfixT(b, n(U"=="), c)),
       op(U"==", a, pop(U"==", b, c))},
      {"quantifiers: kinds, context, body",
       platform::ForallT({writtenKinded(U"a", ParensT(platform::StarT())), written(U"b")}, {u(a, U"+", b)}, ParensT(a)),
       platform::ForallT({writtenKinded(U"a", platform::StarT()), written(U"b")}, {op(U"+", a, b)}, a)},
      {"signatures, kind applications, implicit parameters",
       platform::SigT(platform::AppKindT(ParensT(a), ParensT(b)), platform::ImplicitParamT(U"x", ParensT(c))),
       platform::SigT(platform::AppKindT(a, b), platform::ImplicitParamT(U"x", c))},
      {"other forms stay", app(platform::LitT(platform::NumTyLit(1)), platform::ForallVisT({plain(U"a")}, a)),
       app(platform::LitT(platform::NumTyLit(1)), platform::ForallVisT({plain(U"a")}, a))},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // A new Environment for each row keeps lookups and declarations apart. Both sides are compared
    // as displayed text, so a failing row prints the two groupings.
    Environment env;
    EXPECT_EQ(shown(ran(env, resolveInfixT(t.in))), shown(t.out));
  }
}

// Each incoming operator is compared with every entry that comes to the top of the stack until
// it is pushed. (Comparing it with the first top only grouped this chain as
// x1 + ((x2 * x3) + x4).)
TEST(ResolveInfixT, RepeatsTheComparisonAfterEachReduction) {
  Environment env;
  const Type x1 = var(U"x1");
  const Type x2 = var(U"x2");
  const Type x3 = var(U"x3");
  const Type x4 = var(U"x4");
  // When the second + arrives, * is on top and reduces to x2 * x3. That uncovers the first +,
  // which has the same level and is left-associative, so it reduces as well before the second + is
  // pushed.
  Type chain = u(u(u(x1, U"+", x2), U"*", x3), U"+", x4);
  EXPECT_EQ(shown(ran(env, resolveInfixT(chain))), shown(op(U"+", op(U"+", x1, op(U"*", x2, x3)), x4)));
  // The conflict with an entry below the reduced one is found too.
  EXPECT_EQ(failure(env, resolveInfixT(u(u(u(a, U"==", b), U"*", c), U"==", d))),
            "Precedence parsing error: cannot mix \u2018==\u2019 [infix 4] and \u2018==\u2019 [infix 4] in "
            "the same infix type expression");
}

TEST(ResolveInfixT, PrecedenceErrors) {
  Environment env;
  // Two non-associative operators of one level allow neither grouping, so the chain fails instead
  // of picking a side. The message gives both operators with their fixities, the left one first.
  EXPECT_EQ(failure(env, resolveInfixT(u(u(a, U"==", b), U"==", c))),
            "Precedence parsing error: cannot mix \u2018==\u2019 [infix 4] and \u2018==\u2019 [infix 4] in "
            "the same infix type expression");
  // Equal levels, opposite directions.
  env.defineFixity(n(U"<+"), {5, FixityDirection::InfixL});
  EXPECT_EQ(failure(env, resolveInfixT(u(u(a, U":|", b), U"<+", c))),
            "Precedence parsing error: cannot mix \u2018:|\u2019 [infixr 5] and \u2018<+\u2019 [infixl 5] in "
            "the same infix type expression");
  // A global operator is named by its base text.
  env.defineFixity(platform::mkNameG_tc(U"p", U"M", U"=="), {4, FixityDirection::InfixN});
  // The global name and the plain name are looked up separately, which is why the global one
  // needed its own fixity above; in the message they look the same.
  Type g = UInfixT(UInfixT(a, platform::mkNameG_tc(U"p", U"M", U"=="), b), n(U"=="), c);
  EXPECT_EQ(failure(env, resolveInfixT(g)),
            "Precedence parsing error: cannot mix \u2018==\u2019 [infix 4] and \u2018==\u2019 [infix 4] in "
            "the same infix type expression");
  // The failure can be recovered from.
  EXPECT_EQ(ran(env, platform::recover(platform::pure<platform::QK>(a), resolveInfixT(u(u(a, U"==", b), U"==", c)))),
            a);
}

TEST(ResolveInfixT, OneFixityQueryPerOperatorOccurrence) {
  Environment env;
  (void)ran(env, resolveInfixT(u(u(a, U"+", b), U"+", u(c, U"*", d))));
  // Two + and one * make three lookups: the second + is asked for again and not remembered from
  // the first.
  EXPECT_EQ(env.fixityQueries, 3);
  // The counter adds up over runs, so it is cleared before the next measurement.
  env.fixityQueries = 0;
  (void)ran(env, resolveInfixT(platform::InfixT(a, n(U"+"), b)));
  // InfixT is already grouped, so resolving it has no reason to ask for a fixity.
  EXPECT_EQ(env.fixityQueries, 0);
}

TEST(Fixities, LookUpAndDisplay) {
  Environment env;
  using Found = std::optional<OperatorFixity>;
  EXPECT_EQ(ran(env, reifyFixityCompat(n(U"^"))), Found(OperatorFixity{8, FixityDirection::InfixR}));
  // A known operator without a declaration answers with the default, while the unknown one below
  // answers with nothing. Resolution treats both as infixl 9.
  EXPECT_EQ(ran(env, reifyFixityCompat(n(U"?"))), Found(platform::defaultFixity));
  EXPECT_EQ(ran(env, reifyFixityCompat(n(U"%"))), Found());
  EXPECT_EQ(s(showFixity(platform::defaultFixity)), "infixl 9");
  EXPECT_EQ(s(showFixity({-1, FixityDirection::InfixN})), "infix -1");
  EXPECT_EQ(s(showFixity({5, FixityDirection::InfixR})), "infixr 5");
  EXPECT_EQ(s(showFixityDirection(FixityDirection::InfixN)), "infix");
  EXPECT_EQ(s(showFixityDirection(FixityDirection::InfixL)), "infixl");
  EXPECT_EQ(s(showFixityDirection(FixityDirection::InfixR)), "infixr");
}

TEST(ResolveInfixT, LongChainsInConstantStack) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer enlarges stack frames and makes allocation slower and larger, so the chains
  // are ten times shorter under it.
  constexpr int length = 10000;
#else
  constexpr int length = 100000;
#endif
  // The types are built, resolved, compared and destroyed inside this lambda, so each of those
  // steps has to manage without recursion as deep as the chain.
  platform::testing::onSmallStack([&] {
    Environment env;
    Type left = a;
    Type right = a;
    Type parens = a;
    Type wantLeft = a;
    Type wantRight = a;
    for (int i = 0; i < length; ++i) {
      // Each chain is written the way its operator associates, so the wanted type grows on the
      // same side in the same loop.
      left = u(left, U"+", b);
      right = u(b, U"^", right);
      parens = ParensT(parens);
      wantLeft = op(U"+", wantLeft, b);
      wantRight = op(U"^", b, wantRight);
    }
    // Compares the types themselves, not their text as the table above does, which puts equality
    // under the stack limit too.
    EXPECT_EQ(ran(env, resolveInfixT(left)), wantLeft);
    EXPECT_EQ(ran(env, resolveInfixT(right)), wantRight);
    EXPECT_EQ(ran(env, resolveInfixT(parens)), a);
  });
}

}  // namespace foundry::infix_test
