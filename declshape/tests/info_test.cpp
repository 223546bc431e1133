/*
 * Checks the value behaviour of the records that describe a datatype: ordering, equality, display,
 * parsing, generic representation and runtime type identity. Two builders supply a sample
 * constructor and a datatype holding it; tests take fresh copies and change one part, or compare
 * the whole with a wanted text or value. The order of enumerators and of record fields is part of
 * what is checked, because comparison, display and the generic indices all depend on it. Moving or
 * renaming one therefore shows up in several tests at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <platform/core/read.hpp>
#include <platform/reflect/typeable.hpp>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "expect_throw.hpp"
#include "fixture.hpp"

namespace foundry::info_test {

using namespace language_quillon_kiln_datatype;
using namespace declshape_fixture;
using platform::Name;

namespace {

using CV = ConstructorVariant;

// The parts are parallel: two fields, two strictness entries and two record names, matched by
// position. The variable b is bound by the constructor itself, while a belongs to the datatype in
// tInfo().
ConstructorInfo mkT() {
  return ConstructorInfo{n(U"MkT"),
                         {kinded(U"b", platform::StarT())},
                         {app(con(U"Show"), var(U"b"))},
                         {var(U"a"), var(U"b")},
                         {notStrictAnnot, isStrictAnnot},
                         CV::RecordConstructor({n(U"f"), n(U"g")})};
}

DatatypeInfo tInfo() {
  return DatatypeInfo{{}, n(U"T"), {plain(U"a")}, {var(U"a")}, DatatypeVariant::Datatype, {mkT()}};
}

}  // namespace

// Earlier enumerators compare lower, and records compare field by field from the first. Inserting
// an enumerator in the middle changes these results.
TEST(InformationRecords, OrderByConstructorThenFields) {
  // Each row strictly below the next.
  EXPECT_LT(Unpackedness::UnspecifiedUnpackedness, Unpackedness::NoUnpack);
  EXPECT_LT(Unpackedness::NoUnpack, Unpackedness::Unpack);
  EXPECT_LT(Strictness::UnspecifiedStrictness, Strictness::Lazy);
  EXPECT_LT(Strictness::Lazy, Strictness::Strict);
  const std::vector<DatatypeVariant> variants = {DatatypeVariant::Datatype, DatatypeVariant::Newtype,
                                                 DatatypeVariant::DataInstance,
                                                 DatatypeVariant::NewtypeInstance, DatatypeVariant::TypeData};
  EXPECT_TRUE(std::is_sorted(variants.begin(), variants.end()));
  // The unpackedness decides first.
  EXPECT_LT((FieldStrictness{Unpackedness::NoUnpack, Strictness::Strict}),
            (FieldStrictness{Unpackedness::Unpack, Strictness::UnspecifiedStrictness}));
  // Equal unpackedness on both sides passes the decision on to the strictness, where Lazy is below
  // Strict.
  EXPECT_LT((FieldStrictness{Unpackedness::Unpack, Strictness::Lazy}), unpackedAnnot);
  // Listed in ascending order. The constructor decides first, then the names as a list: [] comes
  // before [a], [a] before the longer [a,b], and [a,b] before [b] because the first difference
  // counts more than the length.
  const std::vector<CV> cvs = {CV::NormalConstructor(), CV::InfixConstructor(), CV::RecordConstructor({}),
                               CV::RecordConstructor({n(U"a")}), CV::RecordConstructor({n(U"a"), n(U"b")}),
                               CV::RecordConstructor({n(U"b")})};
  // Runs through all pairs in both directions, including each value with itself, so the position
  // in the list predicts every comparison. The results of min and max are checked against the same
  // positions.
  for (std::size_t i = 0; i < cvs.size(); ++i) {
    for (std::size_t j = 0; j < cvs.size(); ++j) {
      SCOPED_TRACE(shown(cvs[i]) + " vs " + shown(cvs[j]));
      EXPECT_EQ(cvs[i] < cvs[j], i < j);
      EXPECT_EQ(cvs[i] <= cvs[j], i <= j);
      EXPECT_EQ(cvs[i] > cvs[j], i > j);
      EXPECT_EQ(cvs[i] >= cvs[j], i >= j);
      EXPECT_EQ(cvs[i] == cvs[j], i == j);
      EXPECT_EQ(std::min(cvs[i], cvs[j]), cvs[std::min(i, j)]);
      EXPECT_EQ(std::max(cvs[i], cvs[j]), cvs[std::max(i, j)]);
    }
  }
}

TEST(InformationRecords, CompareStructurally) {
  EXPECT_EQ(tInfo(), tInfo());
  // Each change below starts from a fresh tInfo(), so an inequality can only come from the one
  // part altered.
  DatatypeInfo other = tInfo();
  other.datatypeCons[0].constructorStrictness[1] = unpackedAnnot;
  EXPECT_NE(other, tInfo());
  other = tInfo();
  other.datatypeName = platform::mkNameU(U"T", 1);  // same base text, other flavour
  EXPECT_NE(other, tInfo());
  other = tInfo();
  // A binder with a written kind differs from a plain binder of the same name, even when that kind
  // is the ordinary one.
  other.datatypeVars = {kinded(U"a", platform::StarT())};
  EXPECT_NE(other, tInfo());
  other = tInfo();
  // The added constructor equals the one already there, so only the length of the list differs.
  other.datatypeCons.push_back(mkT());
  EXPECT_NE(other, tInfo());
}

TEST(InformationRecords, DisplayInRecordSyntax) {
  struct Case {
    std::string got;
    std::string text;
  };
  // The text of isStrictAnnot, shared by the rows that show it alone, in parentheses, in a list
  // and inside a constructor.
  const std::string fs = "FieldStrictness {fieldUnpackedness = UnspecifiedUnpackedness, fieldStrictness = Strict}";
  // The second argument of shown is the precedence of the surroundings. At 11, the level of a
  // function argument, a constructor with arguments or in record syntax gains parentheses; at 10
  // it does not. A constructor without arguments stays bare at either level.
  const Case cases[] = {
      {shown(Unpackedness::NoUnpack, 11), "NoUnpack"},
      {shown(Strictness::Lazy), "Lazy"},
      {shown(DatatypeVariant::NewtypeInstance, 11), "NewtypeInstance"},
      {shown(CV::NormalConstructor(), 11), "NormalConstructor"},
      {shown(CV::InfixConstructor()), "InfixConstructor"},
      {shown(CV::RecordConstructor({n(U"f"), n(U"g")})), "RecordConstructor [f,g]"},
      {shown(CV::RecordConstructor({n(U"f")}), 11), "(RecordConstructor [f])"},
      {shown(CV::RecordConstructor({}), 10), "RecordConstructor []"},
      {shown(isStrictAnnot), fs},
      {shown(isStrictAnnot, 11), "(" + fs + ")"},
      {shown(isStrictAnnot, 10), fs},
      {shown(std::vector{isStrictAnnot, notStrictAnnot}),
       "[" + fs + ",FieldStrictness {fieldUnpackedness = UnspecifiedUnpackedness, fieldStrictness = UnspecifiedStrictness}]"},
      {shown(std::vector{CV::NormalConstructor(), CV::RecordConstructor({n(U"f")})}),
       "[NormalConstructor,RecordConstructor [f]]"},
      {shown(mkT()),
       "ConstructorInfo {constructorName = MkT, constructorVars = [KindedTV b () StarT], "
       "constructorContext = [AppT (ConT Show) (VarT b)], constructorFields = [VarT a,VarT b], "
       "constructorStrictness = [FieldStrictness {fieldUnpackedness = UnspecifiedUnpackedness, "
       "fieldStrictness = UnspecifiedStrictness}," + fs + "], constructorVariant = RecordConstructor [f,g]}"},
      {shown(DatatypeInfo{{}, platform::mkNameG_tc(U"p", U"M", U"T"), {}, {}, DatatypeVariant::TypeData, {}}, 11),
       "(DatatypeInfo {datatypeContext = [], datatypeName = M.T, datatypeVars = [], "
       "datatypeInstTypes = [], datatypeVariant = TypeData, datatypeCons = []})"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.text);
  // Compares a prefix that stops inside the name datatypeInstTypes; the text of the nested
  // constructor has its own row above.
  EXPECT_EQ(shown(tInfo()).substr(0, 94),
            "DatatypeInfo {datatypeContext = [], datatypeName = T, datatypeVars = [PlainTV a ()], datatypeI");
}

TEST(DatatypeVariant, ParsesTheFiveNamesInAnyParentheses) {
  using platform::readMaybe;
  // Parentheses and surrounding blanks are accepted, but the whole input must be used up. That
  // rules out the trailing x and the unclosed parenthesis below; the lower-case and the quoted
  // spellings fail because neither is the constructor's name.
  EXPECT_EQ(readMaybe<DatatypeVariant>(U"((Newtype))"), DatatypeVariant::Newtype);
  EXPECT_EQ(readMaybe<DatatypeVariant>(U"  DataInstance "), DatatypeVariant::DataInstance);
  EXPECT_EQ(readMaybe<DatatypeVariant>(U"newtype"), std::nullopt);
  EXPECT_EQ(readMaybe<DatatypeVariant>(U"Newtype x"), std::nullopt);
  EXPECT_EQ(readMaybe<DatatypeVariant>(U"(Newtype"), std::nullopt);
  EXPECT_EQ(readMaybe<DatatypeVariant>(U"\"Newtype\""), std::nullopt);
  EXPECT_EQ(readMaybe<std::vector<DatatypeVariant>>(U"[Datatype,TypeData]"),
            (std::vector{DatatypeVariant::Datatype, DatatypeVariant::TypeData}));
  // Precedence does not matter; display followed by parse gives the value back.
  for (int i = 0; i < 5; ++i) {
    // Relies on the enumerators being numbered 0 to 4 without gaps.
    auto v = static_cast<DatatypeVariant>(i);
    // Asks for exactly one parse, even at precedence 11, since a second parse would make the text
    // ambiguous.
    EXPECT_EQ(platform::readsPrec<DatatypeVariant>(11, platform::show(v)).size(), 1u);
    EXPECT_EQ(platform::read<DatatypeVariant>(platform::show(v)), v);
  }
}

TEST(InformationRecords, GenericRepresentationsRoundTrip) {
  using platform::Generic;
  EXPECT_EQ(Generic<DatatypeVariant>::constructorCount(), 5u);
  // Indices count from zero in declaration order: Datatype 0, Newtype 1, DataInstance 2,
  // NewtypeInstance 3.
  EXPECT_EQ(Generic<DatatypeVariant>::constructorIndex(DatatypeVariant::NewtypeInstance), 3u);
  // The index is a template argument and the fields come as a tuple, which is empty for a
  // constructor without fields.
  EXPECT_EQ(Generic<Strictness>::inject<2>(std::tuple<>{}), Strictness::Strict);
  EXPECT_EQ(Generic<FieldStrictness>::fieldNames[1], "fieldStrictness");
  // Takes the record apart into a tuple of fields and passes them to make in the same order, so a
  // swapped or missing field breaks the round trip.
  EXPECT_EQ(std::apply([](const auto&... f) { return Generic<FieldStrictness>::make(f...); },
                       Generic<FieldStrictness>::fields(unpackedAnnot)),
            unpackedAnnot);
  EXPECT_EQ(Generic<DatatypeInfo>::fieldNames[5], "datatypeCons");
  EXPECT_EQ(Generic<ConstructorInfo>::fieldNames[0], "constructorName");
  DatatypeInfo d = tInfo();
  EXPECT_EQ(std::apply([](const auto&... f) { return Generic<DatatypeInfo>::make(f...); },
                       Generic<DatatypeInfo>::fields(d)),
            d);
  // ConstructorVariant: three constructors, the record one carrying its names.
  using G = Generic<CV>;
  EXPECT_EQ(G::constructorCount(), 3u);
  EXPECT_EQ(G::constructorIndex(CV::InfixConstructor()), 1u);
  CV rec = CV::RecordConstructor({n(U"f")});
  std::vector<Name> names;
  // The callback is compiled for the field tuple of each constructor, so the size test has to be
  // if constexpr: std::get<0> on an empty tuple would not compile. At run time only the record
  // constructor fills names.
  G::visit(rec, [&](const auto& record) {
    if constexpr (std::tuple_size_v<std::decay_t<decltype(record)>> == 1) names = std::get<0>(record);
  });
  EXPECT_EQ(names, std::vector<Name>{n(U"f")});
  EXPECT_EQ(G::inject<2>(std::tuple(names)), rec);
  EXPECT_EQ(G::inject<1>(std::tuple<>{}), CV::InfixConstructor());
}

TEST(InformationRecords, CarryTheirTypeIdentity) {
  // Takes the constructor out of a type representation that is a bare constructor; for another
  // form std::get would throw.
  auto tyconOf = [](const platform::SomeTypeRep& r) { return std::get<platform::IsCon>(platform::splitApp(r)).con; };
  platform::TyCon c = tyconOf(platform::typeRep<DatatypeInfo>());
  EXPECT_EQ(platform::tyConName(c), U"DatatypeInfo");
  // The identity carries the dotted module name, not the C++ namespace the type lives in.
  EXPECT_EQ(platform::tyConModule(c), U"Language.Quillon.Kiln.Datatype");
  EXPECT_EQ(platform::tyConName(tyconOf(platform::typeRep<ConstructorVariant>())), U"ConstructorVariant");
  EXPECT_EQ(platform::tyConName(tyconOf(platform::typeRep<Unpackedness>())), U"Unpackedness");
  EXPECT_FALSE(platform::typeRep<Strictness>() == platform::typeRep<Unpackedness>());
}

// Only the record constructor has this field. Asking another constructor throws a selector error
// instead of returning an empty list, so callers must check the variant first.
TEST(ConstructorVariant, RecordFieldsOnlyOfARecord) {
  EXPECT_EQ(CV::RecordConstructor({n(U"f")}).recordFields(), std::vector<Name>{n(U"f")});
  EXPECT_THROW_TEXT(CV::InfixConstructor().recordFields(), platform::RecSelError,
                    U"No match in record selector recordFields");
}

}  // namespace foundry::info_test
