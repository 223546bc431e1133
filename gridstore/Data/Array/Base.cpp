#include "Data/Array/Base.hpp"

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

namespace data_array_base {

void negRange() { platform::error(U"Negative range size", negativeRangeSizeLoc); }

void badSafeIndex(Int k, Int n) {
  platform::String msg = U"Error in array index; ";
  platform::showDecimal(k, msg);
  msg += U" not in range [0..";
  platform::showDecimal(n, msg);
  msg += U')';
  platform::error(std::move(msg), arrayIndexErrorLoc);
}

void arrEleBottomError() { platform::error(U"MArray: undefined array element", arrEleBottomLoc); }

void scaleOverflow(Int scale, Int n) {
  platform::String msg = U"Data.Array.Base.safe_scale: Overflow; scale: ";
  platform::showDecimal(scale, msg);
  msg += U", n: ";
  platform::showDecimal(n, msg);
  platform::error(std::move(msg), safeScaleLoc);
}

void scaleOverflow2(Int n) { scaleOverflow(2, n); }
void scaleOverflow4(Int n) { scaleOverflow(4, n); }
void scaleOverflow8(Int n) { scaleOverflow(8, n); }

}  // namespace data_array_base
