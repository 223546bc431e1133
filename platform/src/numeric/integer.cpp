/*
 * Implements arbitrary-size integers that live in one machine word when they fit and in a shared,
 * reference-counted GMP number otherwise; a null big_ marks the word form. An operation reads its
 * operands through views, lets GMP write into a fresh number and passes that to `take`, which
 * picks the form of the result. Some operations answer word-sized operands directly and skip GMP.
 * Conversions to and from floating point work on the mantissa and exponent bits and round ties to
 * even.
 */
#include <platform/numeric/integer.hpp>

#include <gmp.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include <platform/core/exception.hpp>
#include <platform/memory/pool.hpp>

namespace foundry::platform {

namespace detail {
// Allocated from the per-thread pool. A number of at most two limbs made from a machine integer
// keeps them inline, as a read-only GMP value (`mpz_roinit_n`): one allocation in all.
struct BigInt {
  // Starts at one for the creator, so whoever adopts a new BigInt must not retain it again.
  mutable std::atomic<long> refs{1};
  mpz_t value;
  // In the inline case `value` points into this array, so a BigInt must stay at the address where
  // it was built.
  mp_limb_t inlineLimbs[4];
  bool inlined = false;
  BigInt() { mpz_init(value); }
  // The limbs, least significant first (at most four), negated when signedSize < 0.
  BigInt(const mp_limb_t* limbs, mp_size_t signedSize) : inlined(true) {
    std::size_t n = static_cast<std::size_t>(signedSize < 0 ? -signedSize : signedSize);
    for (std::size_t i = 0; i < n; ++i) inlineLimbs[i] = limbs[i];
    mpz_roinit_n(value, inlineLimbs, signedSize);
  }
  ~BigInt() {
    // GMP did not allocate inline limbs, so clearing them would free memory it does not own.
    if (!inlined) mpz_clear(value);
  }
  static void* operator new(std::size_t n) { return poolAllocate(n); }
  static void operator delete(void* p, std::size_t n) noexcept { poolDeallocate(p, n); }
};
// Relaxed order is enough because the caller already holds a reference.
void retainBig(const BigInt* b) noexcept { b->refs.fetch_add(1, std::memory_order_relaxed); }
void releaseBig(const BigInt* b) noexcept {
  // The acquire-release order makes other threads' last uses of the number happen before its
  // deletion.
  if (b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete b;
}
}  // namespace detail

struct IntegerAccess {
  // A temporary GMP view of an Integer: the big number itself, or a small one loaded into scratch.
  class View {
   public:
    // The view borrows from x, which must outlive it. For a small x, ptr_ points into the view
    // itself, hence no copying.
    explicit View(const Integer& x) {
      if (x.big_ != nullptr) {
        ptr_ = x.big_->value;
      } else {
        // A machine word is read in place: a read-only GMP value over one limb, no allocation.
        Int v = x.small_;
        // Taking the magnitude in unsigned arithmetic gives 2^63 for the smallest Int, where plain
        // negation would overflow.
        limb_ = v < 0 ? ~static_cast<mp_limb_t>(v) + 1 : static_cast<mp_limb_t>(v);
        // GMP keeps the sign in the limb count: 0 for zero, -1 for a negative one-limb number.
        ptr_ = mpz_roinit_n(scratch_, &limb_, v == 0 ? 0 : (v < 0 ? -1 : 1));
      }
    }
    ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    mpz_srcptr get() const { return ptr_; }

   private:
    mpz_t scratch_;
    mp_limb_t limb_ = 0;
    mpz_srcptr ptr_;
  };

  // The Integer of a GMP number; takes its limbs when the value needs them.
  static Integer take(mpz_t v) {
    Integer r;
    // `take` consumes v on both paths, so callers must not clear it afterwards.
    if (mpz_fits_slong_p(v)) {
      r.small_ = mpz_get_si(v);
      mpz_clear(v);
      return r;
    }
    auto* b = new detail::BigInt();
    // The swap hands over the limbs without copying; v is left with the new object's empty value,
    // which is then cleared.
    mpz_swap(b->value, v);
    mpz_clear(v);
    r.big_ = b;
    return r;
  }
  static Integer adopt(const detail::BigInt* b) {
    Integer r;
    r.big_ = b;
    return r;
  }
  static Int lowBits(const Integer& x) {
    mpz_srcptr z = x.big_->value;
    Word w = mpz_size(z) == 0 ? 0 : static_cast<Word>(mpz_getlimbn(z, 0));
    // GMP stores sign and magnitude, so the low limb is negated to get two's complement bits:
    // -(2^64 + 1) has low limb 1 and yields -1.
    if (mpz_sgn(z) < 0) w = ~w + 1;
    return static_cast<Int>(w);
  }
};

namespace {
using View = IntegerAccess::View;

template <class Op>
Integer apply2(const Integer& a, const Integer& b, Op op) {
  // The views are read-only and the result goes to a separate number, so a and b may be the same
  // Integer.
  View x(a), y(b);
  mpz_t r;
  mpz_init(r);
  op(r, x.get(), y.get());
  return IntegerAccess::take(r);
}
void checkDivisor(const Integer& b) {
  // Tested before GMP sees the divisor, because GMP answers a zero divisor by raising a
  // hardware-style trap, not a C++ exception.
  if (b.sign() == 0) throwArith(ArithError::DivideByZero);
}
}  // namespace

Integer Integer::fromWordSlow(Word w) {
  mpz_t r;
  mpz_init_set_ui(r, w);
  return IntegerAccess::take(r);
}
Integer Integer::add(const Integer& a, const Integer& b) { return apply2(a, b, mpz_add); }
Integer Integer::sub(const Integer& a, const Integer& b) { return apply2(a, b, mpz_sub); }
Integer Integer::mul(const Integer& a, const Integer& b) { return apply2(a, b, mpz_mul); }
int Integer::compare(const Integer& a, const Integer& b) noexcept {
  View x(a), y(b);
  // Only the sign of the result has meaning; GMP does not promise exactly -1 or 1.
  return mpz_cmp(x.get(), y.get());
}
Int Integer::lowBits() const noexcept { return IntegerAccess::lowBits(*this); }

Integer Integer::fromString(std::string_view decimal) {
  std::string s(decimal);
  bool ok = !s.empty();
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A minus sign passes only in front of something else: "-5" is accepted, "-" and "+5" are not.
    // GMP's own parser would also skip white space.
    if (!(c >= '0' && c <= '9') && !(i == 0 && c == '-' && s.size() > 1)) ok = false;
  }
  if (!ok) error(U"Integer.fromString: not a decimal number");
  mpz_t r;
  mpz_init_set_str(r, s.c_str(), 10);
  return IntegerAccess::take(r);
}

Integer Integer::fromDouble(double x) {
  // The limits lie just inside Int's range, so the cast is defined. Both paths truncate toward
  // zero: -2.7 gives -2.
  if (x > -9.2e18 && x < 9.2e18) return Integer(static_cast<Int>(x));
  mpz_t r;
  mpz_init_set_d(r, x);
  return IntegerAccess::take(r);
}

Integer Integer::fromMagnitudeLE(std::span<const Word8> bytes, bool negative) {
  mpz_t r;
  mpz_init(r);
  // The -1 means least significant byte first. An empty span leaves r at zero.
  if (!bytes.empty()) mpz_import(r, bytes.size(), -1, 1, 0, 0, bytes.data());
  if (negative) mpz_neg(r, r);
  return IntegerAccess::take(r);
}

bool Integer::fitsWord() const noexcept {
  if (isSmall()) return small_ >= 0;
  // Catches the values from 2^63 to 2^64 - 1, too large for Int but not for Word.
  return mpz_sgn(big_->value) > 0 && mpz_fits_ulong_p(big_->value) != 0;
}

int Integer::sign() const noexcept {
  if (isSmall()) return (small_ > 0) - (small_ < 0);
  return mpz_sgn(big_->value);
}

Word64 Integer::bitLength() const noexcept {
  if (isSmall()) {
    Word m = small_ < 0 ? ~static_cast<Word>(small_) + 1 : static_cast<Word>(small_);
    // The length is that of the magnitude, so -8 gives 4, and zero gives 0.
    return static_cast<Word64>(64 - std::countl_zero(m));
  }
  return mpz_sizeinbase(big_->value, 2);
}

std::vector<Word8> Integer::magnitudeLE() const {
  View x(*this);
  std::size_t n = (mpz_sizeinbase(x.get(), 2) + 7) / 8;
  std::vector<Word8> out(n);
  // Zero needs its own exit, since GMP reports one binary digit for it and the size above would be
  // one byte.
  if (mpz_sgn(x.get()) == 0) return {};
  std::size_t written = 0;
  mpz_export(out.data(), &written, -1, 1, 0, 0, x.get());
  out.resize(written);
  return out;
}

bool Integer::testBit(Word64 i) const noexcept {
  // Bits from 63 up repeat the sign, as in endless two's complement; shifting by 64 or more would
  // be undefined. mpz_tstbit follows the same convention.
  if (isSmall()) return i >= 63 ? small_ < 0 : ((small_ >> i) & 1) != 0;
  return mpz_tstbit(big_->value, i) != 0;
}

std::string Integer::toString() const {
  View x(*this);
  // Two extra places hold a minus sign and the terminating null. GMP's digit count may be one too
  // large, so the string is cut to its real length below.
  std::string s(mpz_sizeinbase(x.get(), 10) + 2, '\0');
  mpz_get_str(s.data(), 10, x.get());
  s.resize(std::strlen(s.c_str()));
  return s;
}

Integer operator<<(const Integer& a, Word64 n) {
  View x(a);
  mpz_t r;
  mpz_init(r);
  mpz_mul_2exp(r, x.get(), n);
  return IntegerAccess::take(r);
}
Integer operator>>(const Integer& a, Word64 n) {
  // Rounds down like the GMP path: -5 >> 1 is -3, and a shift of 63 or more leaves only 0 or -1.
  if (a.isSmall()) return Integer(n >= 63 ? (a.toInt() < 0 ? -1 : 0) : a.toInt() >> n);
  View x(a);
  mpz_t r;
  mpz_init(r);
  mpz_fdiv_q_2exp(r, x.get(), n);
  return IntegerAccess::take(r);
}
Integer operator&(const Integer& a, const Integer& b) { return apply2(a, b, mpz_and); }
Integer operator|(const Integer& a, const Integer& b) { return apply2(a, b, mpz_ior); }
Integer operator^(const Integer& a, const Integer& b) { return apply2(a, b, mpz_xor); }

Integer quot(const Integer& a, const Integer& b) {
  checkDivisor(b);
  // The smallest Int divided by -1 is 2^63, which no Int holds, so that one pair goes through GMP.
  if (a.isSmall() && b.isSmall() && !(a.toInt() == INT64_MIN && b.toInt() == -1))
    return Integer(a.toInt() / b.toInt());
  return apply2(a, b, mpz_tdiv_q);
}
Integer rem(const Integer& a, const Integer& b) {
  checkDivisor(b);
  // A divisor of -1 is answered without `%`, which is undefined for the smallest Int.
  if (a.isSmall() && b.isSmall())
    return b.toInt() == -1 ? Integer(0) : Integer(a.toInt() % b.toInt());
  return apply2(a, b, mpz_tdiv_r);
}
// Rounds down where `quot` truncates: -7 by 2 gives div -4 and mod 1, but quot -3 and rem -1.
Integer div(const Integer& a, const Integer& b) {
  checkDivisor(b);
  return apply2(a, b, mpz_fdiv_q);
}
Integer mod(const Integer& a, const Integer& b) {
  checkDivisor(b);
  return apply2(a, b, mpz_fdiv_r);
}
std::pair<Integer, Integer> quotRem(const Integer& a, const Integer& b) {
  return {quot(a, b), rem(a, b)};
}
std::pair<Integer, Integer> divMod(const Integer& a, const Integer& b) {
  return {div(a, b), mod(a, b)};
}
Integer gcd(const Integer& a, const Integer& b) { return apply2(a, b, mpz_gcd); }
Integer lcm(const Integer& a, const Integer& b) { return apply2(a, b, mpz_lcm); }
Integer pow(const Integer& a, Word64 n) {
  View x(a);
  mpz_t r;
  mpz_init(r);
  mpz_pow_ui(r, x.get(), n);
  return IntegerAccess::take(r);
}

Integer integerFromInt128(Int128 v) {
  if (v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max())
    return Integer(static_cast<Int>(v));
  __extension__ using Word128 = unsigned __int128;
  static_assert(sizeof(mp_limb_t) == 8);
  // Works for the smallest Int128 too, whose magnitude 2^127 fits only the unsigned type.
  Word128 m = v < 0 ? ~static_cast<Word128>(v) + 1 : static_cast<Word128>(v);
  mp_limb_t limbs[2] = {static_cast<mp_limb_t>(m), static_cast<mp_limb_t>(m >> 64)};
  mp_size_t size = limbs[1] != 0 ? 2 : 1;
  return IntegerAccess::adopt(new detail::BigInt(limbs, v < 0 ? -size : size));
}

Integer integerFromLimbs(const Word64* limbs, std::size_t n, bool negative) {
  while (n > 0 && limbs[n - 1] == 0) --n;
  if (n == 0) return Integer(0);
  if (n == 1 && limbs[0] <= static_cast<Word64>(std::numeric_limits<Int>::max()))
    return Integer(negative ? -static_cast<Int>(limbs[0]) : static_cast<Int>(limbs[0]));
  // -2^63 fits an Int although its magnitude does not; +2^63 goes on to a BigInt.
  if (n == 1 && negative && limbs[0] == Word64{1} << 63) return Integer(std::numeric_limits<Int>::min());
  static_assert(sizeof(mp_limb_t) == sizeof(Word64));
  // Up to four limbs are copied into the object itself, which saves GMP's separate allocation.
  if (n <= 4) {
    auto size = static_cast<mp_size_t>(n);
    return IntegerAccess::adopt(
        new detail::BigInt(reinterpret_cast<const mp_limb_t*>(limbs), negative ? -size : size));
  }
  mpz_t r;
  mpz_init(r);
  mpz_import(r, n, -1, sizeof(Word64), 0, 0, limbs);
  if (negative) mpz_neg(r, r);
  return IntegerAccess::take(r);
}

Word64 integerLog10(const Integer& x) {
  if (x.isSmall()) {
    Int v = x.toInt();
    Word m = v < 0 ? ~static_cast<Word>(v) + 1 : static_cast<Word>(v);
    static constexpr Word powers[] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};
    if (m == 0) return 0;
    // An estimate from the bit length (log10 2 ~ 1233 / 4096), off by at most one.
    Word64 k = (static_cast<Word64>(64 - std::countl_zero(m)) * 1233) >> 12;
    // For 512 the estimate is 3 (10 * 1233 >> 12) and the next line lowers it to 2; for 1000 it
    // stays 3. The k < 19 test keeps k + 1 inside the table.
    if (k < 19 && m >= powers[k + 1]) ++k;
    if (m < powers[k]) --k;
    return k;
  }
  View v(x);
  mpz_t mag, p;
  mpz_init(mag);
  mpz_abs(mag, v.get());
  // mpz_sizeinbase is exact or one too large.
  Word64 k = mpz_sizeinbase(mag, 10) - 1;
  mpz_init(p);
  mpz_ui_pow_ui(p, 10, k);
  // Here 10^k exceeds the magnitude only when the digit count was one too large.
  if (mpz_cmp(p, mag) > 0) --k;
  mpz_clear(p);
  mpz_clear(mag);
  return k;
}

std::pair<Integer, Word64> removeFactor(const Integer& x, const Integer& f) {
  // Zero could be divided by f without end, so it is answered first, with a count of 0.
  if (x.sign() == 0) return {Integer(0), 0};
  if (x.isSmall() && f.isSmall()) {
    Int v = x.toInt(), d = f.toInt();
    Word64 k = 0;
    // For 1200 and 10 this goes 1200, 120, 12 and stops with a count of 2.
    while (v % d == 0) {
      v /= d;
      ++k;
    }
    return {Integer(v), k};
  }
  View a(x), b(f);
  mpz_t r;
  mpz_init(r);
  Word64 k = mpz_remove(r, a.get(), b.get());
  return {IntegerAccess::take(r), k};
}

double Integer::toDouble() const noexcept { return encodeDouble(*this, 0); }

namespace {
// m * 2^e rounded to a binary format of `digits` mantissa bits whose smallest normal exponent
// (of the lowest mantissa bit) is minExp; ties to even.
template <class F>
F encodeBinary(const Integer& m, Int e, int digits, Int minExp) {
  if (m.sign() == 0) return F(0);
  bool negative = m.sign() < 0;
  Integer mag = abs(m);
  auto bits = static_cast<Int>(mag.bitLength());
  // The exponent of the result's lowest mantissa bit: keep `digits` bits, fewer when subnormal.
  Int lowest = e + bits - digits;
  if (lowest < minExp) lowest = minExp;
  Int shift = lowest - e;  // bits to drop (may be negative: none dropped)
  Integer kept;
  // Nothing is dropped here, so the magnitude is kept whole and no rounding is needed.
  if (shift <= 0) {
    kept = mag;
  } else if (shift > bits + 1) {
    kept = Integer(0);  // below half the smallest subnormal: rounds to zero
    return negative ? -F(0) : F(0);
  } else {
    auto s = static_cast<Word64>(shift);
    kept = mag >> s;
    bool half = mag.testBit(s - 1);
    bool sticky = s >= 2 && ((mag & ((Integer(1) << (s - 1)) - Integer(1))).sign() != 0);
    // `half` is the highest dropped bit and `sticky` tells whether a lower one is set. Dropping
    // two bits, 14 (3.5) becomes 4 and 10 (2.5) becomes 2. A carry to digits + 1 bits leaves a
    // power of two, which still converts exactly.
    if (half && (sticky || kept.testBit(0))) kept = kept + Integer(1);
  }
  // kept has at most digits + 1 bits; scale it exactly.
  F r;
  if (kept.bitLength() > 64) {
    r = F(kept.toWord());  // unreachable for the formats used
  } else {
    r = static_cast<F>(kept.toWord());
  }
  Int scale = shift <= 0 ? e : lowest;
  // Keeps the exponent within int for the cast; 100000 is far beyond both formats, so ldexp still
  // overflows to infinity.
  if (scale > 100000) scale = 100000;
  if (scale < -100000) scale = -100000;
  r = std::ldexp(r, static_cast<int>(scale));
  return negative ? -r : r;
}
}  // namespace

// 2^-1074 is the smallest positive double and 2^-149 the smallest positive float.
double encodeDouble(const Integer& m, Int e) { return encodeBinary<double>(m, e, 53, -1074); }
float encodeFloat(const Integer& m, Int e) { return encodeBinary<float>(m, e, 24, -149); }

std::pair<Integer, Int> decodeDouble(double x) {
  auto bits = std::bit_cast<Word64>(x);
  bool negative = (bits >> 63) != 0;
  auto exponent = static_cast<Int>((bits >> 52) & 0x7FF);
  Word64 fraction = bits & ((Word64{1} << 52) - 1);
  // Both zeros give (0, 0), so the sign of -0.0 is lost.
  if (exponent == 0 && fraction == 0) return {Integer(0), 0};
  Word64 m;
  Int e;
  if (exponent == 0) {
    m = fraction;
    e = -1074;
    // Subnormals are shifted up until bit 52 is set, so a nonzero mantissa has 53 bits here as
    // well. The smallest one, 2^-1074, gives 2^52 with exponent -1126.
    while (m < (Word64{1} << 52)) {
      m <<= 1;
      --e;
    }
  } else {
    m = (Word64{1} << 52) | fraction;
    // 1075 is the bias 1023 plus the 52 fraction bits: 1.0 gives 2^52 with exponent -52.
    e = exponent - 1075;
  }
  auto sm = static_cast<Int>(m);
  return {Integer(negative ? -sm : sm), e};
}

std::pair<Integer, Int> decodeFloat(float x) {
  auto bits = std::bit_cast<Word32>(x);
  bool negative = (bits >> 31) != 0;
  auto exponent = static_cast<Int>((bits >> 23) & 0xFF);
  Word32 fraction = bits & ((Word32{1} << 23) - 1);
  if (exponent == 0 && fraction == 0) return {Integer(0), 0};
  Word32 m;
  Int e;
  if (exponent == 0) {
    m = fraction;
    e = -149;
    while (m < (Word32{1} << 23)) {
      m <<= 1;
      --e;
    }
  } else {
    m = (Word32{1} << 23) | fraction;
    // 150 is the bias 127 plus 23 fraction bits: 1.0 gives 2^23 with exponent -23.
    e = exponent - 150;
  }
  auto sm = static_cast<Int>(m);
  return {Integer(negative ? -sm : sm), e};
}

void Show<Integer>::showsPrec(int d, const Integer& x, String& out) {
  if (x.isSmall()) {
    Show<Int>::showsPrec(d, x.toInt(), out);
    return;
  }
  // A negative number needs parentheses only above precedence 6, that of the minus sign.
  showParen(d > 6 && x.sign() < 0, out, [&] { showString(x.toString(), out); });
}

}  // namespace foundry::platform
