/*
 * Reports the two size failures of the table code, writing out in decimal a count that may be too
 * wide for an Int.
 */
#include "Text/Spellgap/detail/dp.hpp"

#include <algorithm>

namespace foundry::text_spellgap_detail {

void negativeRangeSize() {
  platform::error(U"Negative range size", data_array_base::negativeRangeSizeLoc);
}

void scaleOverflow8Wide(U128 count) {
  platform::String digits;
  // Digits come lowest first, 120 as 0, 2, 1, hence the reversal below; the do-while gives 0 its
  // one digit.
  do {
    digits.push_back(static_cast<Char>(U'0' + static_cast<int>(count % 10)));
    count /= 10;
  } while (count != 0);
  std::reverse(digits.begin(), digits.end());
  platform::error(U"Data.Array.Base.safe_scale: Overflow; scale: 8, n: " + digits,
                  data_array_base::safeScaleLoc);
}

}  // namespace foundry::text_spellgap_detail
