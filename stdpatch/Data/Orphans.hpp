// Data.Orphans
//
// Standard implementations the platform leaves out for some of its own types: equality and ordering
// of the type-literal witnesses `SChar`, `SNat` and `SSymbol`, and the nine numeric interfaces of
// `Compose`, each operation the wrapped type's (the composite and its wrapped value are the same
// value).
//
//   namespace platform = foundry::platform;
//   using platform::Int;
//   platform::SNat<3>{} == platform::SNat<3>{};                        // true, always
//   using C = platform::Compose<platform::IdentityK, platform::IdentityK, Int>;
//   platform::plus(C{{{2}}}, C{{{3}}}).getCompose.value.value;        // 5
//   platform::maxBound<C>().getCompose.value.value;                   // the largest Int
//
// A witness type has one value, so two witnesses of one type are equal and compare `EQ`; the
// operators never look at their arguments. `max` gives its second argument and `min` its first,
// each evaluated to its outermost constructor.
#pragma once

#include <compare>
#include <type_traits>
#include <utility>

#include <platform/control/identity.hpp>
#include <platform/control/identity_numeric.hpp>
#include <platform/core/base.hpp>
#include <platform/core/functors.hpp>
#include <platform/core/lazy.hpp>
#include <platform/core/typelits.hpp>
#include <platform/numeric/classes.hpp>

namespace foundry {
namespace platform {

// Gives the type-literal witnesses comparison operators and lifts the numeric interfaces through
// `Compose`. The witness half settles everything from types: the operators and `compare` return
// constants, while `max` and `min` hand back one argument after `whnf`. The numeric half is a set
// of partial specializations, chosen when the wrapped type has the same interface. Each call
// unwraps `getCompose`, runs the wrapped type's operation and puts a result of that type back into
// `Compose`; plain results pass through unchanged. No state is kept, so overflow, zero divisors
// and range ends are handled as the wrapped type handles them.
template <Char C>
constexpr bool operator==(SChar<C>, SChar<C>) noexcept {
  return true;
}
// A hand-written `<=>` does not bring `==` with it, which is why each witness type gets both. From
// the pair the language derives `!=`, `<`, `>`, `<=` and `>=`.
template <Char C>
constexpr std::strong_ordering operator<=>(SChar<C>, SChar<C>) noexcept {
  return std::strong_ordering::equal;
}
// Both parameters share one `N`, so `SNat<3>` against `SNat<4>` fails deduction and does not match
// this operator, rather than comparing unequal.
template <Word64 N>
constexpr bool operator==(SNat<N>, SNat<N>) noexcept {
  return true;
}
template <Word64 N>
constexpr std::strong_ordering operator<=>(SNat<N>, SNat<N>) noexcept {
  return std::strong_ordering::equal;
}
template <FixedString S>
constexpr bool operator==(SSymbol<S>, SSymbol<S>) noexcept {
  return true;
}
template <FixedString S>
constexpr std::strong_ordering operator<=>(SSymbol<S>, SSymbol<S>) noexcept {
  return std::strong_ordering::equal;
}

}  // namespace platform

namespace data_orphans {

// Gate for `compare`, `max` and `min` below. The default is false, which keeps those very general
// names from accepting unrelated types.
template <class T>
struct IsWitness : std::false_type {};
template <platform::Char C>
struct IsWitness<platform::SChar<C>> : std::true_type {};
template <platform::Word64 N>
struct IsWitness<platform::SNat<N>> : std::true_type {};
template <platform::FixedString S>
struct IsWitness<platform::SSymbol<S>> : std::true_type {};
// Looks through deferral recursively, so `Lazy<Lazy<SNat<3>>>` counts as a witness too. Without
// this, deferred witnesses would be refused by the three functions below.
template <class T>
struct IsWitness<platform::Lazy<T>> : IsWitness<T> {};

// `compare` of two witnesses of one type: EQ, without looking at either.
template <class T>
  requires IsWitness<T>::value
constexpr platform::Ordering compare(const T&, const T&) noexcept {
  // Neither argument is forced, so a deferred witness whose computation would fail still compares
  // `EQ`, and `noexcept` holds.
  return platform::Ordering::EQ;
}
// The second witness, evaluated to its outermost constructor (a deferred one is forced).
template <class T>
  requires IsWitness<T>::value
const auto& max(const T&, const T& b) {
  // Forcing may run deferred code, hence no `noexcept` here, unlike `compare`. The result is a
  // reference, so what it refers to must outlive its use.
  return platform::whnf(b);
}
// The first witness, evaluated to its outermost constructor.
template <class T>
  requires IsWitness<T>::value
const auto& min(const T& a, const T&) {
  return platform::whnf(a);
}

}  // namespace data_orphans

// ---- The numeric interfaces of Compose --------------------------------------------------------

namespace platform {

namespace detail {
// `G` is applied to `A` first and `F` to the result. With `IdentityK` twice and `Int`, this is an
// identity holding an identity holding an `Int`, which is why the value is reached by
// `.getCompose.value.value`.
template <class F, class G, class A>
using ComposedOf = Of<F, Of<G, A>>;
}  // namespace detail

// The constraint removes this specialization when the wrapped type has no `Enum`, so a composite
// does not claim an interface it cannot carry out. The specializations below are guarded the same
// way.
template <class F, class G, class A>
  requires IsEnum<detail::ComposedOf<F, G, A>>
struct Enum<Compose<F, G, A>> {
  using C = Compose<F, G, A>;
  using W = detail::ComposedOf<F, G, A>;
  // The braces in the return build the composite directly from the wrapped result. No range check
  // is made here, so the step past the last value is up to `Enum<W>::succ`.
  static C succ(const C& x) { return {Enum<W>::succ(x.getCompose)}; }
  static C pred(const C& x) { return {Enum<W>::pred(x.getCompose)}; }
  static C toEnum(Int n) { return {Enum<W>::toEnum(n)}; }
  static Int fromEnum(const C& x) { return Enum<W>::fromEnum(x.getCompose); }
  // Shared by the four range functions: the wrapped type produces the sequence and each element is
  // rewrapped. The lambda captures nothing, so it holds no reference to the endpoints.
  static Enumeration<C> wrap(const Enumeration<W>& e) {
    return e.map([](const W& w) { return C{w}; });
  }
  static Enumeration<C> enumFrom(const C& x) { return wrap(Enum<W>::enumFrom(x.getCompose)); }
  static Enumeration<C> enumFromThen(const C& x, const C& y) {
    return wrap(Enum<W>::enumFromThen(x.getCompose, y.getCompose));
  }
  static Enumeration<C> enumFromTo(const C& x, const C& y) {
    return wrap(Enum<W>::enumFromTo(x.getCompose, y.getCompose));
  }
  static Enumeration<C> enumFromThenTo(const C& x, const C& y, const C& z) {
    return wrap(Enum<W>::enumFromThenTo(x.getCompose, y.getCompose, z.getCompose));
  }
};

template <class F, class G, class A>
  requires IsBounded<detail::ComposedOf<F, G, A>>
struct Bounded<Compose<F, G, A>> {
  using W = detail::ComposedOf<F, G, A>;
  // There is no argument to unwrap, so the bounds come from the type alone.
  static Compose<F, G, A> minBound() { return {Bounded<W>::minBound()}; }
  static Compose<F, G, A> maxBound() { return {Bounded<W>::maxBound()}; }
};

template <class F, class G, class A>
  requires IsNum<detail::ComposedOf<F, G, A>>
struct Num<Compose<F, G, A>> {
  using C = Compose<F, G, A>;
  using W = detail::ComposedOf<F, G, A>;
  // For composites of 2 and 3, the wrapped values go to `Num<W>::plus`, and its result, holding 5,
  // is wrapped again.
  static C plus(const C& a, const C& b) { return {Num<W>::plus(a.getCompose, b.getCompose)}; }
  static C minus(const C& a, const C& b) { return {Num<W>::minus(a.getCompose, b.getCompose)}; }
  static C times(const C& a, const C& b) { return {Num<W>::times(a.getCompose, b.getCompose)}; }
  static C negate(const C& a) { return {Num<W>::negate(a.getCompose)}; }
  static C abs(const C& a) { return {Num<W>::abs(a.getCompose)}; }
  static C signum(const C& a) { return {Num<W>::signum(a.getCompose)}; }
  // The `Integer` is handed on as it is; any conversion to a narrower type follows the wrapped
  // type's rule.
  static C fromInteger(const Integer& n) { return {Num<W>::fromInteger(n)}; }
};

template <class F, class G, class A>
  requires IsReal<detail::ComposedOf<F, G, A>>
struct Real<Compose<F, G, A>> {
  static Rational toRational(const Compose<F, G, A>& x) {
    return Real<detail::ComposedOf<F, G, A>>::toRational(x.getCompose);
  }
};

template <class F, class G, class A>
  requires IsIntegral<detail::ComposedOf<F, G, A>>
struct Integral<Compose<F, G, A>> {
  using C = Compose<F, G, A>;
  using W = detail::ComposedOf<F, G, A>;
  static C quot(const C& a, const C& b) { return {Integral<W>::quot(a.getCompose, b.getCompose)}; }
  static C rem(const C& a, const C& b) { return {Integral<W>::rem(a.getCompose, b.getCompose)}; }
  static C div(const C& a, const C& b) { return {Integral<W>::div(a.getCompose, b.getCompose)}; }
  static C mod(const C& a, const C& b) { return {Integral<W>::mod(a.getCompose, b.getCompose)}; }
  // Both parts come from a single call, so they belong to the same division. For 7 and 2, `q`
  // holds 3 and `r` holds 1, and each is wrapped separately. A zero divisor is not tested here.
  static std::pair<C, C> quotRem(const C& a, const C& b) {
    auto [q, r] = Integral<W>::quotRem(a.getCompose, b.getCompose);
    return {C{q}, C{r}};
  }
  static std::pair<C, C> divMod(const C& a, const C& b) {
    auto [q, r] = Integral<W>::divMod(a.getCompose, b.getCompose);
    return {C{q}, C{r}};
  }
  static Integer toInteger(const C& x) { return Integral<W>::toInteger(x.getCompose); }
};

template <class F, class G, class A>
  requires IsFractional<detail::ComposedOf<F, G, A>>
struct Fractional<Compose<F, G, A>> {
  using C = Compose<F, G, A>;
  using W = detail::ComposedOf<F, G, A>;
  static C divide(const C& a, const C& b) {
    return {Fractional<W>::divide(a.getCompose, b.getCompose)};
  }
  // Forwarded rather than built as a division of one by `a`, so the wrapped type's own `recip`
  // decides the result.
  static C recip(const C& a) { return {Fractional<W>::recip(a.getCompose)}; }
  static C fromRational(const Rational& r) { return {Fractional<W>::fromRational(r)}; }
};

template <class F, class G, class A>
  requires IsFloating<detail::ComposedOf<F, G, A>>
struct Floating<Compose<F, G, A>> {
  using C = Compose<F, G, A>;
  using W = detail::ComposedOf<F, G, A>;
  static C pi() { return {Floating<W>::pi()}; }
// Generates one forwarding member per function, using `name` both for the member and for the
// wrapped call. Functions such as `log1p` and `expm1` thus reach the wrapped type's own versions
// instead of being rebuilt from `log` and `exp`, which would lose precision near zero. The macro
// is undefined after the list so that it does not leak into including files.
#define STDPATCH_COMPOSE_UNARY(name) \
  static C name(const C& x) { return {Floating<W>::name(x.getCompose)}; }
  STDPATCH_COMPOSE_UNARY(exp)
  STDPATCH_COMPOSE_UNARY(log)
  STDPATCH_COMPOSE_UNARY(sqrt)
  STDPATCH_COMPOSE_UNARY(sin)
  STDPATCH_COMPOSE_UNARY(cos)
  STDPATCH_COMPOSE_UNARY(tan)
  STDPATCH_COMPOSE_UNARY(asin)
  STDPATCH_COMPOSE_UNARY(acos)
  STDPATCH_COMPOSE_UNARY(atan)
  STDPATCH_COMPOSE_UNARY(sinh)
  STDPATCH_COMPOSE_UNARY(cosh)
  STDPATCH_COMPOSE_UNARY(tanh)
  STDPATCH_COMPOSE_UNARY(asinh)
  STDPATCH_COMPOSE_UNARY(acosh)
  STDPATCH_COMPOSE_UNARY(atanh)
  STDPATCH_COMPOSE_UNARY(log1p)
  STDPATCH_COMPOSE_UNARY(expm1)
  STDPATCH_COMPOSE_UNARY(log1pexp)
  STDPATCH_COMPOSE_UNARY(log1mexp)
#undef STDPATCH_COMPOSE_UNARY
  static C power(const C& x, const C& y) {
    return {Floating<W>::power(x.getCompose, y.getCompose)};
  }
  // The base comes first, and the order must be kept when forwarding; both parameters have the
  // same type, so a swap would still compile.
  static C logBase(const C& b, const C& x) {
    return {Floating<W>::logBase(b.getCompose, x.getCompose)};
  }
};

template <class F, class G, class A>
  requires IsRealFrac<detail::ComposedOf<F, G, A>>
struct RealFrac<Compose<F, G, A>> {
  using C = Compose<F, G, A>;
  using W = detail::ComposedOf<F, G, A>;
  // `B` appears only in the result, so callers must name it. The `template` keyword in the call is
  // required because `RealFrac<W>` is a dependent type.
  template <class B>
  static std::pair<B, C> properFraction(const C& x) {
    // Only the fraction goes back into the composite; the whole part stays a plain `B`. For 3.75,
    // `b` is 3 and `f` holds 0.75.
    auto [b, f] = RealFrac<W>::template properFraction<B>(x.getCompose);
    return {b, C{f}};
  }
  template <class B>
  static B truncate(const C& x) {
    return RealFrac<W>::template truncate<B>(x.getCompose);
  }
  template <class B>
  static B round(const C& x) {
    return RealFrac<W>::template round<B>(x.getCompose);
  }
  template <class B>
  static B ceiling(const C& x) {
    return RealFrac<W>::template ceiling<B>(x.getCompose);
  }
  template <class B>
  static B floor(const C& x) {
    return RealFrac<W>::template floor<B>(x.getCompose);
  }
};

template <class F, class G, class A>
  requires IsRealFloat<detail::ComposedOf<F, G, A>>
struct RealFloat<Compose<F, G, A>> {
  using C = Compose<F, G, A>;
  using W = detail::ComposedOf<F, G, A>;
  static Integer floatRadix(const C& x) { return RealFloat<W>::floatRadix(x.getCompose); }
  static Int floatDigits(const C& x) { return RealFloat<W>::floatDigits(x.getCompose); }
  static std::pair<Int, Int> floatRange(const C& x) {
    return RealFloat<W>::floatRange(x.getCompose);
  }
  // The mantissa and exponent are returned unwrapped, in the same form that `encodeFloat` takes,
  // so the pair can be passed on without touching the composite.
  static std::pair<Integer, Int> decodeFloat(const C& x) {
    return RealFloat<W>::decodeFloat(x.getCompose);
  }
  static C encodeFloat(const Integer& m, Int e) { return {RealFloat<W>::encodeFloat(m, e)}; }
  static Int exponent(const C& x) { return RealFloat<W>::exponent(x.getCompose); }
  static C significand(const C& x) { return {RealFloat<W>::significand(x.getCompose)}; }
  // The exponent change `n` is a plain `Int` and comes before the number; only the number is
  // unwrapped.
  static C scaleFloat(Int n, const C& x) { return {RealFloat<W>::scaleFloat(n, x.getCompose)}; }
  static bool isNaN(const C& x) { return RealFloat<W>::isNaN(x.getCompose); }
  static bool isInfinite(const C& x) { return RealFloat<W>::isInfinite(x.getCompose); }
  static bool isDenormalized(const C& x) { return RealFloat<W>::isDenormalized(x.getCompose); }
  static bool isNegativeZero(const C& x) { return RealFloat<W>::isNegativeZero(x.getCompose); }
  static bool isIEEE(const C& x) { return RealFloat<W>::isIEEE(x.getCompose); }
  // `y` precedes `x`, as in the standard `atan2`; swapping them would compile and give a different
  // angle.
  static C atan2(const C& y, const C& x) {
    return {RealFloat<W>::atan2(y.getCompose, x.getCompose)};
  }
};

}  // namespace platform
}  // namespace foundry
