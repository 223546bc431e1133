/*
 * Checks the reflection model in two halves. Names, types, constructors and declarations are first
 * treated as plain values: they are built, compared with == and displayed through `Show`, with the
 * text matched exactly. Then computations in `Q` are run by `runQ`, with or without a
 * `ReflectionTable`, and come back as an `Either` whose left side is the failure message. A table
 * has to be filled before the run that asks it, and it keeps what a run leaves behind, such as
 * reports and the count of names made, so order matters within a test. Tests share only constants
 * and build their own tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <platform/reflect/lift.hpp>
#include <platform/reflect/quasi.hpp>
#include <platform/reflect/syntax.hpp>

#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::reflect_model_test {

using namespace platform;

namespace {

// `d` is the precedence of the surrounding context: 0 shows a value standing alone, 11 shows it as
// the argument of a constructor. The text is turned into UTF-8 so that it can be matched with
// ordinary string literals.
template <class T>
std::string shown(const T& x, int d = 0) {
  String out;
  Show<T>::showsPrec(d, x, out);
  return utf8(out);
}

const Name a = mkName(U"a");
const Name b = mkName(U"b");
const Name k = mkName(U"k");
// Displays as Platform.Base.Int: the module and base text appear in the output, the package does
// not.
const Name intName = mkNameG_tc(U"platform", U"Platform.Base", U"Int");
// The expected value of a successful run. The failure side is fixed to `String` so that the type
// matches what `runQ` gives and the two can be compared.
template <class A>
Either<String, A> right(A a) {
  return Right(std::move(a));
}
// The expected value of a failed run. `A` cannot be deduced from the message, so callers name it,
// as in `left<Info>(...)`.
template <class A>
Either<String, A> left(const char32_t* message) {
  return Left(String(message));
}

// Inside the expected texts this appears as `Bang NoSourceUnpackedness NoSourceStrictness`.
const Bang plain{SourceUnpackedness::NoSourceUnpackedness, SourceStrictness::NoSourceStrictness};

}  // namespace

// Covers the four flavours of name: plain, qualified by a module, unique by number, and global
// with package, module and namespace.
TEST(ReflectName, FlavoursCompareOrderAndDisplay) {
  Name q = mkNameQ(U"Data.Map", U"lookup");
  Name u = mkNameU(U"x", 7);
  EXPECT_EQ(q.nameModule(), String(U"Data.Map"));
  EXPECT_EQ(q.namePackage(), std::nullopt);
  EXPECT_EQ(u.nameUnique(), Word64(7));
  EXPECT_EQ(shown(q), "Data.Map.lookup");
  EXPECT_EQ(shown(u), "x_7");
  EXPECT_EQ(shown(mkName(U"x")), "x");
  // Base text and flavour both count.
  EXPECT_NE(mkName(U"x"), u);
  EXPECT_NE(u, mkNameU(U"x", 8));
  // Both display as M.x when the module and base text agree, so display alone cannot tell a
  // qualified name from a global one; equality does.
  EXPECT_NE(mkNameQ(U"M", U"x"), mkNameG_v(U"p", U"M", U"x"));
  // Ordered by base text first, then plain < qualified < unique < global.
  std::vector<Name> names = {mkNameG_v(U"p", U"M", U"x"), mkNameU(U"x", 2), mkName(U"y"),
                             mkNameQ(U"M", U"x"), mkName(U"x"), mkNameU(U"x", 1)};
  // The input is shuffled so that each rule has to move something: y is plain yet ends last
  // because its base text is compared first, and x_1 comes before x_2 by number although it was
  // listed after it.
  std::sort(names.begin(), names.end());
  std::vector<std::string> order;
  for (const Name& n : names) order.push_back(shown(n));
  EXPECT_EQ(order, (std::vector<std::string>{"x", "M.x", "x_1", "x_2", "M.x", "y"}));
  // The order above contains M.x twice, and the text does not say which is which. The namespace
  // does: index 1 is the qualified name, which has none, and index 4 is the global one made by
  // `mkNameG_v`.
  EXPECT_TRUE(names[1].nameSpace() == std::nullopt && names[4].nameSpace() == NameSpace::VarName);
}

TEST(ReflectType, DisplaysEveryFormInConstructorForm) {
  struct Case {
    Type t;
    const char* text;
  };
  // Each row pairs a value with its exact text. Lists are shown in brackets with no space after
  // the comma, a `unit` flag as (), and operator names bare, so `InfixT` gives `(VarT a) + (VarT
  // b)`.
  const Case cases[] = {
      {ForallT({PlainTV(a, Specificity::SpecifiedSpec), KindedTV(k, Specificity::InferredSpec, StarT())},
               {AppT(ConT(mkName(U"Eq")), VarT(a))}, VarT(a)),
       "ForallT [PlainTV a SpecifiedSpec,KindedTV k InferredSpec StarT] [AppT (ConT Eq) (VarT a)] "
       "(VarT a)"},
      {ForallVisT({KindedTV(a, unit, VarT(k))}, VarT(a)), "ForallVisT [KindedTV a () (VarT k)] (VarT a)"},
      {AppKindT(ConT(intName), StarT()), "AppKindT (ConT Platform.Base.Int) StarT"},
      {SigT(VarT(a), AppT(AppT(ArrowT(), StarT()), StarT())),
       "SigT (VarT a) (AppT (AppT ArrowT StarT) StarT)"},
      {PromotedT(mkName(U"True")), "PromotedT True"},
      {InfixT(VarT(a), mkName(U"+"), VarT(b)), "InfixT (VarT a) + (VarT b)"},
      {UInfixT(VarT(a), mkName(U"+"), VarT(b)), "UInfixT (VarT a) + (VarT b)"},
      {PromotedInfixT(VarT(a), mkName(U":"), PromotedNilT()), "PromotedInfixT (VarT a) : PromotedNilT"},
      {PromotedUInfixT(VarT(a), mkName(U":"), VarT(b)), "PromotedUInfixT (VarT a) : (VarT b)"},
      {ParensT(ListT()), "ParensT ListT"},
      {TupleT(2), "TupleT 2"},
      {UnboxedTupleT(0), "UnboxedTupleT 0"},
      {UnboxedSumT(3), "UnboxedSumT 3"},
      {MulArrowT(), "MulArrowT"},
      {EqualityT(), "EqualityT"},
      {PromotedTupleT(2), "PromotedTupleT 2"},
      {PromotedConsT(), "PromotedConsT"},
      {ConstraintT(), "ConstraintT"},
      {LitT(NumTyLit(3)), "LitT (NumTyLit 3)"},
      {LitT(StrTyLit(U"s")), "LitT (StrTyLit \"s\")"},
      {LitT(CharTyLit(U'c')), "LitT (CharTyLit 'c')"},
      {WildCardT(), "WildCardT"},
      {ImplicitParamT(U"x", VarT(a)), "ImplicitParamT \"x\" (VarT a)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The trace above names the row by its expected text, so a failure in the loop can be matched
    // to its case.
    EXPECT_EQ(shown(c.t), c.text);
    EXPECT_EQ(c.t, c.t);
  }
  // A compound form is parenthesised at precedence 11, a nullary one never.
  EXPECT_EQ(shown(VarT(a), 11), "(VarT a)");
  EXPECT_EQ(shown(StarT(), 11), "StarT");
  EXPECT_EQ(shown(KindedTV(a, unit, StarT()), 11), "(KindedTV a () StarT)");
}

// Each unequal pair differs in one respect, such as the constructor, a number, a binder's flag or
// kind, or the context, so a comparison that skipped that part would fail here.
TEST(ReflectType, ComparesByStructure) {
  EXPECT_EQ(StarT(), StarT());
  EXPECT_NE(StarT(), ConstraintT());
  EXPECT_NE(TupleT(2), TupleT(3));
  EXPECT_NE(InfixT(VarT(a), mkName(U"+"), VarT(b)), UInfixT(VarT(a), mkName(U"+"), VarT(b)));
  EXPECT_NE(ForallT({PlainTV(a, Specificity::SpecifiedSpec)}, {}, VarT(a)),
            ForallT({PlainTV(a, Specificity::InferredSpec)}, {}, VarT(a)));
  // Same variable and same flag: a binder without a kind still differs from one annotated with
  // `StarT`.
  EXPECT_NE(ForallT({PlainTV(a, Specificity::SpecifiedSpec)}, {}, VarT(a)),
            ForallT({KindedTV(a, Specificity::SpecifiedSpec, StarT())}, {}, VarT(a)));
  EXPECT_NE(ForallT({KindedTV(a, Specificity::SpecifiedSpec, StarT())}, {}, VarT(a)),
            ForallT({KindedTV(a, Specificity::SpecifiedSpec, VarT(k))}, {}, VarT(a)));
  EXPECT_NE(ForallT({}, {VarT(a)}, VarT(a)), ForallT({}, {}, VarT(a)));
  // The literals hold a number and a string that read alike; the kind of literal keeps them apart.
  EXPECT_NE(LitT(NumTyLit(1)), LitT(StrTyLit(U"1")));
  EXPECT_EQ(PlainTV(a, unit), PlainTV(a, unit));
  EXPECT_NE(PlainTV(a, unit), KindedTV(a, unit, StarT()));
}

TEST(ReflectDec, DisplaysDeclarationsConstructorsAndInformation) {
  Name t = mkName(U"T");
  Name mk = mkName(U"MkT");
  // One declaration with both a positional and a record constructor, so its text shows a field as
  // a pair of bang and type, and as a triple led by the field name.
  Dec data = DataD({}, t, {PlainTV(a, unit)}, std::nullopt,
                   {NormalC(mk, {BangType{plain, VarT(a)}}),
                    RecC(mkName(U"R"), {VarBangType{mkName(U"f"), plain, ConT(intName)}})},
                   {DerivClause{std::nullopt, {ConT(mkName(U"Eq"))}}});
  EXPECT_EQ(shown(data),
            "DataD [] T [PlainTV a ()] Nothing [NormalC MkT [(Bang NoSourceUnpackedness "
            "NoSourceStrictness,VarT a)],RecC R [(f,Bang NoSourceUnpackedness NoSourceStrictness,"
            "ConT Platform.Base.Int)]] [DerivClause Nothing [ConT Eq]]");
  struct Case {
    Dec d;
    const char* text;
  };
  const Bang strict{SourceUnpackedness::SourceUnpack, SourceStrictness::SourceStrict};
  // An absent optional part shows as Nothing, while a present but empty one shows as `(Just [])`,
  // as the `NewtypeInstD` row requires. A negative number is parenthesised when it is an argument:
  // `LineP (-3)`.
  const Case cases[] = {
      {NewtypeD({}, t, {}, StarT(),
                InfixC(BangType{strict, VarT(a)}, mkName(U":+"), BangType{plain, VarT(b)}),
                {DerivClause{StockStrategy(), {}}}),
       "NewtypeD [] T [] (Just StarT) (InfixC (Bang SourceUnpack SourceStrict,VarT a) :+ (Bang "
       "NoSourceUnpackedness NoSourceStrictness,VarT b)) [DerivClause (Just StockStrategy) []]"},
      {TypeDataD(t, {}, std::nullopt, {GadtC({mk}, {}, ConT(t))}),
       "TypeDataD T [] Nothing [GadtC [MkT] [] (ConT T)]"},
      {TySynD(t, {PlainTV(a, unit)}, VarT(a)), "TySynD T [PlainTV a ()] (VarT a)"},
      {ClassD({}, mkName(U"C"), {PlainTV(a, unit)}, {FunDep{{a}, {b}}},
              {SigD(mkName(U"m"), VarT(a))}),
       "ClassD [] C [PlainTV a ()] [FunDep [a] [b]] [SigD m (VarT a)]"},
      {DataInstD({}, std::nullopt, AppT(ConT(t), VarT(a)), std::nullopt,
                 {ForallC({PlainTV(b, Specificity::SpecifiedSpec)}, {}, NormalC(mk, {}))}, {}),
       "DataInstD [] Nothing (AppT (ConT T) (VarT a)) Nothing [ForallC [PlainTV b SpecifiedSpec] "
       "[] "
       "(NormalC MkT [])] []"},
      {NewtypeInstD({}, std::vector<TyVarBndr<Unit>>{}, ConT(t), std::nullopt,
                    RecGadtC({mk}, {}, ConT(t)), {DerivClause{ViaStrategy(ConT(t)), {}}}),
       "NewtypeInstD [] (Just []) (ConT T) Nothing (RecGadtC [MkT] [] (ConT T)) [DerivClause (Just "
       "(ViaStrategy (ConT T))) []]"},
      {TySynInstD(TySynEqn{std::nullopt, AppT(ConT(t), VarT(a)), VarT(a)}),
       "TySynInstD (TySynEqn Nothing (AppT (ConT T) (VarT a)) (VarT a))"},
      {DataFamilyD(t, {KindedTV(a, unit, StarT())}, std::nullopt),
       "DataFamilyD T [KindedTV a () StarT] Nothing"},
      {OpenTypeFamilyD(TypeFamilyHead{t, {}, KindSig(StarT()), std::nullopt}),
       "OpenTypeFamilyD (TypeFamilyHead T [] (KindSig StarT) Nothing)"},
      {ClosedTypeFamilyD(TypeFamilyHead{t, {}, TyVarSig(PlainTV(a, unit)), InjectivityAnn{a, {b}}},
                         {}),
       "ClosedTypeFamilyD (TypeFamilyHead T [] (TyVarSig (PlainTV a ())) (Just (InjectivityAnn a "
       "[b]))) []"},
      {PragmaD(LineP(-3, U"f.src")), "PragmaD (LineP (-3) \"f.src\")"},
      {FunD(mkName(U"f"), {Clause{{VarP(a), WildP()}, NormalB(VarE(a)), {SigD(b, VarT(a))}}}),
       "FunD f [Clause [VarP a,WildP] (NormalB (VarE a)) [SigD b (VarT a)]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shown(c.d), c.text);
    EXPECT_EQ(c.d, c.d);
    // None of the rows is a `DataD`, so each must differ from `data` by its constructor alone.
    EXPECT_NE(c.d, data);
  }
  EXPECT_EQ(shown(TyConI(TySynD(t, {}, StarT())), 11), "(TyConI (TySynD T [] StarT))");
  EXPECT_EQ(shown(PrimTyConI(t, 2, true)), "PrimTyConI T 2 True");
  EXPECT_EQ(shown(VarI(t, StarT(), std::nullopt)), "VarI T StarT Nothing");
  // The displayed constructor is Fixity, not the C++ type name.
  EXPECT_EQ(shown(OperatorFixity{6, FixityDirection::InfixR}), "Fixity 6 InfixR");
  EXPECT_EQ(DataConI(mk, ConT(t), t), DataConI(mk, ConT(t), t));
  // Both hold the same three values here, so only the constructor separates them.
  EXPECT_NE(DataConI(mk, ConT(t), t), ClassOpI(mk, ConT(t), t));
  EXPECT_NE(TySynD(t, {}, StarT()), TySynD(t, {}, ConstraintT()));
}

// Recursion over the tree would need a stack frame or more per level, which a small stack cannot
// hold at this depth; comparison, display and destruction are therefore run on one.
TEST(ReflectTrees, DeepTreesCompareDisplayAndDieInConstantStack) {
  constexpr int depth = 100000;
  auto build = [] {
    Type t = StarT();
    // The previous tree goes alternately into a signature's kind and into the kind of a bound
    // variable. The nesting thus runs both through a direct child and through a list of binders,
    // and both routes must be walked without deep recursion.
    for (int i = 0; i < depth; ++i)
      t = i % 2 == 0 ? SigT(VarT(mkName(U"a")), t)
                     : ForallT({KindedTV(mkName(U"k"), Specificity::SpecifiedSpec, t)}, {}, StarT());
    Con c = NormalC(mkName(U"C"), {BangType{plain, t}});
    // A second chain, this time of constructors, sits on top of the type chain, so the walk has to
    // pass from one kind of node to another at full depth.
    for (int i = 0; i < depth; ++i) c = ForallC({}, {}, c);
    return c;
  };
  // Building happens inside the callback too, and `x` and `y` are destroyed when it returns, so
  // their teardown also runs on the small stack.
  platform::testing::onSmallStack([&] {
    Con x = build();
    Con y = build();
    EXPECT_EQ(x, y);
    String text;
    Show<Con>::showsPrec(0, x, text);
    // Only the start is compared: 24 characters cover the outermost `ForallC` with its two empty
    // lists and the opening of the next one, `(ForallC [`.
    EXPECT_EQ(text.substr(0, 24), U"ForallC [] [] (ForallC [");
  });
}

TEST(ReflectionTable, AnswersFromItsTable) {
  ReflectionTable env;
  Name t = mkName(U"T");
  Name op = mkName(U"+");
  env.define(t, TyConI(TySynD(t, {}, ConT(intName))));
  env.define(op, VarI(op, StarT(), std::nullopt));
  // `*` gets a fixity but no `define`, and `reifyFixity` still answers for it below: a declared
  // fixity is enough on its own.
  env.defineFixity(mkName(U"*"), OperatorFixity{7, FixityDirection::InfixL});
  EXPECT_EQ(runQ(env, reify(t)), right(TyConI(TySynD(t, {}, ConT(intName)))));
  EXPECT_EQ(runQ(env, reify(mkName(U"U"))), left<Info>(U"reify: U is not in scope"));
  // A declared fixity, none declared for a name in scope, a failure for a name out of scope.
  EXPECT_EQ(runQ(env, reifyFixity(mkName(U"*"))),
            right(std::optional<OperatorFixity>(OperatorFixity{7, FixityDirection::InfixL})));
  // `+` was defined without a fixity, so the run succeeds with an empty optional. That is a
  // different answer from the failure for `-`, which the table does not know at all.
  EXPECT_EQ(runQ(env, reifyFixity(op)), right(std::optional<OperatorFixity>()));
  EXPECT_EQ(runQ(env, reifyFixity(mkName(U"-"))),
            left<std::optional<OperatorFixity>>(U"reifyFixity: - is not in scope"));
  // Outside such a run nothing is in scope.
  EXPECT_EQ(runQ(reify(t)), left<Info>(U"reify: T is not in scope"));
}

TEST(ReflectionTable, MakesFreshNamesInOrder) {
  ReflectionTable env;
  // `bind` runs the first `newName` and hands its result to the function, which then makes the
  // second. The inner lambda copies `x` because it runs after the outer one has returned.
  auto two = platform::bind(newName(U"x"), [](const Name& x) {
    return platform::fmap([x](const Name& y) { return std::pair(x, y); }, newName(U"x"));
  });
  auto r = runQ(env, two);
  // Stops the test here on a failure, since the lines below read the right side.
  ASSERT_TRUE(r.isRight());
  EXPECT_EQ(r.fromRight().first, mkNameU(U"x", 1));
  EXPECT_EQ(r.fromRight().second, mkNameU(U"x", 2));
  EXPECT_NE(r.fromRight().first, mkName(U"x"));
  EXPECT_EQ(env.namesMade(), 2u);
  // The quotation interface of Q makes them too.
  EXPECT_EQ(runQ(env, Quote<QK>::newName(U"y")), right(mkNameU(U"y", 3)));
}

// A `runQ` given no table, when called inside another run, answers from that run's table.
TEST(ReflectionTable, NestedRunsPutTheOuterEnvironmentBack) {
  ReflectionTable outer;
  ReflectionTable inner;
  Name t = mkName(U"T");
  outer.define(t, TyConI(TySynD(t, {}, StarT())));
  // The order inside matters. The run on the empty `inner` must fail to find T, and the run after
  // it must find T again in `outer`; if the inner run left its own table or none in place,
  // `outerSees` would be false.
  auto q = Q<bool>(IO<bool>([&] {
    bool innerSees = runQ(inner, reify(t)).isRight();
    bool outerSees = runQ(reify(t)).isRight();
    return !innerSees && outerSees;
  }));
  EXPECT_EQ(runQ(outer, q), right(true));
}

// `recover` takes the handler first and the computation second.
TEST(Recover, RunsTheHandlerOnlyForFailuresOfTheComputation) {
  auto failing = MonadFail<QK>::fail<int>(U"no");
  EXPECT_EQ(runQ(recover(pure<QK>(1), failing)), right(1));
  EXPECT_EQ(runQ(recover(pure<QK>(1), pure<QK>(2))), right(2));
  // Run without a table, `reify(a)` fails, so the mapped function is not applied and the handler's
  // 1 is the result instead of 2.
  EXPECT_EQ(runQ(recover(pure<QK>(1), platform::fmap([](const Info&) { return 2; }, reify(a)))),
            right(1));
  // A handler's own failure is the result's.
  EXPECT_EQ(runQ(recover(MonadFail<QK>::fail<int>(U"handler"), failing)), left<int>(U"handler"));
  // A program error is no failure of the computation: it passes on.
  auto erroring = Q<int>(IO<int>([]() -> int { platform::error(U"boom"); }));
  EXPECT_THROW_TEXT(runQ(recover(pure<QK>(1), erroring)), ErrorCall, U"boom");
}

// The variations change the clause's body, then its local declarations, then remove the clause,
// while the function's name stays the same.
TEST(ReflectDec, FunctionsCompareByTheirClauses) {
  Dec f = FunD(a, {Clause{{VarP(b)}, NormalB(VarE(b)), {}}});
  EXPECT_EQ(f, FunD(a, {Clause{{VarP(b)}, NormalB(VarE(b)), {}}}));
  EXPECT_NE(f, FunD(a, {Clause{{VarP(b)}, NormalB(VarE(a)), {}}}));
  EXPECT_NE(f, FunD(a, {Clause{{VarP(b)}, NormalB(VarE(b)), {SigD(b, StarT())}}}));
  EXPECT_NE(f, FunD(a, {}));
}

TEST(ReflectionTable, GivesTheServicesItHolds) {
  ReflectionTable env;
  Name t = mkName(U"T");
  Name mk = mkName(U"T");  // a data constructor named like its type, in the other namespace
  // `mk` equals `t` as a value, both being plain names with base text T. The global data
  // constructor name is what lets the lookups below tell the two sides apart.
  Name mkG = mkNameG_d(U"p", U"M", U"T");
  env.define(t, TyConI(DataD({}, t, {}, std::nullopt, {NormalC(mk, {})}, {})));
  env.define(mkG, DataConI(mkG, ConT(t), t));
  env.define(a, TyVarI(a, StarT()));
  env.enable(Extension{U"GADTs"});
  // The steps are chained so that they run in order: report, add a declaration, store 5, then read
  // it back. The read has to follow the store to find a value.
  auto q = platform::bind(Quasi<QK>::qReport(true, U"bad"), [=](Unit) {
    return platform::bind(Quasi<QK>::qAddTopDecls({SigD(b, StarT())}), [=](Unit) {
      return platform::bind(Quasi<QK>::qPutQ(Int{5}), [](Unit) { return Quasi<QK>::qGetQ<Int>(); });
    });
  });
  EXPECT_EQ(runQ(env, q), right(std::optional<Int>(5)));
  // Stored state is looked up by type: an `Int` was put, so asking for a `String` gives an empty
  // optional, not a failure.
  EXPECT_EQ(runQ(env, Quasi<QK>::qGetQ<String>()), right(std::optional<String>()));
  // Reports and added declarations are read from the table after the run has ended. The flag
  // passed to `qReport` is kept beside its text.
  EXPECT_EQ(env.reports(), (std::vector<std::pair<bool, String>>{{true, U"bad"}}));
  EXPECT_EQ(env.topDecls(), std::vector<Dec>{SigD(b, StarT())});
  // The flag selects the side: true finds the type `t`, false the data constructor `mkG`. An
  // unknown name gives an empty optional here, whereas `reify` fails for one.
  EXPECT_EQ(runQ(env, Quasi<QK>::qLookupName(true, U"T")), right(std::optional<Name>(t)));
  EXPECT_EQ(runQ(env, Quasi<QK>::qLookupName(false, U"T")), right(std::optional<Name>(mkG)));
  EXPECT_EQ(runQ(env, Quasi<QK>::qLookupName(false, U"U")), right(std::optional<Name>()));
  // The answer comes from what was defined: a data constructor and a type variable carry a type in
  // their entry, while the type constructor `t` does not and makes the run fail.
  EXPECT_EQ(runQ(env, Quasi<QK>::qReifyType(mkG)), right(ConT(t)));
  EXPECT_EQ(runQ(env, Quasi<QK>::qReifyType(a)), right(StarT()));
  EXPECT_EQ(runQ(env, Quasi<QK>::qReifyType(t)), left<Type>(U"reifyType: T has no type"));
  EXPECT_EQ(runQ(env, Quasi<QK>::qIsExtEnabled(Extension{U"GADTs"})), right(true));
  EXPECT_EQ(runQ(env, Quasi<QK>::qExtsEnabled()),
            right(std::vector<Extension>{Extension{U"GADTs"}}));
  EXPECT_EQ(runQ(env, Quasi<QK>::qRunIO(IO<Int>([] { return Int{3}; }))), right(Int{3}));
  // The rest are not a table's: failures of the computation, which `recover` catches.
  EXPECT_EQ(runQ(env, Quasi<QK>::qLocation()),
            left<Loc>(U"qLocation: not supported by this reflection environment"));
  EXPECT_EQ(
      runQ(env, Quasi<QK>::qReifyAnnotations<Int>(AnnLookupName(t))),
      left<std::vector<Int>>(U"qReifyAnnotations: not supported by this reflection environment"));
  EXPECT_EQ(runQ(env, recover(pure<QK>(unit), Quasi<QK>::qAddModFinalizer(pure<QK>(unit)))),
            right(unit));
  // Outside compilation the environment is an empty table.
  EXPECT_EQ(runQ(Quasi<QK>::qExtsEnabled()), right(std::vector<Extension>{}));
}

TEST(DataD, RunsItsPartsInOrder) {
  std::vector<std::string> log;
  // Makes a computation that logs `what` when run and gives `value`. Both are captured by copy
  // because the computation outlives this call; `log` is taken by reference so that the test sees
  // the entries.
  auto step = [&log](std::string what, auto value) {
    using A = decltype(value);
    return Q<A>(IO<A>([&log, what, value] {
      log.push_back(what);
      return value;
    }));
  };
  Name t = mkName(U"T");
  Con c1 = NormalC(mkName(U"A"), {});
  Con c2 = NormalC(mkName(U"B"), {});
  DerivClause d{std::nullopt, {ConT(mkName(U"Eq"))}};
  auto q = dataD(step("cxt", Cxt{}), t, {}, std::nullopt, {step("A", c1), step("B", c2)},
                 {step("deriving", d)});
  EXPECT_EQ(runQ(q), right(DataD({}, t, {}, std::nullopt, {c1, c2}, {d})));
  // An exact match, so each part must run once: the context first, then the constructors in list
  // order, then the deriving clause.
  EXPECT_EQ(log, (std::vector<std::string>{"cxt", "A", "B", "deriving"}));
  // The second run writes to the same log, so the entries of the first have to go.
  log.clear();
  // Unlike `dataD`, this takes a single constructor and not a list, and here a kind is given as
  // well.
  auto n = newtypeD(step("cxt", Cxt{}), t, {}, StarT(), step("A", c1), {});
  EXPECT_EQ(runQ(n), right(NewtypeD({}, t, {}, StarT(), c1, {})));
  EXPECT_EQ(log, (std::vector<std::string>{"cxt", "A"}));
}

}  // namespace foundry::reflect_model_test
