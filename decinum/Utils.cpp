#include "Utils.hpp"

#include <platform/core/exception.hpp>

namespace foundry::utils {

const std::array<platform::Integer, 324>& expts10() {
  // Each entry from the one it depends on: squares for even indices, times ten for odd ones.
  static const std::array<platform::Integer, 324>* const table = [] {
    auto* t = new std::array<platform::Integer, 324>();
    (*t)[0] = platform::Integer(1);
    (*t)[1] = platform::Integer(10);
    for (std::size_t i = 2; i < 324; i += 2) {
      (*t)[i] = (*t)[i / 2] * (*t)[i / 2];
      (*t)[i + 1] = platform::Integer(10) * (*t)[i];
    }
    return t;
  }();
  return *table;
}

namespace detail {
void magnitudeNegative() { platform::error(U"magnitude: negative exponent"); }
void magnitudeTooLarge() { platform::error(U"magnitude: exponent above 100000000"); }
}  // namespace detail

std::pair<platform::Int, std::vector<platform::Int>> roundTo_f(
    platform::Int n, bool even, const std::vector<platform::Int>& digits) {
  using platform::Int;
  auto len = static_cast<Int>(digits.size());
  // The walk keeps the first k digits; it reaches the end of the list, or stops with n digits kept
  // and a next digit to round on.
  bool exhausted = n <= 0 ? n < 0 || len == 0 : n >= len;
  if (n == 0 && len > 0) exhausted = false;
  Int k = exhausted ? len : n;
  Int carry = 0;
  if (!exhausted) {
    bool flag = k == 0 ? even : digits[static_cast<std::size_t>(k - 1)] % 2 == 0;
    Int x = digits[static_cast<std::size_t>(k)];
    bool restZero = true;
    for (auto i = static_cast<std::size_t>(k + 1); i < digits.size() && restZero; ++i)
      restZero = digits[i] == 0;
    carry = (x == 5 && flag && restZero) ? 0 : (x >= 5 ? 1 : 0);
  }
  std::vector<Int> out(static_cast<std::size_t>(k + (exhausted && n > len ? n - len : 0)), 0);
  for (Int i = k - 1; i >= 0; --i) {
    Int s = carry + digits[static_cast<std::size_t>(i)];
    if (s == 10) {
      out[static_cast<std::size_t>(i)] = 0;
      carry = 1;
    } else {
      out[static_cast<std::size_t>(i)] = s;
      carry = 0;
    }
  }
  return {carry, std::move(out)};
}

std::pair<platform::Int, std::vector<platform::Int>> roundTo(
    platform::Int d, const std::vector<platform::Int>& digits) {
  auto [carry, ds] = roundTo_f(d, true, digits);
  return detail::roundToCarry(carry, std::move(ds));
}

namespace detail {
std::pair<platform::Int, std::vector<platform::Int>> roundToCarry(platform::Int carry,
                                                                   std::vector<platform::Int> ds) {
  if (carry == 0) return {0, std::move(ds)};
  if (carry == 1) {
    ds.insert(ds.begin(), 1);
    return {1, std::move(ds)};
  }
  platform::error(U"roundTo: bad Value");
}
}  // namespace detail

}  // namespace foundry::utils
