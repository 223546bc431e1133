/*
 * Checks that generic traversals take a Scientific apart and rebuild it field by field, and that
 * lifting turns one into an expression tree that constructs it again. The traversal tests share
 * the value 15e-1 and a few generic lambdas, which receive the coefficient as an Integer and the
 * exponent as an Int, so a result shows which fields were visited and in what order. The lifting
 * tests compare the tree with one built by hand, evaluate it back to a value, and trace the order
 * in which its pieces are made. Rebuilt values are compared with sameRep, because == would accept
 * a normalised copy.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <platform/control/identity.hpp>
#include <platform/reflect/q.hpp>

#include "Data/Scientific.hpp"
#include "expect_throw.hpp"
#include "quote_trace.hpp"
#include "sci.hpp"

namespace foundry::scientific_reflect_test {

using data_scientific::Scientific;
using platform::Exp;
using platform::Int;
using platform::Integer;
using platform::String;
using sci::S;
using sci::sameRep;

namespace {

// A query that tells the fields apart: "I" and the coefficient, "i" and the exponent.
String describe(const Integer& n) { return U"I" + platform::show(n); }
// The two overloads differ in the letter they put in front, so a field passed on with the wrong
// type changes the text even when its number is right.
String describe(Int n) { return U"i" + platform::show(n); }
// An overload set cannot be passed as an argument by itself. The generic lambda wraps it, and the
// overload is picked anew for each field type.
auto f = [](const auto& d) { return describe(d); };

// Monadic maps: succeed on the coefficient only, on both, or on neither, adding one.
auto onIntegers = [](const auto& d) -> std::optional<std::decay_t<decltype(d)>> {
  // Chosen at compile time from the field's type: the coefficient 15 gives 16, while the Int
  // exponent gives an empty result.
  if constexpr (std::is_same_v<std::decay_t<decltype(d)>, Integer>)
    return d + Integer(1);
  else
    return std::nullopt;
};
auto onBoth = [](const auto& d) { return std::optional(d + 1); };
// The return type has to be spelled out, since nullopt alone does not say which optional is meant.
auto onNeither = [](const auto& d) -> std::optional<std::decay_t<decltype(d)>> {
  return std::nullopt;
};

// Both fields are non-zero and differ from each other, so swapped or skipped fields show up in the
// results.
const Scientific x = S(15, -1);

}  // namespace

TEST(ScientificData, DescribesItsOneConstructor) {
  // The description depends on the constructor and not on the field values: it is taken from 7e3
  // here, and the data type is taken from 0e0, yet the two refer to each other. The constructor
  // index counts from 1.
  platform::Constr c = platform::toConstr(S(7, 3));
  EXPECT_EQ(platform::showConstr(c), U"Scientific");
  EXPECT_EQ(platform::constrFields(c), (std::vector<String>{U"coefficient", U"base10Exponent"}));
  EXPECT_EQ(platform::constrIndex(c), 1);
  EXPECT_EQ(platform::constrFixity(c), platform::Fixity::Prefix);
  platform::DataType t = platform::dataTypeOf(S(0, 0));
  EXPECT_EQ(platform::dataTypeName(t), U"Data.Scientific.Scientific");
  std::vector<platform::Constr> cs = platform::dataTypeConstrs(t);
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0], c);
  // The constructor refers back to the data type, which lists it.
  EXPECT_EQ(platform::dataTypeName(platform::constrType(c)), U"Data.Scientific.Scientific");
  EXPECT_EQ(platform::dataTypeConstrs(platform::constrType(c))[0], c);
  // These casts apply to types with one or two type parameters. Scientific has none, so the answer
  // is empty and the 0 from the lambda does not appear.
  EXPECT_EQ((platform::dataCast1<std::optional<Int>, Scientific>([](auto) { return 0; })),
            std::nullopt);
  EXPECT_EQ((platform::dataCast2<std::optional<Int>, Scientific>([](auto) { return 0; })),
            std::nullopt);
}

TEST(ScientificData, FoldsAndQueriesTheCoefficientFirst) {
  // The second function turns the constructor into the starting accumulator, here "z". The first
  // is then called once for each field, from left to right, with the accumulator so far.
  std::vector<String> folded = platform::gfoldl(
      [](std::vector<String> acc, const auto& d) {
        acc.push_back(describe(d));
        return acc;
      },
      [](const auto&) { return std::vector<String>{U"z"}; }, x);
  EXPECT_EQ(folded, (std::vector<String>{U"z", U"I15", U"i-1"}));
  // gfoldl hands the constructor over in curried form: it rebuilds the value as stored.
  Scientific rebuilt = platform::gfoldl([](const auto& c, const auto& d) { return c(d); },
                                        [](const auto& con) { return con; }, S(150, -2));
  // Going through normalisation would have given 15e-1, which equals 150e-2 but is not stored
  // alike.
  EXPECT_TRUE(sameRep(rebuilt, S(150, -2)));

  EXPECT_EQ(platform::gmapQ<String>(f, x), (std::vector<String>{U"I15", U"i-1"}));
  // Field positions count from 0, unlike the constructor index: 0 is the coefficient and 1 the
  // exponent. Positions past either end, such as 2 and -1, throw.
  EXPECT_EQ(platform::gmapQi<String>(0, f, x), U"I15");
  EXPECT_EQ(platform::gmapQi<String>(1, f, x), U"i-1");
  EXPECT_THROW_TEXT(platform::gmapQi<String>(2, f, x), platform::ErrorCall,
                    U"Maybe.fromJust: Nothing");
  EXPECT_THROW_TEXT(platform::gmapQi<String>(-1, f, x), platform::ErrorCall,
                    U"Maybe.fromJust: Nothing");
  // Joining with parentheses is not associative, so the nesting shows the direction of the fold:
  // gmapQl starts from "r" at the left, gmapQr ends with it at the right.
  auto o = [](const String& a, const String& b) { return U"(" + a + U" " + b + U")"; };
  EXPECT_EQ(platform::gmapQl(o, String(U"r"), f, x), U"((r I15) i-1)");
  EXPECT_EQ(platform::gmapQr(o, String(U"r"), f, x), U"(I15 (i-1 r))");
}

TEST(ScientificData, TransformsAndBuildsWithoutNormalising) {
  // Both fields go up by one, 15 to 16 and -1 to 0. The identity map must keep 1200e-2 as it is,
  // not turn it into 12e0.
  EXPECT_TRUE(sameRep(platform::gmapT([](const auto& d) { return d + 1; }, x), S(16, 0)));
  EXPECT_TRUE(sameRep(platform::gmapT([](const auto& d) { return d; }, S(1200, -2)), S(1200, -2)));
  // There is no value to read while building, so each field is requested through a proxy of its
  // type. The curried constructor c is applied to 7 for the Integer field and to 3 for the other.
  auto supply = [](auto c, auto p) {
    if constexpr (std::is_same_v<decltype(p), platform::Proxy<Integer>>)
      return c(Integer(7));
    else
      return c(Int{3});
  };
  // The constructor taken from x only says what to build. Its fields 15 and -1 play no part in the
  // result 7e3.
  Scientific built =
      platform::gunfold<Scientific>(supply, [](auto con) { return con; }, platform::toConstr(x));
  EXPECT_TRUE(sameRep(built, S(7, 3)));
}

TEST(ScientificData, MonadicMapsRunTheFieldsInOrder) {
  std::optional<Scientific> m = platform::gmapM<platform::MaybeK>(onBoth, x);
  ASSERT_TRUE(m.has_value());
  EXPECT_TRUE(sameRep(*m, S(16, 0)));
  // One field without a result empties the whole, unlike gmapMp and gmapMo in the next test.
  EXPECT_EQ(platform::gmapM<platform::MaybeK>(onIntegers, x), std::nullopt);
  // The coefficient's effects come first: its alternatives vary slowest.
  auto twoWays = [](const auto& d) { return std::vector{d, d + 1}; };
  // Two alternatives for each of two fields give 2 x 2 = 4 values.
  std::vector<Scientific> all = platform::gmapM<platform::ListK>(twoWays, x);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_TRUE(sameRep(all[0], S(15, -1)));
  EXPECT_TRUE(sameRep(all[1], S(15, 0)));
  EXPECT_TRUE(sameRep(all[2], S(16, -1)));
  EXPECT_TRUE(sameRep(all[3], S(16, 0)));
}

TEST(ScientificData, MpTransformsEverySucceedingFieldAndMoOnlyTheFirst) {
  using platform::gmapMo;
  using platform::gmapMp;
  using platform::MaybeK;
  struct Case {
    const char* name;
    std::optional<Scientific> got;
    std::optional<Scientific> want;
  };
  // With gmapMp a field on which the function fails keeps its old value, and the whole fails only
  // if no field succeeded. With gmapMo the first success ends the work: when both could change,
  // 15e-1 becomes 16e-1 and not 16e0.
  const Case cases[] = {
      {"gmapMp, coefficient only", gmapMp<MaybeK>(onIntegers, x), S(16, -1)},
      {"gmapMo, coefficient only", gmapMo<MaybeK>(onIntegers, x), S(16, -1)},
      {"gmapMp, both", gmapMp<MaybeK>(onBoth, x), S(16, 0)},
      {"gmapMo, both", gmapMo<MaybeK>(onBoth, x), S(16, -1)},
      {"gmapMp, neither", gmapMp<MaybeK>(onNeither, x), std::nullopt},
      {"gmapMo, neither", gmapMo<MaybeK>(onNeither, x), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This has to be an ASSERT: below, want is dereferenced on the strength of got alone.
    ASSERT_EQ(c.got.has_value(), c.want.has_value());
    if (c.got) {
      EXPECT_TRUE(sameRep(*c.got, *c.want));
    }
  }

  // In the list monad failure is one alternative among others. gmapMo yields a value for each
  // single changed field; gmapMp yields both changed, then the coefficient only, then the exponent
  // only. The alternative with nothing changed is dropped, which leaves three values and not four.
  auto listBoth = [](const auto& d) { return std::vector{d + 1}; };
  std::vector<Scientific> mo = gmapMo<platform::ListK>(listBoth, x);
  ASSERT_EQ(mo.size(), 2u);
  EXPECT_TRUE(sameRep(mo[0], S(16, -1)));  // only the coefficient
  EXPECT_TRUE(sameRep(mo[1], S(15, 0)));   // only the exponent
  std::vector<Scientific> mp = gmapMp<platform::ListK>(listBoth, x);
  ASSERT_EQ(mp.size(), 3u);
  EXPECT_TRUE(sameRep(mp[0], S(16, 0)));
  EXPECT_TRUE(sameRep(mp[1], S(16, -1)));
  EXPECT_TRUE(sameRep(mp[2], S(15, 0)));
  auto listNone = [](const auto& d) { return std::vector<std::decay_t<decltype(d)>>{}; };
  EXPECT_TRUE(gmapMp<platform::ListK>(listNone, x).empty());
  EXPECT_TRUE(gmapMo<platform::ListK>(listNone, x).empty());
}

namespace {

// Runs the lifting in the quotation monad and takes out the finished tree. The typed and
// identity-monad tests use this result as their reference.
Exp lifted(const Scientific& s) {
  auto r = platform::runQ(platform::lift<platform::QK>(s));
  EXPECT_TRUE(r.isRight());
  return r.fromRight();
}

// Evaluates the tree a lifting builds, as the generated code would: the constructor applied to
// two integer literals.
std::optional<Scientific> evaluate(const Exp& e) {
  // Application is curried, so the tree is nested to the left: the outer node holds the exponent,
  // and its function part holds the constructor applied to the coefficient. A tree of any other
  // shape gives an empty result. The pointers refer into e.
  const auto* outer = std::get_if<Exp::App>(&e.form());
  if (outer == nullptr) return std::nullopt;
  const auto* inner = std::get_if<Exp::App>(&outer->fun.form());
  const auto* exponent = std::get_if<Exp::Literal>(&outer->arg.form());
  if (inner == nullptr || exponent == nullptr) return std::nullopt;
  const auto* con = std::get_if<Exp::Con>(&inner->fun.form());
  const auto* coefficient = std::get_if<Exp::Literal>(&inner->arg.form());
  if (con == nullptr || coefficient == nullptr) return std::nullopt;
  // The name is compared with its package and module, so a constructor that merely shares the last
  // part is refused.
  if (con->name != platform::mkNameG_d(U"decinum", U"Data.Scientific", U"Scientific")) {
    return std::nullopt;
  }
  auto c = coefficient->lit.integer();
  auto n = exponent->lit.integer();
  if (!c || !n) return std::nullopt;
  // The exponent literal is an unbounded integer in the tree and has to be narrowed back to the
  // machine type.
  return Scientific(*c, n->toInt());
}

}  // namespace

TEST(ScientificLift, BuildsTheConstructorAppliedToTheStoredFields) {
  using platform::AppE;
  using platform::ConE;
  using platform::IntegerL;
  using platform::LitE;
  Exp want = AppE(AppE(ConE(platform::mkNameG_d(U"decinum", U"Data.Scientific", U"Scientific")),
                       LitE(IntegerL(150))),
                  LitE(IntegerL(-2)));
  EXPECT_EQ(lifted(S(150, -2)), want);
  EXPECT_EQ(platform::utf8(platform::show(lifted(S(150, -2)))),
            "AppE (AppE (ConE Data.Scientific.Scientific) (LitE (IntegerL 150))) "
            "(LitE (IntegerL (-2)))");
  // 150e-2 and 15e-1 are equal numbers, but each lifts as stored.
  EXPECT_NE(lifted(S(15, -1)), want);

  // The rows cover trailing zeros, a negative coefficient, the lowest exponent and a coefficient
  // beyond 64 bits.
  const Scientific rows[] = {S(1200, -2), S(-7, 0), S(3, std::numeric_limits<Int>::min()),
                             sci::Sd("-123456789012345678901234567890", 40)};
  for (const Scientific& s : rows) {
    SCOPED_TRACE(s.coefficient().toString());
    std::optional<Scientific> back = evaluate(lifted(s));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(sameRep(*back, s));
  }
}

TEST(ScientificLift, TypedLiftingHoldsTheSameTree) {
  for (const Scientific& s : {S(150, -2), S(-1, 9)}) {
    // Typed code wraps an action: examineCode gives the action, running it gives a typed
    // expression, and unType takes the type off. The tree must equal the untyped one, in the
    // quotation monad and in the identity monad alike.
    auto code = platform::liftTyped<platform::QK>(s);
    auto r = platform::runQ(code.examineCode());
    ASSERT_TRUE(r.isRight());
    EXPECT_EQ(r.fromRight().unType, lifted(s));
    EXPECT_EQ(platform::runIdentity(platform::lift<platform::IdentityK>(s)), lifted(s));
    EXPECT_EQ(
        platform::runIdentity(platform::liftTyped<platform::IdentityK>(s).examineCode()).unType,
        lifted(s));
  }
}

TEST(ScientificLift, ProducesItsPiecesInOrder) {
  using platform::AppE;
  using platform::LitE;
  using platform::testing::TraceK;
  Exp con = platform::ConE(platform::mkNameG_d(U"decinum", U"Data.Scientific", U"Scientific"));
  Exp c = LitE(platform::IntegerL(150));
  Exp e = LitE(platform::IntegerL(-2));
  // The constructor, the coefficient, the partial application, the exponent, the whole.
  EXPECT_EQ(platform::lift<TraceK>(S(150, -2)).log,
            (std::vector<Exp>{con, c, AppE(con, c), e, AppE(AppE(con, c), e)}));
  // Typed: each literal comes from the typed lifting and is taken back to its expression.
  EXPECT_EQ(platform::liftTyped<TraceK>(S(150, -2)).examineCode().log,
            (std::vector<Exp>{con, c, c, AppE(con, c), e, e, AppE(AppE(con, c), e)}));
}

}  // namespace foundry::scientific_reflect_test
