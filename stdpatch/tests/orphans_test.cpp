/*
 * Tests three things with GoogleTest: comparison, max and min on witness types, numeric operations
 * on values wrapped in two Identity layers under Compose, and access to the two parts of a complex
 * number. The Compose tests mostly wrap plain numbers, run an operation, unwrap the result and
 * compare it with a fixed value or with the same operation on the bare numbers. The laziness tests
 * use deferred values that fail with distinct texts, so the text that is raised shows which
 * argument was evaluated. The tests share no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <compare>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <platform/core/lazy.hpp>

#include "Data/Orphans.hpp"
#include "Data/Orphans/Prelude.hpp"
#include "expect_throw.hpp"

namespace foundry {
namespace p = platform;
namespace orph = data_orphans;
using p::Int;

namespace {

using C = p::Compose<p::IdentityK, p::IdentityK, Int>;
// The outer braces build the Compose, the next pair the outer Identity and the innermost the
// Identity that holds x; v undoes this by reading getCompose and then value twice.
C c(Int x) { return C{{{x}}}; }
Int v(const C& x) { return x.getCompose.value.value; }

TEST(Witnesses, AreEqualToThemselves) {
  EXPECT_TRUE(p::SChar<U'x'>{} == p::SChar<U'x'>{});
  EXPECT_FALSE(p::SNat<3>{} != p::SNat<3>{});
  EXPECT_TRUE(p::SSymbol<"sym">{} <= p::SSymbol<"sym">{});
  EXPECT_FALSE(p::SNat<3>{} < p::SNat<3>{});
  EXPECT_TRUE((p::SNat<3>{} <=> p::SNat<3>{}) == 0);
  EXPECT_EQ(orph::compare(p::SChar<U'x'>{}, p::SChar<U'x'>{}), p::Ordering::EQ);
}

// max evaluates its second argument, min its first; comparisons evaluate neither.
TEST(Witnesses, MaxAndMinEvaluateOneArgument) {
  using W = p::Lazy<p::SNat<7>>;
  // The return type must be written out: the body has no return statement, so it would otherwise
  // be deduced as void.
  W first([]() -> p::SNat<7> { p::error(U"first"); });
  W second([]() -> p::SNat<7> { p::error(U"second"); });
  EXPECT_EQ(orph::compare(first, second), p::Ordering::EQ);
  // This check has to come before max and min below, since those force the deferred values.
  EXPECT_FALSE(first.isEvaluated() || second.isEvaluated());
  EXPECT_THROW_TEXT(orph::max(first, second), p::ErrorCall, U"second");
  EXPECT_THROW_TEXT(orph::min(first, second), p::ErrorCall, U"first");
}

// Every operator of each witness type, in constant expressions too: two witnesses of one type
// are equal; max gives its second argument and min its first (the same object).
TEST(Witnesses, EveryOperatorOfEveryWitnessType) {
  // W is named as a template parameter so that the static assertions can build fresh W{} values;
  // the parameters a and b are not constant expressions.
  auto check = []<class W>(W a, W b) {
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_FALSE(a < b);
    EXPECT_TRUE(a <= b);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(a >= b);
    EXPECT_TRUE((a <=> b) == std::strong_ordering::equal);
    EXPECT_EQ(orph::compare(a, b), p::Ordering::EQ);
    // Addresses are compared because the two witnesses are equal, so their values could not tell
    // which argument came back.
    EXPECT_EQ(&orph::max(a, b), &b);
    EXPECT_EQ(&orph::min(a, b), &a);
    static_assert(W{} == W{} && !(W{} < W{}) && (W{} <=> W{}) == 0);
    static_assert(orph::compare(W{}, W{}) == p::Ordering::EQ);
  };
  check(p::SChar<U'x'>{}, p::SChar<U'x'>{});
  check(p::SChar<U'\U0010FFFF'>{}, p::SChar<U'\U0010FFFF'>{});
  check(p::SNat<0>{}, p::SNat<0>{});
  // Inverting zero sets all 64 bits, which gives the largest Word64 and so tests the top of the
  // range as the line above tests the bottom.
  check(p::SNat<~p::Word64{0}>{}, p::SNat<~p::Word64{0}>{});
  check(p::SSymbol<"sym">{}, p::SSymbol<"sym">{});
  check(p::SSymbol<"">{}, p::SSymbol<"">{});
}

// Deferred witnesses whose computation fails: compare answers without forcing either, max
// raises the second's failure and min the first's; a deferred witness that succeeds is forced.
TEST(Witnesses, DeferredWitnessesOfEveryType) {
  // The unnamed argument serves only to deduce W.
  auto check = []<class W>(W) {
    using L = p::Lazy<W>;
    L first([]() -> W { p::error(U"first"); });
    L second([]() -> W { p::error(U"second"); });
    EXPECT_EQ(orph::compare(first, second), p::Ordering::EQ);
    EXPECT_FALSE(first.isEvaluated() || second.isEvaluated());
    EXPECT_THROW_TEXT(orph::max(first, second), p::ErrorCall, U"second");
    EXPECT_THROW_TEXT(orph::min(first, second), p::ErrorCall, U"first");
    // Pairing a witness that succeeds with one that fails shows that the other argument is left
    // alone: if max forced first here, its exception would escape and fail the test.
    L fine([] { return W{}; });
    (void)orph::max(first, fine);
    EXPECT_TRUE(fine.isEvaluated());
    // A new deferred value is needed because max has already evaluated fine, so checking that one
    // again would prove nothing about min.
    L fine2([] { return W{}; });
    (void)orph::min(fine2, second);
    EXPECT_TRUE(fine2.isEvaluated());
  };
  check(p::SChar<U'c'>{});
  check(p::SNat<42>{});
  check(p::SSymbol<"name">{});
}

TEST(Compose, NumbersPassThroughToTheWrappedType) {
  EXPECT_EQ(v(p::plus(c(2), c(3))), 5);
  EXPECT_EQ(v(p::fromInteger<C>(p::Integer(3))), 3);
  EXPECT_EQ(v(p::minBound<C>()), std::numeric_limits<Int>::min());
  EXPECT_EQ(v(p::maxBound<C>()), std::numeric_limits<Int>::max());
  // div rounds towards negative infinity: -7 / 2 is -3.5, which gives -4, where truncation would
  // give -3.
  EXPECT_EQ(v(p::div(c(-7), c(2))), -4);
  EXPECT_EQ(p::toInteger(c(9)), p::Integer(9));
  EXPECT_EQ(p::toRational(c(4)), p::Rational(p::Integer(4)));
  EXPECT_EQ(p::fromEnum(p::succ(c(1))), 2);
  EXPECT_EQ(p::enumFromTo(c(1), c(3)).toList().size(), 3u);
  // The text names Int and not the composite; the next check expects the same text from a bare
  // Int.
  EXPECT_THROW_TEXT(p::succ(p::maxBound<C>()), p::ErrorCall,
                    U"Enum.succ{Int}: tried to take `succ' of maxBound");
  EXPECT_THROW_TEXT(p::succ(std::numeric_limits<Int>::max()), p::ErrorCall,
                    U"Enum.succ{Int}: tried to take `succ' of maxBound");
  EXPECT_THROW_TEXT(p::quot(c(1), c(0)), p::ArithException, U"divide by zero");
}

// Each operation of the integer interfaces is the wrapped type's, with its results and failures.
TEST(Compose, EveryIntegerOperationIsTheWrappedOne) {
  constexpr Int lo = std::numeric_limits<Int>::min();
  // The pairs mix signs because quot and div differ only when the signs differ: for -7 and 2, quot
  // and rem give -3 and -1, while div and mod give -4 and 1. No divisor is zero and no value is
  // near the bounds, so nothing here throws and a - 1 cannot overflow. The first pair spells out
  // its type so that the plain braced ones can follow it.
  for (auto [a, b] : {std::pair<Int, Int>{-7, 2}, {7, -2}, {13, 5}, {-13, -5}, {0, 3}}) {
    SCOPED_TRACE(::testing::Message() << a << ", " << b);
    EXPECT_EQ(v(p::minus(c(a), c(b))), p::minus(a, b));
    EXPECT_EQ(v(p::times(c(a), c(b))), p::times(a, b));
    EXPECT_EQ(v(p::negate(c(a))), p::negate(a));
    EXPECT_EQ(v(p::abs(c(a))), p::abs(a));
    EXPECT_EQ(v(p::signum(c(a))), p::signum(a));
    EXPECT_EQ(v(p::quot(c(a), c(b))), p::quot(a, b));
    EXPECT_EQ(v(p::rem(c(a), c(b))), p::rem(a, b));
    EXPECT_EQ(v(p::div(c(a), c(b))), p::div(a, b));
    EXPECT_EQ(v(p::mod(c(a), c(b))), p::mod(a, b));
    auto [q, r] = p::quotRem(c(a), c(b));
    EXPECT_EQ(std::pair(v(q), v(r)), p::quotRem(a, b));
    auto [d, m] = p::divMod(c(a), c(b));
    EXPECT_EQ(std::pair(v(d), v(m)), p::divMod(a, b));
    EXPECT_EQ(p::toInteger(c(a)), p::Integer(a));
    EXPECT_EQ(p::toRational(c(a)), p::Rational(p::Integer(a)));
    EXPECT_EQ(v(p::pred(c(a))), a - 1);
    EXPECT_EQ(v(p::toEnum<C>(a)), a);
  }
  // Collects at most n elements, which keeps the open-ended enumerations below from running on
  // towards maxBound. The size is tested before the push, so the result cannot exceed n.
  auto values = [](const p::Enumeration<C>& e, std::size_t n) {
    std::vector<Int> out;
    for (const C& x : e) {
      if (out.size() == n) break;
      out.push_back(v(x));
    }
    return out;
  };
  EXPECT_EQ(values(p::enumFrom(c(5)), 3), (std::vector<Int>{5, 6, 7}));
  EXPECT_EQ(values(p::enumFromThen(c(5), c(2)), 3), (std::vector<Int>{5, 2, -1}));
  // The step is 4 - 1 = 3, and the next element, 13, would pass the limit 11. Asking for up to 10
  // elements shows that the enumeration ends by itself.
  EXPECT_EQ(values(p::enumFromThenTo(c(1), c(4), c(11)), 10), (std::vector<Int>{1, 4, 7, 10}));
  EXPECT_EQ(values(p::enumFromTo(c(3), c(1)), 10), std::vector<Int>{});
  // The failures are the wrapped type's, with its texts.
  EXPECT_THROW_TEXT(p::pred(p::minBound<C>()), p::ErrorCall,
                    U"Enum.pred{Int}: tried to take `pred' of minBound");
  // The unary plus turns each lambda into a plain function pointer; without it the six closures
  // would have six different types and could not share one braced list. The pair-returning
  // operations pick one component so that they too return a C.
  for (auto op : {+[](const C& x, const C& y) { return p::quot(x, y); },
                  +[](const C& x, const C& y) { return p::rem(x, y); },
                  +[](const C& x, const C& y) { return p::div(x, y); },
                  +[](const C& x, const C& y) { return p::mod(x, y); },
                  +[](const C& x, const C& y) { return p::quotRem(x, y).first; },
                  +[](const C& x, const C& y) { return p::divMod(x, y).second; }})
    EXPECT_THROW_TEXT(op(c(5), c(0)), p::ArithException, U"divide by zero");
  // The true quotient is one more than the largest Int, so it cannot be represented.
  EXPECT_THROW_TEXT(p::quot(c(lo), c(-1)), p::ArithException, U"arithmetic overflow");
  EXPECT_THROW_TEXT(p::div(c(lo), c(-1)), p::ArithException, U"arithmetic overflow");
  using B = p::Compose<p::IdentityK, p::IdentityK, p::Word8>;
  // 300 must be rejected, not wrapped to 300 - 256 = 44.
  EXPECT_THROW_TEXT(p::toEnum<B>(300), p::ErrorCall,
                    U"Enum.toEnum{Word8}: tag (300) is outside of bounds (0,255)");
  EXPECT_EQ(p::maxBound<B>().getCompose.value.value, 255);
  EXPECT_THROW_TEXT(p::succ(p::maxBound<B>()), p::ErrorCall,
                    U"Enum.succ{Word8}: tried to take `succ' of maxBound");
}

// Each operation of the floating-point interfaces is the wrapped type's: the same bits.
TEST(Compose, EveryFloatingOperationIsTheWrappedOne) {
  using D = p::Compose<p::IdentityK, p::IdentityK, double>;
  auto d = [](double x) { return D{{{x}}}; };
  auto w = [](const D& x) { return x.getCompose.value.value; };
  // Comparing bytes tells -0.0 from 0.0 and lets a NaN match an identical NaN; == would do
  // neither.
  auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  EXPECT_TRUE(same(w(p::pi<D>()), p::pi<double>()));
  // Pairs one function instantiated for the composite with the same function for double; the name
  // is used only in the failure trace.
  struct Unary {
    const char* name;
    D (*composite)(const D&);
    double (*wrapped)(const double&);
  };
// Builds a row from one name, used both as text and to select the two instantiations, so label and
// functions cannot drift apart.
#define STDPATCH_ROW(f) Unary{#f, &p::f<D>, &p::f<double>}
  const Unary unary[] = {
      STDPATCH_ROW(exp),   STDPATCH_ROW(log),   STDPATCH_ROW(sqrt),     STDPATCH_ROW(sin),
      STDPATCH_ROW(cos),   STDPATCH_ROW(tan),   STDPATCH_ROW(asin),     STDPATCH_ROW(acos),
      STDPATCH_ROW(atan),  STDPATCH_ROW(sinh),  STDPATCH_ROW(cosh),     STDPATCH_ROW(tanh),
      STDPATCH_ROW(asinh), STDPATCH_ROW(acosh), STDPATCH_ROW(atanh),    STDPATCH_ROW(log1p),
      STDPATCH_ROW(expm1), STDPATCH_ROW(log1pexp), STDPATCH_ROW(log1mexp),
      STDPATCH_ROW(negate), STDPATCH_ROW(abs),  STDPATCH_ROW(signum),   STDPATCH_ROW(recip),
      STDPATCH_ROW(significand),
  };
#undef STDPATCH_ROW
  for (const Unary& u : unary) {
    // Some inputs lie outside a function's domain on purpose, such as -0.7 for log and sqrt or 2.5
    // for asin, so NaN results are compared too.
    for (double x : {0.3, -0.7, 2.5, -3.0}) {
      SCOPED_TRACE(::testing::Message() << u.name << " " << x);
      EXPECT_TRUE(same(w(u.composite(d(x))), u.wrapped(x)));
    }
  }
  for (auto [x, y] : {std::pair{2.0, 10.0}, {0.5, -3.0}, {-1.5, 2.0}}) {
    SCOPED_TRACE(::testing::Message() << x << ", " << y);
    EXPECT_TRUE(same(w(p::power(d(x), d(y))), p::power(x, y)));
    EXPECT_TRUE(same(w(p::logBase(d(x), d(y))), p::logBase(x, y)));
    EXPECT_TRUE(same(w(p::atan2(d(x), d(y))), p::atan2(x, y)));
    EXPECT_TRUE(same(w(p::divide(d(x), d(y))), p::divide(x, y)));
    EXPECT_TRUE(same(w(p::minus(d(x), d(y))), p::minus(x, y)));
    EXPECT_TRUE(same(w(p::times(d(x), d(y))), p::times(x, y)));
  }
  // RealFrac: the wrapped type's roundings.
  for (double x : {2.75, -2.5, 3.5, -0.25}) {
    SCOPED_TRACE(x);
    // The fraction keeps the sign of the number: -2.5 splits into -2 and -0.5.
    auto [n, f] = p::properFraction<Int>(d(x));
    EXPECT_EQ(std::pair(n, w(f)), p::properFraction<Int>(x));
    // The four roundings part ways on these inputs: 2.75 truncates to 2 but rounds to 3, and -0.25
    // truncates to 0 but has floor -1.
    EXPECT_EQ(p::truncate<Int>(d(x)), p::truncate<Int>(x));
    EXPECT_EQ(p::round<Int>(d(x)), p::round<Int>(x));
    EXPECT_EQ(p::ceiling<Int>(d(x)), p::ceiling<Int>(x));
    EXPECT_EQ(p::floor<Int>(d(x)), p::floor<Int>(x));
    EXPECT_EQ(p::toRational(d(x)), p::toRational(x));
  }
  // RealFloat: the wrapped type's constants, decomposition and tests.
  EXPECT_EQ(p::floatRadix(d(1)), p::Integer(2));
  EXPECT_EQ(p::floatDigits(d(1)), 53);
  // These limits go with a significand from 0.5 up to but not including 1, which is why 8 = 0.5 *
  // 2^4 has exponent 4 below.
  EXPECT_EQ(p::floatRange(d(1)), std::pair(Int{-1021}, Int{1024}));
  // 3 * 2^4 = 48.
  EXPECT_EQ(w(p::encodeFloat<D>(p::Integer(3), 4)), 48.0);
  EXPECT_EQ(p::exponent(d(8)), 4);
  EXPECT_EQ(w(p::significand(d(8))), 0.5);
  // 1.5 * 2^3 = 12.
  EXPECT_EQ(w(p::scaleFloat(3, d(1.5))), 12.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  for (double x : {nan, inf, -inf, tiny, -0.0, 1.0}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(p::isNaN(d(x)), p::isNaN(x));
    EXPECT_EQ(p::isInfinite(d(x)), p::isInfinite(x));
    EXPECT_EQ(p::isDenormalized(d(x)), p::isDenormalized(x));
    EXPECT_EQ(p::isNegativeZero(d(x)), p::isNegativeZero(x));
    EXPECT_TRUE(p::isIEEE(d(x)));
  }
  // The loop above shows only that both sides agree; this makes sure the answers are true and not
  // merely both false.
  EXPECT_TRUE(p::isNaN(d(nan)) && p::isInfinite(d(-inf)) && p::isDenormalized(d(tiny)));
  // Out-of-domain arguments give the wrapped type's answers (a NaN, an infinity), not failures.
  EXPECT_TRUE(p::isNaN(p::log(d(-1))));
  EXPECT_TRUE(p::isInfinite(p::recip(d(0))));
}

// Uses fixed expected values, so it would also notice an error that the composite and the bare
// double have in common.
TEST(Compose, FloatingInterfacesPassThrough) {
  using D = p::Compose<p::IdentityK, p::IdentityK, double>;
  auto d = [](double x) { return D{{{x}}}; };
  auto w = [](const D& x) { return x.getCompose.value.value; };
  EXPECT_EQ(w(p::divide(d(1), d(4))), 0.25);
  EXPECT_EQ(w(p::sqrt(d(9))), 3.0);
  EXPECT_EQ(w(p::power(d(2), d(10))), 1024.0);
  // A tie goes to the even neighbour, so 2.5 gives 2 and not 3.
  EXPECT_EQ(p::round<Int>(d(2.5)), 2);
  EXPECT_EQ(p::floor<Int>(d(-0.5)), -1);
  // 1.0 is 2^52 * 2^-52: the mantissa is scaled to a full 53-bit integer. Int{1} makes the shift
  // happen in Int, since a plain int may be too narrow for 52 places.
  EXPECT_EQ(p::decodeFloat(d(1.0)), std::pair(p::Integer(Int{1} << 52), Int{-52}));
  EXPECT_TRUE(p::isNegativeZero(d(-0.0)));
  EXPECT_EQ(w(p::fromRational<D>(p::ratio(p::Integer(1), p::Integer(8)))), 0.125);
}

TEST(ComplexParts, AreTakenWithoutAnyInterface) {
  p::Complex<double> z{1.5, -2};
  EXPECT_EQ(data_orphans_prelude::realPart(z), 1.5);
  EXPECT_EQ(data_orphans_prelude::imagPart(z), -2.0);
  // Strings have no arithmetic, so this would not compile if the accessors asked for a numeric
  // component type.
  p::Complex<std::string> labels{"re", "im"};
  EXPECT_EQ(data_orphans_prelude::imagPart(labels), "im");
  auto deferred = p::Lazy<p::Complex<double>>::ready(z);
  EXPECT_EQ(data_orphans_prelude::realPart(deferred), 1.5);
  // Components of a type with no numeric interface at all, and of exact numbers.
  struct Tag {
    int id;
  };
  p::Complex<Tag> tags{{1}, {2}};
  EXPECT_EQ(data_orphans_prelude::realPart(tags).id, 1);
  p::Complex<p::Rational> exact{p::ratio(p::Integer(1), p::Integer(3)),
                                p::Rational(p::Integer(-2))};
  EXPECT_EQ(data_orphans_prelude::imagPart(exact), p::Rational(p::Integer(-2)));
}

// A deferred number is computed first: its failure is raised by either accessor, and a number
// computed once serves both.
TEST(ComplexParts, EvaluateADeferredNumberFirst) {
  p::Lazy<p::Complex<double>> failing([]() -> p::Complex<double> { p::error(U"no number"); });
  EXPECT_THROW_TEXT(data_orphans_prelude::realPart(failing), p::ErrorCall, U"no number");
  // The same deferred number has already failed once above, so this also shows that the failure is
  // raised again on a second access.
  EXPECT_THROW_TEXT(data_orphans_prelude::imagPart(failing), p::ErrorCall, U"no number");
  // Declared before the deferred number because the lambda holds a reference to it and increments
  // it on each run.
  int runs = 0;
  p::Lazy<p::Complex<double>> once([&runs] {
    ++runs;
    return p::Complex<double>{3, 4};
  });
  EXPECT_FALSE(once.isEvaluated());
  EXPECT_EQ(data_orphans_prelude::imagPart(once), 4.0);
  EXPECT_EQ(data_orphans_prelude::realPart(once), 3.0);
  // Two accessors were called but the computation ran once, so the second one used the stored
  // result.
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace foundry
