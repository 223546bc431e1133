/*
 * Builds type syntax trees by hand, prints them and compares the text, so that the printer's
 * choice of parentheses and infix forms is fixed case by case. A second test prints a very deep
 * tree on a small stack to show that the printer's stack use does not grow with depth.
 */
#include <gtest/gtest.h>

#include <string>

#include <platform/reflect/ppr.hpp>
#include <platform/reflect/syntax.hpp>

#include "stack_depth.hpp"

namespace foundry::ppr_test {

using namespace platform;

namespace {
const Name a = mkName(U"a");
const Name b = mkName(U"b");
const Name f = mkName(U"f");
Type var(const Name& n) { return VarT(n); }
Type con(const char32_t* n) { return ConT(mkName(n)); }
// A function type is the arrow applied to two arguments. The printer has to recognise this shape
// to write it infix; with one argument it prints as (->) a.
Type arrow(Type x, Type y) { return AppT(AppT(ArrowT(), std::move(x)), std::move(y)); }
}  // namespace

TEST(Pprint, WritesSourceSyntax) {
  const TyVarBndr<Specificity> sa = PlainTV(a, Specificity::SpecifiedSpec);
  const TyVarBndr<Specificity> sb =
      KindedTV(b, Specificity::SpecifiedSpec, arrow(StarT(), StarT()));
  struct Case {
    Type t;
    const char* text;
  };
  // Parentheses follow the tree: an arrow on the left of an arrow gets them, one on the right does
  // not. InfixT keeps its nesting visible, as in (a + b) `Either` a, while UInfixT prints flat. A
  // tuple constructor given too few arguments stays in prefix form, (,) a.
  const Case cases[] = {
      {AppT(AppT(var(f), var(a)), var(b)), "f a b"},
      {AppT(var(f), AppT(con(U"Maybe"), var(a))), "f (Maybe a)"},
      {arrow(arrow(var(a), var(b)), arrow(var(a), var(b))), "(a -> b) -> a -> b"},
      {AppT(con(U"Maybe"), arrow(var(a), var(b))), "Maybe (a -> b)"},
      {AppT(ListT(), AppT(con(U"Maybe"), var(a))), "[Maybe a]"},
      {AppT(AppT(TupleT(2), var(a)), AppT(ListT(), var(b))), "(a, [b])"},
      {AppT(TupleT(2), var(a)), "(,) a"},
      {TupleT(0), "()"},
      {AppT(AppT(EqualityT(), var(a)), con(U"Int")), "a ~ Int"},
      {SigT(var(a), arrow(StarT(), StarT())), "a :: * -> *"},
      {AppT(var(f), SigT(var(a), StarT())), "f (a :: *)"},
      {ForallT({sa, sb}, {AppT(con(U"Show"), var(a))}, arrow(var(a), AppT(var(b), var(a)))),
       "forall a (b :: * -> *) . Show a => a -> b a"},
      {ForallT({sa}, {AppT(con(U"Eq"), var(a)), AppT(con(U"Ord"), var(a))}, var(a)),
       "forall a . (Eq a, Ord a) => a"},
      {arrow(ForallT({sa}, {}, var(a)), var(b)), "(forall a . a) -> b"},
      {ForallVisT({PlainTV(a, unit)}, var(a)), "forall a -> a"},
      {AppKindT(con(U"Proxy"), StarT()), "Proxy @*"},
      {AppT(con(U":+"), var(a)), "(:+) a"},
      {InfixT(var(a), mkName(U":+"), AppT(var(f), var(b))), "a :+ f b"},
      {InfixT(InfixT(var(a), mkName(U"+"), var(b)), mkName(U"Either"), var(a)),
       "(a + b) `Either` a"},
      {UInfixT(UInfixT(var(a), mkName(U"+"), var(b)), mkName(U"*"), var(a)), "a + b * a"},
      {PromotedInfixT(var(a), mkName(U":"), var(b)), "a ': b"},
      {AppT(PromotedT(mkName(U"Just")), var(a)), "'Just a"},
      {ParensT(var(a)), "(a)"},
      {AppT(AppT(PromotedConsT(), LitT(NumTyLit(Integer(3)))), PromotedNilT()), "'(:) 3 '[]"},
      {AppT(con(U"Sym"), LitT(StrTyLit(U"x\"y"))), "Sym \"x\\\"y\""},
      {AppT(con(U"C"), LitT(CharTyLit(U'c'))), "C 'c'"},
      {ImplicitParamT(U"x", con(U"Int")), "?x :: Int"},
      {AppT(AppT(AppT(MulArrowT(), con(U"One")), var(a)), var(b)), "a %One -> b"},
      {AppT(AppT(UnboxedTupleT(2), var(a)), var(b)), "(# a, b #)"},
      {UnboxedSumT(3), "(#||#)"},
      {ConstraintT(), "Constraint"},
      {WildCardT(), "_"},
      {AppT(ArrowT(), var(a)), "(->) a"},
      {VarT(mkNameU(U"x", 4)), "x_4"},
      {ConT(mkNameG_tc(U"p", U"Data.Maybe", U"Maybe")), "Data.Maybe.Maybe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(utf8(pprint(c.t)), c.text);
  }
}

TEST(Pprint, DeepTypesPrintInConstantStack) {
  constexpr int depth = 100000;
  Type t = var(a);
  // Even steps apply f to the type so far, odd steps make it the left side of an arrow; both force
  // parentheses around what an earlier arrow built. Since depth is even, an arrow ends up
  // outermost.
  for (int i = 0; i < depth; ++i) t = i % 2 == 0 ? AppT(var(f), t) : arrow(t, var(b));
  // Only the printing and its checks run on the small stack; the tree is built before and outlives
  // the call.
  platform::testing::onSmallStack([&] {
    String s = pprint(t);
    // "f a -> b", then each pair of layers adds "f (" and ") -> b".
    EXPECT_EQ(s.size(), 8u + 9u * (depth / 2 - 1));
    EXPECT_EQ(s.substr(0, 12), U"f (f (f (f (");
  });
}

}  // namespace foundry::ppr_test
