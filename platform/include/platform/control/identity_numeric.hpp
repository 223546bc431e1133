// platform/control/identity_numeric.hpp
//
// The numeric interfaces of `Identity<A>`: each operation is A's, on the held value.
//
//   namespace platform = foundry::platform;
//   using platform::Int, platform::Int8;
//   platform::plus(platform::Identity<Int>{2}, platform::Identity<Int>{3}).value;   // 5
//   platform::maxBound<platform::Identity<Int8>>().value;                           // 127
#pragma once

#include <utility>

#include <platform/control/identity.hpp>
#include <platform/numeric/classes.hpp>

namespace foundry::platform {

// Carries the numeric interfaces of A over to `Identity<A>`: arguments are unwrapped, the same
// operation of A runs, and a result of type A is wrapped again. Results of other types, such as
// Int, Integer, Rational or bool, come back bare. Every specialisation is constrained by the
// concept of the interface it forwards to, so an A with `Num` but no `Integral` gives
// `Identity<A>` the first alone. There is no state and no check here, so overflow, domain errors
// and exceptions are whatever A's operation makes of them. The braced returns fill the single
// member and reject narrowing at compile time.
template <IsEnum A>
struct Enum<Identity<A>> {
  using I = Identity<A>;
  static I succ(const I& x) { return {Enum<A>::succ(x.value)}; }
  static I pred(const I& x) { return {Enum<A>::pred(x.value)}; }
  // Positions stay plain Int in both directions; only the enumerated value is wrapped.
  static I toEnum(Int n) { return {Enum<A>::toEnum(n)}; }
  static Int fromEnum(const I& x) { return Enum<A>::fromEnum(x.value); }
  // Shared last step of the four enumFrom functions: A builds the sequence, and the map puts its
  // elements into the wrapper. Start, step and end are therefore decided by A alone.
  static Enumeration<I> wrap(const Enumeration<A>& e) {
    return e.map([](const A& v) { return I{v}; });
  }
  static Enumeration<I> enumFrom(const I& x) { return wrap(Enum<A>::enumFrom(x.value)); }
  static Enumeration<I> enumFromThen(const I& x, const I& y) {
    return wrap(Enum<A>::enumFromThen(x.value, y.value));
  }
  static Enumeration<I> enumFromTo(const I& x, const I& y) {
    return wrap(Enum<A>::enumFromTo(x.value, y.value));
  }
  static Enumeration<I> enumFromThenTo(const I& x, const I& y, const I& z) {
    return wrap(Enum<A>::enumFromThenTo(x.value, y.value, z.value));
  }
};
template <IsBounded A>
struct Bounded<Identity<A>> {
  // With no argument to deduce from, the bound depends on the type A only.
  static Identity<A> minBound() { return {Bounded<A>::minBound()}; }
  static Identity<A> maxBound() { return {Bounded<A>::maxBound()}; }
};
template <IsNum A>
struct Num<Identity<A>> {
  using I = Identity<A>;
  static I plus(const I& a, const I& b) { return {Num<A>::plus(a.value, b.value)}; }
  static I minus(const I& a, const I& b) { return {Num<A>::minus(a.value, b.value)}; }
  static I times(const I& a, const I& b) { return {Num<A>::times(a.value, b.value)}; }
  static I negate(const I& a) { return {Num<A>::negate(a.value)}; }
  static I abs(const I& a) { return {Num<A>::abs(a.value)}; }
  static I signum(const I& a) { return {Num<A>::signum(a.value)}; }
  // The Integer is passed on whole, so how a value outside A's range is treated is decided by A.
  static I fromInteger(const Integer& n) { return {Num<A>::fromInteger(n)}; }
};
template <IsReal A>
struct Real<Identity<A>> {
  static Rational toRational(const Identity<A>& x) { return Real<A>::toRational(x.value); }
};
template <IsIntegral A>
struct Integral<Identity<A>> {
  using I = Identity<A>;
  // The two division pairs are forwarded separately, which keeps A's own rounding for negative
  // operands in each. b is not tested for zero before the call.
  static I quot(const I& a, const I& b) { return {Integral<A>::quot(a.value, b.value)}; }
  static I rem(const I& a, const I& b) { return {Integral<A>::rem(a.value, b.value)}; }
  static I div(const I& a, const I& b) { return {Integral<A>::div(a.value, b.value)}; }
  static I mod(const I& a, const I& b) { return {Integral<A>::mod(a.value, b.value)}; }
  static std::pair<I, I> quotRem(const I& a, const I& b) {
    // One call to A yields both parts, so they come from the same division. If A gives (3, 1) for
    // 7 and 2, the result is (I{3}, I{1}); the parts are wrapped one by one because the pair
    // itself is not an Identity.
    auto [q, r] = Integral<A>::quotRem(a.value, b.value);
    return {I{q}, I{r}};
  }
  static std::pair<I, I> divMod(const I& a, const I& b) {
    auto [q, r] = Integral<A>::divMod(a.value, b.value);
    return {I{q}, I{r}};
  }
  static Integer toInteger(const I& x) { return Integral<A>::toInteger(x.value); }
};
template <IsFractional A>
struct Fractional<Identity<A>> {
  using I = Identity<A>;
  static I divide(const I& a, const I& b) { return {Fractional<A>::divide(a.value, b.value)}; }
  static I recip(const I& a) { return {Fractional<A>::recip(a.value)}; }
  static I fromRational(const Rational& r) { return {Fractional<A>::fromRational(r)}; }
};
template <IsFloating A>
struct Floating<Identity<A>> {
  using I = Identity<A>;
  static I pi() { return {Floating<A>::pi()}; }
// The parameter serves both as the method's name and as the member looked up in `Floating<A>`, so
// an entry in the list below must match A's spelling exactly. Forwarding log1p, expm1 and the like
// directly, instead of composing them from log and exp, keeps whatever precision A's versions
// have.
#define PLATFORM_IDENTITY_UNARY(name) \
  static I name(const I& x) { return {Floating<A>::name(x.value)}; }
  PLATFORM_IDENTITY_UNARY(exp)
  PLATFORM_IDENTITY_UNARY(log)
  PLATFORM_IDENTITY_UNARY(sqrt)
  PLATFORM_IDENTITY_UNARY(sin)
  PLATFORM_IDENTITY_UNARY(cos)
  PLATFORM_IDENTITY_UNARY(tan)
  PLATFORM_IDENTITY_UNARY(asin)
  PLATFORM_IDENTITY_UNARY(acos)
  PLATFORM_IDENTITY_UNARY(atan)
  PLATFORM_IDENTITY_UNARY(sinh)
  PLATFORM_IDENTITY_UNARY(cosh)
  PLATFORM_IDENTITY_UNARY(tanh)
  PLATFORM_IDENTITY_UNARY(asinh)
  PLATFORM_IDENTITY_UNARY(acosh)
  PLATFORM_IDENTITY_UNARY(atanh)
  PLATFORM_IDENTITY_UNARY(log1p)
  PLATFORM_IDENTITY_UNARY(expm1)
  PLATFORM_IDENTITY_UNARY(log1pexp)
  PLATFORM_IDENTITY_UNARY(log1mexp)
#undef PLATFORM_IDENTITY_UNARY
  static I power(const I& x, const I& y) { return {Floating<A>::power(x.value, y.value)}; }
  // The base comes first, and swapping the two would still compile since both have the same type.
  static I logBase(const I& b, const I& x) { return {Floating<A>::logBase(b.value, x.value)}; }
};
template <IsRealFrac A>
struct RealFrac<Identity<A>> {
  using I = Identity<A>;
  // B appears only in the return type, so callers must name it explicitly.
  template <class B>
  static std::pair<B, I> properFraction(const I& x) {
    // The word `template` is required because `RealFrac<A>` depends on A; without it the `<` would
    // parse as less-than. Only the fraction is wrapped: when A splits 3.75 into 3 and 0.75, the
    // result is (3, I{0.75}).
    auto [b, f] = RealFrac<A>::template properFraction<B>(x.value);
    return {b, I{f}};
  }
  template <class B>
  static B truncate(const I& x) {
    return RealFrac<A>::template truncate<B>(x.value);
  }
  template <class B>
  static B round(const I& x) {
    return RealFrac<A>::template round<B>(x.value);
  }
  template <class B>
  static B ceiling(const I& x) {
    return RealFrac<A>::template ceiling<B>(x.value);
  }
  template <class B>
  static B floor(const I& x) {
    return RealFrac<A>::template floor<B>(x.value);
  }
};
template <IsRealFloat A>
struct RealFloat<Identity<A>> {
  using I = Identity<A>;
  // The format queries take a value like the others and hand it to A, which decides whether it
  // matters.
  static Integer floatRadix(const I& x) { return RealFloat<A>::floatRadix(x.value); }
  static Int floatDigits(const I& x) { return RealFloat<A>::floatDigits(x.value); }
  static std::pair<Int, Int> floatRange(const I& x) { return RealFloat<A>::floatRange(x.value); }
  static std::pair<Integer, Int> decodeFloat(const I& x) {
    return RealFloat<A>::decodeFloat(x.value);
  }
  // Takes the bare mantissa and exponent in the order decodeFloat returns them, so its pair can be
  // passed back without unwrapping.
  static I encodeFloat(const Integer& m, Int e) { return {RealFloat<A>::encodeFloat(m, e)}; }
  static Int exponent(const I& x) { return RealFloat<A>::exponent(x.value); }
  static I significand(const I& x) { return {RealFloat<A>::significand(x.value)}; }
  static I scaleFloat(Int n, const I& x) { return {RealFloat<A>::scaleFloat(n, x.value)}; }
  static bool isNaN(const I& x) { return RealFloat<A>::isNaN(x.value); }
  static bool isInfinite(const I& x) { return RealFloat<A>::isInfinite(x.value); }
  static bool isDenormalized(const I& x) { return RealFloat<A>::isDenormalized(x.value); }
  static bool isNegativeZero(const I& x) { return RealFloat<A>::isNegativeZero(x.value); }
  static bool isIEEE(const I& x) { return RealFloat<A>::isIEEE(x.value); }
  // y precedes x, as in the standard atan2; both have type I, so the compiler would not catch a
  // swap.
  static I atan2(const I& y, const I& x) { return {RealFloat<A>::atan2(y.value, x.value)}; }
};

}  // namespace foundry::platform
