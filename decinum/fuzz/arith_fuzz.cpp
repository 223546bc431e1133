// Fuzz bytes read as two decimal numbers: a flag byte, then for each number a coefficient of up
// to 40 magnitude bytes (a length byte, the bytes, least significant first) and an exponent (two
// bytes, or eight for the full 64-bit range when the flag says so). Checks: equal numbers (a
// number and a rescaled copy of it) are equal and hash alike; `compare` agrees with the exact
// rationals when the exponents are small; addition undoes subtraction; the guarded operations
// (ordering, hashing, fixed-width rounding, bounded and floating conversions) never throw, and a
// double's shortest digits read back to it.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include <platform/numeric/hashable.hpp>

#include "Data/Scientific/detail/core.hpp"
#include "round_trip.hpp"

#define FUZZ_CHECK(cond) ::foundry::fuzz::check((cond), #cond, platform::String())

namespace foundry {
namespace ds = data_scientific;
using platform::Int;
using platform::Integer;

namespace {

struct Reader {
  const uint8_t* p;
  std::size_t n;
  uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::span<const uint8_t> bytes(std::size_t k) {
    if (k > n) k = n;
    std::span<const uint8_t> out(p, k);
    p += k;
    n -= k;
    return out;
  }
};

ds::Scientific readNumber(Reader& r, bool fullRange) {
  uint8_t head = r.byte();
  std::size_t len = head % 41;
  auto mag = r.bytes(len);
  Integer c = Integer::fromMagnitudeLE(mag, (head & 0x80) != 0);
  Int e;
  if (fullRange) {
    uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w |= static_cast<uint64_t>(r.byte()) << (8 * i);
    e = static_cast<Int>(w);
  } else {
    auto w = static_cast<int16_t>(r.byte() | (r.byte() << 8));
    e = w % 500;
  }
  return ds::Scientific(c, e);
}

// Operations that never throw, whatever the exponent.
void guarded(const ds::Scientific& a, const ds::Scientific& b) {
  (void)ds::compare(a, b);
  (void)(a == b);
  (void)platform::hash(a);
  (void)platform::truncate<Int>(a);
  (void)platform::round<platform::Int16>(a);
  (void)platform::ceiling<platform::Word8>(a);
  (void)platform::floor<platform::Word>(a);
  (void)ds::toBoundedInteger<platform::Int8>(a);
  (void)ds::toBoundedInteger<platform::Int32>(a);
  (void)ds::toBoundedInteger<Int>(a);
  (void)ds::toBoundedInteger<platform::Word64>(a);
  double d = ds::toRealFloat<double>(a);
  (void)ds::toRealFloat<float>(a);
  (void)ds::floatingOrInteger<double, Int>(a);
  if (std::isfinite(d)) {
    ds::Scientific s = ds::fromFloatDigits(d);
    FUZZ_CHECK(std::bit_cast<uint64_t>(ds::toRealFloat<double>(s)) ==
               std::bit_cast<uint64_t>(d == 0 ? 0.0 : d));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  Reader r{data, size};
  uint8_t flags = r.byte();
  bool full = (flags & 1) != 0;
  ds::Scientific a = readNumber(r, full);
  ds::Scientific b = readNumber(r, full);
  guarded(a, b);
  guarded(b, a);
  // A rescaled copy of a is equal to it and hashes alike.
  Int k = (flags >> 1) % 20;
  ds::Scientific scaled(a.coefficient() * utils::magnitude<Integer>(k),
                        static_cast<Int>(static_cast<uint64_t>(a.base10Exponent()) -
                                         static_cast<uint64_t>(k)));
  if (a.base10Exponent() > std::numeric_limits<Int>::min() + 20) {
    FUZZ_CHECK(scaled == a);
    FUZZ_CHECK(platform::hash(scaled) == platform::hash(a));
    FUZZ_CHECK(platform::hashWithSalt(k, ds::normalize(a)) == platform::hashWithSalt(k, a));
    FUZZ_CHECK(ds::compare(scaled, a) == platform::Ordering::EQ);
  }
  if (!full) {
    platform::Rational ra = ds::toRational(a), rb = ds::toRational(b);
    platform::Ordering want = ra < rb    ? platform::Ordering::LT
                              : ra == rb ? platform::Ordering::EQ
                                         : platform::Ordering::GT;
    FUZZ_CHECK(ds::compare(a, b) == want);
    FUZZ_CHECK((a - b) + b == a);
    FUZZ_CHECK(a * b == b * a);
    FUZZ_CHECK(ds::toRational(a * b) == ra * rb);
  }
  return 0;
}
}  // namespace foundry
