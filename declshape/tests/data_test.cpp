/*
 * Checks the generic reflection of the types that describe a declaration: their descriptions,
 * folds, queries, maps and casts. The helpers turn descriptions into plain strings, rebuild a
 * value from its own description, count names at every depth and make descriptions with a chosen
 * index. The constants mkT and tInfo are shared by the tests; a test that needs a changed record
 * copies one first. Almost all values are built by hand, and the last test repeats the count and
 * the rebuild on a record reified from the fixture's environment.
 */
#include <gtest/gtest.h>

#include <any>
#include <optional>
#include <string>
#include <vector>

#include "Language/Quillon/Kiln/Datatype.hpp"
#include "expect_throw.hpp"
#include "fixture.hpp"

namespace foundry::data_test {

using namespace language_quillon_kiln_datatype;
using namespace declshape_fixture;
using platform::Constr;
using platform::Proxy;
using CV = ConstructorVariant;

namespace {

// The conversion to UTF-8 lets the tests compare with narrow literals.
std::string constrName(const Constr& c) { return s(platform::showConstr(c)); }
template <class T>
std::string typeName(const T& x) {
  // The name comes from the type's description, so it is qualified and the same for each value of
  // the type, while constrName gives the bare constructor name.
  return s(platform::dataTypeName(platform::dataTypeOf(x)));
}

// x rebuilt by `gunfold` of its own description, each field taken from x by `gmapQ`.
template <class T>
T rebuilt(const T& x) {
  // Children have different types, so each is copied into a std::any to fit in one vector.
  std::vector<std::any> kids =
      platform::gmapQ<std::any>([](const auto& c) { return std::any(c); }, x);
  // The step lambda shares this counter by reference and takes the next child on each call. The
  // rebuild therefore depends on gunfold asking for children in the order in which gmapQ visits
  // them: a child of another type makes any_cast throw, and a step too many makes at() throw.
  std::size_t i = 0;
  return platform::gunfold<T>(
      [&]<class B>(auto c, Proxy<B>) { return c(std::any_cast<B>(kids.at(i++))); },
      [](auto c) { return c; }, platform::toConstr(x));
}

// The names anywhere in x.
struct CountNames {
  // The counter passes itself as the query, so it descends through lists and nested records to any
  // depth. A value without children yields an empty list of counts and so 0.
  template <class T>
  platform::Int operator()(const T& x) const {
    // The choice is made on the static type, which makes a Name a leaf: it counts as one and its
    // own parts are not visited.
    if constexpr (std::is_same_v<T, Name>) {
      return 1;
    } else {
      platform::Int k = 0;
      for (platform::Int m : platform::gmapQ<platform::Int>(*this, x)) k += m;
      return k;
    }
  }
};

// The description of index i of an algebraic type with count constructors.
Constr indexed(platform::ConIndex i, platform::ConIndex count) {
  // Constructor indexes start at 1, so the constructors are named "1" up to count. The type is
  // unrelated to those under test, which leaves the index as the only link: indexed(2, 7) is
  // simply the second of seven. Callers keep i between 1 and count.
  std::vector<platform::ConstrSpec> cs;
  for (platform::ConIndex k = 1; k <= count; ++k) cs.push_back({platform::show(k), {}});
  return platform::indexConstr(platform::mkDataType(U"Tests.Wide", std::move(cs)), i);
}

// The lists that run per field agree in length: two field types, two annotations and two field
// names. The variable b is bound by the constructor itself, whereas a is bound by tInfo below.
const ConstructorInfo mkT{n(U"MkT"),
                          {plain(U"b")},
                          {app(con(U"Show"), var(U"b"))},
                          {app(con(U"Maybe"), var(U"a")), var(U"b")},
                          {notStrictAnnot, isStrictAnnot},
                          CV::RecordConstructor({n(U"f"), n(U"g")})};
// The same constructor stands twice, so whatever a deep traversal finds in mkT counts double.
const DatatypeInfo tInfo{{app(con(U"Eq"), var(U"a"))}, n(U"T"),   {plain(U"a")}, {var(U"a")},
                         DatatypeVariant::Datatype,    {mkT, mkT}};

// A generic identity, and a computation that succeeds only on lists of types.
auto justAny = [](const auto& c) { return std::optional(c); };
// The return type must be spelled out: for other children the only return is nullopt, from which
// the optional's type could not be deduced.
auto onTypeLists = [](const auto& c) -> std::optional<std::decay_t<decltype(c)>> {
  // In a ConstructorInfo two children have this type, the context and the fields, which is what
  // lets the tests tell "first" from "every".
  if constexpr (std::is_same_v<std::decay_t<decltype(c)>, std::vector<Type>>) {
    std::vector<Type> out = c;
    // The extra element makes a changed list differ from an untouched one.
    out.push_back(platform::StarT());
    return out;
  }
  return std::nullopt;
};
// Fails on every child, so a choice map given this function has nothing to succeed with.
auto nowhere = [](const auto& c) -> std::optional<std::decay_t<decltype(c)>> {
  return std::nullopt;
};

}  // namespace

TEST(DataReflection, DescriptionsOfTheRecords) {
  Constr c = platform::toConstr(tInfo);
  EXPECT_EQ(constrName(c), "DatatypeInfo");
  EXPECT_EQ(platform::constrIndex(c), 1);
  EXPECT_EQ(platform::constrFixity(c), platform::Fixity::Prefix);
  std::vector<platform::String> labels = {U"datatypeContext", U"datatypeName",
                                          U"datatypeVars",    U"datatypeInstTypes",
                                          U"datatypeVariant", U"datatypeCons"};
  EXPECT_EQ(platform::constrFields(c), labels);
  platform::DataType t = platform::constrType(c);
  EXPECT_EQ(platform::dataTypeName(t), U"Language.Quillon.Kiln.Datatype.DatatypeInfo");
  // Going from the constructor to its type and back gives the same constructor, and shows it to be
  // the only one.
  EXPECT_EQ(platform::dataTypeConstrs(t), std::vector<Constr>{c});
  EXPECT_EQ(platform::constrFields(platform::toConstr(mkT)).front(), U"constructorName");
  EXPECT_EQ(platform::constrFields(platform::toConstr(isStrictAnnot)),
            (std::vector<platform::String>{U"fieldUnpackedness", U"fieldStrictness"}));
  Constr record = platform::toConstr(CV::RecordConstructor({n(U"x")}));
  // RecordConstructor is the last constructor of its type. It has one child, the list of names,
  // but no label for it, so constrFields is empty below.
  EXPECT_EQ(platform::constrIndex(record), 3);
  EXPECT_EQ(constrName(record), "RecordConstructor");
  EXPECT_TRUE(platform::constrFields(record).empty());
  // The value stands for an infix constructor, yet is itself written in prefix form.
  EXPECT_EQ(platform::constrFixity(platform::toConstr(CV::InfixConstructor())),
            platform::Fixity::Prefix);
  // Each row calls the templates on a different static type, so the results are stored as strings
  // and one loop can compare them.
  struct Case {
    std::string got;
    const char* want;
  };
  const Case types[] = {
      {typeName(tInfo), "Language.Quillon.Kiln.Datatype.DatatypeInfo"},
      {typeName(mkT), "Language.Quillon.Kiln.Datatype.ConstructorInfo"},
      {typeName(isStrictAnnot), "Language.Quillon.Kiln.Datatype.FieldStrictness"},
      {typeName(Unpackedness::Unpack), "Language.Quillon.Kiln.Datatype.Unpackedness"},
      {typeName(Strictness::Lazy), "Language.Quillon.Kiln.Datatype.Strictness"},
      {typeName(DatatypeVariant::TypeData), "Language.Quillon.Kiln.Datatype.DatatypeVariant"},
      {typeName(CV::NormalConstructor()), "Language.Quillon.Kiln.Datatype.ConstructorVariant"},
      {constrName(platform::toConstr(DatatypeVariant::NewtypeInstance)), "NewtypeInstance"},
      {constrName(platform::toConstr(Unpackedness::NoUnpack)), "NoUnpack"},
      {constrName(platform::toConstr(Strictness::UnspecifiedStrictness)), "UnspecifiedStrictness"},
  };
  for (const Case& k : types) EXPECT_EQ(k.got, k.want);
  EXPECT_EQ(platform::constrIndex(platform::toConstr(DatatypeVariant::NewtypeInstance)), 4);
}

TEST(DataReflection, GunfoldOfToConstrRebuildsEveryValue) {
  // Only one level is taken apart: the constructor list of tInfo is a single child and is copied
  // whole. That is why mkT gets its own check.
  EXPECT_EQ(rebuilt(tInfo), tInfo);
  EXPECT_EQ(rebuilt(mkT), mkT);
  EXPECT_EQ(rebuilt(unpackedAnnot), unpackedAnnot);
  // Covers constructors without children, for which no step runs, and a list child that is empty,
  // which still takes one step.
  for (CV v : {CV::NormalConstructor(), CV::InfixConstructor(), CV::RecordConstructor({}),
               CV::RecordConstructor({n(U"a"), n(U"b")})})
    EXPECT_EQ(rebuilt(v), v);
  for (auto u :
       {Unpackedness::UnspecifiedUnpackedness, Unpackedness::NoUnpack, Unpackedness::Unpack})
    EXPECT_EQ(rebuilt(u), u);
  for (auto x : {Strictness::UnspecifiedStrictness, Strictness::Lazy, Strictness::Strict})
    EXPECT_EQ(rebuilt(x), x);
  for (auto v : {DatatypeVariant::Datatype, DatatypeVariant::Newtype, DatatypeVariant::DataInstance,
                 DatatypeVariant::NewtypeInstance, DatatypeVariant::TypeData})
    EXPECT_EQ(rebuilt(v), v);
}

TEST(DataReflection, GunfoldChoosesTheLastConstructorOutOfRange) {
  // Returns the constructor without giving it an argument, which is enough for enumerations
  // because their constructors take none.
  auto none = [](auto c, auto) { return c; };
  auto same = [](auto c) { return c; };
  // Strictness has three constructors, so index 7 falls back to the last one, Strict, while index
  // 2 of the same description still picks the second, Lazy.
  EXPECT_EQ(platform::gunfold<Strictness>(none, same, indexed(7, 7)), Strictness::Strict);
  EXPECT_EQ(platform::gunfold<Strictness>(none, same, indexed(2, 7)), Strictness::Lazy);
  // TypeData is the fifth and last constructor, so 6 is just past the end.
  EXPECT_EQ(platform::gunfold<DatatypeVariant>(none, same, indexed(6, 6)),
            DatatypeVariant::TypeData);
  EXPECT_EQ(platform::gunfold<Unpackedness>(none, same, indexed(1, 6)),
            Unpackedness::UnspecifiedUnpackedness);
  // A record constructor through one step, with the reflection of a list of names.
  std::vector<std::string> steps;
  // B is deduced from the proxy and is the type of the child wanted. Here it is a list of names,
  // so the braces build a list with the single name r.
  auto record = [&steps]<class B>(auto c, Proxy<B>) {
    steps.push_back(s(platform::show(platform::typeRep<B>())));
    return c(B{n(U"r")});
  };
  // Index 4 is one past RecordConstructor, which is then chosen and asks for its one child.
  EXPECT_EQ(platform::gunfold<CV>(record, same, indexed(4, 4)), CV::RecordConstructor({n(U"r")}));
  EXPECT_EQ(steps, std::vector<std::string>{"[Name]"});
  // A description that is not algebraic.
  EXPECT_THROW_TEXT(platform::gunfold<Strictness>(none, same, platform::toConstr(platform::Int{3})),
                    platform::ErrorCall, U"constrIndex: 3 is not an algebraic constructor");
  // A record does not look at the description: two steps for FieldStrictness, Unpackedness first.
  steps.clear();
  // Supplies a value-initialised child for each step, so the result depends on nothing but the
  // types asked for.
  auto fill = [&steps]<class B>(auto c, Proxy<B>) {
    steps.push_back(s(platform::show(platform::typeRep<B>())));
    return c(B{});
  };
  EXPECT_EQ(platform::gunfold<FieldStrictness>(fill, same, platform::toConstr(Strictness::Lazy)),
            notStrictAnnot);
  EXPECT_EQ(steps, (std::vector<std::string>{"Unpackedness", "Strictness"}));
}

TEST(DataReflection, QueriesVisitTheFieldsInOrder) {
  // Looks only at the static type; decay_t strips the const reference that the query receives.
  auto typeOf = [](const auto& c) {
    return s(platform::show(platform::typeRep<std::decay_t<decltype(c)>>()));
  };
  EXPECT_EQ(platform::gmapQ<std::string>(typeOf, isStrictAnnot),
            (std::vector<std::string>{"Unpackedness", "Strictness"}));
  // The two "[Type]" entries are the context and the fields, in that order.
  EXPECT_EQ(platform::gmapQ<std::string>(typeOf, mkT),
            (std::vector<std::string>{"Name", "[TyVarBndr ()]", "[Type]", "[Type]",
                                      "[FieldStrictness]", "ConstructorVariant"}));
  // Child positions start at 0, unlike constructor indexes, so 5 is the last of the six children.
  EXPECT_EQ(platform::gmapQi<std::string>(5, typeOf, mkT), "ConstructorVariant");
  EXPECT_EQ(platform::gmapQi<std::string>(0, typeOf, CV::RecordConstructor({})), "[Name]");
  // One past the last child and one below the first fail with the same message.
  for (platform::Int i : {6, -1}) {
    SCOPED_TRACE(i);
    EXPECT_THROW_TEXT(platform::gmapQi<std::string>(i, typeOf, mkT), platform::ErrorCall,
                      U"Maybe.fromJust: Nothing");
  }
  // Without children even position 0 is out of range.
  EXPECT_THROW_TEXT(platform::gmapQi<std::string>(0, typeOf, CV::NormalConstructor()),
                    platform::ErrorCall, U"Maybe.fromJust: Nothing");
  EXPECT_THROW_TEXT(platform::gmapQi<std::string>(1, typeOf, CV::RecordConstructor({})),
                    platform::ErrorCall, U"Maybe.fromJust: Nothing");
  auto one = [](const auto&) { return platform::Int{1}; };
  auto plus = [](platform::Int x, platform::Int y) { return x + y; };
  // With no child to add, both folds return the starting value.
  EXPECT_EQ(platform::gmapQl(plus, platform::Int{40}, one, Strictness::Lazy), 40);
  EXPECT_EQ(platform::gmapQr(plus, platform::Int{40}, one, Strictness::Lazy), 40);
  // The record has six direct children and a list counts as one, hence 40 + 6.
  EXPECT_EQ(platform::gmapQr(plus, platform::Int{40}, one, tInfo), 46);
  // 2 in the context, the type's name, its binder and instance type; in each constructor its
  // name, its binder, 2 in its context, 3 in its fields and 2 field names.
  EXPECT_EQ(CountNames{}(tInfo), 5 + 2 * 9);
}

TEST(DataReflection, TransformsAndMonadicMaps) {
  EXPECT_EQ(platform::gmapT([](const auto& c) { return c; }, Unpackedness::Unpack),
            Unpackedness::Unpack);
  // With no child to map, gmapM succeeds with the value itself, unlike the choice maps below.
  EXPECT_EQ(platform::gmapM<platform::MaybeK>(justAny, DatatypeVariant::Newtype),
            std::optional(DatatypeVariant::Newtype));
  // Each child once, in the order of the labels, and the record rebuilt.
  std::vector<std::string> visited;
  auto record = [&visited](const auto& c) {
    visited.push_back(s(platform::show(platform::typeRep<std::decay_t<decltype(c)>>())));
    return std::optional(c);
  };
  EXPECT_EQ(platform::gmapM<platform::MaybeK>(record, tInfo), std::optional(tInfo));
  EXPECT_EQ(visited, (std::vector<std::string>{"[Type]", "Name", "[TyVarBndr ()]", "[Type]",
                                               "DatatypeVariant", "[ConstructorInfo]"}));
  // Without children both choice maps give the absent value.
  EXPECT_EQ(platform::gmapMp<platform::MaybeK>(justAny, Strictness::Lazy), std::nullopt);
  EXPECT_EQ(platform::gmapMo<platform::MaybeK>(justAny, Unpackedness::NoUnpack), std::nullopt);
  EXPECT_EQ(platform::gmapMp<platform::MaybeK>(justAny, DatatypeVariant::Datatype), std::nullopt);
  EXPECT_EQ(platform::gmapMo<platform::MaybeK>(justAny, CV::InfixConstructor()), std::nullopt);
  EXPECT_EQ(platform::gmapMp<platform::MaybeK>(justAny, CV::NormalConstructor()), std::nullopt);
  // gmapMo changes the first child it can, gmapMp every one.
  ConstructorInfo once = mkT;
  // The name and the binders come before the context and make onTypeLists fail, so they stay as
  // they were and the context is the first child changed.
  once.constructorContext.push_back(platform::StarT());
  ConstructorInfo both = once;
  // Built on the copy above, so it holds both changes.
  both.constructorFields.push_back(platform::StarT());
  EXPECT_EQ(platform::gmapMo<platform::MaybeK>(onTypeLists, mkT), std::optional(once));
  EXPECT_EQ(platform::gmapMp<platform::MaybeK>(onTypeLists, mkT), std::optional(both));
  // When no child succeeds the result is absent, not the unchanged record.
  EXPECT_EQ(platform::gmapMp<platform::MaybeK>(nowhere, mkT), std::nullopt);
  EXPECT_EQ(platform::gmapMo<platform::MaybeK>(nowhere, mkT), std::nullopt);
  // A child that succeeds without changing still counts as a success, so the result is present.
  EXPECT_EQ(platform::gmapMp<platform::MaybeK>(justAny, CV::RecordConstructor({n(U"x")})),
            std::optional(CV::RecordConstructor({n(U"x")})));
}

TEST(DataReflection, CastsGiveNothing) {
  // A call would answer 0, so an absent result cannot be mistaken for an answer from f.
  auto f = [](const auto&) { return 0; };
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((platform::dataCast1<int, DatatypeInfo>(f)), std::nullopt);
  EXPECT_EQ((platform::dataCast2<int, DatatypeInfo>(f)), std::nullopt);
  EXPECT_EQ((platform::dataCast1<int, ConstructorInfo>(f)), std::nullopt);
  EXPECT_EQ((platform::dataCast1<int, FieldStrictness>(f)), std::nullopt);
  EXPECT_EQ((platform::dataCast2<int, Unpackedness>(f)), std::nullopt);
  EXPECT_EQ((platform::dataCast1<int, Strictness>(f)), std::nullopt);
  EXPECT_EQ((platform::dataCast2<int, DatatypeVariant>(f)), std::nullopt);
  EXPECT_EQ((platform::dataCast1<int, ConstructorVariant>(f)), std::nullopt);
}

TEST(DataReflection, TraversesANormalisedRecord) {
  Environment env;
  // If the computation fails, ran records a test failure and throws, so the checks below see only
  // a real result.
  DatatypeInfo shape = ran(env, reifyDatatype(n(U"Shape")));
  // Shape; Circle, its field's Int and area; Square, two Ints, side and area.
  EXPECT_EQ(CountNames{}(shape), 9);
  EXPECT_EQ(rebuilt(shape), shape);
}

}  // namespace foundry::data_test
