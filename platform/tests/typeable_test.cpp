/*
 * Checks run-time representations of types: they are built from C++ types with typeRep or by hand
 * from constructors and applications, then displayed, compared, split and asked for their kind.
 * Identity rests on fingerprints, which is why a type put together by hand must equal the one
 * typeRep gives. Kinds are described by KindRep values stored in a constructor; typeRepKind turns
 * such a description into a representation that can itself be displayed and compared. Many checks
 * compare the displayed text, through the helpers at the top. The last test repeats the main
 * operations on very deep values and a small stack.
 */
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include <platform/reflect/typeable.hpp>

#include "expect_throw.hpp"
#include "stack_depth.hpp"

namespace foundry::typeable_test {

using namespace platform;

namespace {

// The platform's text is UTF-32, so it is turned into UTF-8 here to be compared with plain
// literals and to be readable in a failure message.
std::string s(const String& x) { return utf8(x); }
std::string shown(const SomeTypeRep& r) { return s(show(r)); }

// A constructor of the test's own, of the given kind.
TyCon con(const char32_t* name, KindRep kind, Int kindArgs = 0) {
  // Package and module are fixed, so two calls with the same name give constructors with equal
  // fingerprints, whatever kind they are given; several tests build one constructor twice on that
  // basis.
  return mkTyCon(U"tests", U"Typeable.Test", name, kindArgs, std::move(kind));
}
KindRep typeToType() { return KindRepFun(kindRepType(), kindRepType()); }

}  // namespace

// Int64 shows as Int because both have the same representation, String shows as the list it is,
// and const and references in a signature leave no trace. Arrows associate to the right, so a
// function as an argument is parenthesised and one as a result is not.
TEST(TypeRep, DisplaysThePlatformTypes) {
  struct Case {
    SomeTypeRep rep;
    std::string text;
  } cases[] = {
      {typeRep<Int>(), "Int"},
      {typeRep<Int64>(), "Int"},
      {typeRep<Word>(), "Word"},
      {typeRep<Int8>(), "Int8"},
      {typeRep<Word32>(), "Word32"},
      {typeRep<Char>(), "Char"},
      {typeRep<bool>(), "Bool"},
      {typeRep<Unit>(), "()"},
      {typeRep<Double>(), "Double"},
      {typeRep<Float>(), "Float"},
      {typeRep<String>(), "[Char]"},
      {typeRep<std::vector<std::vector<Int>>>(), "[[Int]]"},
      {typeRep<std::optional<Int>>(), "Maybe Int"},
      {typeRep<std::optional<std::optional<Int>>>(), "Maybe (Maybe Int)"},
      {typeRep<Either<Int, String>>(), "Either Int [Char]"},
      {typeRep<Either<std::optional<Int>, bool>>(), "Either (Maybe Int) Bool"},
      {typeRep<std::pair<Int, bool>>(), "(Int,Bool)"},
      {typeRep<std::tuple<Int, bool, Char>>(), "(Int,Bool,Char)"},
      {typeRep<std::vector<std::pair<Int, std::optional<Char>>>>(), "[(Int,Maybe Char)]"},
      {typeRep<std::function<Int(bool)>>(), "Bool -> Int"},
      {typeRep<std::function<Int(const bool&, Char)>>(), "Bool -> Char -> Int"},
      {typeRep<Int(std::function<Int(Int)>)>(), "(Int -> Int) -> Int"},
      {typeRep<std::function<Int(Int)>(Int)>(), "Int -> Int -> Int"},
      {typeRep<std::optional<std::function<Int(Int)>>>(), "Maybe (Int -> Int)"},
      {typeRep<std::vector<std::function<Int(Int)>>>(), "[Int -> Int]"},
      {typeRep<Int(std::optional<Int>)>(), "Maybe Int -> Int"},
      {mkTrCon(listTyCon()), "[]"},
      {mkTrCon(tupleTyCon(3)), "(,,)"},
      {mkTrApp(mkTrCon(tupleTyCon(2)), typeRep<Int>()), "(,) Int"},
      {mkTrCon(funTyCon()), "FUN"},
      {ordinaryTypeKind(), "Type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shown(c.rep), c.text);
  }
}

// An application gets parentheses from precedence 10 and an arrow from 9, one level earlier
// because it binds less tightly. A plain name, a list and a tuple carry none even at 11, since
// they cannot be misread.
TEST(TypeRep, ParenthesisesByPrecedence) {
  struct Case {
    SomeTypeRep rep;
    int prec;
    std::string text;
  } cases[] = {
      {typeRep<std::optional<Int>>(), 9, "Maybe Int"},
      {typeRep<std::optional<Int>>(), 10, "(Maybe Int)"},
      {typeRep<Int(Int)>(), 8, "Int -> Int"},
      {typeRep<Int(Int)>(), 9, "(Int -> Int)"},
      {typeRep<Int>(), 11, "Int"},
      {typeRep<std::vector<Int>>(), 11, "[Int]"},
      {typeRep<std::pair<Int, Int>>(), 11, "(Int,Int)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    String out;
    showsPrec(c.prec, c.rep, out);
    EXPECT_EQ(s(out), c.text);
  }
}

TEST(SameTypeRep, ComparesFingerprints) {
  EXPECT_TRUE(sameTypeRep(typeRep<Int>(), typeRep<Int>()));
  EXPECT_FALSE(sameTypeRep(typeRep<Int>(), typeRep<Word>()));
  EXPECT_TRUE(sameTypeRep(typeRep<String>(), typeRep<std::vector<Char>>()));
  EXPECT_FALSE(sameTypeRep(typeRep<std::optional<Int>>(), typeRep<std::vector<Int>>()));
  EXPECT_TRUE((typeRep<Either<Int, bool>>() == typeRep<Either<Int, bool>>()));
  EXPECT_FALSE((typeRep<Either<Int, bool>>() == typeRep<Either<bool, Int>>()));
  // Built by hand, the same type has the same fingerprint.
  SomeTypeRep maybeInt = mkTrApp(mkTrCon(tyCon<std::optional>()), typeRep<Int>());
  EXPECT_TRUE(sameTypeRep(maybeInt, typeRep<std::optional<Int>>()));
  EXPECT_EQ(typeRepFingerprint(maybeInt), typeRepFingerprint(typeRep<std::optional<Int>>()));
  // The same name in another module or package is another constructor.
  TyCon t = con(U"Int", kindRepType());
  // con places this Int in the package tests, so it differs from the platform's Int in spite of
  // the same displayed name.
  EXPECT_FALSE(sameTypeRep(mkTrCon(t), typeRep<Int>()));
  EXPECT_FALSE(mkTrCon(t) ==
               mkTrCon(mkTyCon(U"other", U"Typeable.Test", U"Int", 0, kindRepType())));
  EXPECT_TRUE(mkTrCon(t) == mkTrCon(con(U"Int", kindRepType())));
  // Kind arguments are part of a constructor's identity.
  TyCon poly = con(U"Proxy", KindRepFun(KindRepVar(0), kindRepType()), 1);
  EXPECT_FALSE(mkTrCon(poly, {ordinaryTypeKind()}) == mkTrCon(poly, {typeRep<Int>()}));
  EXPECT_FALSE(mkTrCon(poly, {ordinaryTypeKind()}) == mkTrCon(poly));
}

TEST(Fingerprint, IsDeterministicAndWellMixed) {
  EXPECT_EQ(tyConFingerprint(con(U"T", kindRepType())), tyConFingerprint(con(U"T", kindRepType())));
  // The kind does not enter a constructor's fingerprint; the three names do.
  EXPECT_EQ(tyConFingerprint(con(U"T", kindRepType())), tyConFingerprint(con(U"T", typeToType())));
  // The names include the empty one, prefixes and permutations of each other and characters
  // outside ASCII. With two packages and two modules that makes 2 * 2 * 14 = 56 constructors.
  const String names[] = {U"",  U"a",  U"b",  U"ab",   U"ba",    U"abc",    U"abd",
                          U"T", U"T1", U"T2", U"Tree", U"Trees", U"\u00e9", U"\U0001F600"};
  std::set<std::pair<Word64, Word64>> seen;
  for (const auto& pkg : {U"p", U"q"}) {
    for (const auto& mod : {U"M", U"N"}) {
      for (const auto& n : names) {
        Fingerprint f = tyConFingerprint(mkTyCon(pkg, mod, n, 0, kindRepType()));
        // insert reports false for a fingerprint already in the set, so a single collision among
        // them fails here and prints the name.
        EXPECT_TRUE(seen.insert({f.first, f.second}).second) << s(n);
      }
    }
  }
  // Moving a character between the names changes the fingerprint.
  EXPECT_NE(tyConFingerprint(mkTyCon(U"ab", U"c", U"d", 0, kindRepType())),
            tyConFingerprint(mkTyCon(U"a", U"bc", U"d", 0, kindRepType())));
  // One character changed flips about half of the 128 bits, in both words.
  int total = 0;
  int pairs = 0;
  for (char32_t c = U'a'; c <= U'z'; ++c) {
    Fingerprint x = tyConFingerprint(mkTyCon(U"p", U"M", String(U"Name") + c, 0, kindRepType()));
    Fingerprint y =
        tyConFingerprint(mkTyCon(U"p", U"M", String(U"Name") + char32_t(c + 1), 0, kindRepType()));
    // The exclusive or keeps the bits that differ, and popcount counts them. About 32 of each
    // word's 64 bits should change; the bound of 10 is loose but still catches a word that hardly
    // reacts.
    int first = std::popcount(x.first ^ y.first);
    int second = std::popcount(x.second ^ y.second);
    EXPECT_GT(first, 10);
    EXPECT_GT(second, 10);
    total += first + second;
    ++pairs;
  }
  // Over 128 bits half is 64. The average is taken over 26 pairs, so it can be held to a closer
  // range than a single pair; the input is fixed, so the outcome does not vary between runs.
  EXPECT_NEAR(static_cast<double>(total) / pairs, 64.0, 6.0);
}

TEST(Fingerprint, DisplaysAsHexadecimal) {
  // Each word is padded to 16 digits, the first word in front, so the text has 32 digits even for
  // small values.
  EXPECT_EQ(s(show(Fingerprint{1, 0xabcdef0123456789ULL})), "0000000000000001abcdef0123456789");
}

TEST(TypeRepKind, OfConstructorsApplicationsAndFunctions) {
  TyCon constraint1 = con(U"C", KindRepFun(typeToType(), kindRepConstraint()));
  struct Case {
    SomeTypeRep rep;
    std::string kind;
  } cases[] = {
      {typeRep<Int>(), "Type"},
      {typeRep<std::optional<Int>>(), "Type"},
      {typeRep<Int(Int)>(), "Type"},
      {mkTrCon(tyCon<std::optional>()), "Type -> Type"},
      {mkTrCon(tyCon<Either>()), "Type -> Type -> Type"},
      {mkTrApp(mkTrCon(tyCon<Either>()), typeRep<Int>()), "Type -> Type"},
      {mkTrCon(tupleTyCon(3)), "Type -> Type -> Type -> Type"},
      {mkTrCon(funTyCon()), "Multiplicity -> Type -> Type -> Type"},
      {mkTrCon(constraint1), "(Type -> Type) -> Constraint"},
      {ordinaryTypeKind(), "Type"},
      {typeRepKind(mkTrCon(constraint1)), "Type"},
  };
  // Each application uses up one arrow of the kind: Either has two, Either Int has one left and
  // Maybe Int has none. The bare function constructor takes a multiplicity before its argument and
  // result.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(shown(typeRepKind(c.rep)), c.kind);
  }
  // The kind of the kind of ordinary types is itself.
  EXPECT_TRUE(sameTypeRep(typeRepKind(ordinaryTypeKind()), ordinaryTypeKind()));
  EXPECT_TRUE(sameTypeRep(typeRepKind(typeRep<Int>()), ordinaryTypeKind()));
}

TEST(TypeRepKind, PutsKindArgumentsForVariables) {
  // 'Pair :: forall a b. a -> b -> Pair a b, at kind arguments Int and Bool.
  TyCon pairT = con(U"Pair", kindRepArrows({kindRepType(), kindRepType()}, kindRepType()));
  // Variables are numbered from 0 and refer to the kind arguments given to mkTrCon; the 2 is how
  // many of them the constructor takes.
  TyCon pairC =
      mkPromotedTyCon(U"tests", U"Typeable.Test", U"Pair", 2,
                      kindRepArrows({KindRepVar(0), KindRepVar(1)},
                                    KindRepTyConApp(pairT, {KindRepVar(0), KindRepVar(1)})));
  EXPECT_EQ(s(tyConName(pairC)), "'Pair");
  SomeTypeRep at = mkTrCon(pairC, {typeRep<Int>(), typeRep<bool>()});
  EXPECT_EQ(shown(at), "'Pair");
  EXPECT_EQ(shown(typeRepKind(at)), "Int -> Bool -> Pair Int Bool");
  // Nested kind applications and arrows.
  TyCon k = con(U"K", KindRepFun(KindRepApp(KindRepVar(0), KindRepVar(1)), KindRepVar(0)), 2);
  // Variable 0 is Maybe and variable 1 is Int, so the application gives Maybe Int, and the bare
  // variable 0 after the arrow stays Maybe.
  EXPECT_EQ(shown(typeRepKind(mkTrCon(k, {mkTrCon(tyCon<std::optional>()), typeRep<Int>()}))),
            "Maybe Int -> Maybe");
  // With one kind argument, variable 1 has no value. The error comes from typeRepKind and names
  // both the variable and the constructor.
  EXPECT_THROW_TEXT(typeRepKind(mkTrCon(k, {typeRep<Int>()})), ErrorCall,
                    U"typeRepKind: kind variable 1 out of range for K");
}

TEST(TypeRepKind, OfRuntimeRepresentationsAndLiterals) {
  // Gives the description k to a constructor X and asks for its kind, which turns k into a
  // representation and shows it.
  auto kindOf = [](KindRep k) { return shown(typeRepKind(mkTrCon(con(U"X", std::move(k))))); };
  using RR = RuntimeRep;
  // The lifted boxed form is the kind of ordinary types and is shown by its short name; the other
  // representations below are spelled out as TYPE applied to a promoted constructor.
  EXPECT_EQ(kindOf(KindRepTYPE(RR::BoxedRep(Levity::Lifted))), "Type");
  EXPECT_EQ(kindOf(KindRepTYPE(RR::BoxedRep(Levity::Unlifted))), "TYPE ('BoxedRep 'Unlifted)");
  EXPECT_EQ(kindOf(KindRepTYPE(RR(RR::Tag::IntRep))), "TYPE 'IntRep");
  EXPECT_EQ(kindOf(KindRepTYPE(RR::VecRep(VecCount::Vec8, VecElem::DoubleElemRep))),
            "TYPE ('VecRep 'Vec8 'DoubleElemRep)");
  // A list of representations is built from promoted cons cells closed by an empty list, so two
  // elements nest two deep, and no elements leave just the end.
  EXPECT_EQ(kindOf(KindRepTYPE(RR::TupleRep({RR(RR::Tag::IntRep), RR(RR::Tag::DoubleRep)}))),
            "TYPE ('TupleRep (': 'IntRep (': 'DoubleRep '[])))");
  EXPECT_EQ(kindOf(KindRepTYPE(RR::SumRep({}))), "TYPE ('SumRep '[])");
  EXPECT_EQ(kindOf(KindRepTypeLitD(TypeLitSort::TypeLitSymbol, U"ab")), "\"ab\"");
  EXPECT_EQ(kindOf(KindRepTypeLitS(TypeLitSort::TypeLitNat, "42")), "42");
  EXPECT_EQ(kindOf(KindRepTypeLitD(TypeLitSort::TypeLitChar, U"x")), "'x'");
  // The kind of a literal is its sort's kind.
  SomeTypeRep lit =
      typeRepKind(mkTrCon(con(U"X", KindRepTypeLitD(TypeLitSort::TypeLitSymbol, U"s"))));
  EXPECT_EQ(shown(typeRepKind(lit)), "Symbol");
  // The kind of TYPE r is the ordinary-type kind, whatever r.
  SomeTypeRep unlifted =
      typeRepKind(mkTrCon(con(U"X", KindRepTYPE(RR::BoxedRep(Levity::Unlifted)))));
  EXPECT_TRUE(sameTypeRep(typeRepKind(unlifted), ordinaryTypeKind()));
}

TEST(OrdinaryTypeKind, IsTYPEOfBoxedRepLifted) {
  // TYPE ('BoxedRep 'Lifted) rebuilt from the pieces that splitApp gives.
  auto app = std::get<IsApp>(splitApp(ordinaryTypeKind()));
  auto type = std::get<IsCon>(splitApp(app.fun));
  EXPECT_EQ(s(tyConName(type.con)), "TYPE");
  EXPECT_EQ(shown(app.arg), "'BoxedRep 'Lifted");
  EXPECT_TRUE(sameTypeRep(mkTrApp(mkTrCon(type.con), app.arg), ordinaryTypeKind()));
  EXPECT_EQ(shown(typeRepKind(app.fun)), "RuntimeRep -> Type");
  EXPECT_EQ(shown(typeRepKind(app.arg)), "RuntimeRep");
}

TEST(SplitApp, GivesConstructorsApplicationsAndArrows) {
  auto c = std::get<IsCon>(splitApp(typeRep<Int>()));
  EXPECT_EQ(s(tyConName(c.con)), "Int");
  EXPECT_EQ(s(tyConModule(c.con)), "Platform.Base");
  EXPECT_EQ(s(tyConPackage(c.con)), "platform");
  EXPECT_TRUE(c.kindArgs.empty());
  TyCon poly = con(U"Proxy", KindRepFun(KindRepVar(0), kindRepType()), 1);
  EXPECT_EQ(std::get<IsCon>(splitApp(mkTrCon(poly, {typeRep<Int>()}))).kindArgs.size(), 1u);

  // splitApp takes off the last argument alone, so Either Int stays together as the function part
  // and could be split again.
  auto a = std::get<IsApp>(splitApp(typeRep<Either<Int, bool>>()));
  EXPECT_EQ(shown(a.fun), "Either Int");
  EXPECT_EQ(shown(a.arg), "Bool");

  // A function type splits into the arrow constructor at its multiplicity and argument, applied
  // to the result; rebuilt with the checked application it is a function type again.
  SomeTypeRep fn = typeRep<bool(Int)>();
  auto f = std::get<IsApp>(splitApp(fn));
  EXPECT_EQ(shown(f.fun), "FUN 'Many Int");
  EXPECT_EQ(shown(f.arg), "Bool");
  EXPECT_EQ(shown(typeRepKind(f.fun)), "Type -> Type");
  SomeTypeRep back = mkTrAppChecked(f.fun, f.arg);
  EXPECT_TRUE(sameTypeRep(back, fn));
  EXPECT_EQ(shown(back), "Int -> Bool");
  ASSERT_TRUE(matchFun(back).has_value());
  EXPECT_EQ(shown(matchFun(back)->arg), "Int");
  // The unchecked application is the same type but stays an application.
  SomeTypeRep unchecked = mkTrApp(f.fun, f.arg);
  // Equality looks at the fingerprint and not at the form, so two equal representations may still
  // display differently and answer matchFun differently.
  EXPECT_TRUE(sameTypeRep(unchecked, fn));
  EXPECT_FALSE(matchFun(unchecked).has_value());
  EXPECT_EQ(shown(unchecked), "FUN 'Many Int Bool");
}

TEST(MatchFun, AcceptsOnlyUnrestrictedArrows) {
  EXPECT_FALSE(matchFun(typeRep<Int>()).has_value());
  EXPECT_FALSE(matchFun(typeRep<std::optional<Int>>()).has_value());
  // FUN 'One a b, a linear function type; 'One is named like the platform's.
  SomeTypeRep multiplicity = matchFun(typeRepKind(mkTrCon(funTyCon())))->arg;
  EXPECT_EQ(shown(multiplicity), "Multiplicity");
  // The constructor is made by hand under the platform's package and module, since a fingerprint
  // comes from those names. Its kind is Multiplicity, taken from the first argument of FUN's own
  // kind.
  SomeTypeRep one =
      mkTrCon(mkPromotedTyCon(U"platform", U"Platform.Typeable", U"One", 0,
                              KindRepTyConApp(std::get<IsCon>(splitApp(multiplicity)).con, {})));
  // The last step has to be the checked application, which turns a fully applied FUN into a
  // function type. With mkTrApp it would stay an application and show as FUN.
  SomeTypeRep linear = mkTrAppChecked(
      mkTrAppChecked(mkTrApp(mkTrCon(funTyCon()), one), typeRep<Int>()), typeRep<bool>());
  EXPECT_EQ(shown(linear), "Int %1 -> Bool");
  // It displays as an arrow but is not matched, because its multiplicity is not Many; the
  // multiplicity also keeps it apart from Int -> Bool.
  EXPECT_FALSE(matchFun(linear).has_value());
  EXPECT_FALSE(sameTypeRep(linear, typeRep<bool(Int)>()));
}

TEST(MkTrAppChecked, ChecksKinds) {
  EXPECT_THROW_TEXT(mkTrAppChecked(typeRep<Int>(), typeRep<Int>()), ErrorCall,
                    U"mkTrAppChecked: applied non-arrow type Int :: Type");
  SomeTypeRep maybe = mkTrCon(tyCon<std::optional>());
  // Maybe wants an argument of kind Type and gets itself, whose kind is Type -> Type; the message
  // gives both kinds.
  EXPECT_THROW_TEXT(mkTrAppChecked(maybe, maybe), ErrorCall,
                    U"mkTrAppChecked: Maybe expects an argument of kind Type, but Maybe has kind "
                    U"Type -> Type");
  EXPECT_EQ(shown(mkTrAppChecked(maybe, typeRep<Int>())), "Maybe Int");
  // Unchecked, the ill-kinded application is built; its kind does not exist.
  SomeTypeRep bad = mkTrApp(typeRep<Int>(), typeRep<bool>());
  EXPECT_EQ(shown(bad), "Int Bool");
  // The error surfaces when the kind is worked out, while construction and display accept the
  // ill-kinded type.
  EXPECT_THROW_TEXT(typeRepKind(bad), ErrorCall, U"typeRepKind: applied non-arrow type Int");
}

TEST(TypeRep, TypedRepresentations) {
  SomeTypeRep some = typeRep<std::optional<Int>>();
  auto typed = asTypeRep<std::optional<Int>>(some);
  ASSERT_TRUE(typed.has_value());
  EXPECT_EQ(s(show(*typed)), "Maybe Int");
  EXPECT_FALSE(asTypeRep<std::optional<Word>>(some).has_value());
  EXPECT_TRUE(typeRep<Int>() == typeRep<Int64>());
  // The front door hands out one shared value.
  EXPECT_EQ(&typeRep<Int>(), &typeRep<Int>());
}

TEST(KindRep, FormsAndEquality) {
  TyCon t = con(U"T", kindRepType());
  // One value for each of seven tags. The double loop below compares all 49 ordered pairs and
  // expects equality on the diagonal alone, so two forms that compare equal by mistake are found
  // in either order.
  struct Case {
    KindRep kind;
    KindRep::Tag tag;
  } cases[] = {
      {KindRepTyConApp(t, {kindRepType()}), KindRep::Tag::KindRepTyConApp},
      {KindRepVar(5), KindRep::Tag::KindRepVar},
      {KindRepApp(KindRepVar(0), KindRepVar(1)), KindRep::Tag::KindRepApp},
      {KindRepFun(kindRepType(), kindRepType()), KindRep::Tag::KindRepFun},
      {KindRepTYPE(RuntimeRep(RuntimeRep::Tag::IntRep)), KindRep::Tag::KindRepTYPE},
      {KindRepTypeLitS(TypeLitSort::TypeLitNat, "7"), KindRep::Tag::KindRepTypeLitS},
      {KindRepTypeLitD(TypeLitSort::TypeLitSymbol, U"ab"), KindRep::Tag::KindRepTypeLitD},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].kind.tag(), cases[i].tag);
    for (std::size_t j = 0; j < std::size(cases); ++j)
      EXPECT_EQ(cases[i].kind == cases[j].kind, i == j);
  }
  EXPECT_EQ(cases[0].kind.tyCon(), t);
  EXPECT_EQ(cases[1].kind.var(), 5);
  EXPECT_EQ(cases[3].kind.res(), kindRepType());
  EXPECT_EQ(cases[4].kind.runtimeRep().tag(), RuntimeRep::Tag::IntRep);
  EXPECT_EQ(s(cases[5].kind.litText()), "7");
  EXPECT_STREQ(cases[5].kind.litStatic(), "7");
  // Equal structure, separately built, is equal; the two literal forms of one text are equal.
  EXPECT_TRUE(KindRepFun(KindRepVar(0), KindRepTyConApp(t, {})) ==
              KindRepFun(KindRepVar(0), KindRepTyConApp(con(U"T", typeToType()), {})));
  // The check above compares two constructors T of different kinds and still expects equality,
  // because a constructor's identity comes from its names. Here the second variable differs.
  EXPECT_FALSE(KindRepFun(KindRepVar(0), KindRepVar(1)) ==
               KindRepFun(KindRepVar(0), KindRepVar(2)));
  EXPECT_TRUE(KindRepTypeLitS(TypeLitSort::TypeLitSymbol, "ab") ==
              KindRepTypeLitD(TypeLitSort::TypeLitSymbol, U"ab"));
  // The sort counts as well as the text: the number 1 and the symbol "1" are different.
  EXPECT_FALSE(KindRepTypeLitS(TypeLitSort::TypeLitNat, "1") ==
               KindRepTypeLitD(TypeLitSort::TypeLitSymbol, U"1"));
}

TEST(RuntimeRep, FormsAndEquality) {
  using RR = RuntimeRep;
  RR vec = RR::VecRep(VecCount::Vec16, VecElem::Word8ElemRep);
  EXPECT_EQ(vec.vecCount(), VecCount::Vec16);
  EXPECT_EQ(vec.vecElem(), VecElem::Word8ElemRep);
  EXPECT_EQ(RR::BoxedRep(Levity::Unlifted).levity(), Levity::Unlifted);
  // A nested value, so that equality has to look inside. The two unequal variants of it below
  // change one thing each: the inner tag, then the outer tag.
  RR tuple = RR::TupleRep({RR(RR::Tag::IntRep), RR::SumRep({vec})});
  EXPECT_EQ(tuple.reps().size(), 2u);
  EXPECT_TRUE(tuple == RR::TupleRep({RR(RR::Tag::IntRep), RR::SumRep({vec})}));
  EXPECT_FALSE(tuple == RR::TupleRep({RR(RR::Tag::IntRep), RR::TupleRep({vec})}));
  EXPECT_FALSE(tuple == RR::SumRep({RR(RR::Tag::IntRep), RR::SumRep({vec})}));
  EXPECT_FALSE(vec == RR::VecRep(VecCount::Vec16, VecElem::Word16ElemRep));
  EXPECT_FALSE(RR::BoxedRep(Levity::Lifted) == RR::BoxedRep(Levity::Unlifted));
  EXPECT_TRUE(RR(RR::Tag::AddrRep) == RR(RR::Tag::AddrRep));
}

TEST(VecCountFromPosition, RangeChecked) {
  EXPECT_EQ(vecCountFromPosition(0), VecCount::Vec2);
  EXPECT_EQ(vecCountFromPosition(5), VecCount::Vec64);
  EXPECT_EQ(vecElemFromPosition(9), VecElem::DoubleElemRep);
  // Positions start at 0, so the last valid one is one less than the number of values: 5 for
  // VecCount and 9 for VecElem. The first position past the end and a negative one both throw.
  EXPECT_THROW_TEXT(vecCountFromPosition(6), ErrorCall,
                    U"toEnum{VecCount}: tag (6) is outside of enumeration's range (0,5)");
  EXPECT_THROW_TEXT(vecElemFromPosition(-1), ErrorCall,
                    U"toEnum{VecElem}: tag (-1) is outside of enumeration's range (0,9)");
}

TEST(TyCon, AccessorsAndModule) {
  TyCon t = con(U"T", typeToType(), 0);
  EXPECT_EQ(s(tyConPackage(t)), "tests");
  EXPECT_EQ(s(tyConModule(t)), "Typeable.Test");
  EXPECT_EQ(s(tyConName(t)), "T");
  EXPECT_EQ(tyConKindArgs(con(U"P", KindRepVar(0), 1)), 1);
  EXPECT_TRUE(tyConKindRep(t) == typeToType());
  EXPECT_TRUE(tyConModuleOf(t) == (Module{U"tests", U"Typeable.Test"}));
  EXPECT_EQ(s(show(t)), "T");
  // The C++ templates carry the names of the displayed types, so optional is Maybe and vector is
  // [].
  EXPECT_EQ(s(tyConName(tyCon<std::optional>())), "Maybe");
  EXPECT_EQ(s(tyConName(tyCon<Either>())), "Either");
  EXPECT_EQ(s(tyConName(tyCon<std::vector>())), "[]");
  EXPECT_EQ(s(tyConName(tyCon<std::pair>())), "(,)");
}

// Representations as deep as a crafted input can make them are displayed, measured, compared and
// released in constant stack depth.
TEST(TypeRep, DeepRepresentationsUseConstantStack) {
  // The values are made inside the callback and released when it returns, so their destruction
  // runs on the small stack too.
  platform::testing::onSmallStack([] {
    constexpr int kDepth = 200000;
    SomeTypeRep maybe = mkTrCon(tyCon<std::optional>());
    SomeTypeRep nested = typeRep<Int>();
    SomeTypeRep arrows = typeRep<Int>();
    SomeTypeRep lefts = typeRep<Int>();
    // Each chain deepens in another place: nested in the argument, arrows in the parameter of the
    // function and lefts in the function part. Code that recursed on one side alone would pass
    // some of these and overflow on another.
    for (int i = 0; i < kDepth; ++i) {
      nested = mkTrApp(maybe, nested);
      arrows = mkTrFun(arrows, typeRep<Int>());
      lefts = mkTrApp(lefts, typeRep<Int>());
    }
    // Each level adds the six characters of Maybe and a space, the innermost Int adds three, and
    // each level but the outermost adds two parentheses. At depth 2 that is 12 + 3 + 2 = 17, the
    // length of Maybe (Maybe Int).
    EXPECT_EQ(show(nested).size(), 6u * kDepth + 3 + 2 * (kDepth - 1));
    EXPECT_EQ(show(arrows).size(), 3u + 7u * kDepth + 2 * (kDepth - 1));
    EXPECT_EQ(shown(typeRepKind(nested)), "Type");
    // Int takes no argument, so the innermost application is ill-kinded and lies at the bottom of
    // the chain.
    EXPECT_THROW(static_cast<void>(typeRepKind(lefts)), ErrorCall);
    // A kind with many arrows, instantiated.
    std::vector<KindRep> args(kDepth, kindRepType());
    KindRep wide = kindRepArrows(args, kindRepType());
    SomeTypeRep many = mkTrCon(con(U"Wide", wide));
    for (int i = 0; i < kDepth; ++i) many = mkTrApp(many, typeRep<Int>());
    EXPECT_TRUE(sameTypeRep(typeRepKind(many), ordinaryTypeKind()));
    EXPECT_TRUE(kindRepArrows(args, kindRepType()) == wide);
    // The two chains are built apart from each other, so finding them equal means going down all
    // 200000 levels.
    RuntimeRep rr1(RuntimeRep::Tag::IntRep);
    RuntimeRep rr2(RuntimeRep::Tag::IntRep);
    for (int i = 0; i < kDepth; ++i) {
      rr1 = RuntimeRep::TupleRep({rr1});
      rr2 = RuntimeRep::TupleRep({rr2});
    }
    EXPECT_TRUE(rr1 == rr2);
  });
}

}  // namespace foundry::typeable_test
