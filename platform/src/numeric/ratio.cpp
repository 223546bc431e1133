#include <platform/numeric/ratio.hpp>

namespace foundry::platform {

namespace {
// n / d as a mantissa with two bits beyond `digits` plus a sticky bit, so that one rounding in
// `encode` is exact.
template <class F, class Encode>
F toBinary(const Integer& n, const Integer& d, int digits, Encode encode) {
  if (d.sign() == 0) throwArith(ArithError::RatioZeroDenominator);
  if (n.sign() == 0) return F(0);
  bool negative = (n.sign() < 0) != (d.sign() < 0);
  Integer a = abs(n), b = abs(d);
  Int s = static_cast<Int>(a.bitLength()) - static_cast<Int>(b.bitLength()) - (digits + 2);
  Integer num = s < 0 ? a << static_cast<Word64>(-s) : a;
  Integer den = s > 0 ? b << static_cast<Word64>(s) : b;
  auto [q, r] = quotRem(num, den);
  Integer m = (q << 1) | Integer(r.sign() != 0 ? 1 : 0);
  F x = encode(m, s - 1);
  return negative ? -x : x;
}
}  // namespace

double rationalToDouble(const Integer& n, const Integer& d) {
  return toBinary<double>(n, d, 53, [](const Integer& m, Int e) { return encodeDouble(m, e); });
}
float rationalToFloat(const Integer& n, const Integer& d) {
  return toBinary<float>(n, d, 24, [](const Integer& m, Int e) { return encodeFloat(m, e); });
}

}  // namespace foundry::platform
