/*
 * Checks how names and expression trees compare and print, how values are lifted into such trees,
 * and how a quasi-quoter's four entries succeed or fail. A lifted value travels through a
 * computation in some kind K: with QK it is run by ranQ, with IdentityK by runIdentity, and with
 * TraceK its log of effects can be read beside its value. The resulting Exp is then compared with
 * a tree built by hand, so the lifting tests rest on the equality that the Exp tests check first.
 * The tests share helpers but no mutable state, and the Lift specialization for Meters has to
 * stand before the tests that lift one.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <platform/reflect/lift.hpp>

#include "expect_throw.hpp"
#include "quote_trace.hpp"
#include "stack_depth.hpp"

namespace foundry {
namespace lift_test {

using namespace platform;

namespace {

std::string s(const String& x) { return utf8(x); }

// Runs q and hands back its value; a Left is reported with its message as a test failure. EXPECT
// is used because gtest's ASSERT macros return without a value and so do not compile in a function
// that returns one, which means fromRight is still reached after a reported failure.
template <class A>
A ranQ(const Q<A>& q) {
  Either<String, A> r = runQ(q);
  EXPECT_TRUE(r.isRight()) << (r.isLeft() ? s(r.fromLeft()) : "");
  return r.fromRight();
}

Exp intLit(Integer n) { return LitE(IntegerL(std::move(n))); }

}  // namespace

TEST(Name, GlobalNamesCarryNamespacePackageAndModule) {
  // The suffix of the maker selects the namespace: _d gives a data name here, while _tc below
  // gives a different name from the same three strings.
  Name d = mkNameG_d(U"decinum", U"Data.Scientific", U"Scientific");
  EXPECT_EQ(d.nameBase(), U"Scientific");
  EXPECT_EQ(d.nameModule(), String(U"Data.Scientific"));
  EXPECT_EQ(d.namePackage(), String(U"decinum"));
  EXPECT_EQ(d.nameSpace(), NameSpace::DataName);
  // The same spelling in another namespace or package is another name.
  EXPECT_NE(d, mkNameG_tc(U"decinum", U"Data.Scientific", U"Scientific"));
  EXPECT_NE(d, mkNameG_d(U"other", U"Data.Scientific", U"Scientific"));
  EXPECT_NE(d, mkName(U"Scientific"));
  // A name made from bare text has no module, and asking for it gives nullopt instead of an empty
  // string.
  EXPECT_EQ(mkName(U"x").nameModule(), std::nullopt);
  EXPECT_EQ(s(show(d)), "Data.Scientific.Scientific");
}

TEST(Exp, DisplaysInConstructorForm) {
  Name con = mkNameG_d(U"decinum", U"Data.Scientific", U"Scientific");
  Name ty = mkNameG_tc(U"p", U"M", U"T");
  struct Case {
    Exp e;
    const char* text;
  };
  // The rows pin where parentheses go: a negative number gets its own pair, as in IntegerL (-2),
  // and so does a compound argument, while list items stand between commas without any.
  const Case cases[] = {
      {ConE(con), "ConE Data.Scientific.Scientific"},
      {intLit(-2), "LitE (IntegerL (-2))"},
      {AppE(AppE(ConE(con), intLit(150)), intLit(-2)),
       "AppE (AppE (ConE Data.Scientific.Scientific) (LitE (IntegerL 150))) (LitE (IntegerL "
       "(-2)))"},
      {SigE(AppE(VarE(mkNameG_v(U"p", U"M", U"pack")), ListE({intLit(1), intLit(2)})), ConT(ty)),
       "SigE (AppE (VarE M.pack) (ListE [LitE (IntegerL 1),LitE (IntegerL 2)])) (ConT M.T)"},
      {ListE({}), "ListE []"},
      {LitE(StringL(U"a\"b")), "LitE (StringL \"a\\\"b\")"},
      {LitE(StringPrimL({97, 0, 255})), "LitE (StringPrimL [97,0,255])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(s(show(c.e)), c.text);
  }
  EXPECT_EQ(s(show(AppT(ConT(ty), ConT(ty)))), "AppT (ConT M.T) (ConT M.T)");
  EXPECT_EQ(s(show(ConP(con, {WildP(), LitP(IntegerL(3)), VarP(mkName(U"x"))}))),
            "ConP Data.Scientific.Scientific [WildP,LitP (IntegerL 3),VarP x]");
  EXPECT_EQ(s(show(ValD(VarP(mkName(U"x")), intLit(1)))), "ValD (VarP x) (LitE (IntegerL 1))");
}

TEST(Exp, ComparesByStructure) {
  Name f = mkName(U"f");
  EXPECT_EQ(AppE(VarE(f), intLit(1)), AppE(VarE(f), intLit(1)));
  EXPECT_NE(AppE(VarE(f), intLit(1)), AppE(VarE(f), intLit(2)));
  // The same name in a different constructor makes a different expression, so equality has to look
  // at the constructor before the contents.
  EXPECT_NE(VarE(f), ConE(f));
  EXPECT_NE(ListE({intLit(1)}), ListE({intLit(1), intLit(1)}));
  EXPECT_NE(LitE(StringL(U"a")), LitE(StringPrimL({97})));
  EXPECT_NE(SigE(VarE(f), ConT(f)), SigE(VarE(f), AppT(ConT(f), ConT(f))));
}

TEST(Exp, DeepTreesCompareDisplayAndDieInConstantStack) {
  auto build = [] {
    Exp e = intLit(0);
    // The old tree becomes the argument of the new application, so the nesting grows by one level
    // per round, down the right side, to a depth of 100000.
    for (int i = 0; i < 100000; ++i) e = AppE(VarE(mkName(U"f")), e);
    return e;
  };
  // Both trees are built, compared, printed and destroyed inside this call, so a step that
  // recursed once per level would exhaust the small stack.
  platform::testing::onSmallStack([&] {
    Exp a = build();
    Exp b = build();
    EXPECT_EQ(a, b);
    String text;
    Show<Exp>::showsPrec(0, a, text);
    // Each level adds the 15 characters "AppE (VarE f) (" and one closing parenthesis, and the
    // innermost literal adds 17, so the length is 100000 * 15 + 17 + 100000 = 1600017.
    EXPECT_EQ(text.size(), 100000 * std::u32string_view(U"AppE (VarE f) (").size() +
                               std::u32string_view(U"LitE (IntegerL 0)").size() + 100000);
  });
}

TEST(Lift, IntegersBecomeIntegerLiteralsOfTheirValue) {
  // Computed in Integer, which does not wrap: 2^64 - 1 is the largest Word64, and a lift that
  // passed through a signed 64-bit type would give -1 instead.
  const Integer two64m1 = (Integer(1) << 64) - Integer(1);
  EXPECT_EQ(ranQ(lift<QK>(std::numeric_limits<Word64>::max())), intLit(two64m1));
  EXPECT_EQ(s(show(ranQ(lift<QK>(std::numeric_limits<Word64>::max())))),
            "LitE (IntegerL 18446744073709551615)");
  EXPECT_EQ(ranQ(lift<QK>(Word64(1) << 63)), intLit(Integer(1) << 63));
  // The minus is applied to an Integer, because 2^63 itself does not fit in a signed 64-bit number
  // and could not be negated there.
  EXPECT_EQ(ranQ(lift<QK>(std::numeric_limits<Int>::min())), intLit(-(Integer(1) << 63)));
  EXPECT_EQ(ranQ(lift<QK>(Word8(255))), intLit(255));
  EXPECT_EQ(ranQ(lift<QK>(Word16(65535))), intLit(65535));
  EXPECT_EQ(ranQ(lift<QK>(Int8(-128))), intLit(-128));
  Integer big = Integer::fromString("-123456789012345678901234567890");
  EXPECT_EQ(runIdentity(lift<IdentityK>(big)), intLit(big));
}

TEST(Lift, TypedLiftingHoldsTheSameExpression) {
  Code<QK, Word64> c = liftTyped<QK>(std::numeric_limits<Word64>::max());
  // Dropping the type from typed code must leave the tree that plain lifting makes, so the two
  // routes are compared with each other as well as with the literal below.
  EXPECT_EQ(ranQ(unTypeCode(c)), ranQ(lift<QK>(std::numeric_limits<Word64>::max())));
  EXPECT_EQ(ranQ(c.examineCode()).unType, intLit((Integer(1) << 64) - Integer(1)));
  Code<IdentityK, Int> i = liftTyped<IdentityK>(Int(-2));
  EXPECT_EQ(runIdentity(i.examineCode()).unType, intLit(-2));
}

TEST(Lift, CodeCombinatorsKeepTheOrderOfEffects) {
  using platform::testing::TraceK;
  auto seven = liftTyped<TraceK>(Int(7));
  auto three = lift<TraceK>(Int(3));
  // The computation first, then the code made from its value.
  auto bound = bindCode(three, [](const Exp& e) {
    return unsafeCodeCoerce<Int>(pure<platform::testing::TraceK>(AppE(e, e)));
  });
  auto b = bound.examineCode();
  EXPECT_EQ(b.value.unType, AppE(intLit(3), intLit(3)));
  // The log has the literal from running three, then the application made in the continuation.
  // Running the parts the other way round would swap the entries.
  EXPECT_EQ(b.log, (std::vector<Exp>{intLit(3), AppE(intLit(3), intLit(3))}));
  auto after = bindCode_(three, seven).examineCode();
  EXPECT_EQ(after.value.unType, intLit(7));
  // bindCode_ ignores the value 3 but keeps its effect, so 3 is still logged ahead of 7.
  EXPECT_EQ(after.log, (std::vector<Exp>{intLit(3), intLit(7)}));
  EXPECT_EQ(joinCode(pure<TraceK>(seven)).examineCode().value.unType, intLit(7));
  EXPECT_EQ(liftCode(seven.examineCode()).examineCode().value, seven.examineCode().value);
  EXPECT_EQ(unTypeQ(seven.examineCode()).value, intLit(7));
  // The tree was lifted from an Int and is relabelled as Word8: the coercion changes the static
  // type and leaves the expression alone.
  EXPECT_EQ(unsafeTExpCoerce<Word8>(three).value, TExp<Word8>{intLit(3)});
  EXPECT_EQ(ranQ(liftString<QK>(U"hi")), LitE(StringL(U"hi")));
}

TEST(Lift, ListsBecomeListExpressionsInOrder) {
  std::vector<Word8> bytes{0x61, 0x00, 0xFF};
  EXPECT_EQ(ranQ(lift<QK>(bytes)), ListE({intLit(0x61), intLit(0), intLit(0xFF)}));
  EXPECT_EQ(ranQ(lift<QK>(std::vector<Word8>{})), ListE({}));
  // An inner list is lifted by the same rule as the outer one, and an empty inner list keeps its
  // place as ListE [].
  EXPECT_EQ(runIdentity(lift<IdentityK>(std::vector<std::vector<Int>>{{1}, {}})),
            ListE({ListE({intLit(1)}), ListE({})}));
}

TEST(Lift, ListElementsAreProducedInOrderBeforeTheList) {
  auto t = lift<platform::testing::TraceK>(std::vector<Word8>{1, 2});
  // The elements log themselves first, left to right, and the finished list last: 1, then 2, then
  // [1,2].
  EXPECT_EQ(t.log, (std::vector<Exp>{intLit(1), intLit(2), ListE({intLit(1), intLit(2)})}));
}

TEST(Lift, LongListsLiftInConstantStack) {
  std::vector<Word8> bytes(50000, 7);
  // Running the lift, reading the result and destroying the 50000-element list all happen on the
  // small stack, so none of them may use a stack frame per element.
  platform::testing::onSmallStack([&] {
    Exp e = ranQ(lift<QK>(bytes));
    const auto& list = std::get<Exp::List>(e.form());
    ASSERT_EQ(list.items.size(), bytes.size());
    EXPECT_EQ(list.items.back(), intLit(7));
  });
}

// A user type: lifting given as typed code only, plain lifting supplied by the front door.
struct Meters {
  Int value;
};

}  // namespace lift_test

// An explicit specialization must be declared in a namespace enclosing the template, which is why
// lift_test is closed here and reopened afterwards. It must also come before the first use that
// would instantiate Lift for Meters.
template <>
struct platform::Lift<lift_test::Meters> {
  using Meters = lift_test::Meters;
  template <class K>
  static Code<K, Meters> liftTyped(const Meters& m) {
    // Lifts the inner Int first, then wraps its tree in the constructor, so Meters{3} becomes AppE
    // (ConE Units.Meters) (LitE (IntegerL 3)). The coercion asserts the type Meters, so the name
    // and the argument built here have to match it by hand.
    return unsafeCodeCoerce<Meters>(bind(platform::lift<K>(m.value), [](const Exp& v) {
      return pure<K>(AppE(ConE(mkNameG_d(U"tests", U"Units", U"Meters")), v));
    }));
  }
};

namespace lift_test {

TEST(Lift, EitherOperationSuppliesTheOther) {
  EXPECT_EQ(s(show(ranQ(lift<QK>(Meters{3})))), "AppE (ConE Units.Meters) (LitE (IntegerL 3))");
  EXPECT_EQ(ranQ(lift<QK>(std::vector<Meters>{{1}})),
            ListE({AppE(ConE(mkNameG_d(U"tests", U"Units", U"Meters")), intLit(1))}));
}

TEST(QuasiQuoter, EntriesRunInQAndFailWithTheirMessages) {
  auto exprOnly = [](const char32_t* what) {
    return String(U"illegal literal (allowed as expression only, used as ") + what + U")";
  };
  // The entries are given in the order expression, pattern, type, declarations, and only the first
  // accepts input; the other three fail whatever the text is.
  QuasiQuoter digits{
      [](const String& text) -> Q<Exp> {
        // Empty text is answered here so that it fails inside Q with this message and never
        // reaches the number parser.
        if (text.empty()) return fail<QK, Exp>(U"no digits");
        return lift<QK>(Integer::fromString(utf8(text)));
      },
      [=](const String&) { return fail<QK, Pat>(exprOnly(U"a pattern")); },
      [=](const String&) { return fail<QK, Type>(exprOnly(U"a type")); },
      [=](const String&) { return fail<QK, std::vector<Dec>>(exprOnly(U"a declaration")); },
  };
  EXPECT_EQ(ranQ(digits.quoteExp(U"42")), intLit(42));
  // Generic because the four entries yield computations of different result types; a success
  // becomes the text "no failure", which then shows up as a mismatch.
  auto message = [](const auto& q) {
    auto r = runQ(q);
    return r.isLeft() ? s(r.fromLeft()) : std::string("no failure");
  };
  EXPECT_EQ(message(digits.quoteExp(U"")), "no digits");
  EXPECT_EQ(message(digits.quotePat(U"1")),
            "illegal literal (allowed as expression only, used as a pattern)");
  EXPECT_EQ(message(digits.quoteType(U"1")),
            "illegal literal (allowed as expression only, used as a type)");
  EXPECT_EQ(message(digits.quoteDec(U"1")),
            "illegal literal (allowed as expression only, used as a declaration)");
  // A failure ends the computation: later steps do not run.
  bool ran = false;
  auto later = bind(digits.quoteExp(U""), [&ran](const Exp& e) {
    ran = true;
    return pure<QK>(e);
  });
  // The check of ran below means something only because message has run the computation by then;
  // building it with bind proves nothing about the continuation.
  EXPECT_EQ(message(later), "no digits");
  EXPECT_FALSE(ran);
}

}  // namespace lift_test
}  // namespace foundry
