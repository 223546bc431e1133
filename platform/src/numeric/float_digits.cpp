#include <platform/numeric/float_digits.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace foundry::platform {

namespace {

// The value of k (0 to 8) decimal digits at p, read as one word: the digits are moved to the top
// of the word (the bytes before them become leading zeros), then combined two, four and eight at
// a time.
Word64 digitsValue(const char* p, int k) noexcept {
  if (k == 0) return 0;
  Word64 v;
  std::memcpy(&v, p, 8);  // the buffer holds at least 8 bytes from p
  v -= 0x3030303030303030ULL;
  v <<= 8 * (8 - k);
  v = (v * 10) + (v >> 8);
  v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
       (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
      32;
  return v;
}

constexpr Word64 kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Reads the scientific form "d[.ddd]e[+-]xx" that std::to_chars writes: the leading digit, up to
// 16 more in two runs of at most eight read a word at a time, and a two- or three-digit exponent.
template <class F>
FloatDigits digitsOf(F x) {
  FloatDigits r;
  if (!std::isfinite(x) || x == F(0)) return r;
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + 40, std::fabs(x), std::chars_format::scientific);
  if (ec != std::errc()) return r;
  std::memset(end, 0, 8);  // the word reads below may pass the end
  const char* e = end[-4] == 'e' ? end - 4 : end - 5;  // the exponent has 2 or 3 digits
  int fraction = e > buf + 1 ? static_cast<int>(e - buf) - 2 : 0;  // digits after the point
  int first = fraction < 8 ? fraction : 8;
  Word64 digits = static_cast<Word64>(buf[0] - '0');
  digits = digits * kPowers[first] + digitsValue(buf + 2, first);
  digits = digits * kPowers[fraction - first] + digitsValue(buf + 2 + first, fraction - first);
  Int exponent = 0;
  for (const char* p = e + 2; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  r.digits = digits;
  r.count = fraction + 1;
  r.exponent = (e[1] == '-' ? -exponent : exponent) + 1;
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

}  // namespace foundry::platform
