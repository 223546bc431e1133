/*
 * Checks how normalizeDec, normalizeDecFor and normalizeCon turn datatype declarations in their
 * various syntactic forms into one DatatypeInfo record. Small builders write the declaration on
 * one side and the expected record on the other, with the datatype named T throughout. The
 * computation runs against an Environment that supplies synonyms and fixities and numbers fresh
 * names. Those numbers are part of the expected results, so it matters whether a test shares one
 * Environment between rows or makes a new one for each. The last tests cover failures, reified
 * instances, random fields and very deep input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "expect_throw.hpp"
#include "fixture.hpp"
#include "stack_depth.hpp"

namespace foundry::normalize_test {

using namespace language_quillon_kiln_datatype;
using namespace declshape_fixture;
using platform::Bang;
using platform::BangType;
using platform::Con;
using platform::Dec;
using platform::ForallC;
using platform::GadtC;
using platform::mkNameU;
using platform::NormalC;
using platform::SigT;
using platform::StarT;
using platform::unit;
using CV = ConstructorVariant;

namespace {

// A field without annotations, which normalizes to notStrictAnnot.
const Bang none{platform::SourceUnpackedness::NoSourceUnpackedness,
                platform::SourceStrictness::NoSourceStrictness};
BangType field(Type t) { return BangType{none, std::move(t)}; }
// The equality constraint that a signature constructor gains when its result fixes a parameter, as
// in a ~ Int.
Type eq(Type a, Type b) { return app(platform::EqualityT(), std::move(a), std::move(b)); }
// A variable with a unique number, as fresh names have. It differs from a plain variable of the
// same base text, so the expected number has to be exact.
Type u(const char32_t* base, platform::Word64 id) { return VarT(mkNameU(base, id)); }

// The name is fixed to T, so the result type of a signature constructor has to be an application
// of T to be accepted.
Dec dataT(std::vector<platform::TyVarBndr<platform::Unit>> bs, std::vector<Con> cons,
          std::optional<platform::Kind> kind = std::nullopt) {
  return platform::DataD({}, n(U"T"), std::move(bs), std::move(kind), std::move(cons), {});
}
ConstructorInfo info(const char32_t* name, std::vector<Type> fields,
                     CV variant = CV::NormalConstructor(),
                     std::vector<platform::TyVarBndr<platform::Unit>> vars = {},
                     platform::Cxt cxt = {}) {
  // One entry for each field, all without annotations. The size has to be read here, before fields
  // is moved into the record below.
  std::vector<FieldStrictness> ss(fields.size(), notStrictAnnot);
  return ConstructorInfo{n(name),           std::move(vars), std::move(cxt),
                         std::move(fields), std::move(ss),   std::move(variant)};
}
// The binders and the argument types are separate lists because they can differ: an instance for
// Maybe b and Int has two arguments but the single binder b.
DatatypeInfo tOf(std::vector<platform::TyVarBndr<platform::Unit>> vars, std::vector<Type> types,
                 std::vector<ConstructorInfo> cons, DatatypeVariant v = DatatypeVariant::Datatype) {
  return DatatypeInfo{{}, n(U"T"), std::move(vars), std::move(types), v, std::move(cons)};
}

// With reified set, the declaration is treated as coming from reification and not as written by
// the caller, which changes how kinds and free variables are handled.
DatatypeInfo normalized(Environment& env, const Dec& d, bool reified = false) {
  return ran(env, normalizeDecFor(reified, d));
}

}  // namespace

TEST(NormalizeDec, PlainDeclarationAsWrittenOrAsReified) {
  Environment env;
  Dec d = dataT({plain(U"a")}, {NormalC(n(U"MkT"), {field(var(U"a"))})});
  DatatypeInfo want = tOf({plain(U"a")}, {var(U"a")}, {info(U"MkT", {var(U"a")})});
  // As written, the binder without a kind stays plain and the argument is the bare variable.
  EXPECT_EQ(ran(env, normalizeDec(d)), want);
  // As reified, the same binder counts as having kind StarT, and the argument carries that kind in
  // a signature.
  want.datatypeVars = {kinded(U"a", StarT())};
  want.datatypeInstTypes = {SigT(var(U"a"), StarT())};
  EXPECT_EQ(normalized(env, d, true), want);
  // Neither way needs a fresh name here, since there is no kind signature to expand and no
  // signature constructor to rename.
  EXPECT_EQ(env.namesMade(), 0u);
}

TEST(NormalizeDec, EveryDeclarationForm) {
  // Shared by all rows, so the numbers run on: the first row makes x_1, the synonym row x_2 and
  // x_3, and the instance with explicit binders x_4. Moving a row or adding one that makes names
  // shifts the numbers after it.
  Environment env;
  // One arrow, so the instance that uses it gains one further argument of kind StarT.
  const platform::Kind starToStar = arrowK(StarT(), StarT());
  // In the first row, the parameter a :: k with signature k -> * gives the binders k, a and x_1,
  // but only a and x_1 become arguments: k is bound merely because the kinds mention it. Where an
  // instance lists explicit binders they are taken as given, so the b in its head is not added.
  struct Case {
    const char* what;
    Dec dec;
    DatatypeInfo want;
  };
  // Each row's fresh names are counted from the table's first.
  const Case cases[] = {
      {"a kind signature adds one binder per arrow",
       dataT({kinded(U"a", var(U"k"))}, {}, arrowK(var(U"k"), StarT())),
       tOf({plain(U"k"), kinded(U"a", var(U"k")),
            platform::KindedTV(mkNameU(U"x", 1), unit, var(U"k"))},
           {SigT(var(U"a"), var(U"k")), SigT(u(U"x", 1), var(U"k"))}, {})},
      {"a kind synonym is expanded first", dataT({}, {}, con(U"K2")),
       tOf({platform::KindedTV(mkNameU(U"x", 2), unit, StarT()),
            platform::KindedTV(mkNameU(U"x", 3), unit, StarT())},
           {SigT(u(U"x", 2), StarT()), SigT(u(U"x", 3), StarT())}, {})},
      {"a newtype",
       platform::NewtypeD({app(con(U"Show"), var(U"a"))}, n(U"T"), {plain(U"a")}, std::nullopt,
                          NormalC(n(U"MkT"), {field(var(U"a"))}), {}),
       DatatypeInfo{{app(con(U"Show"), var(U"a"))},
                    n(U"T"),
                    {plain(U"a")},
                    {var(U"a")},
                    DatatypeVariant::Newtype,
                    {info(U"MkT", {var(U"a")})}}},
      {"type-level data", platform::TypeDataD(n(U"T"), {}, std::nullopt, {NormalC(n(U"MkT"), {})}),
       tOf({}, {}, {info(U"MkT", {})}, DatatypeVariant::TypeData)},
      {"a data instance binds the free variables of its head",
       platform::DataInstD({}, std::nullopt,
                           app(con(U"T"), app(con(U"Maybe"), var(U"b")), con(U"Int")), std::nullopt,
                           {NormalC(n(U"MkT"), {field(var(U"b"))})}, {}),
       tOf({plain(U"b")}, {app(con(U"Maybe"), var(U"b")), con(U"Int")}, {info(U"MkT", {var(U"b")})},
           DatatypeVariant::DataInstance)},
      {"its explicit binders, and kind arguments dropped",
       platform::DataInstD({}, std::vector{plain(U"c")},
                           app(platform::AppKindT(con(U"T"), StarT()), var(U"b")), starToStar, {},
                           {}),
       tOf({plain(U"c"), platform::KindedTV(mkNameU(U"x", 4), unit, StarT())},
           {var(U"b"), SigT(u(U"x", 4), StarT())}, {}, DatatypeVariant::DataInstance)},
      {"a newtype instance",
       platform::NewtypeInstD({}, std::nullopt, app(con(U"T"), con(U"Int")), std::nullopt,
                              NormalC(n(U"MkT"), {field(con(U"Int"))}), {}),
       tOf({}, {con(U"Int")}, {info(U"MkT", {con(U"Int")})}, DatatypeVariant::NewtypeInstance)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ran(env, normalizeDec(c.dec)), c.want);
  }
}

TEST(NormalizeDec, ConstructorForms) {
  Environment env;
  // Unpacked and strict together normalize to unpackedAnnot.
  const Bang strict{platform::SourceUnpackedness::SourceUnpack,
                    platform::SourceStrictness::SourceStrict};
  const Bang lazy{platform::SourceUnpackedness::SourceNoUnpack,
                  platform::SourceStrictness::SourceLazy};
  Con rec = platform::RecC(n(U"R"), {{n(U"f"), strict, var(U"a")}, {n(U"g"), lazy, con(U"Int")}});
  Con infix = platform::InfixC(BangType{lazy, var(U"a")}, n(U":&"), field(var(U"a")));
  // A record without fields keeps an empty list of names and does not turn into a normal
  // constructor.
  Con empty = platform::RecC(n(U"E"), {});
  // Two quantifiers, each with its own binder and constraint, to show how the layers are merged.
  Con nested = ForallC(
      {written(U"a")}, {app(con(U"Eq"), var(U"a"))},
      ForallC({written(U"b")}, {app(con(U"Show"), var(U"b"))}, NormalC(n(U"Q"), {field(var(U"b"))})));
  Con quantifiedInfix = ForallC({written(U"b")}, {}, infix);
  Dec d = dataT({plain(U"a")}, {rec, infix, empty, nested, quantifiedInfix});
  std::vector<ConstructorInfo> got = ran(env, normalizeDec(d)).datatypeCons;
  ConstructorInfo r{n(U"R"),
                    {},
                    {},
                    {var(U"a"), con(U"Int")},
                    {unpackedAnnot, FieldStrictness{Unpackedness::NoUnpack, Strictness::Lazy}},
                    CV::RecordConstructor({n(U"f"), n(U"g")})};
  ConstructorInfo i{n(U":&"),
                    {},
                    {},
                    {var(U"a"), var(U"a")},
                    {FieldStrictness{Unpackedness::NoUnpack, Strictness::Lazy}, notStrictAnnot},
                    CV::InfixConstructor()};
  // The inner layer comes first: b before a, and Show b before Eq a.
  ConstructorInfo q = info(U"Q", {var(U"b")}, CV::NormalConstructor(), {plain(U"b"), plain(U"a")},
                           {app(con(U"Show"), var(U"b")), app(con(U"Eq"), var(U"a"))});
  // The quantifier adds its binder to the infix constructor and leaves fields, strictness and
  // variant as they were.
  ConstructorInfo qi = i;
  qi.constructorVars = {plain(U"b")};
  EXPECT_EQ(got,
            (std::vector<ConstructorInfo>{r, i, info(U"E", {}, CV::RecordConstructor({})), q, qi}));
  // Only the prefix constructor inside a quantifier asks for its fixity.
  EXPECT_EQ(env.fixityQueries, 1);
}

TEST(NormalizeDec, SignatureConstructors) {
  // A result whose argument is not a variable, so the parameter a can only be tied to Int through
  // an equality.
  const Type tInt = app(con(U"T"), con(U"Int"));
  struct Case {
    const char* what;
    Con con;
    ConstructorInfo want;
  };
  // Variables of a signature are renamed before they are matched. With fields b and c and result T
  // b, the parameter a takes the place of b, while c stays the constructor's own as c_2. The
  // equalities from the result go in front of the written context, as in the row that wants a ~
  // Int before Show b_1.
  const Case cases[] = {
      {"a result argument that is no variable becomes an equality",
       GadtC({n(U"MkT")}, {field(con(U"Int"))}, tInt),
       info(U"MkT", {con(U"Int")}, CV::NormalConstructor(), {}, {eq(var(U"a"), con(U"Int"))})},
      {"an unbound result variable is matched to the parameter",
       GadtC({n(U"MkT")}, {field(var(U"b"))}, app(con(U"T"), var(U"b"))),
       info(U"MkT", {var(U"a")})},
      {"a variable only in the fields stays the constructor's, renamed",
       GadtC({n(U"MkT")}, {field(var(U"b")), field(var(U"c"))}, app(con(U"T"), var(U"b"))),
       info(U"MkT", {var(U"a"), u(U"c", 2)}, CV::NormalConstructor(),
            {platform::PlainTV(mkNameU(U"c", 2), unit)})},
      {"binders and context of a quantified signature",
       ForallC({written(U"b")}, {app(con(U"Show"), var(U"b"))},
               GadtC({n(U"MkT")}, {field(var(U"b"))}, tInt)),
       info(U"MkT", {u(U"b", 1)}, CV::NormalConstructor(),
            {platform::PlainTV(mkNameU(U"b", 1), unit)},
            {eq(var(U"a"), con(U"Int")), app(con(U"Show"), u(U"b", 1))})},
      {"a result written through a synonym", GadtC({n(U"MkT")}, {}, app(con(U"Id"), tInt)),
       info(U"MkT", {}, CV::NormalConstructor(), {}, {eq(var(U"a"), con(U"Int"))})},
      {"a record signature", platform::RecGadtC({n(U"MkT")}, {{n(U"f"), none, con(U"Int")}}, tInt),
       info(U"MkT", {con(U"Int")}, CV::RecordConstructor({n(U"f")}), {},
            {eq(var(U"a"), con(U"Int"))})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new Environment for each row, so the numbers in the expected names start again at 1.
    Environment env;
    std::vector<ConstructorInfo> got =
        ran(env, normalizeDec(dataT({plain(U"a")}, {c.con}))).datatypeCons;
    EXPECT_EQ(got, std::vector<ConstructorInfo>{c.want});
  }
}

// One signature that declares several names yields one ConstructorInfo for each, in the order
// written. The fields are common to all of them, but the variant is decided name by name.
TEST(NormalizeDec, SignatureNamesShareTheirFieldsAndAskEachFixity) {
  Environment env;
  Con two =
      GadtC({n(U"A"), n(U":|")}, {field(var(U"a")), field(var(U"a"))}, app(con(U"T"), var(U"a")));
  std::vector<ConstructorInfo> got =
      ran(env, normalizeDec(dataT({plain(U"a")}, {two}))).datatypeCons;
  // Stops the test on a wrong count, because the lines below index both entries.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].constructorName, n(U"A"));
  EXPECT_EQ(got[1].constructorName, n(U":|"));
  EXPECT_EQ(got[0].constructorFields, got[1].constructorFields);
  EXPECT_EQ(got[0].constructorVariant, CV::NormalConstructor());
  EXPECT_EQ(got[1].constructorVariant, CV::InfixConstructor());
  // One lookup for each name, including A, which could not be infix.
  EXPECT_EQ(env.fixityQueries, 2);
  // Infix needs a colon, two fields and a declared fixity.
  struct Case {
    const char* what;
    Con con;
    CV want;
  };
  const Type result = app(con(U"T"), var(U"a"));
  // Each row breaks just one of the three conditions that :| with two fields meets above.
  const Case cases[] = {
      {"three fields",
       GadtC({n(U":|")}, {field(var(U"a")), field(var(U"a")), field(var(U"a"))}, result),
       CV::NormalConstructor()},
      {"no colon", GadtC({n(U"+")}, {field(var(U"a")), field(var(U"a"))}, result),
       CV::NormalConstructor()},
      {"no fixity declared", GadtC({n(U":?")}, {field(var(U"a")), field(var(U"a"))}, result),
       CV::NormalConstructor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(
        ran(env, normalizeDec(dataT({plain(U"a")}, {c.con}))).datatypeCons.at(0).constructorVariant,
        c.want);
  }
}

TEST(NormalizeDec, KindsOfMatchedVariablesAreMatchedToo) {
  Environment env;
  // data T (a :: k) where MkT :: forall (b :: j). Proxy b -> T b
  Con mk = ForallC(
      {writtenKinded(U"b", var(U"j"))}, {},
      GadtC({n(U"MkT")}, {field(app(con(U"Proxy"), var(U"b")))}, app(con(U"T"), var(U"b"))));
  // Matching b with a also matches their kinds j and k. Both kind variables are settled that way,
  // so the constructor is left with no binders and no equalities of its own.
  DatatypeInfo got = ran(env, normalizeDec(dataT({kinded(U"a", var(U"k"))}, {mk})));
  EXPECT_EQ(got.datatypeCons,
            std::vector<ConstructorInfo>{info(U"MkT", {app(con(U"Proxy"), var(U"a"))})});
  // A kind that names its own variable matches the same pair again: the closure stops there.
  Con loop =
      ForallC({writtenKinded(U"b", var(U"b"))}, {}, GadtC({n(U"MkT")}, {}, app(con(U"T"), var(U"b"))));
  // The kind of b is b and the kind of a is a, so following the kinds leads back to the pair just
  // matched. Without a stop at known pairs this would not end.
  DatatypeInfo looped = ran(env, normalizeDec(dataT({kinded(U"a", var(U"a"))}, {loop})));
  EXPECT_EQ(looped.datatypeCons.at(0).constructorVars,
            std::vector<platform::TyVarBndr<platform::Unit>>{});
  // A quantified binder kind is an error of the kind closure, raised only when it is consulted.
  Con forallKind = ForallC({writtenKinded(U"b", platform::ForallT({written(U"c")}, {}, var(U"c")))}, {},
                           GadtC({n(U"MkT")}, {}, app(con(U"T"), var(U"b"))));
  // This error is thrown out of runQ as an exception, unlike the failures with a message in the
  // Failures test, so it is caught with EXPECT_THROW_TEXT.
  EXPECT_THROW_TEXT((void)platform::runQ(env, normalizeDec(dataT({plain(U"a")}, {forallKind}))),
                    platform::ErrorCall, U"`forall` type used in data family pattern");
  Con unmatched = ForallC({writtenKinded(U"b", platform::ForallT({written(U"c")}, {}, var(U"c")))}, {},
                          GadtC({n(U"MkT")}, {}, app(con(U"T"), con(U"Int"))));
  // Here the result is T Int, so b is never matched with a parameter and its quantified kind is
  // never looked into.
  EXPECT_EQ(ran(env, normalizeDec(dataT({plain(U"a")}, {unmatched}))).datatypeCons.size(), 1u);
}

TEST(NormalizeDec, Failures) {
  Environment env;
  // In the last two rows the declaration itself is fine, but the constructor's result is no
  // application of T. Synonyms are expanded before that check: Id applied to T Int passes in
  // SignatureConstructors, while the Flip row still fails.
  struct Case {
    const char* what;
    Dec dec;
    const char* message;
  };
  // The same message for every kind of declaration that defines no datatype.
  const char* required = "normalizeDecFor: DataD or NewtypeD required";
  const Case cases[] = {
      {"a synonym", platform::TySynD(n(U"T"), {}, con(U"Int")), required},
      {"a class", platform::ClassD({}, n(U"C"), {}, {}, {}), required},
      {"a function",
       platform::FunD(n(U"f"),
                      {platform::Clause{{}, platform::NormalB(platform::VarE(n(U"x"))), {}}}),
       required},
      {"a signature", platform::SigD(n(U"f"), con(U"Int")), required},
      {"an instance of a variable",
       platform::DataInstD({}, std::nullopt,
                           app(var(U"f"), con(U"Int"), app(con(U"Maybe"), var(U"a"))), std::nullopt,
                           {}, {}),
       "Unexpected data instance head: f Int (Maybe a)"},
      {"a newtype instance of a variable",
       platform::NewtypeInstD({}, std::nullopt, var(U"f"), std::nullopt, NormalC(n(U"N"), {}), {}),
       "Unexpected newtype instance head: f"},
      {"a signature of another type",
       dataT({plain(U"a")}, {GadtC({n(U"MkT")}, {}, app(con(U"Maybe"), var(U"a")))}),
       "normalizeGadtC: Expected type constructor application"},
      {"a synonym that is not the type",
       dataT({plain(U"a")}, {GadtC({n(U"MkT")}, {}, app(con(U"Flip"), con(U"T"), var(U"a")))}),
       "normalizeGadtC: Expected type constructor application"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(failure(env, normalizeDec(c.dec)), c.message);
  }
  // A failure is the computation's: recovery catches it.
  DatatypeInfo fallback = tOf({}, {}, {});
  // The first row would fail with the message above; recover swallows that and gives the fallback
  // instead.
  EXPECT_EQ(ran(env, platform::recover(platform::pure<platform::QK>(fallback),
                                       normalizeDec(cases[0].dec))),
            fallback);
}

// Reified instances can mention a variable under another unique number than its binder. Such a
// variable is tied to the one binder with the same base text; no such binder, or more than one, is
// a failure. With the field c b and only a bound, both variables fail, and b is reported because
// it sorts before c.
TEST(NormalizeDec, ReifiedInstancesRebindFreeVariablesByBaseText) {
  Environment env;
  // The head is T a in each call; only the binders and the field type vary.
  auto instance = [](std::vector<platform::TyVarBndr<platform::Unit>> bs, Type fieldType) {
    return platform::DataInstD({}, std::move(bs), app(con(U"T"), var(U"a")), std::nullopt,
                               {NormalC(n(U"MkT"), {field(std::move(fieldType))})}, {});
  };
  // The field mentions a_7 while the binder is plain a. They share the base text, so the field
  // becomes a.
  DatatypeInfo got = normalized(env, instance({plain(U"a")}, u(U"a", 7)), true);
  EXPECT_EQ(got.datatypeCons.at(0).constructorFields, std::vector<Type>{var(U"a")});
  EXPECT_EQ(got.datatypeVars, (std::vector{kinded(U"a", StarT())}));
  EXPECT_EQ(got.datatypeInstTypes, std::vector<Type>{SigT(var(U"a"), StarT())});
  // Not re-bound when written by the caller.
  EXPECT_EQ(
      normalized(env, instance({plain(U"a")}, u(U"a", 7))).datatypeCons.at(0).constructorFields,
      std::vector<Type>{u(U"a", 7)});
  platform::TyVarBndr<platform::Unit> a9 = platform::PlainTV(mkNameU(U"a", 9), unit);
  // Both a and a_9 have the base text of a_7, so there is no single binder to choose.
  EXPECT_EQ(failure(env, normalizeDecFor(true, instance({plain(U"a"), a9}, u(U"a", 7)))),
            "Ambiguous free variable: a_7");
  // Several failing variables: the first in the name order reports.
  EXPECT_EQ(failure(env, normalizeDecFor(true, instance({plain(U"a")}, app(var(U"c"), var(U"b"))))),
            "Impossible free variable: b");
}

// Calls normalizeCon directly, with the type's name, binders and arguments that normalizeDec would
// otherwise take from a declaration.
TEST(NormalizeCon, TheVariantHasNoEffect) {
  Environment env;
  Con c = GadtC({n(U"MkT")}, {field(var(U"b"))}, app(con(U"T"), var(U"b")));
  std::vector<ConstructorInfo> first;
  for (DatatypeVariant v :
       {DatatypeVariant::Datatype, DatatypeVariant::Newtype, DatatypeVariant::DataInstance,
        DatatypeVariant::NewtypeInstance, DatatypeVariant::TypeData}) {
    std::vector<ConstructorInfo> got =
        ran(env, normalizeCon(n(U"T"), {plain(U"a")}, {var(U"a")}, v, c));
    // The first variant's result becomes the standard for the others.
    if (first.empty()) first = got;
    EXPECT_EQ(got, first);
  }
  // Checks the standard itself, since the loop alone would also accept five equal but wrong
  // results.
  EXPECT_EQ(first, std::vector<ConstructorInfo>{info(U"MkT", {var(U"a")})});
}

TEST(NormalizeDec, StrictnessListsMatchTheFields) {
  Environment env;
  // Generated field types reach combinations the tables do not list. The exact results depend on
  // what is generated, so only the lengths of the two lists are compared.
  RandomTypes gen(11, {true, true, false});
  for (int i = 0; i < 50; ++i) {
    std::vector<BangType> fs;
    // Field counts run from 0 to 4 while the form alternates with i. As 5 and 2 share no factor,
    // ten rounds pair each count with both forms, and fifty rounds do so five times.
    int k = i % 5;
    for (int j = 0; j < k; ++j) fs.push_back(field(gen.type(6)));
    // The signature form takes a random result argument, so it may lead to a match or to an
    // equality; neither may change the number of fields.
    Con c =
        i % 2 == 0 ? NormalC(n(U"MkT"), fs) : GadtC({n(U"MkT")}, fs, app(con(U"T"), gen.type(3)));
    DatatypeInfo got = ran(env, normalizeDec(dataT({plain(U"a")}, {c})));
    for (const ConstructorInfo& ci : got.datatypeCons)
      EXPECT_EQ(ci.constructorFields.size(), ci.constructorStrictness.size());
  }
}

TEST(NormalizeDec, DeepDeclarationsInConstantStack) {
  constexpr int depth = 100000;
  // The lambda captures nothing and can still use depth, a constexpr read only for its value.
  // Building, normalizing, comparing and destroying the deep values all happen inside it, so none
  // of these may recurse once per level.
  platform::testing::onSmallStack([] {
    Environment env;
    Con nested = NormalC(n(U"MkT"), {field(var(U"a"))});
    // Quantifiers without binders that each add one constraint, so the merged context must have
    // exactly depth entries.
    for (int i = 0; i < depth; ++i) nested = ForallC({}, {app(con(U"Show"), var(U"a"))}, nested);
    Type deep = var(U"b");
    for (int i = 0; i < depth; ++i) deep = app(con(U"Maybe"), deep);
    // The result T b ties b to the parameter a, so the replacement has to reach the single b at
    // the bottom of the deep field.
    Con signature = GadtC({n(U"MkG")}, {field(deep)}, app(con(U"T"), var(U"b")));
    DatatypeInfo got = ran(env, normalizeDec(dataT({plain(U"a")}, {nested, signature})));
    EXPECT_EQ(got.datatypeCons.at(0).constructorContext.size(), static_cast<std::size_t>(depth));
    // The same tower of Maybe with a at the bottom, where b was written.
    Type want = var(U"a");
    for (int i = 0; i < depth; ++i) want = app(con(U"Maybe"), want);
    EXPECT_EQ(got.datatypeCons.at(1).constructorFields, std::vector<Type>{want});
  });
}

}  // namespace foundry::normalize_test
