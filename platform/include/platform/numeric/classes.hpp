// platform/numeric/classes.hpp
//
// The numeric interfaces, keyed on the value type: `Enum` (successor, predecessor, positions,
// enumerations), `Bounded` (`minBound`, `maxBound`), `Num` (`plus`, `minus`, `times` for `+`, `-`,
// `*`; `negate`, `abs`, `signum`, `fromInteger`), `Real` (`toRational`), `Integral` (`quot`, `rem`,
// `div`, `mod`, `quotRem`, `divMod`, `toInteger`), `Fractional` (`divide` for `/`, `recip`,
// `fromRational`), `Floating` (`pi`, `exp`, ... , `power` for `**`), `RealFrac` (`properFraction`,
// `truncate`, `round`, `ceiling`, `floor`) and `RealFloat` (the floating-point representation).
// Implemented for the machine integers, `Integer`, `Natural`, `Float`, `Double`, `Ratio`, and for
// `Char`, `bool`, `Ordering` and `Unit` (`Enum`, `Bounded`); `Fixed`, `Complex` and `Identity`
// implement them in their own headers.
//
//   namespace platform = foundry::platform;
//   using platform::Int, platform::Integer;
//   platform::plus(Int{2}, Int{3});                                  // 5
//   platform::div(Int{-7}, Int{2});                                  // -4
//   platform::succ(std::numeric_limits<Int>::max());
//       // throws "Enum.succ{Int}: tried to take `succ' of maxBound"
//   platform::round<Integer>(2.5);                                  // 2 (ties to even)
//   platform::enumFromThenTo(Int{1}, Int{3}, Int{9}).toList();       // {1, 3, 5, 7, 9}
//   platform::toRational(0.75);                                      // 3 % 4
//
// Implementing one for a type T: specialise the trait with every operation listed for it below
// (the front doors add no defaults). A trait's required interfaces are those of its concept.
// Enumerations are produced on demand (`Enumeration<T>`): `enumFrom` of an unbounded type never
// ends. Machine-integer arithmetic wraps; division by zero raises ArithException
// "divide by zero", and `quot`/`div` of the least value by -1 "arithmetic overflow".
#pragma once

#include <cmath>
#include <compare>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/numeric/arith.hpp>
#include <platform/numeric/integer.hpp>
#include <platform/numeric/ratio.hpp>

namespace foundry::platform {

// The primary templates are declared without a body, so a type with no specialisation leaves its
// trait incomplete. The concepts below detect exactly that.
template <class T>
struct Enum;
template <class T>
struct Bounded;
template <class T>
struct Num;
template <class T>
struct Real;
template <class T>
struct Integral;
template <class T>
struct Fractional;
template <class T>
struct Floating;
template <class T>
struct RealFrac;
template <class T>
struct RealFloat;

// `sizeof` of an incomplete type fails substitution, so the concept is false for a type whose
// trait was never specialised. A specialisation must be visible before the concept is first tested
// for its type, because the answer may not change later in the program.
template <class T>
concept IsEnum = requires { sizeof(Enum<T>); };
template <class T>
concept IsBounded = requires { sizeof(Bounded<T>); };
template <class T>
concept IsNum = requires { sizeof(Num<T>); };
// The later concepts build on the earlier ones: a type with a `Real` specialisation but no `Num`
// one is still rejected here.
template <class T>
concept IsReal = IsNum<T> && requires { sizeof(Real<T>); };
// Needs `Enum` as well as `Real`, so a new integral type has to specialise four traits: `Num`,
// `Real`, `Enum` and `Integral`.
template <class T>
concept IsIntegral = IsReal<T> && IsEnum<T> && requires { sizeof(Integral<T>); };
template <class T>
concept IsFractional = IsNum<T> && requires { sizeof(Fractional<T>); };
template <class T>
concept IsFloating = IsFractional<T> && requires { sizeof(Floating<T>); };
template <class T>
concept IsRealFrac = IsReal<T> && IsFractional<T> && requires { sizeof(RealFrac<T>); };
template <class T>
concept IsRealFloat = IsRealFrac<T> && IsFloating<T> && requires { sizeof(RealFloat<T>); };

namespace detail {
// The double-width integers that bound and step arithmetic of the machine integers uses.
__extension__ using Int128 = __int128;
// The unsigned twin exists for `wrap`, where conversion to an unsigned type is defined as
// reduction modulo a power of two.
__extension__ using Word128 = unsigned __int128;
}  // namespace detail

// ---- Enumerations -----------------------------------------------------------------------------

// The values at positions 0, 1, 2, ... of a rule, up to the first position the rule ends at; each
// value is computed when the iteration reaches it.
template <class T>
class Enumeration {
 public:
  using Rule = std::function<std::optional<T>(Word64)>;
  // The rule sits behind a shared pointer to const, so copying an enumeration copies a pointer and
  // not the captures. Each traversal asks the rule again from position 0, so the rule should give
  // the same answer for the same position.
  explicit Enumeration(Rule at) : at_(std::make_shared<const Rule>(std::move(at))) {}

  // An input-style cursor: it keeps a position and the value computed for it. It holds a plain
  // pointer to the rule, so the enumeration, or another that shares its rule, must outlive it.
  class iterator {
   public:
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    // Has no rule and no value, so it compares equal to the end sentinel. It must not be
    // incremented, since that would call through the null pointer.
    iterator() = default;
    // Runs the rule at once for position k, so `begin()` already computes the first value, and an
    // exception from the rule can surface there.
    iterator(const Rule* at, Word64 k) : at_(at), k_(k), cur_((*at)(k)) {}
    // Valid only while the iterator differs from the sentinel; at the end `cur_` is empty and must
    // not be read.
    const T& operator*() const { return *cur_; }
    const T* operator->() const { return &*cur_; }
    iterator& operator++() {
      // The next value comes from its position and not from the value before it, so a rule needs
      // no state between calls.
      cur_ = (*at_)(++k_);
      return *this;
    }
    iterator operator++(int) {
      // The copy carries the value already computed, so returning the old position does not call
      // the rule again.
      iterator old = *this;
      ++*this;
      return old;
    }
    // The end is the first position for which the rule gave no value; there is no stored length.
    friend bool operator==(const iterator& i, std::default_sentinel_t) { return !i.cur_; }
    friend bool operator==(const iterator& a, const iterator& b) {
      // Two iterators are equal at the same position, or when both have ended, whatever their
      // positions. The rules are not compared, so this has meaning just for iterators of one
      // enumeration.
      return a.k_ == b.k_ || (!a.cur_ && !b.cur_);
    }

   private:
    // Not owned; null in a default-constructed iterator.
    const Rule* at_ = nullptr;
    Word64 k_ = 0;
    // The value at `k_`, or empty once the rule has ended.
    std::optional<T> cur_;
  };
  [[nodiscard]] iterator begin() const { return iterator(at_.get(), 0); }
  [[nodiscard]] std::default_sentinel_t end() const { return {}; }
  // The enumeration of f applied to each value.
  template <class F>
  [[nodiscard]] auto map(F f) const {
    using B = std::decay_t<std::invoke_result_t<F&, const T&>>;
    // The lambda holds the shared rule, so the result stays usable after the source enumeration is
    // gone. It is not `mutable`, so f is called as const, and it is called anew each time a
    // position is reached, on every traversal.
    return Enumeration<B>([at = at_, f = std::move(f)](Word64 k) -> std::optional<B> {
      std::optional<T> v = (*at)(k);
      // The mapped enumeration ends where its source does, and f is not called for the end.
      if (!v) return std::nullopt;
      return f(*v);
    });
  }
  // Every value; only for an enumeration that ends.
  [[nodiscard]] std::vector<T> toList() const {
    std::vector<T> out;
    for (const T& x : *this) out.push_back(x);
    return out;
  }

 private:
  // Shared with copies of this enumeration and with the rules that `map` builds from it.
  std::shared_ptr<const Rule> at_;
};

// ---- Front doors ------------------------------------------------------------------------------

template <IsEnum T>
T succ(const T& x) {
  return Enum<T>::succ(x);
}
template <IsEnum T>
T pred(const T& x) {
  return Enum<T>::pred(x);
}
// T appears just in the result, so the caller has to name it, as in `toEnum<Char>(65)`. The same
// goes for `minBound`, `maxBound`, `fromInteger`, `fromRational`, `pi` and `encodeFloat`.
template <IsEnum T>
T toEnum(Int n) {
  return Enum<T>::toEnum(n);
}
template <IsEnum T>
Int fromEnum(const T& x) {
  return Enum<T>::fromEnum(x);
}
template <IsEnum T>
Enumeration<T> enumFrom(const T& x) {
  return Enum<T>::enumFrom(x);
}
template <IsEnum T>
Enumeration<T> enumFromThen(const T& x, const T& y) {
  return Enum<T>::enumFromThen(x, y);
}
template <IsEnum T>
Enumeration<T> enumFromTo(const T& x, const T& y) {
  return Enum<T>::enumFromTo(x, y);
}
// y is the second value and not the step: the step is y - x, and z is the limit. With 10, 7, 0 the
// step is -3 and the values are 10, 7, 4, 1.
template <IsEnum T>
Enumeration<T> enumFromThenTo(const T& x, const T& y, const T& z) {
  return Enum<T>::enumFromThenTo(x, y, z);
}
template <IsBounded T>
T minBound() {
  return Bounded<T>::minBound();
}
template <IsBounded T>
T maxBound() {
  return Bounded<T>::maxBound();
}

template <IsNum T>
T plus(const T& a, const T& b) {
  return Num<T>::plus(a, b);
}
template <IsNum T>
T minus(const T& a, const T& b) {
  return Num<T>::minus(a, b);
}
template <IsNum T>
T times(const T& a, const T& b) {
  return Num<T>::times(a, b);
}
template <IsNum T>
T negate(const T& a) {
  return Num<T>::negate(a);
}
template <IsNum T>
T abs(const T& a) {
  return Num<T>::abs(a);
}
template <IsNum T>
T signum(const T& a) {
  return Num<T>::signum(a);
}
template <IsNum T>
T fromInteger(const Integer& n) {
  return Num<T>::fromInteger(n);
}
template <IsReal T>
Rational toRational(const T& x) {
  return Real<T>::toRational(x);
}
// `quot` and `rem` round the quotient towards zero, `div` and `mod` towards negative infinity. For
// -7 and 2, `quotRem` gives (-3, -1) and `divMod` gives (-4, 1); in both, quotient * 2 + remainder
// is -7.
template <IsIntegral T>
T quot(const T& a, const T& b) {
  return Integral<T>::quot(a, b);
}
template <IsIntegral T>
T rem(const T& a, const T& b) {
  return Integral<T>::rem(a, b);
}
template <IsIntegral T>
T div(const T& a, const T& b) {
  return Integral<T>::div(a, b);
}
template <IsIntegral T>
T mod(const T& a, const T& b) {
  return Integral<T>::mod(a, b);
}
template <IsIntegral T>
std::pair<T, T> quotRem(const T& a, const T& b) {
  return Integral<T>::quotRem(a, b);
}
template <IsIntegral T>
std::pair<T, T> divMod(const T& a, const T& b) {
  return Integral<T>::divMod(a, b);
}
template <IsIntegral T>
Integer toInteger(const T& x) {
  return Integral<T>::toInteger(x);
}
// The conversion between integral types through `Integer`.
template <IsNum B, IsIntegral A>
B fromIntegral(const A& x) {
  // No range check is added here: the target's `fromInteger` decides what happens to a value that
  // does not fit. A machine integer keeps the low bits, so `fromIntegral<Word8>(Int{300})` is 300
  // - 256 = 44, while a negative value sent to `Natural` raises underflow.
  return Num<B>::fromInteger(Integral<A>::toInteger(x));
}
template <IsFractional T>
T divide(const T& a, const T& b) {
  return Fractional<T>::divide(a, b);
}
template <IsFractional T>
T recip(const T& a) {
  return Fractional<T>::recip(a);
}
template <IsFractional T>
T fromRational(const Rational& r) {
  return Fractional<T>::fromRational(r);
}
template <IsFractional B, IsReal A>
B realToFrac(const A& x) {
  // Goes through an exact fraction, so rounding happens just in the target's `fromRational`. A
  // fraction has no infinity, NaN or negative zero, so those do not pass through as such.
  return Fractional<B>::fromRational(Real<A>::toRational(x));
}

// Generates one forwarding function per name, with the same name for the function and the trait
// member. It is undefined after the list so that it does not leak into files that include this
// header.
#define PLATFORM_FLOATING_UNARY(name) \
  template <IsFloating T>             \
  T name(const T& x) {                \
    return Floating<T>::name(x);      \
  }
template <IsFloating T>
T pi() {
  return Floating<T>::pi();
}
// A name added here needs a member of the same name in each `Floating` specialisation. The
// compiler reports a missing member only when the function is used with that type.
PLATFORM_FLOATING_UNARY(exp)
PLATFORM_FLOATING_UNARY(log)
PLATFORM_FLOATING_UNARY(sqrt)
PLATFORM_FLOATING_UNARY(sin)
PLATFORM_FLOATING_UNARY(cos)
PLATFORM_FLOATING_UNARY(tan)
PLATFORM_FLOATING_UNARY(asin)
PLATFORM_FLOATING_UNARY(acos)
PLATFORM_FLOATING_UNARY(atan)
PLATFORM_FLOATING_UNARY(sinh)
PLATFORM_FLOATING_UNARY(cosh)
PLATFORM_FLOATING_UNARY(tanh)
PLATFORM_FLOATING_UNARY(asinh)
PLATFORM_FLOATING_UNARY(acosh)
PLATFORM_FLOATING_UNARY(atanh)
PLATFORM_FLOATING_UNARY(log1p)
PLATFORM_FLOATING_UNARY(expm1)
PLATFORM_FLOATING_UNARY(log1pexp)
PLATFORM_FLOATING_UNARY(log1mexp)
#undef PLATFORM_FLOATING_UNARY
// `**`.
template <IsFloating T>
T power(const T& x, const T& y) {
  return Floating<T>::power(x, y);
}
// The base comes first: `logBase(2.0, 8.0)` asks for the power of 2 that gives 8.
template <IsFloating T>
T logBase(const T& b, const T& x) {
  return Floating<T>::logBase(b, x);
}

// B comes before T so that a caller names the result type and lets T be deduced, as in
// `properFraction<Int>(-2.5)`, which gives (-2, -0.5).
template <IsIntegral B, IsRealFrac T>
std::pair<B, T> properFraction(const T& x) {
  // The `template` keyword is required because `RealFrac<T>` depends on T; without it the `<`
  // would be read as a comparison.
  return RealFrac<T>::template properFraction<B>(x);
}
template <IsIntegral B, IsRealFrac T>
B truncate(const T& x) {
  return RealFrac<T>::template truncate<B>(x);
}
// To the nearest integer, ties to even.
template <IsIntegral B, IsRealFrac T>
B round(const T& x) {
  return RealFrac<T>::template round<B>(x);
}
// The four conversions differ in direction. For -2.5, `truncate`, `round` and `ceiling` give -2
// and `floor` gives -3; for 2.5, `ceiling` gives 3 and the others give 2.
template <IsIntegral B, IsRealFrac T>
B ceiling(const T& x) {
  return RealFrac<T>::template ceiling<B>(x);
}
template <IsIntegral B, IsRealFrac T>
B floor(const T& x) {
  return RealFrac<T>::template floor<B>(x);
}

// The argument of `floatRadix`, `floatDigits`, `floatRange` and `isIEEE` serves to select T; for
// `float` and `double` its value is ignored.
template <IsRealFloat T>
Integer floatRadix(const T& x) {
  return RealFloat<T>::floatRadix(x);
}
template <IsRealFloat T>
Int floatDigits(const T& x) {
  return RealFloat<T>::floatDigits(x);
}
template <IsRealFloat T>
std::pair<Int, Int> floatRange(const T& x) {
  return RealFloat<T>::floatRange(x);
}
// Splits x into an integer m and an exponent e with x = m * 2^e for the binary types;
// `encodeFloat` is the way back.
template <IsRealFloat T>
std::pair<Integer, Int> decodeFloat(const T& x) {
  return RealFloat<T>::decodeFloat(x);
}
template <IsRealFloat T>
T encodeFloat(const Integer& m, Int e) {
  return RealFloat<T>::encodeFloat(m, e);
}
template <IsRealFloat T>
Int exponent(const T& x) {
  return RealFloat<T>::exponent(x);
}
template <IsRealFloat T>
T significand(const T& x) {
  return RealFloat<T>::significand(x);
}
// The exponent comes first: `scaleFloat(3, 1.5)` is 1.5 * 2^3 = 12.
template <IsRealFloat T>
T scaleFloat(Int n, const T& x) {
  return RealFloat<T>::scaleFloat(n, x);
}
template <IsRealFloat T>
bool isNaN(const T& x) {
  return RealFloat<T>::isNaN(x);
}
template <IsRealFloat T>
bool isInfinite(const T& x) {
  return RealFloat<T>::isInfinite(x);
}
template <IsRealFloat T>
bool isDenormalized(const T& x) {
  return RealFloat<T>::isDenormalized(x);
}
template <IsRealFloat T>
bool isNegativeZero(const T& x) {
  return RealFloat<T>::isNegativeZero(x);
}
template <IsRealFloat T>
bool isIEEE(const T& x) {
  return RealFloat<T>::isIEEE(x);
}
// y comes first, as in `std::atan2`.
template <IsRealFloat T>
T atan2(const T& y, const T& x) {
  return RealFloat<T>::atan2(y, x);
}

// ---- Machine integers -------------------------------------------------------------------------

namespace detail {

// The name that goes into the error messages of `Enum`, picked at compile time. A type that
// matches none of the listed ones gets the general name at the end, so it still compiles.
template <class T>
constexpr std::u32string_view integralName() {
  if constexpr (std::is_same_v<T, Int>)
    return U"Int";
  else if constexpr (std::is_same_v<T, Word>)
    return U"Word";
  else if constexpr (std::is_same_v<T, Int8>)
    return U"Int8";
  else if constexpr (std::is_same_v<T, Int16>)
    return U"Int16";
  else if constexpr (std::is_same_v<T, Int32>)
    return U"Int32";
  else if constexpr (std::is_same_v<T, Word8>)
    return U"Word8";
  else if constexpr (std::is_same_v<T, Word16>)
    return U"Word16";
  else if constexpr (std::is_same_v<T, Word32>)
    return U"Word32";
  else
    return U"Integral";
}

// "Enum.succ{Int}: tried to take `succ' of maxBound" and its companions (ErrorCall).
[[noreturn]] void enumSuccError(std::u32string_view type);
[[noreturn]] void enumPredError(std::u32string_view type);
// The bounds arrive as `Integer` so that one ordinary function serves each width, including an
// unsigned 64-bit maximum that `Int` cannot hold.
[[noreturn]] void enumToEnumError(std::u32string_view type, Int n, const Integer& lo,
                                  const Integer& hi);
// Takes an `Integer` because the value it reports is too large for `Int`.
[[noreturn]] void enumFromEnumError(std::u32string_view type, const Integer& v);
// "Prelude.Enum.<type>.<op>: bad argument" (ErrorCall).
[[noreturn]] void enumBadArgument(std::u32string_view type, std::u32string_view op);
// "Prelude.chr: bad argument: (<n>)" (ErrorCall).
[[noreturn]] void chrBadArgument(Int n);

// x + k*step as detail::Int128, within [lo, hi] and on the side of the bound.
template <class T>
Enumeration<T> steppedInt(T x, detail::Int128 step, detail::Int128 bound) {
  // Each position is computed from x in 128 bits, so stepping past the end of T gives a larger
  // number and not a wrapped one. For an Int8 from 126 to 127, positions 0 and 1 give 126 and 127,
  // and position 2 gives 128, which ends the run; in 8 bits it would turn into -128 and carry on.
  return Enumeration<T>([x, step, bound](Word64 k) -> std::optional<T> {
    detail::Int128 v = static_cast<detail::Int128>(x) + static_cast<detail::Int128>(k) * step;
    // The sign of the step decides which side of the bound ends the run. 5, 3 down to 0 has step
    // -2 and gives 5, 3, 1, then stops at -1. A start already past the bound gives an empty
    // enumeration. A zero step counts as ascending.
    if (step >= 0 ? v > bound : v < bound) return std::nullopt;
    // With a zero step the enumeration repeats x without end once x is within the bound, so
    // `toList` must not be called on it.
    if (k > 0 && step == 0) return x;
    // The cast loses nothing: v lies between x and the bound, and the callers pass a bound that is
    // itself a value of T.
    return static_cast<T>(v);
  });
}

// Reduces v modulo 2 to the width of T. For Int8, 127 + 1 arrives as 128, stays 128 in the
// unsigned 8-bit type and becomes -128.
template <class T>
T wrap(detail::Int128 v) {
  // The reduction is done by the unsigned conversions; the last step just reads the same bits as
  // T.
  return static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<detail::Word128>(v)));
}

}  // namespace detail

template <PlainIntegral T>
struct Bounded<T> {
  static constexpr T minBound() { return std::numeric_limits<T>::min(); }
  static constexpr T maxBound() { return std::numeric_limits<T>::max(); }
};

// `succ` and `pred` raise at the ends of the range, unlike `plus` and `minus`, which wrap.
template <PlainIntegral T>
struct Enum<T> {
  static T succ(T x) {
    // Tested before the addition, since for a signed T as wide as `int` or wider, adding 1 to the
    // maximum would be undefined.
    if (x == std::numeric_limits<T>::max()) detail::enumSuccError(detail::integralName<T>());
    return static_cast<T>(x + 1);
  }
  static T pred(T x) {
    if (x == std::numeric_limits<T>::min()) detail::enumPredError(detail::integralName<T>());
    return static_cast<T>(x - 1);
  }
  static T toEnum(Int n) {
    // Compared in 128 bits because neither 64-bit type holds the other's range: -1 must fall below
    // the minimum of an unsigned T, and the maximum of `Word` is beyond `Int`.
    auto v = static_cast<detail::Int128>(n);
    if (v < static_cast<detail::Int128>(std::numeric_limits<T>::min()) ||
        v > static_cast<detail::Int128>(std::numeric_limits<T>::max()))
      detail::enumToEnumError(detail::integralName<T>(), n, Integer(std::numeric_limits<T>::min()),
                              Integer(std::numeric_limits<T>::max()));
    return static_cast<T>(n);
  }
  static Int fromEnum(T x) {
    // Just an unsigned type as wide as `Int` can hold values beyond it. The test has to be left
    // out for the others, where casting the maximum of `Int` to T would cut it down: for Int32 it
    // would become -1, and each x from 0 up would be refused.
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(Int)) {
      if (x > static_cast<T>(std::numeric_limits<Int>::max()))
        detail::enumFromEnumError(detail::integralName<T>(), Integer(x));
    }
    return static_cast<Int>(x);
  }
  // Includes y, and is empty when y < x.
  static Enumeration<T> enumFromTo(T x, T y) { return detail::steppedInt<T>(x, 1, y); }
  // The maximum is the last value produced; the run ends there without wrapping and without an
  // error.
  static Enumeration<T> enumFrom(T x) { return enumFromTo(x, std::numeric_limits<T>::max()); }
  static Enumeration<T> enumFromThenTo(T x, T y, T z) {
    // Subtracted in 128 bits because the difference may not fit T: from -128 to 127 in Int8 it is
    // 255, and from 5 to 3 in an unsigned type it is -2.
    detail::Int128 step = static_cast<detail::Int128>(y) - static_cast<detail::Int128>(x);
    return detail::steppedInt<T>(x, step, z);
  }
  static Enumeration<T> enumFromThen(T x, T y) {
    // Runs to the end of the type on the side it is heading for: 250, 252 in Word8 gives 250, 252,
    // 254 and stops before 256. Equal x and y give a zero step, which repeats x without end.
    return enumFromThenTo(x, y,
                          y >= x ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min());
  }
};

template <PlainIntegral T>
struct Num<T> {
  // The exact sum of two 64-bit values fits in 128 bits, so no signed overflow takes place before
  // `wrap` cuts the result to T.
  static T plus(T a, T b) { return detail::wrap<T>(static_cast<detail::Int128>(a) + b); }
  static T minus(T a, T b) { return detail::wrap<T>(static_cast<detail::Int128>(a) - b); }
  static T times(T a, T b) {
    // In an unsigned type at least as wide as unsigned int: narrower ones promote to int, whose
    // product can overflow.
    using U = std::make_unsigned_t<T>;
    using W = std::conditional_t<(sizeof(U) < sizeof(unsigned)), unsigned, U>;
    // The low bits of a product are the same for signed and unsigned factors, so the result is
    // right modulo 2 to the width. For Int8, -3 * 2 is (2^32 - 3) * 2 = 2^32 - 6 in 32 bits, 250
    // in the low 8 bits, which reads back as -6.
    return static_cast<T>(static_cast<U>(static_cast<W>(a) * static_cast<W>(b)));
  }
  // The least value of a signed type is its own negation: for Int8, -(-128) is 128, which wraps to
  // -128. For an unsigned type, 1 becomes the maximum.
  static T negate(T a) { return detail::wrap<T>(-static_cast<detail::Int128>(a)); }
  // For the least signed value the result stays negative, since `negate` wraps it back to itself.
  static T abs(T a) {
    if constexpr (std::is_signed_v<T>)
      return a < 0 ? negate(a) : a;
    else
      return a;
  }
  // Each comparison counts as 0 or 1, giving -1, 0 or 1; for an unsigned type the second is always
  // 0.
  static T signum(T a) { return static_cast<T>((a > 0) - (a < 0)); }
  // Keeps the low 64 bits and then the low bits of T, so a number out of range wraps: 300 becomes
  // 44 in Word8.
  static T fromInteger(const Integer& n) { return static_cast<T>(n.toInt()); }
};

template <PlainIntegral T>
struct Real<T> {
  static Rational toRational(T x) { return Rational(Integer(x)); }
};

template <PlainIntegral T>
struct Integral<T> {
  // Raises for the two divisions that C++ leaves undefined: by zero, and the least signed value by
  // -1, whose quotient is one more than the maximum. It has to run before the `/`.
  static void check(T a, T b) {
    if (b == 0) throwArith(ArithError::DivideByZero);
    // Signed types only: in a wide unsigned type, -1 would convert to the maximum and match an
    // ordinary divisor.
    if constexpr (std::is_signed_v<T>) {
      if (b == -1 && a == std::numeric_limits<T>::min()) throwArith(ArithError::Overflow);
    }
  }
  static T quot(T a, T b) {
    check(a, b);
    return static_cast<T>(a / b);
  }
  static T rem(T a, T b) {
    if (b == 0) throwArith(ArithError::DivideByZero);
    if constexpr (std::is_signed_v<T>) {
      // The remainder by -1 is 0 for any a. Returning it here avoids `a % b` for the least value,
      // which is undefined in C++, and this is why `rem` does not call `check`: it has an answer
      // where `quot` overflows.
      if (b == -1) return 0;
    }
    return static_cast<T>(a % b);
  }
  static T div(T a, T b) {
    check(a, b);
    T q = static_cast<T>(a / b);
    if constexpr (std::is_signed_v<T>) {
      // C++ rounds towards zero, so an inexact quotient of operands with different signs is one
      // too high: -7 / 2 is -3 with remainder -1, and becomes -4. The decrement cannot overflow,
      // since an inexact division has a divisor of at least 2 in size.
      if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    }
    return q;
  }
  static T mod(T a, T b) {
    T r = rem(a, b);
    if constexpr (std::is_signed_v<T>) {
      // Gives the remainder the sign of the divisor: -7 by 2 leaves -1, which becomes 1, and 7 by
      // -2 leaves 1, which becomes -1. r and b have opposite signs here, so the sum cannot
      // overflow.
      if (r != 0 && ((r < 0) != (b < 0))) r = static_cast<T>(r + b);
    }
    return r;
  }
  // `quot` is evaluated first and its check covers the pair, so the least value by -1 raises
  // overflow here although `rem` alone would return 0.
  static std::pair<T, T> quotRem(T a, T b) { return {quot(a, b), rem(a, b)}; }
  static std::pair<T, T> divMod(T a, T b) { return {div(a, b), mod(a, b)}; }
  static Integer toInteger(T x) { return Integer(x); }
};

// ---- Char, bool, Ordering, Unit ---------------------------------------------------------------

namespace detail {
// An enumeration of a small type through its positions [lo, hi].
template <class T, class FromPos>
Enumeration<T> positions(Int x, Int step, Int bound, FromPos fromPos) {
  // The same position rule as `steppedInt`, over `Int` positions. `fromPos` is called just for
  // positions within the bound, so the step past the last value ends the run before `toEnum` could
  // raise.
  return Enumeration<T>([=](Word64 k) -> std::optional<T> {
    detail::Int128 v = static_cast<detail::Int128>(x) + static_cast<detail::Int128>(k) * step;
    if (step >= 0 ? v > bound : v < bound) return std::nullopt;
    return fromPos(static_cast<Int>(v));
  });
}
// Supplies the four enumerations to an `Enum` specialisation that derives from it and defines
// `fromEnum` and `toEnum`. It can name `Enum<T>` while that is still incomplete, because the
// bodies are instantiated only when used. Lo and Hi are the first and last positions of T.
template <class T, Int Lo, Int Hi>
struct SmallEnum {
  static Enumeration<T> enumFromTo(T x, T y) {
    return positions<T>(Enum<T>::fromEnum(x), 1, Enum<T>::fromEnum(y), Enum<T>::toEnum);
  }
  static Enumeration<T> enumFrom(T x) {
    return positions<T>(Enum<T>::fromEnum(x), 1, Hi, Enum<T>::toEnum);
  }
  static Enumeration<T> enumFromThenTo(T x, T y, T z) {
    Int a = Enum<T>::fromEnum(x), b = Enum<T>::fromEnum(y);
    // The second value sets the step in positions: for Char, 'a' then 'c' steps by 2.
    return positions<T>(a, b - a, Enum<T>::fromEnum(z), Enum<T>::toEnum);
  }
  static Enumeration<T> enumFromThen(T x, T y) {
    Int a = Enum<T>::fromEnum(x), b = Enum<T>::fromEnum(y);
    // Heads for Hi or Lo by direction: `true` then `false` has step -1 and bound 0, giving both
    // values and stopping. Equal arguments repeat without end, even for `Unit`.
    return positions<T>(a, b - a, b >= a ? Hi : Lo, Enum<T>::toEnum);
  }
};
}  // namespace detail

template <>
struct Bounded<Char> {
  static constexpr Char minBound() { return 0; }
  // The last Unicode code point.
  static constexpr Char maxBound() { return 0x10FFFF; }
};
template <>
struct Enum<Char> : detail::SmallEnum<Char, 0, 0x10FFFF> {
  // Moves by one code point and does not skip the surrogate range: the successor of 0xD7FF is
  // 0xD800.
  static Char succ(Char c) {
    if (c >= 0x10FFFF) detail::enumBadArgument(U"Char", U"succ");
    return c + 1;
  }
  static Char pred(Char c) {
    if (c == 0) detail::enumBadArgument(U"Char", U"pred");
    return c - 1;
  }
  static Char toEnum(Int n) {
    // Tested on the `Int` before the cast, which could otherwise turn a negative or too large n
    // into some other character.
    if (n < 0 || n > 0x10FFFF) detail::chrBadArgument(n);
    return static_cast<Char>(n);
  }
  static Int fromEnum(Char c) { return static_cast<Int>(c); }
};

template <>
struct Bounded<bool> {
  static constexpr bool minBound() { return false; }
  static constexpr bool maxBound() { return true; }
};
template <>
struct Enum<bool> : detail::SmallEnum<bool, 0, 1> {
  static bool succ(bool b) {
    if (b) detail::enumBadArgument(U"Bool", U"succ");
    return true;
  }
  static bool pred(bool b) {
    if (!b) detail::enumBadArgument(U"Bool", U"pred");
    return false;
  }
  static bool toEnum(Int n) {
    // Stricter than a C++ conversion to bool: 2 raises an error instead of becoming `true`.
    if (n < 0 || n > 1) detail::enumBadArgument(U"Bool", U"toEnum");
    return n == 1;
  }
  static Int fromEnum(bool b) { return b ? 1 : 0; }
};

template <>
struct Bounded<Ordering> {
  static constexpr Ordering minBound() { return Ordering::LT; }
  static constexpr Ordering maxBound() { return Ordering::GT; }
};
// The casts between `Ordering` and its positions need the enumerators to be numbered 0 to 2, with
// `LT` first and `GT` last.
template <>
struct Enum<Ordering> : detail::SmallEnum<Ordering, 0, 2> {
  static Ordering succ(Ordering o) {
    if (o == Ordering::GT) detail::enumBadArgument(U"Ordering", U"succ");
    return static_cast<Ordering>(static_cast<int>(o) + 1);
  }
  static Ordering pred(Ordering o) {
    if (o == Ordering::LT) detail::enumBadArgument(U"Ordering", U"pred");
    return static_cast<Ordering>(static_cast<int>(o) - 1);
  }
  static Ordering toEnum(Int n) {
    if (n < 0 || n > 2) detail::enumBadArgument(U"Ordering", U"toEnum");
    return static_cast<Ordering>(n);
  }
  static Int fromEnum(Ordering o) { return static_cast<Int>(o); }
};

template <>
struct Bounded<Unit> {
  static constexpr Unit minBound() { return unit; }
  static constexpr Unit maxBound() { return unit; }
};
template <>
struct Enum<Unit> : detail::SmallEnum<Unit, 0, 0> {
  // `Unit` has a single value, so it has neither a successor nor a predecessor. The body needs no
  // return because `enumBadArgument` never returns.
  static Unit succ(Unit) { detail::enumBadArgument(U"()", U"succ"); }
  static Unit pred(Unit) { detail::enumBadArgument(U"()", U"pred"); }
  static Unit toEnum(Int n) {
    if (n != 0) detail::enumBadArgument(U"()", U"toEnum");
    return unit;
  }
  static Int fromEnum(Unit) { return 0; }
};

// ---- Integer and Natural ----------------------------------------------------------------------

namespace detail {
// The two overloads give `steppedBig` one way to read either type as a signed `Integer`, so that
// it needs a single body.
inline const Integer& asInteger(const Integer& x) { return x; }
inline const Integer& asInteger(const Natural& x) { return x.toInteger(); }
// x + k*step, up to the bound when there is one; a Natural enumeration also ends below 0.
template <class T>
Enumeration<T> steppedBig(T x, Integer step, std::optional<T> bound) {
  // The values are computed as signed integers even for `Natural`, so a descending run can reach a
  // negative number and be ended there, where subtraction on `Natural` itself would raise
  // underflow.
  return Enumeration<T>([x, step, bound](Word64 k) -> std::optional<T> {
    Integer v = asInteger(x) + step * Integer(k);
    // As in `steppedInt`, a zero step counts as ascending. With no bound this test never ends the
    // run, so an `Integer` enumeration goes on for as long as it is read.
    if (bound && (step.sign() >= 0 ? v > asInteger(*bound) : v < asInteger(*bound)))
      return std::nullopt;
    if constexpr (std::is_same_v<T, Natural>) {
      // Has to come before the conversion below, which raises for a negative number. 5, 3 without
      // a limit gives 5, 3, 1 and ends at -1.
      if (v.sign() < 0) return std::nullopt;
      return Natural(v);
    } else {
      return v;
    }
  });
}
}  // namespace detail

template <>
struct Num<Integer> {
  static Integer plus(const Integer& a, const Integer& b) { return a + b; }
  static Integer minus(const Integer& a, const Integer& b) { return a - b; }
  static Integer times(const Integer& a, const Integer& b) { return a * b; }
  static Integer negate(const Integer& a) { return -a; }
  // The qualified name is needed: a plain `abs` would find this member. It must select the
  // function declared for `Integer`, since the generic front door would call straight back here.
  // The same holds for `signum` and the division members.
  static Integer abs(const Integer& a) { return platform::abs(a); }
  static Integer signum(const Integer& a) { return platform::signum(a); }
  static Integer fromInteger(const Integer& n) { return n; }
};
template <>
struct Real<Integer> {
  static Rational toRational(const Integer& x) { return Rational(x); }
};
template <>
struct Enum<Integer> {
  // `Integer` has no greatest or least value, so `succ` and `pred` have no bound to check.
  static Integer succ(const Integer& x) { return x + Integer(1); }
  static Integer pred(const Integer& x) { return x - Integer(1); }
  static Integer toEnum(Int n) { return Integer(n); }
  // The low 64 bits of x.
  static Int fromEnum(const Integer& x) { return x.toInt(); }
  static Enumeration<Integer> enumFrom(const Integer& x) {
    return detail::steppedBig<Integer>(x, Integer(1), std::nullopt);
  }
  static Enumeration<Integer> enumFromThen(const Integer& x, const Integer& y) {
    return detail::steppedBig<Integer>(x, y - x, std::nullopt);
  }
  static Enumeration<Integer> enumFromTo(const Integer& x, const Integer& y) {
    return detail::steppedBig<Integer>(x, Integer(1), y);
  }
  static Enumeration<Integer> enumFromThenTo(const Integer& x, const Integer& y, const Integer& z) {
    return detail::steppedBig<Integer>(x, y - x, z);
  }
};
template <>
struct Integral<Integer> {
  static Integer quot(const Integer& a, const Integer& b) { return platform::quot(a, b); }
  static Integer rem(const Integer& a, const Integer& b) { return platform::rem(a, b); }
  static Integer div(const Integer& a, const Integer& b) { return platform::div(a, b); }
  static Integer mod(const Integer& a, const Integer& b) { return platform::mod(a, b); }
  static std::pair<Integer, Integer> quotRem(const Integer& a, const Integer& b) {
    return platform::quotRem(a, b);
  }
  static std::pair<Integer, Integer> divMod(const Integer& a, const Integer& b) {
    return platform::divMod(a, b);
  }
  static Integer toInteger(const Integer& x) { return x; }
};

// Subtraction below zero, `negate` of a positive value and `fromInteger` of a negative one raise
// ArithException "arithmetic underflow".
template <>
struct Num<Natural> {
  static Natural plus(const Natural& a, const Natural& b) { return a + b; }
  static Natural minus(const Natural& a, const Natural& b) { return a - b; }
  static Natural times(const Natural& a, const Natural& b) { return a * b; }
  // Goes through a signed `Integer`, so 0 gives 0 and the conversion back raises for anything
  // larger.
  static Natural negate(const Natural& a) { return Natural(-a.toInteger()); }
  static Natural abs(const Natural& a) { return a; }
  static Natural signum(const Natural& a) { return Natural(a.toInteger().sign()); }
  static Natural fromInteger(const Integer& n) { return Natural(n); }
};
template <>
struct Real<Natural> {
  static Rational toRational(const Natural& x) { return Rational(x.toInteger()); }
};
template <>
struct Enum<Natural> {
  static Natural succ(const Natural& x) { return x + Natural(1); }
  // There is no test for 0 here; the subtraction raises the underflow.
  static Natural pred(const Natural& x) { return x - Natural(1); }
  static Natural toEnum(Int n) { return Natural(n); }
  // Keeps the low 64 bits, so a value of 2^63 or more does not come back as itself: 2^64 gives 0.
  static Int fromEnum(const Natural& x) { return x.toInteger().toInt(); }
  static Enumeration<Natural> enumFrom(const Natural& x) {
    return detail::steppedBig<Natural>(x, Integer(1), std::nullopt);
  }
  static Enumeration<Natural> enumFromThen(const Natural& x, const Natural& y) {
    // The step is taken between `Integer` values because y may be smaller than x, and a `Natural`
    // cannot hold the negative difference.
    return detail::steppedBig<Natural>(x, y.toInteger() - x.toInteger(), std::nullopt);
  }
  static Enumeration<Natural> enumFromTo(const Natural& x, const Natural& y) {
    return detail::steppedBig<Natural>(x, Integer(1), y);
  }
  static Enumeration<Natural> enumFromThenTo(const Natural& x, const Natural& y, const Natural& z) {
    return detail::steppedBig<Natural>(x, y.toInteger() - x.toInteger(), z);
  }
};
template <>
struct Integral<Natural> {
  // With no negative values, rounding towards zero and rounding down agree, so `quot` and `div`
  // are the same operation, as are `rem` and `mod`.
  static Natural quot(const Natural& a, const Natural& b) { return a / b; }
  static Natural rem(const Natural& a, const Natural& b) { return a % b; }
  static Natural div(const Natural& a, const Natural& b) { return a / b; }
  static Natural mod(const Natural& a, const Natural& b) { return a % b; }
  static std::pair<Natural, Natural> quotRem(const Natural& a, const Natural& b) {
    return {a / b, a % b};
  }
  static std::pair<Natural, Natural> divMod(const Natural& a, const Natural& b) {
    return {a / b, a % b};
  }
  static Integer toInteger(const Natural& x) { return x.toInteger(); }
};

// ---- Float and Double -------------------------------------------------------------------------

namespace detail {
// Just `float` and `double`. The code below treats whatever is not `float` as `double`, so
// admitting another type here means revisiting those choices.
template <class F>
constexpr bool isBinaryFloat = std::is_same_v<F, float> || std::is_same_v<F, double>;

// The integer part of a finite x, or of the decomposition of an infinity or NaN.
template <class F>
Integer integerPart(F x) {
  // Widening a `float` to `double` is exact, so one conversion serves both types.
  if (std::isfinite(x)) return Integer::fromDouble(static_cast<double>(std::trunc(x)));
  // Both arms of the conditional are compiled for either F, so each argument is cast to what its
  // function takes; the arm that runs gets x unchanged.
  auto [m, e] = std::is_same_v<F, float> ? platform::decodeFloat(static_cast<float>(x))
                                         : platform::decodeDouble(static_cast<double>(x));
  // The value is m * 2^e. The shift amount is unsigned, so a negative exponent becomes a right
  // shift by its size.
  return e >= 0 ? m << static_cast<Word64>(e) : m >> static_cast<Word64>(-e);
}

// takeWhile p [x, x+step, x+2*step, ...] with the limit test of the numeric enumerations.
template <class F>
Enumeration<F> floatSteps(F x, F step, std::optional<F> limit) {
  return Enumeration<F>([=](Word64 k) -> std::optional<F> {
    // Multiplying by the position keeps rounding errors from adding up as they would with repeated
    // addition.
    F v = x + static_cast<F>(k) * step;
    if (limit) {
      // The limit is stretched by half a step, so rounding does not drop the last value: 0, 0.1 up
      // to 0.3 keeps 0.30000000000000004. It also means a run can pass its limit: from 1 to 2.5 in
      // steps of 1 the edge is 3, and the values are 1, 2, 3.
      F edge = *limit + step / F(2);
      // A comparison with NaN is false, so a run with a NaN start, step or limit does not end.
      if (step >= F(0) ? v > edge : v < edge) return std::nullopt;
    }
    return v;
  });
}
}  // namespace detail

template <class F>
  requires detail::isBinaryFloat<F>
struct Num<F> {
  static F plus(F a, F b) { return a + b; }
  static F minus(F a, F b) { return a - b; }
  static F times(F a, F b) { return a * b; }
  // Flips the sign bit, so 0.0 becomes -0.0, which 0 - a would not give.
  static F negate(F a) { return -a; }
  static F abs(F a) { return std::fabs(a); }
  static F signum(F a) {
    if (a > 0) return F(1);
    if (a < 0) return F(-1);
    // Reached for either zero and for NaN, each of which is returned unchanged, so -0.0 keeps its
    // sign.
    return a;
  }
  // Encodes n * 2^0 directly from the big integer, so n need not fit a machine integer first.
  static F fromInteger(const Integer& n) {
    if constexpr (std::is_same_v<F, float>)
      return platform::encodeFloat(n, 0);
    else
      return platform::encodeDouble(n, 0);
  }
};
template <class F>
  requires detail::isBinaryFloat<F>
struct Real<F> {
  static Rational toRational(F x) {
    auto [m, e] = std::is_same_v<F, float> ? platform::decodeFloat(static_cast<float>(x))
                                           : platform::decodeDouble(static_cast<double>(x));
    // With e >= 0 the value is whole. Otherwise it is m over 2^-e, which `ratio` brings to lowest
    // terms, as in 3 % 4 for 0.75.
    if (e >= 0) return Rational(m << static_cast<Word64>(e));
    return ratio(m, Integer(1) << static_cast<Word64>(-e));
  }
};
template <class F>
  requires detail::isBinaryFloat<F>
struct Fractional<F> {
  // Follows floating-point rules: a zero divisor gives an infinity or NaN and not the
  // `ArithException` of the integer types.
  static F divide(F a, F b) { return a / b; }
  static F recip(F a) { return F(1) / a; }
  // Hands over numerator and denominator together. Converting each on its own could overflow both
  // to infinity even when their quotient is an ordinary number.
  static F fromRational(const Rational& r) {
    if constexpr (std::is_same_v<F, float>)
      return rationalToFloat(r.numerator(), r.denominator());
    else
      return rationalToDouble(r.numerator(), r.denominator());
  }
};
template <class F>
  requires detail::isBinaryFloat<F>
struct Floating<F> {
  static F pi() { return static_cast<F>(3.141592653589793238462643383279502884L); }
  static F exp(F x) { return std::exp(x); }
  static F log(F x) { return std::log(x); }
  static F sqrt(F x) { return std::sqrt(x); }
  static F power(F x, F y) { return std::pow(x, y); }
  // A quotient of two rounded logarithms, so an exact power may come out slightly off: base 10 of
  // 1000 in `double` can give 2.9999999999999996. Do not truncate it to count digits.
  static F logBase(F b, F x) { return std::log(x) / std::log(b); }
  static F sin(F x) { return std::sin(x); }
  static F cos(F x) { return std::cos(x); }
  static F tan(F x) { return std::tan(x); }
  static F asin(F x) { return std::asin(x); }
  static F acos(F x) { return std::acos(x); }
  static F atan(F x) { return std::atan(x); }
  static F sinh(F x) { return std::sinh(x); }
  static F cosh(F x) { return std::cosh(x); }
  static F tanh(F x) { return std::tanh(x); }
  static F asinh(F x) { return std::asinh(x); }
  static F acosh(F x) { return std::acosh(x); }
  static F atanh(F x) { return std::atanh(x); }
  static F log1p(F x) { return std::log1p(x); }
  static F expm1(F x) { return std::expm1(x); }
  // log (1 + exp x), without overflow for large x.
  static F log1pexp(F x) { return x > F(18) ? x + std::exp(-x) : std::log1p(std::exp(x)); }
  // log (1 - exp x) for x <= 0.
  static F log1mexp(F x) {
    // Two forms, switching at exp x = 1/2. Near 0, exp x is close to 1 and `1 - exp x` would lose
    // digits, so `expm1` computes the difference directly. Further down exp x is small, and
    // `log1p` keeps what adding it to 1 would round away.
    return x > -std::log(F(2)) ? std::log(-std::expm1(x)) : std::log1p(-std::exp(x));
  }
};
template <class F>
  requires detail::isBinaryFloat<F>
struct RealFrac<F> {
  template <class B>
  static std::pair<B, F> properFraction(F x) {
    F whole = std::trunc(x);
    // The fraction keeps the sign of x: -2.5 gives -2 and -0.5. The subtraction is made in F, so
    // an infinite x has a NaN fraction.
    return {Num<B>::fromInteger(detail::integerPart(x)), x - whole};
  }
  template <class B>
  static B truncate(F x) {
    // The integer part is exact, and B's `fromInteger` then decides about range: 300.7 to Word8
    // gives 44, with no error.
    return Num<B>::fromInteger(detail::integerPart(x));
  }
  template <class B>
  static B round(F x) {
    // `nearbyint` follows the current rounding mode, so ties go to even under the default mode:
    // 2.5 gives 2 and 3.5 gives 4. The result is already whole, so `integerPart` changes nothing
    // further.
    return Num<B>::fromInteger(detail::integerPart(std::nearbyint(x)));
  }
  template <class B>
  static B ceiling(F x) {
    return Num<B>::fromInteger(detail::integerPart(std::ceil(x)));
  }
  template <class B>
  static B floor(F x) {
    return Num<B>::fromInteger(detail::integerPart(std::floor(x)));
  }
};
template <class F>
  requires detail::isBinaryFloat<F>
struct RealFloat<F> {
  static constexpr bool single = std::is_same_v<F, float>;
  static Integer floatRadix(F) { return Integer(2); }
  // The precision in bits, counting the leading bit that the format does not store.
  static Int floatDigits(F) { return single ? 24 : 53; }
  static std::pair<Int, Int> floatRange(F) {
    // The exponents belong to a significand in [0.5, 1), the convention of `exponent` and
    // `significand` below: the largest `double` lies just under 2^1024.
    return single ? std::pair<Int, Int>{-125, 128} : std::pair<Int, Int>{-1021, 1024};
  }
  static std::pair<Integer, Int> decodeFloat(F x) {
    if constexpr (single)
      return platform::decodeFloat(x);
    else
      return platform::decodeDouble(x);
  }
  static F encodeFloat(const Integer& m, Int e) {
    if constexpr (single)
      return platform::encodeFloat(m, e);
    else
      return platform::encodeDouble(m, e);
  }
  static Int exponent(F x) {
    auto [m, e] = decodeFloat(x);
    // Relies on a mantissa of full width, `floatDigits` bits. 8.0 is then 2^52 * 2^-49, and -49 +
    // 53 = 4, matching 8 = 0.5 * 2^4. Zero has no such form and gets 0.
    return m.sign() == 0 ? 0 : e + floatDigits(x);
  }
  static F significand(F x) {
    auto [m, e] = decodeFloat(x);
    // Replaces the exponent so that the mantissa lands in [0.5, 1) in size, with the sign kept:
    // for 8.0, 2^52 * 2^-53 = 0.5. For finite x, `scaleFloat(exponent(x), significand(x))` gives x
    // back.
    return encodeFloat(m, -floatDigits(x));
  }
  static F scaleFloat(Int n, F x) {
    if (x == F(0) || !std::isfinite(x)) return x;
    // `ldexp` takes an `int`, so n is limited before it is narrowed. Finite doubles span fewer
    // than 2200 powers of two, so a shift of 10000 already overflows to infinity or vanishes to
    // zero, and the limit does not change the result.
    Int clamped = n > 10000 ? 10000 : (n < -10000 ? -10000 : n);
    return std::ldexp(x, static_cast<int>(clamped));
  }
  static bool isNaN(F x) { return std::isnan(x); }
  static bool isInfinite(F x) { return std::isinf(x); }
  static bool isDenormalized(F x) { return std::fpclassify(x) == FP_SUBNORMAL; }
  // 0.0 and -0.0 compare equal, so the sign bit has to tell them apart.
  static bool isNegativeZero(F x) { return x == F(0) && std::signbit(x); }
  static bool isIEEE(F) { return true; }
  static F atan2(F y, F x) { return std::atan2(y, x); }
};
template <class F>
  requires detail::isBinaryFloat<F>
struct Enum<F> {
  // Adds 1 and never raises. From 2^53 on in `double`, neighbouring values are at least 2 apart,
  // so the result may equal x.
  static F succ(F x) { return x + F(1); }
  static F pred(F x) { return x - F(1); }
  static F toEnum(Int n) { return static_cast<F>(n); }
  // The integer part, wrapped to 64 bits.
  static Int fromEnum(F x) { return detail::integerPart(x).toInt(); }
  static Enumeration<F> enumFrom(F x) { return detail::floatSteps<F>(x, F(1), std::nullopt); }
  static Enumeration<F> enumFromThen(F x, F y) {
    return detail::floatSteps<F>(x, y - x, std::nullopt);
  }
  static Enumeration<F> enumFromTo(F x, F y) { return detail::floatSteps<F>(x, F(1), y); }
  static Enumeration<F> enumFromThenTo(F x, F y, F z) { return detail::floatSteps<F>(x, y - x, z); }
};

// ---- Ratio ------------------------------------------------------------------------------------

template <IsIntegral A>
struct Num<Ratio<A>> {
  static Ratio<A> plus(const Ratio<A>& a, const Ratio<A>& b) { return a + b; }
  static Ratio<A> minus(const Ratio<A>& a, const Ratio<A>& b) { return a - b; }
  static Ratio<A> times(const Ratio<A>& a, const Ratio<A>& b) { return a * b; }
  static Ratio<A> negate(const Ratio<A>& a) { return -a; }
  static Ratio<A> abs(const Ratio<A>& a) {
    // A change of sign leaves the common factors alone, so the parts are still in lowest terms and
    // no reduction is needed.
    return Ratio<A>::unreduced(Num<A>::abs(a.numerator()), a.denominator());
  }
  static Ratio<A> signum(const Ratio<A>& a) { return Ratio<A>(Num<A>::signum(a.numerator())); }
  static Ratio<A> fromInteger(const Integer& n) { return Ratio<A>(Num<A>::fromInteger(n)); }
};
template <IsIntegral A>
struct Real<Ratio<A>> {
  static Rational toRational(const Ratio<A>& r) {
    // r is already in lowest terms, and converting its parts to `Integer` keeps their values, so
    // the reduction is skipped.
    return Rational::unreduced(Integral<A>::toInteger(r.numerator()),
                               Integral<A>::toInteger(r.denominator()));
  }
};
template <IsIntegral A>
struct Fractional<Ratio<A>> {
  static Ratio<A> divide(const Ratio<A>& a, const Ratio<A>& b) { return a / b; }
  static Ratio<A> recip(const Ratio<A>& a) { return Ratio<A>(A(1)) / a; }
  static Ratio<A> fromRational(const Rational& r) {
    // The parts are converted one by one and not reduced again, so both have to fit A: a machine
    // integer would keep just the low bits of each.
    return Ratio<A>::unreduced(Num<A>::fromInteger(r.numerator()),
                               Num<A>::fromInteger(r.denominator()));
  }
};
template <IsIntegral A>
struct RealFrac<Ratio<A>> {
  template <class B>
  static std::pair<B, Ratio<A>> properFraction(const Ratio<A>& r) {
    // For -7/2 this gives q = -3 and m = -1, so the result is -3 and -1/2. The fraction needs no
    // reduction: a factor shared by m and the denominator would also divide the numerator.
    auto [q, m] = Integral<A>::quotRem(r.numerator(), r.denominator());
    return {fromIntegral<B>(q), Ratio<A>::unreduced(m, r.denominator())};
  }
  template <class B>
  static B truncate(const Ratio<A>& r) {
    return fromIntegral<B>(Integral<A>::quot(r.numerator(), r.denominator()));
  }
  template <class B>
  static B floor(const Ratio<A>& r) {
    return fromIntegral<B>(Integral<A>::div(r.numerator(), r.denominator()));
  }
  template <class B>
  static B ceiling(const Ratio<A>& r) {
    // Uses ceiling(n/d) = -floor(-n/d): for 7/2, -7 `div` 2 is -4, which gives 4.
    return fromIntegral<B>(
        Num<A>::negate(Integral<A>::div(Num<A>::negate(r.numerator()), r.denominator())));
  }
  // Ties to even.
  template <class B>
  static B round(const Ratio<A>& r) {
    // Works in `Integer` so that doubling the remainder below cannot overflow, however narrow A
    // is.
    Integer n = Integral<A>::toInteger(r.numerator()), d = Integral<A>::toInteger(r.denominator());
    auto [q, m] = platform::divMod(n, d);  // n = q*d + m, 0 <= m < d
    Integer twice = m * Integer(2);
    // q is the floor, so rounding can only keep it or add 1. 5/2 has q = 2, m = 1 and a tie, and
    // stays at the even 2; 7/2 has q = 3 and goes up to 4; -5/2 has q = -3, m = 1 and goes up to
    // -2.
    if (twice > d || (twice == d && q.testBit(0))) q = q + Integer(1);
    return Num<B>::fromInteger(q);
  }
};

}  // namespace foundry::platform
