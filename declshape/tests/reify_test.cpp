/*
 * Runs the lookups from a name to its normalised datatype record against the fixture's environment
 * and compares the results with records written out by hand. A type, one of its constructors and
 * one of its selectors must lead to the same DatatypeInfo; reifyConstructor and reifyRecord then
 * pick one constructor out of that record. Results are read with ran and failure texts with
 * failure. A name absent from a record that was found surfaces differently, as an ErrorCall thrown
 * out of runQ or out of the pure lookup functions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Language/Quillon/Kiln/Datatype/detail/core.hpp"
#include "expect_throw.hpp"
#include "fixture.hpp"

namespace foundry::reify_test {

using namespace language_quillon_kiln_datatype;
using namespace declshape_fixture;
using platform::SigT;
using platform::StarT;
using CV = ConstructorVariant;

namespace {

const FieldStrictness plainField = notStrictAnnot;

// Serves both as the expected result of reifying Shape and as input to the pure lookups, so it has
// to agree with the fixture's Shape. The field area is in both constructors, which lets the tests
// tell the first match from a later one.
DatatypeInfo shape() {
  auto rec = [](const char32_t* name, std::vector<Name> fields) {
    // Both lists take their length from fields, so they are built before it is moved into the
    // variant: Square's two names give two Int types and two strictness entries.
    std::vector<Type> types(fields.size(), con(U"Int"));
    std::vector<FieldStrictness> ss(fields.size(), plainField);
    return ConstructorInfo{n(name), {}, {}, types, ss, CV::RecordConstructor(std::move(fields))};
  };
  return DatatypeInfo{{},
                      n(U"Shape"),
                      {},
                      {},
                      DatatypeVariant::Datatype,
                      {rec(U"Circle", {n(U"area")}), rec(U"Square", {n(U"side"), n(U"area")})}};
}

}  // namespace

TEST(ReifyDatatype, TypeConstructorDataConstructorAndSelectorGiveOneRecord) {
  Environment env;
  DatatypeInfo maybe{
      {},
      n(U"Maybe"),
      {kinded(U"a", StarT())},
      {SigT(var(U"a"), StarT())},
      DatatypeVariant::Datatype,
      {ConstructorInfo{n(U"Nothing"), {}, {}, {}, {}, CV::NormalConstructor()},
       ConstructorInfo{n(U"Just"), {}, {}, {var(U"a")}, {plainField}, CV::NormalConstructor()}}};
  EXPECT_EQ(ran(env, reifyDatatype(n(U"Maybe"))), maybe);
  EXPECT_EQ(ran(env, reifyDatatype(n(U"Just"))), maybe);
  // An ordinary function over Maybe counts as a selector of it.
  EXPECT_EQ(ran(env, reifyDatatype(n(U"isJust"))), maybe);
  EXPECT_EQ(ran(env, reifyDatatype(n(U"area"))), shape());
  EXPECT_EQ(ran(env, reifyDatatype(n(U"Circle"))), shape());
  EXPECT_EQ(ran(env, reifyDatatype(n(U"MkAge"))).datatypeVariant, DatatypeVariant::Newtype);
  // A signature constructor's record, reached from one of its names.
  EXPECT_EQ(ran(env, reifyDatatype(n(U"A"))).datatypeCons.size(), 2u);
}

TEST(ReifyDatatype, FailuresNameTheEntry) {
  Environment env;
  // The message is the part after the entry's name. For Show the three checks expect
  // reifyDatatype, normalizeInfo and entry, each followed by the same ": Class not supported".
  struct Case {
    const char32_t* name;
    const char* message;
  };
  const Case cases[] = {
      {U"D", ": Use a value constructor to reify a data family instance"},
      {U"F", ": Type families not supported"},
      {U"Show", ": Class not supported"},
      {U"show", ": Expected a type constructor"},
      {U"Pat", ": Expected a type constructor"},
      {U"tv", ": Expected a type constructor"},
      {U"Int", ": Primitive type not supported"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(s(c.name));
    EXPECT_EQ(failure(env, reifyDatatype(n(c.name))), std::string("reifyDatatype") + c.message);
    platform::Info info = ran(env, platform::reify(n(c.name)));
    EXPECT_EQ(failure(env, normalizeInfo(info)), std::string("normalizeInfo") + c.message);
    EXPECT_EQ(failure(env, normalizeInfoPrime(U"entry", true, info)),
              std::string("entry") + c.message);
  }
  // A synonym's own message carries no entry.
  EXPECT_EQ(failure(env, normalizeInfo(ran(env, platform::reify(n(U"String"))))),
            "normalizeDecFor: DataD or NewtypeD required");
  // zero has no argument whose type could lead to a datatype, and identity's argument is a bare
  // variable, so both fail with their whole type in the text. isJust, a function over Maybe,
  // passes.
  EXPECT_EQ(failure(env, reifyDatatype(n(U"zero"))),
            "reifyRecordType: Not a record selector type: zero :: ConT Int");
  EXPECT_EQ(failure(env, reifyDatatype(n(U"identity"))),
            "reifyRecordType: Not a record selector type: identity :: ForallT [PlainTV a "
            "SpecifiedSpec] [] "
            "(AppT (AppT ArrowT (VarT a)) (VarT a))");
  EXPECT_EQ(failure(env, reifyDatatype(n(U"negate"))), "PANIC: reifyRecordType unexpected parent");
  EXPECT_EQ(failure(env, reifyDatatype(n(U"Orphan"))), "PANIC: reifyParent unexpected parent");
  EXPECT_EQ(failure(env, reifyDatatype(n(U"dfLost"))), "PANIC: reifyRecordType lost the instance");
  EXPECT_EQ(failure(env, reifyDatatype(n(U"nowhere"))), "reify: nowhere is not in scope");
  // Failures of the computation: recovery catches them.
  DatatypeInfo fallback = shape();
  // The handler comes first and the computation that fails second, so the result is the handler's
  // value.
  EXPECT_EQ(ran(env, platform::recover(platform::pure<platform::QK>(fallback),
                                       reifyDatatype(n(U"Show")))),
            fallback);
}

TEST(ReifyDatatype, DataFamilyInstancesThroughTheirConstructorsAndSelectors) {
  Environment env;
  const platform::Kind starToStar = arrowK(StarT(), StarT());
  DatatypeInfo bare = ran(env, reifyDatatype(n(U"DFVar")));
  EXPECT_EQ(bare.datatypeName, n(U"DF"));
  EXPECT_EQ(bare.datatypeVariant, DatatypeVariant::DataInstance);
  // The family's binder kind is written onto the bare variable argument.
  EXPECT_EQ(bare.datatypeInstTypes, std::vector<Type>{SigT(var(U"f"), starToStar)});
  // The kind taken from the family also reaches the instance's own binder, so f has kind * -> * in
  // both places.
  EXPECT_EQ(bare.datatypeVars, std::vector{kinded(U"f", starToStar)});
  // An argument with a signature of its own keeps it.
  DatatypeInfo sig = ran(env, reifyDatatype(n(U"DFSig")));
  EXPECT_EQ(sig.datatypeVariant, DatatypeVariant::NewtypeInstance);
  // Here the kind stays the variable k instead of becoming starToStar.
  EXPECT_EQ(sig.datatypeInstTypes, std::vector<Type>{SigT(var(U"g"), var(U"k"))});
  DatatypeInfo rec = ran(env, reifyDatatype(n(U"dfField")));
  EXPECT_EQ(rec.datatypeInstTypes, std::vector<Type>{con(U"Maybe")});
  EXPECT_EQ(rec.datatypeCons.at(0).constructorName, n(U"DFRec"));
  // The instance of the data family without binders: the plain family D.
  EXPECT_EQ(ran(env, reifyDatatype(n(U"DInt"))).datatypeInstTypes, std::vector<Type>{con(U"Int")});
}

TEST(ReifyDatatype, EveryInstanceIsNormalisedAndTheFirstFailureEnds) {
  Environment env;
  for (const char32_t* c : {U"BadA", U"BadB"}) {
    SCOPED_TRACE(s(c));
    EXPECT_EQ(failure(env, reifyDatatype(n(c))),
              "normalizeGadtC: Expected type constructor application");
  }
}

TEST(ReifyDatatype, ArgumentsBeyondTheFamilysBindersAreKept) {
  Environment env;
  // data family Wide a; data instance Wide a b = WideC b
  DatatypeInfo wide = ran(env, reifyDatatype(n(U"WideC")));
  // Wide has one binder but the instance has two arguments. The second, b, has no binder to pair
  // with, yet it is kept and comes out with a signature of kind * like the first.
  EXPECT_EQ(wide.datatypeInstTypes,
            (std::vector<Type>{SigT(var(U"a"), StarT()), SigT(var(U"b"), StarT())}));
  EXPECT_EQ(wide.datatypeCons.at(0).constructorFields, std::vector<Type>{var(U"b")});
}

TEST(ReifyConstructor, LooksUpTheNameInItsRecord) {
  Environment env;
  EXPECT_EQ(ran(env, reifyConstructor(n(U"Circle"))), shape().datatypeCons[0]);
  EXPECT_EQ(ran(env, reifyConstructor(n(U"A"))).constructorName, n(U"A"));
  // A selector reifies its type, but names no constructor.
  EXPECT_THROW_TEXT((void)platform::runQ(env, reifyConstructor(n(U"area"))), platform::ErrorCall,
                    U"Datatype Shape does not have a constructor named area");
  // The prefix is reifyDatatype, not reifyConstructor: the record is looked up first and its
  // failure passes through unchanged.
  EXPECT_EQ(failure(env, reifyConstructor(n(U"Show"))), "reifyDatatype: Class not supported");
}

TEST(ReifyRecord, TheFirstConstructorWithTheField) {
  Environment env;
  EXPECT_EQ(ran(env, reifyRecord(n(U"area"))).constructorName, n(U"Circle"));
  // Circle does lead to the Shape record, so the lookup gets past reification and fails only when
  // no field bears that name.
  EXPECT_THROW_TEXT(
      (void)platform::runQ(env, reifyRecord(n(U"Circle"))), platform::ErrorCall,
      U"Datatype Shape does not have any constructors with a record selector named Circle");
}

// These two work on a record already in hand, with no environment or runQ, so a miss throws
// straight from the call.
TEST(Lookup, ByConstructorAndByRecordField) {
  DatatypeInfo di = shape();
  EXPECT_EQ(lookupByConstructorName(n(U"Square"), di), di.datatypeCons[1]);
  EXPECT_EQ(lookupByRecordName(n(U"side"), di), di.datatypeCons[1]);
  EXPECT_EQ(lookupByRecordName(n(U"area"), di), di.datatypeCons[0]);
  EXPECT_THROW_TEXT(lookupByConstructorName(n(U"Triangle"), di), platform::ErrorCall,
                    U"Datatype Shape does not have a constructor named Triangle");
  // Full name equality: a global name of the same base text is another name.
  EXPECT_THROW_TEXT(
      lookupByRecordName(platform::mkNameG_v(U"p", U"M", U"side"), di), platform::ErrorCall,
      U"Datatype Shape does not have any constructors with a record selector named side");
}

}  // namespace foundry::reify_test
