/*
 * Checks generic traversal: a value is taken apart into a constructor and its fields, and queries,
 * maps and rebuilds work on those fields by callback. The record Reading is hooked in through
 * specializations of Typeable and Data, where gfoldl is the one route to its field values and
 * gunfold the one route back. The specializations sit between two stretches of namespace data_test
 * because they must be declared in an enclosing namespace and ahead of the tests that use them.
 * Platform integers serve as the contrast, having no fields to visit.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <platform/reflect/data.hpp>

#include "expect_throw.hpp"

namespace foundry {
namespace data_test {

using namespace platform;

std::string s(const String& x) { return utf8(x); }

// A record of the tests' own with two fields of different types, implementing only the four
// required operations: every other one comes from the front doors' defaults.
struct Reading {
  // Declaration order matters: con takes the fields in this order and gfoldl visits them in it.
  Integer count;
  Int offset;
  friend bool operator==(const Reading&, const Reading&) = default;
};

// Built once on first use and then shared, so toConstr and dataTypeOf describe the same type.
const DataType& readingType() {
  static const DataType t =
      mkDataType(U"Tests.Reading", {{U"Reading", {U"count", U"offset"}, Fixity::Prefix}});
  return t;
}

// f applied to both fields' types: Integer to one text, Int to another.
String describe(const Integer& n) { return U"I" + show(n); }
// The prefix shows which overload ran: Integer 15 gives "I15" and Int -1 gives "i-1", so a field
// passed on with the wrong type changes the text.
String describe(Int n) { return U"i" + show(n); }

}  // namespace data_test

template <>
struct platform::Typeable<data_test::Reading> {
  static SomeTypeRep typeRep() {
    return mkTrCon(mkTyCon(U"tests", U"Tests", U"Reading", 0, kindRepType()));
  }
};

template <>
struct platform::Data<data_test::Reading> {
  using Reading = data_test::Reading;
  // Curried, because k supplies one field at a time; the inner lambda holds its own copy of c
  // until the offset arrives.
  static constexpr auto con = [](const Integer& c) { return [c](Int o) { return Reading{c, o}; }; };
  template <class K, class Z>
  static auto gfoldl(K&& k, Z&& z, const Reading& r) {
    // The inner k runs first, so count is handled before offset. Adding one to each field of {15,
    // -1} amounts to con(16)(0), which is {16, 0}.
    return k(k(z(con), r.count), r.offset);
  }
  template <class K, class Z>
  static auto gunfold(K&& k, Z&& z, const Constr&) {
    // There are no values to pass yet, so each Proxy tells k which type to supply. The constructor
    // argument is ignored because Reading has just one.
    return k(k(z(con), Proxy<Integer>{}), Proxy<Int>{});
  }
  // Constructor indices start at 1.
  static Constr toConstr(const Reading&) { return indexConstr(data_test::readingType(), 1); }
  static DataType dataTypeOf(const Reading&) { return data_test::readingType(); }
};

namespace data_test {

namespace {

const Reading r{Integer(15), -1};

// Succeeds on the Integer field only, or on both, adding one.
auto onIntegers = [](const auto& d) -> std::optional<std::decay_t<decltype(d)>> {
  // decltype(d) is a reference to const, so without the decay this comparison would be false for
  // both fields.
  if constexpr (std::is_same_v<std::decay_t<decltype(d)>, Integer>)
    return d + Integer(1);
  else
    return std::nullopt;
};
auto onBoth = [](const auto& d) { return std::optional(d + 1); };
auto onNeither = [](const auto& d) -> std::optional<std::decay_t<decltype(d)>> {
  return std::nullopt;
};

}  // namespace

TEST(DataType, AlgebraicTypesNumberTheirConstructorsAndReferToThemselves) {
  DataType t =
      mkDataType(U"Tests.Shape", {{U"Circle", {U"radius"}}, {U"Square", {}, Fixity::Infix}});
  EXPECT_TRUE(isAlgType(t));
  // The highest index equals the number of constructors, as numbering starts at 1; cs is counted
  // from 0, so cs[1] has index 2.
  EXPECT_EQ(maxConstrIndex(t), 2);
  std::vector<Constr> cs = dataTypeConstrs(t);
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(showConstr(cs[1]), U"Square");
  EXPECT_EQ(constrIndex(cs[1]), 2);
  EXPECT_EQ(constrFixity(cs[1]), Fixity::Infix);
  EXPECT_EQ(constrFields(cs[0]), std::vector<String>{U"radius"});
  EXPECT_EQ(dataTypeName(constrType(cs[0])), U"Tests.Shape");
  EXPECT_EQ(dataTypeConstrs(constrType(cs[0])).size(), 2u);
  EXPECT_EQ(indexConstr(t, 1), cs[0]);
  EXPECT_NE(indexConstr(t, 2), cs[0]);
  EXPECT_EQ(mkConstr(t, U"Square", {}, Fixity::Infix), cs[1]);
  EXPECT_TRUE(std::holds_alternative<AlgRep>(dataTypeRep(t)));
  // Two constructors make 1 and 2 the valid indices, and 3 the first one past the end.
  EXPECT_THROW_TEXT(indexConstr(t, 3), ErrorCall,
                    U"indexConstr: 3 is outside the constructors of Tests.Shape");
  EXPECT_THROW_TEXT(mkConstr(t, U"Oval", {}, Fixity::Prefix), ErrorCall,
                    U"mkConstr: Oval is not a constructor of Tests.Shape");
}

TEST(DataType, ATypeWithoutRepresentationHasNoConstructorsAndADeferredFixity) {
  DataType t = mkNoRepType(U"Tests.Opaque");
  EXPECT_FALSE(isAlgType(t));
  EXPECT_TRUE(std::holds_alternative<NoRep>(dataTypeRep(t)));
  EXPECT_EQ(maxConstrIndex(t), 0);
  EXPECT_THROW_TEXT(dataTypeConstrs(t), ErrorCall,
                    U"dataTypeConstrs: Tests.Opaque is not an algebraic data type");
  // The fixity is a computation that raises when forced. Building the constructor, showing it and
  // reading its fields must therefore leave it alone; only constrFixity sets it off. A type
  // without representation also takes a name it never declared, unlike Tests.Shape above.
  Constr c = mkConstr(t, U"x-1", {}, Lazy<Fixity>([]() -> Fixity { error(U"fixity"); }));
  EXPECT_EQ(showConstr(c), U"x-1");
  EXPECT_EQ(s(show(c)), "x-1");
  EXPECT_TRUE(constrFields(c).empty());
  EXPECT_EQ(dataTypeName(constrType(c)), U"Tests.Opaque");
  EXPECT_THROW_TEXT(constrFixity(c), ErrorCall, U"fixity");
  EXPECT_THROW_TEXT(constrFixity(c), ErrorCall, U"fixity");  // every time it is asked for
  EXPECT_THROW_TEXT(constrIndex(c), ErrorCall, U"constrIndex: x-1 is not an algebraic constructor");
  EXPECT_THROW_TEXT(constrRep(c), ErrorCall,
                    U"constrRep: x-1 of Tests.Opaque has no representation");
}

TEST(Data, PlatformIntegersAreTheirOwnConstructors) {
  // Thirty digits are far beyond 64 bits, so a constructor that narrowed its number would be
  // caught.
  Integer big = Integer::fromString("-123456789012345678901234567890");
  EXPECT_EQ(showConstr(toConstr(big)), U"-123456789012345678901234567890");
  EXPECT_EQ(constrRep(toConstr(big)), ConstrRep(IntConstr{big}));
  EXPECT_EQ(showConstr(toConstr(Int{-5})), U"-5");
  // All bits set is 2^64 - 1 and must show as unsigned, not as -1.
  EXPECT_EQ(showConstr(toConstr(~Word{0})), U"18446744073709551615");
  EXPECT_EQ(dataTypeName(dataTypeOf(big)), U"Platform.Base.Integer");
  EXPECT_EQ(dataTypeName(dataTypeOf(Int{1})), U"Platform.Base.Int");
  EXPECT_EQ(dataTypeName(dataTypeOf(Word{1})), U"Platform.Base.Word");
  EXPECT_TRUE(std::holds_alternative<IntRep>(dataTypeRep(intType())));
  EXPECT_EQ(constrFixity(toConstr(Int{3})), Fixity::Prefix);

  auto self = [](const auto& x) { return x; };
  EXPECT_EQ(gunfold<Integer>(self, self, toConstr(big)), big);
  EXPECT_EQ(gunfold<Word>(self, self, toConstr(~Word{0})), ~Word{0});
  EXPECT_EQ(gunfold<Int>(self, self, mkIntegralConstr(intType(), Integer(-7))), -7);
  // Reading's constructor carries no number from which an Int could be made.
  EXPECT_THROW_TEXT(gunfold<Int>(self, self, toConstr(r)), ErrorCall,
                    U"gunfold: Reading is not a constructor of Platform.Base.Int");
}

TEST(Data, PlatformIntegersHaveNoFields) {
  Int x = 7;
  // The result is z's 7 * 2 = 14; had k run, it would be 0.
  EXPECT_EQ(gfoldl([](auto, auto) { return 0; }, [](Int v) { return v * 2; }, x), 14);
  EXPECT_TRUE(gmapQ<String>([](const auto&) { return String(); }, x).empty());
  EXPECT_EQ(gmapT([](const auto& d) { return d + 1; }, x), 7);
  // With no field to add, both folds give back the start value 5 rather than 6.
  EXPECT_EQ(gmapQl([](Int a, Int b) { return a + b; }, Int{5}, [](auto) { return Int{1}; }, x), 5);
  EXPECT_EQ(gmapQr([](Int a, Int b) { return a + b; }, Int{5}, [](auto) { return Int{1}; }, x), 5);
  // gmapM succeeds because nothing can fail, while gmapMp and gmapMo need at least one changed
  // field and so fail even with onBoth.
  EXPECT_EQ(gmapM<MaybeK>(onBoth, x), std::optional<Int>(7));
  EXPECT_EQ(gmapMp<MaybeK>(onBoth, x), std::nullopt);
  EXPECT_EQ(gmapMo<MaybeK>(onBoth, x), std::nullopt);
  EXPECT_EQ(gmapMp<ListK>([](const auto& d) { return std::vector{d}; }, x), std::vector<Int>{});
  EXPECT_THROW_TEXT(
      gmapQi<Int>(0, [](auto) { return Int{1}; }, x), ErrorCall, U"Maybe.fromJust: Nothing");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((dataCast1<std::optional<Int>, Int>([](auto) { return 0; })), std::nullopt);
  EXPECT_EQ((dataCast2<std::optional<Int>, Int>([](auto) { return 0; })), std::nullopt);
}

TEST(DataDefaults, QueriesVisitTheFieldsInOrder) {
  auto f = [](const auto& d) { return describe(d); };
  EXPECT_EQ(gmapQ<String>(f, r), (std::vector<String>{U"I15", U"i-1"}));
  EXPECT_EQ(gmapQi<String>(1, f, r), U"i-1");
  EXPECT_EQ(gmapQi<String>(0, f, r), U"I15");
  // Positions count from 0, so 2 is just past the last field; a negative position fails the same
  // way.
  EXPECT_THROW_TEXT(gmapQi<String>(2, f, r), ErrorCall, U"Maybe.fromJust: Nothing");
  EXPECT_THROW_TEXT(gmapQi<String>(-1, f, r), ErrorCall, U"Maybe.fromJust: Nothing");
  auto o = [](const String& a, const String& b) { return U"(" + a + U" " + b + U")"; };
  // The left fold starts from "r" and takes I15 first; the right fold joins "r" to i-1 first, then
  // puts I15 in front.
  EXPECT_EQ(gmapQl(o, String(U"r"), f, r), U"((r I15) i-1)");
  EXPECT_EQ(gmapQr(o, String(U"r"), f, r), U"(I15 (i-1 r))");
  EXPECT_EQ(gmapQ<String>([](const auto& d) { return show(toConstr(d)); }, r),
            (std::vector<String>{U"15", U"-1"}));
}

TEST(DataDefaults, TransformsAndRebuilds) {
  EXPECT_EQ(gmapT([](const auto& d) { return d + 1; }, r), (Reading{Integer(16), 0}));
  auto supply = [](auto c, auto p) {
    // p is taken by value, so its type is compared without a decay.
    if constexpr (std::is_same_v<decltype(p), Proxy<Integer>>)
      return c(Integer(7));
    else
      return c(Int{3});
  };
  // z passes con through unchanged; supply then applies it to 7, and the function that returns to
  // 3.
  EXPECT_EQ(gunfold<Reading>(
                supply, [](auto con) { return con; }, toConstr(r)),
            (Reading{Integer(7), 3}));
  EXPECT_EQ(showConstr(toConstr(r)), U"Reading");
}

TEST(DataDefaults, MonadicMapsInMaybeAndList) {
  EXPECT_EQ(gmapM<MaybeK>(onBoth, r), std::optional(Reading{Integer(16), 0}));
  // The offset has no result here, and one failing field fails the whole map.
  EXPECT_EQ(gmapM<MaybeK>(onIntegers, r), std::nullopt);
  // Effects run on the coefficient first: the list of results is in that order.
  auto twoWays = [](const auto& d) { return std::vector{d, d + 1}; };
  // Two choices per field give 2 * 2 = 4 records; the offset varies fastest.
  EXPECT_EQ(gmapM<ListK>(twoWays, r),
            (std::vector<Reading>{
                {Integer(15), -1}, {Integer(15), 0}, {Integer(16), -1}, {Integer(16), 0}}));

  // gmapMp changes every field it can and gmapMo stops after the first success; both keep a
  // failing field's old value, and both fail if no field succeeds.
  struct Case {
    const char* name;
    std::optional<Reading> got, want;
  };
  const Case cases[] = {
      {"gmapMp, integers only", gmapMp<MaybeK>(onIntegers, r), Reading{Integer(16), -1}},
      {"gmapMo, integers only", gmapMo<MaybeK>(onIntegers, r), Reading{Integer(16), -1}},
      {"gmapMp, both", gmapMp<MaybeK>(onBoth, r), Reading{Integer(16), 0}},
      {"gmapMo, both: the first field only", gmapMo<MaybeK>(onBoth, r), Reading{Integer(16), -1}},
      {"gmapMp, neither", gmapMp<MaybeK>(onNeither, r), std::nullopt},
      {"gmapMo, neither", gmapMo<MaybeK>(onNeither, r), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }

  auto listBoth = [](const auto& d) { return std::vector{d + 1}; };
  // One record for each way of changing exactly one field, the count's change first.
  EXPECT_EQ(gmapMo<ListK>(listBoth, r),
            (std::vector<Reading>{{Integer(16), -1}, {Integer(15), 0}}));
  // Each field is changed or kept, less the case where both are kept: 2 * 2 - 1 = 3 records.
  EXPECT_EQ(gmapMp<ListK>(listBoth, r),
            (std::vector<Reading>{{Integer(16), 0}, {Integer(16), -1}, {Integer(15), 0}}));
  // The return type is spelled out because an empty list gives nothing to deduce it from.
  auto listNone = [](const auto& d) { return std::vector<std::decay_t<decltype(d)>>{}; };
  EXPECT_EQ(gmapMp<ListK>(listNone, r), std::vector<Reading>{});
}

}  // namespace data_test
}  // namespace foundry
