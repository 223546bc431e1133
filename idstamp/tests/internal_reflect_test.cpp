// Lifting UUIDs into generated code and their data reflection.
#include <gtest/gtest.h>

#include <platform/reflect/data.hpp>
#include <platform/reflect/lift.hpp>

#include "Data/Idstamp/Internal/detail/reflect.hpp"
#include "expect_throw.hpp"
#include "quote_trace.hpp"

namespace foundry::internal_reflect_test {

namespace u = data_idstamp_internal;
using platform::Exp;
using platform::Integer;
using platform::QK;
using platform::Word64;
using u::UUID;

namespace {

constexpr Word64 kMax = ~Word64{0};

// Takes Integer rather than Word64, so a word above the signed range is expected as a positive
// literal. The constructor is curried: it is applied to high first, and that application is then
// applied to low.
Exp expected(const Integer& high, const Integer& low) {
  using namespace platform;
  Name con = mkNameG_d(U"idstamp", U"Data.Idstamp.Internal", U"UUID");
  return AppE(AppE(ConE(con), LitE(IntegerL(high))), LitE(IntegerL(low)));
}

TEST(LiftUUID, AppliesTheConstructorToTheUnsignedWords) {
  auto e = platform::runQ(platform::lift<QK>(UUID(1, 2)));
  ASSERT_TRUE(e.isRight());
  EXPECT_EQ(e.fromRight(), expected(Integer(1), Integer(2)));
  EXPECT_EQ(platform::show(e.fromRight()),
            U"AppE (AppE (ConE Data.Idstamp.Internal.UUID) (LitE (IntegerL 1))) "
            U"(LitE (IntegerL 2))");
  // A word with its top bit set stays a positive literal.
  Integer top = Integer(platform::Int{1}) << 64;
  // 2^64 does not fit in a Word64, so the largest word, 2^64 - 1, is worked out in Integer.
  top = top - Integer(1);
  // The identity carrier yields the expression without runQ. The low word 2^63 would come out
  // negative if it passed through a signed 64-bit integer.
  auto f = platform::lift<platform::IdentityK>(UUID(kMax, Word64{1} << 63)).value;
  EXPECT_EQ(f, expected(top, Integer(platform::Int{1}) << 63));
}

// The pieces are made in the order constructor, high literal, inner application, low literal,
// outer application.
TEST(LiftUUID, MakesThePiecesInOrder) {
  using namespace platform;
  Name con = mkNameG_d(U"idstamp", U"Data.Idstamp.Internal", U"UUID");
  Exp c = ConE(con), h = LitE(IntegerL(Integer(5))), l = LitE(IntegerL(Integer(6)));
  // Each entry is a finished expression, so the constructor c shows up three times: alone, inside
  // the inner application and inside the whole. Making both literals before the inner application
  // would give the same final value but a different log.
  std::vector<Exp> want{c, h, AppE(c, h), l, AppE(AppE(c, h), l)};
  EXPECT_EQ(platform::lift<platform::testing::TraceK>(UUID(5, 6)).log, want);
  EXPECT_EQ(platform::unTypeCode(platform::liftTyped<platform::testing::TraceK>(UUID(5, 6))).value,
            want.back());
}

TEST(LiftUUID, TypedCodeGivesTheSameExpression) {
  // The high word is the maximum, so the typed route is also checked on a word with its top bit
  // set.
  auto code = platform::liftTyped<QK>(UUID(kMax, 7));
  auto a = platform::runQ(platform::unTypeCode(code));
  auto b = platform::runQ(platform::lift<QK>(UUID(kMax, 7)));
  ASSERT_TRUE(a.isRight() && b.isRight());
  EXPECT_EQ(a.fromRight(), b.fromRight());
}

TEST(DataUUID, IsAnAbstractTypeWithoutChildren) {
  UUID x(0x0123456789abcdefULL, 0xfedcba9876543210ULL);
  platform::Constr c = platform::toConstr(x);
  EXPECT_EQ(platform::showConstr(c), U"01234567-89ab-cdef-fedc-ba9876543210");
  EXPECT_TRUE(platform::constrFields(c).empty());
  EXPECT_EQ(platform::dataTypeName(platform::dataTypeOf(x)), U"Data.Idstamp.UUID");
  EXPECT_EQ(platform::dataTypeName(platform::constrType(c)), U"Data.Idstamp.UUID");
  EXPECT_TRUE(std::holds_alternative<platform::NoRep>(platform::dataTypeRep(u::uuidType())));
  // Compares addresses, not contents: both routes must reach one shared type node, and an equal
  // copy would not pass.
  EXPECT_EQ(&u::uuidType().node(), &platform::dataTypeOf(u::nil).node());
  EXPECT_TRUE((platform::gmapQ<int>([](const auto&) { return 1; }, x)).empty());
  EXPECT_EQ(platform::gmapT([](const auto& y) { return y; }, x), x);
  // With no child to visit, a fold returns its seed. Had the value offered one child, the result
  // here would be 5 + 1 = 6.
  EXPECT_EQ(platform::gmapQl([](int a, int b) { return a + b; }, 5,
                             [](const auto&) { return 1; }, x),
            5);
  EXPECT_EQ(platform::gmapQr([](int a, int b) { return a + b; }, 6,
                             [](const auto&) { return 1; }, x),
            6);
  // Without children there is nothing to run, so gmapM hands back the value itself. The next two
  // need at least one child to be transformed, so they give nothing even though the function would
  // succeed.
  auto m = platform::gmapM<platform::MaybeK>([](const auto& y) { return std::optional(y); }, x);
  EXPECT_EQ(m, std::optional(x));
  EXPECT_EQ(platform::gmapMp<platform::MaybeK>([](const auto& y) { return std::optional(y); }, x),
            std::nullopt);
  EXPECT_EQ(platform::gmapMo<platform::MaybeK>([](const auto& y) { return std::optional(y); }, x),
            std::nullopt);
  EXPECT_FALSE((platform::dataCast1<int, UUID>([](const auto&) { return 0; })).has_value());
  EXPECT_FALSE((platform::dataCast2<int, UUID>([](const auto&) { return 0; })).has_value());
}

// The message of the ErrorCall f raises, which must carry a call-site location.
template <class F>
std::string abortMessage(F f) {
  // Only ErrorCall is caught; another exception type leaves the helper and fails the test. If f
  // returns normally, the closing text makes the caller's comparison fail with a readable message.
  try {
    f();
  } catch (const platform::ErrorCall& e) {
    // A non-fatal check, so the message is still returned and compared when the call stack is
    // empty.
    EXPECT_FALSE(e.callStack().empty());
    return platform::utf8(e.message());
  }
  return "(no abort)";
}

TEST(DataUUID, AbortsOnlyWhenAsked) {
  platform::Constr c = platform::toConstr(u::nil);  // the fixity is not looked at
  EXPECT_EQ(abortMessage([&] { (void)platform::constrFixity(c); }), "fixity");
  EXPECT_EQ(abortMessage([&] {
              (void)platform::gunfold<UUID>([](auto f, auto) { return f; },
                                            [](const auto& con) { return con; }, c);
            }),
            "gunfold");
  // Index 0 asks for the first child. A UUID has none, so even the lowest index raises the error.
  EXPECT_THROW_TEXT(platform::gmapQi<int>(0, [](const auto&) { return 1; }, u::nil),
                    platform::ErrorCall, U"Maybe.fromJust: Nothing");
}

}  // namespace

}  // namespace foundry::internal_reflect_test
