#include <platform/numeric/float_digits.hpp>

#include <charconv>
#include <cmath>
#include <system_error>

namespace platform {

namespace {
// Reads the scientific form "d[.ddd]e[+-]xx" that std::to_chars writes.
template <class F>
FloatDigits digitsOf(F x) {
  FloatDigits r;
  if (!std::isfinite(x) || x == F(0)) return r;
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  if (ec != std::errc()) return r;
  const char* p = buf;
  for (; p != end && *p != 'e'; ++p) {
    if (*p == '.') continue;
    r.digits = r.digits * 10 + static_cast<Word64>(*p - '0');
    ++r.count;
  }
  ++p;  // 'e'
  bool negative = *p == '-';
  ++p;
  Int e = 0;
  for (; p != end; ++p) e = e * 10 + (*p - '0');
  r.exponent = (negative ? -e : e) + 1;
  // The shortest form may still end in zeros before the point ("1e+22" has none, but to_chars
  // never pads); strip any, keeping the value.
  while (r.count > 1 && r.digits % 10 == 0) {
    r.digits /= 10;
    --r.count;
  }
  return r;
}
}  // namespace

FloatDigits floatToDigits(double x) { return digitsOf(x); }
FloatDigits floatToDigits(float x) { return digitsOf(x); }

}  // namespace platform
