#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <platform/core/lazy.hpp>

#include "Data/Orphans.hpp"
#include "Data/Orphans/Prelude.hpp"
#include "expect_throw.hpp"

namespace p = platform;
namespace orph = data_orphans;
using p::Int;

namespace {

using C = p::Compose<p::IdentityK, p::IdentityK, Int>;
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
  W first([]() -> p::SNat<7> { p::error(U"first"); });
  W second([]() -> p::SNat<7> { p::error(U"second"); });
  EXPECT_EQ(orph::compare(first, second), p::Ordering::EQ);
  EXPECT_FALSE(first.isEvaluated() || second.isEvaluated());
  EXPECT_THROW_TEXT(orph::max(first, second), p::ErrorCall, U"second");
  EXPECT_THROW_TEXT(orph::min(first, second), p::ErrorCall, U"first");
}

TEST(Compose, NumbersPassThroughToTheWrappedType) {
  EXPECT_EQ(v(p::plus(c(2), c(3))), 5);
  EXPECT_EQ(v(p::fromInteger<C>(p::Integer(3))), 3);
  EXPECT_EQ(v(p::minBound<C>()), std::numeric_limits<Int>::min());
  EXPECT_EQ(v(p::maxBound<C>()), std::numeric_limits<Int>::max());
  EXPECT_EQ(v(p::div(c(-7), c(2))), -4);
  EXPECT_EQ(p::toInteger(c(9)), p::Integer(9));
  EXPECT_EQ(p::toRational(c(4)), p::Rational(p::Integer(4)));
  EXPECT_EQ(p::fromEnum(p::succ(c(1))), 2);
  EXPECT_EQ(p::enumFromTo(c(1), c(3)).toList().size(), 3u);
  EXPECT_THROW_TEXT(p::succ(p::maxBound<C>()), p::ErrorCall,
                    U"Enum.succ{Int}: tried to take `succ' of maxBound");
  EXPECT_THROW_TEXT(p::succ(std::numeric_limits<Int>::max()), p::ErrorCall,
                    U"Enum.succ{Int}: tried to take `succ' of maxBound");
  EXPECT_THROW_TEXT(p::quot(c(1), c(0)), p::ArithException, U"divide by zero");
}

TEST(Compose, FloatingInterfacesPassThrough) {
  using D = p::Compose<p::IdentityK, p::IdentityK, double>;
  auto d = [](double x) { return D{{{x}}}; };
  auto w = [](const D& x) { return x.getCompose.value.value; };
  EXPECT_EQ(w(p::divide(d(1), d(4))), 0.25);
  EXPECT_EQ(w(p::sqrt(d(9))), 3.0);
  EXPECT_EQ(w(p::power(d(2), d(10))), 1024.0);
  EXPECT_EQ(p::round<Int>(d(2.5)), 2);
  EXPECT_EQ(p::floor<Int>(d(-0.5)), -1);
  EXPECT_EQ(p::decodeFloat(d(1.0)), std::pair(p::Integer(Int{1} << 52), Int{-52}));
  EXPECT_TRUE(p::isNegativeZero(d(-0.0)));
  EXPECT_EQ(w(p::fromRational<D>(p::ratio(p::Integer(1), p::Integer(8)))), 0.125);
}

TEST(ComplexParts, AreTakenWithoutAnyInterface) {
  p::Complex<double> z{1.5, -2};
  EXPECT_EQ(data_orphans_prelude::realPart(z), 1.5);
  EXPECT_EQ(data_orphans_prelude::imagPart(z), -2.0);
  p::Complex<std::string> labels{"re", "im"};
  EXPECT_EQ(data_orphans_prelude::imagPart(labels), "im");
  auto deferred = p::Lazy<p::Complex<double>>::ready(z);
  EXPECT_EQ(data_orphans_prelude::realPart(deferred), 1.5);
}

}  // namespace
