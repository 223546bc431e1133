// The floating-point forms of Data.Binary.Class.
#include <cmath>

#include "Data/Binary/Class.hpp"
#include "Data/Binary/FloatCast.hpp"

namespace foundry::data_binary_class {

namespace gi = data_binary_get_internal;

namespace detail {

namespace {

// Past these exponents every mantissa of up to 64 bits gives zero or an infinity.
constexpr Int64 kExpClamp = 4000;

// Clamping also makes the later narrowing to int for std::ldexp lossless, since a decoded exponent
// can be any Int64.
Int64 clampExp(Int64 e) noexcept { return std::max(-kExpClamp, std::min(kExpClamp, e)); }

// Moves the top set bit of m up to the position of hidden and lowers e by the same count, so m *
// 2^e keeps its value. m must not be zero, which both callers rule out first. For the smallest
// positive double, m = 1 gives shift = 63 - 11 = 52, so the result is 2^52 with e = -1074 - 52 =
// -1126.
Word64 normalise(Word64 m, Int64& e, Word64 hidden) noexcept {
  int shift = std::countl_zero(m) - std::countl_zero(hidden);
  e -= shift;
  return m << shift;
}

}  // namespace

Decomposed decomposeDouble(double x) noexcept {
  Word64 bits = data_binary_floatcast::doubleToWord(x);
  bool neg = (bits >> 63) != 0;
  Word64 ef = (bits >> 52) & 0x7FF;
  Word64 f = bits & ((Word64{1} << 52) - 1);
  // Both zeros leave here as a positive zero, so the sign of -0.0 is dropped.
  if (ef == 0 && f == 0) return {false, 0, 0};
  if (ef == 0) {
    Int64 e = -1074;
    Word64 m = normalise(f, e, Word64{1} << 52);
    return {neg, m, e};
  }
  // 1075 is the bias 1023 plus the 52 fraction bits, which makes the mantissa an integer: 1.0 has
  // ef = 1023 and gives 2^52 with exponent -52. An infinity has ef = 2047 and gives 2^52 with
  // exponent 972, or 2^1024, which scaleDouble turns back into an infinity.
  return {neg, (Word64{1} << 52) | f, static_cast<Int64>(ef) - 1075};
}

Decomposed decomposeFloat(float x) noexcept {
  Word32 bits = data_binary_floatcast::floatToWord(x);
  bool neg = (bits >> 31) != 0;
  Word64 ef = (bits >> 23) & 0xFF;
  Word64 f = bits & ((Word32{1} << 23) - 1);
  if (ef == 0 && f == 0) return {false, 0, 0};
  if (ef == 0) {
    Int64 e = -149;
    Word64 m = normalise(f, e, Word64{1} << 23);
    return {neg, m, e};
  }
  return {neg, (Word64{1} << 23) | f, static_cast<Int64>(ef) - 150};
}

double scaleDouble(bool negative, Word64 top, bool sticky, Int64 e) noexcept {
  if (top == 0) return 0.0;
  // A dropped bit below the 64 kept ones only breaks ties: it sits far below double precision.
  double d = static_cast<double>(sticky ? (top | 1) : top);
  d = std::ldexp(d, static_cast<int>(clampExp(e)));
  return negative ? -d : d;
}

float scaleFloat(bool negative, Word64 top, bool sticky, Int64 e) noexcept {
  if (top == 0) return 0.0F;
  float f = static_cast<float>(sticky ? (top | 1) : top);
  f = std::ldexp(f, static_cast<int>(clampExp(e)));
  return negative ? -f : f;
}

namespace {
struct Top {
  bool negative;
  Word64 top;
  bool sticky;
  Int64 e;
};
Top topBits(const Integer& m, Int64 e) {
  bool neg = m.sign() < 0;
  Integer a = platform::abs(m);
  if (a.fitsWord()) return {neg, a.toWord(), false, e};
  // For m = 2^70 + 1, of 71 bits, drop is 7, top becomes 2^63, sticky is true and the exponent
  // grows by 7.
  Word64 drop = a.bitLength() - 64;
  Integer low = a - ((a >> drop) << drop);
  // Saturates because the signed sum could overflow; clampExp cuts the value down later anyway.
  Int64 e2 = e > INT64_MAX - static_cast<Int64>(drop) ? INT64_MAX : e + static_cast<Int64>(drop);
  return {neg, (a >> drop).toWord(), low.sign() != 0, e2};
}
}  // namespace

double integerScaleDouble(const Integer& m, Int64 e) {
  Top t = topBits(m, e);
  return scaleDouble(t.negative, t.top, t.sticky, t.e);
}
float integerScaleFloat(const Integer& m, Int64 e) {
  Top t = topBits(m, e);
  return scaleFloat(t.negative, t.top, t.sticky, t.e);
}

Word8* writeDouble(double x, Word8* p) noexcept {
  Decomposed d = decomposeDouble(x);
  if (d.mag == 0) {
    std::memset(p, 0, 13);
    return p + 13;
  }
  *p++ = 1;
  *p++ = d.negative ? 0xFF : 0x01;
  p = storeBE(Int64{7}, p);
  // A nonzero mantissa lies in [2^52, 2^53), so it fills exactly 7 bytes, least significant first,
  // and this form takes 1 + 1 + 8 + 7 + 8 = 25 bytes.
  for (int i = 0; i < 7; ++i) *p++ = static_cast<Word8>(d.mag >> (8 * i));
  return storeBE(d.exp, p);
}

Word8* writeFloat(float x, Word8* p) noexcept {
  Decomposed d = decomposeFloat(x);
  *p++ = 0;
  // mag is below 2^24, so it fits Int32 with either sign, and every float takes the 13-byte form.
  auto m = static_cast<Int32>(d.mag);
  p = storeBE(d.negative ? -m : m, p);
  return storeBE(d.exp, p);
}

namespace {
// The mantissa and exponent from contiguous bytes: a magnitude of up to 8 bytes without GMP.
bool readPairInPlace(const Word8*& p, const Word8* end, Top& out) {
  // Works on a copy so that p and out stay untouched whenever this returns false.
  const Word8* q = p;
  if (q == end) return false;
  if (*q == 0) {
    if (end - q < 13) return false;
    Int32 m = loadBE<Int32>(q + 1);
    Int64 e = loadBE<Int64>(q + 5);
    // Widening before the unsigned negation gives the most negative Int32 its true magnitude,
    // 2^31.
    Word64 mag = m < 0 ? Word64{0} - static_cast<Word64>(static_cast<Int64>(m)) : static_cast<Word64>(m);
    out = {m < 0, mag, false, e};
    p = q + 13;
    return true;
  }
  if (end - q < 10) return false;
  bool neg = q[1] != 1;
  Int64 k = loadBE<Int64>(q + 2);
  q += 10;
  // k is checked against the remaining bytes before it is subtracted from them; 8 more must follow
  // for the exponent.
  if (k < 0 || k > end - q || end - q - k < 8) return false;
  if (k <= 8) {
    Word64 mag = 0;
    for (Int64 i = 0; i < k; ++i) mag |= Word64{q[i]} << (8 * i);
    q += k;
    out = {neg, mag, false, loadBE<Int64>(q)};
  } else {
    Integer m = Integer::fromMagnitudeLE({q, static_cast<std::size_t>(k)}, neg);
    q += k;
    out = topBits(m, loadBE<Int64>(q));
  }
  p = q + 8;
  return true;
}
}  // namespace

bool readDoubleInPlace(const Word8*& p, const Word8* end, std::optional<double>& out) {
  Top t{};
  if (!readPairInPlace(p, end, t)) return false;
  out.emplace(scaleDouble(t.negative, t.top, t.sticky, t.e));
  return true;
}

bool readFloatInPlace(const Word8*& p, const Word8* end, std::optional<float>& out) {
  Top t{};
  if (!readPairInPlace(p, end, t)) return false;
  out.emplace(scaleFloat(t.negative, t.top, t.sticky, t.e));
  return true;
}

}  // namespace detail

Get<double> Binary<double>::get() {
  return detail::cached<double>([] {
    return detail::withInPlace<double>(gi::bindG(Binary<Integer>::get(), [](Integer m) {
      // Uses the same topBits and scaleDouble as the in-place reader, so both routes round alike.
      return gi::fmapG([m](Int64 e) { return detail::integerScaleDouble(m, e); },
                       data_binary_get::getInt64be());
    }));
  });
}

Get<float> Binary<float>::get() {
  return detail::cached<float>([] {
    return detail::withInPlace<float>(gi::bindG(Binary<Integer>::get(), [](Integer m) {
      return gi::fmapG([m](Int64 e) { return detail::integerScaleFloat(m, e); },
                       data_binary_get::getInt64be());
    }));
  });
}

}  // namespace foundry::data_binary_class
