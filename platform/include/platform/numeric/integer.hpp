// platform/numeric/integer.hpp
//
// Arbitrary-precision integers over GMP: `Integer` (signed) and `Natural` (non-negative). A value
// that fits a signed 64-bit word is held in the word itself, without allocation; a larger one in a
// shared immutable GMP number. The magnitude converts to and from bytes in linear time
// (`magnitudeLE`, `fromMagnitudeLE`).
//
//   namespace platform = foundry::platform;
//   platform::Integer a = platform::Integer::fromString("123456789012345678901234567890");
//   platform::show(a * a - 1);
//       // U"15241578753238836750495351562536198787501905199875019052099"
//   platform::div(platform::Integer(-7), platform::Integer(2));   // -4 (floor); quot gives -3
//   platform::Integer(1) << 64;                             // 18446744073709551616
//   platform::Natural(3) - platform::Natural(5);            // throws ArithException "arithmetic underflow"
//
// Failures: division by zero raises ArithException "divide by zero"; a negative `Natural` raises
// ArithException "arithmetic underflow". Values are immutable and may be shared between threads.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>
#include <platform/numeric/arith.hpp>

namespace foundry::platform {

namespace detail {
struct BigInt;  // a GMP number with a reference count (integer.cpp)
void retainBig(const BigInt* b) noexcept;
void releaseBig(const BigInt* b) noexcept;
}  // namespace detail

template <class T>
concept PlainIntegral = std::integral<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                        !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                        !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>;

class Integer {
 public:
  constexpr Integer() noexcept = default;
  // Any machine integer, exactly.
  template <PlainIntegral T>
  constexpr Integer(T v) noexcept {  // NOLINT: a machine integer is an Integer
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(Int)) {
      if (v > static_cast<T>(std::numeric_limits<Int>::max())) {
        *this = fromWordSlow(static_cast<Word>(v));
        return;
      }
    }
    small_ = static_cast<Int>(v);
  }
  Integer(const Integer& o) noexcept : small_(o.small_), big_(o.big_) {
    if (big_ != nullptr) detail::retainBig(big_);
  }
  Integer(Integer&& o) noexcept : small_(o.small_), big_(std::exchange(o.big_, nullptr)) {}
  Integer& operator=(Integer o) noexcept {
    std::swap(small_, o.small_);
    std::swap(big_, o.big_);
    return *this;
  }
  ~Integer() {
    if (big_ != nullptr) detail::releaseBig(big_);
  }

  // The number written in decimal, with an optional leading '-'. Failure: any other text raises
  // ErrorCall "Integer.fromString: not a decimal number".
  static Integer fromString(std::string_view decimal);
  // The integer part of x (towards zero); x must be finite.
  static Integer fromDouble(double x);
  // The number whose magnitude has these bytes, least significant first, negated when `negative`.
  static Integer fromMagnitudeLE(std::span<const Word8> bytes, bool negative = false);

  // True when the value is held in a machine word (it lies in the range of Int).
  [[nodiscard]] bool isSmall() const noexcept { return big_ == nullptr; }
  [[nodiscard]] bool fitsInt() const noexcept { return big_ == nullptr; }
  [[nodiscard]] bool fitsWord() const noexcept;
  // The low 64 bits, as two's complement (wrapping, like a conversion to a machine integer).
  [[nodiscard]] Int toInt() const noexcept { return big_ == nullptr ? small_ : lowBits(); }
  [[nodiscard]] Word toWord() const noexcept { return static_cast<Word>(toInt()); }
  // The nearest double (ties to even); beyond the double range, an infinity.
  [[nodiscard]] double toDouble() const noexcept;
  // -1, 0 or 1.
  [[nodiscard]] int sign() const noexcept;
  // The number of bits of the magnitude (0 for 0).
  [[nodiscard]] Word64 bitLength() const noexcept;
  // The magnitude's bytes, least significant first, without trailing zeros (empty for 0).
  [[nodiscard]] std::vector<Word8> magnitudeLE() const;
  [[nodiscard]] bool testBit(Word64 i) const noexcept;
  [[nodiscard]] std::string toString() const;

  friend Integer operator+(const Integer& a, const Integer& b) {
    Int r;
    if (a.isSmall() && b.isSmall() && !__builtin_add_overflow(a.small_, b.small_, &r)) return r;
    return add(a, b);
  }
  friend Integer operator-(const Integer& a, const Integer& b) {
    Int r;
    if (a.isSmall() && b.isSmall() && !__builtin_sub_overflow(a.small_, b.small_, &r)) return r;
    return sub(a, b);
  }
  friend Integer operator*(const Integer& a, const Integer& b) {
    Int r;
    if (a.isSmall() && b.isSmall() && !__builtin_mul_overflow(a.small_, b.small_, &r)) return r;
    return mul(a, b);
  }
  friend Integer operator-(const Integer& a) { return Integer() - a; }
  // Truncating division and its remainder, as for the machine integers.
  friend Integer operator/(const Integer& a, const Integer& b) { return quot(a, b); }
  friend Integer operator%(const Integer& a, const Integer& b) { return rem(a, b); }
  Integer& operator+=(const Integer& b) { return *this = *this + b; }
  Integer& operator-=(const Integer& b) { return *this = *this - b; }
  Integer& operator*=(const Integer& b) { return *this = *this * b; }
  friend Integer operator<<(const Integer& a, Word64 n);
  // Arithmetic shift: rounds towards negative infinity.
  friend Integer operator>>(const Integer& a, Word64 n);
  friend Integer operator&(const Integer& a, const Integer& b);
  friend Integer operator|(const Integer& a, const Integer& b);
  friend Integer operator^(const Integer& a, const Integer& b);
  friend Integer operator~(const Integer& a) { return -a - Integer(1); }

  friend bool operator==(const Integer& a, const Integer& b) noexcept {
    if (a.isSmall() && b.isSmall()) return a.small_ == b.small_;
    return compare(a, b) == 0;
  }
  friend std::strong_ordering operator<=>(const Integer& a, const Integer& b) noexcept {
    if (a.isSmall() && b.isSmall()) return a.small_ <=> b.small_;
    return compare(a, b) <=> 0;
  }

  // Truncating and flooring divisions; a zero divisor raises ArithException "divide by zero".
  friend Integer quot(const Integer& a, const Integer& b);
  friend Integer rem(const Integer& a, const Integer& b);
  friend Integer div(const Integer& a, const Integer& b);
  friend Integer mod(const Integer& a, const Integer& b);
  friend Integer gcd(const Integer& a, const Integer& b);
  friend Integer lcm(const Integer& a, const Integer& b);
  // a to the power n.
  friend Integer pow(const Integer& a, Word64 n);

 private:
  static Integer fromWordSlow(Word w);
  static Integer add(const Integer& a, const Integer& b);
  static Integer sub(const Integer& a, const Integer& b);
  static Integer mul(const Integer& a, const Integer& b);
  static int compare(const Integer& a, const Integer& b) noexcept;
  [[nodiscard]] Int lowBits() const noexcept;
  friend struct detail::BigInt;
  friend struct IntegerAccess;
  Int small_ = 0;
  const detail::BigInt* big_ = nullptr;  // set exactly when the value does not fit in Int
};

Integer operator<<(const Integer& a, Word64 n);
Integer operator>>(const Integer& a, Word64 n);
Integer operator&(const Integer& a, const Integer& b);
Integer operator|(const Integer& a, const Integer& b);
Integer operator^(const Integer& a, const Integer& b);
[[nodiscard]] Integer quot(const Integer& a, const Integer& b);
[[nodiscard]] Integer rem(const Integer& a, const Integer& b);
[[nodiscard]] Integer div(const Integer& a, const Integer& b);
[[nodiscard]] Integer mod(const Integer& a, const Integer& b);
[[nodiscard]] Integer gcd(const Integer& a, const Integer& b);
[[nodiscard]] Integer lcm(const Integer& a, const Integer& b);
[[nodiscard]] Integer pow(const Integer& a, Word64 n);
[[nodiscard]] inline Integer abs(const Integer& a) { return a.sign() < 0 ? -a : a; }
[[nodiscard]] inline Integer signum(const Integer& a) { return Integer(a.sign()); }
// (quot, rem) and (div, mod).
[[nodiscard]] std::pair<Integer, Integer> quotRem(const Integer& a, const Integer& b);
[[nodiscard]] std::pair<Integer, Integer> divMod(const Integer& a, const Integer& b);

// The 128-bit machine integer (a compiler extension) that wide intermediate results use.
__extension__ using Int128 = __int128;
// The Integer of a 128-bit machine integer, exactly.
[[nodiscard]] Integer integerFromInt128(Int128 v);

// The number with these 64-bit magnitude limbs, least significant first, negated when
// `negative`; up to four limbs take one allocation.
[[nodiscard]] Integer integerFromLimbs(const Word64* limbs, std::size_t n, bool negative);

// The largest k with 10^k <= |x| (the integer base-10 logarithm of the magnitude); 0 for 0.
[[nodiscard]] Word64 integerLog10(const Integer& x);
// x divided by f as long as f divides it, with the count: (x / f^k, k) for the largest such k, in
// one step. 0 gives (0, 0). f must be at least 2.
[[nodiscard]] std::pair<Integer, Word64> removeFactor(const Integer& x, const Integer& f);

// m times 2^e, rounded to the nearest double (ties to even), with gradual underflow and
// overflow to an infinity.
[[nodiscard]] double encodeDouble(const Integer& m, Int e);
[[nodiscard]] float encodeFloat(const Integer& m, Int e);
// The mantissa m and exponent e with x = m * 2^e: 0 gives (0, 0); any other finite x a mantissa
// with 2^52 <= |m| < 2^53 (2^23 <= |m| < 2^24 for float). An infinity or NaN is decomposed as if
// its exponent field were a normal one: (2^52 + fraction, 972) with the sign of x.
[[nodiscard]] std::pair<Integer, Int> decodeDouble(double x);
[[nodiscard]] std::pair<Integer, Int> decodeFloat(float x);

// Negative values in parentheses above precedence 6, like the machine integers.
template <>
struct Show<Integer> {
  static void showsPrec(int d, const Integer& x, String& out);
};

// A non-negative arbitrary-precision integer.
class Natural {
 public:
  constexpr Natural() noexcept = default;
  // Failure: a negative value raises ArithException "arithmetic underflow".
  template <PlainIntegral T>
  constexpr Natural(T v) : v_(v) {  // NOLINT: a machine integer is a Natural
    if constexpr (std::is_signed_v<T>) {
      if (v < 0) throwArith(ArithError::Underflow);
    }
  }
  // Failure: a negative value raises ArithException "arithmetic underflow".
  explicit Natural(Integer v) : v_(std::move(v)) {
    if (v_.sign() < 0) throwArith(ArithError::Underflow);
  }
  static Natural fromMagnitudeLE(std::span<const Word8> bytes) {
    return Natural(Integer::fromMagnitudeLE(bytes));
  }

  [[nodiscard]] const Integer& toInteger() const noexcept { return v_; }
  [[nodiscard]] bool fitsWord() const noexcept { return v_.fitsWord(); }
  [[nodiscard]] Word toWord() const noexcept { return v_.toWord(); }
  [[nodiscard]] std::vector<Word8> magnitudeLE() const { return v_.magnitudeLE(); }

  friend Natural operator+(const Natural& a, const Natural& b) { return Natural(a.v_ + b.v_, 0); }
  // Failure: a negative difference raises ArithException "arithmetic underflow".
  friend Natural operator-(const Natural& a, const Natural& b) { return Natural(a.v_ - b.v_); }
  friend Natural operator*(const Natural& a, const Natural& b) { return Natural(a.v_ * b.v_, 0); }
  friend Natural operator/(const Natural& a, const Natural& b) {
    return Natural(quot(a.v_, b.v_), 0);
  }
  friend Natural operator%(const Natural& a, const Natural& b) {
    return Natural(rem(a.v_, b.v_), 0);
  }
  friend Natural operator<<(const Natural& a, Word64 n) { return Natural(a.v_ << n, 0); }
  friend Natural operator>>(const Natural& a, Word64 n) { return Natural(a.v_ >> n, 0); }
  friend bool operator==(const Natural&, const Natural&) = default;
  friend std::strong_ordering operator<=>(const Natural& a, const Natural& b) noexcept {
    return a.v_ <=> b.v_;
  }
  friend Natural gcd(const Natural& a, const Natural& b) { return Natural(gcd(a.v_, b.v_), 0); }

 private:
  Natural(Integer v, int) : v_(std::move(v)) {}  // known non-negative
  Integer v_;
};

template <>
struct Show<Natural> {
  static void showsPrec(int d, const Natural& x, String& out) {
    Show<Integer>::showsPrec(d, x.toInteger(), out);
  }
};

}  // namespace foundry::platform
