/*
 * Writes an integer count of 1/resolution units as a decimal.
 */
#include <platform/numeric/fixed.hpp>

namespace foundry::platform::detail {

void showFixed(const Integer& m, Int resolution, String& out) {
  if (m.sign() < 0) out += U'-';
  // Splitting the magnitude makes -1234 at resolution 1000 read -1.234; flooring the signed value
  // would give -2 and 766.
  auto [whole, frac] = divMod(abs(m), Integer(resolution));
  showString(whole.toString(), out);
  if (resolution == 1) return;
  std::string digits = frac.toString();
  std::size_t width = 0;
  for (Int r = resolution; r > 1; r /= 10) ++width;
  out += U'.';
  for (std::size_t i = digits.size(); i < width; ++i) out += U'0';
  showString(digits, out);
}

}  // namespace foundry::platform::detail
