/*
 * Raises the array library's failures through platform::error, passing a call-site record with
 * each. Messages that carry numbers are put together by withNumbers. The fixed-width overflow
 * functions all go through scaleOverflow, so that text is written once.
 */
#include "Data/Array/Base.hpp"

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

namespace foundry::data_array_base {

namespace {

// a, x in decimal, b, y in decimal, c: the shape of the library's messages with numbers.
platform::String withNumbers(const char32_t* a, platform::Int x, const char32_t* b, platform::Int y,
                             const char32_t* c) {
  platform::String msg = a;
  platform::showDecimal(x, msg);
  msg += b;
  platform::showDecimal(y, msg);
  msg += c;
  return msg;
}

}  // namespace

namespace detail {

void negRange() { platform::error(U"Negative range size", negativeRangeSizeLoc); }

void badSafeIndex(platform::Int k, platform::Int n) {
  // With k = 5 and n = 3 the text ends in "5 not in range [0..3)"; the round bracket means that n
  // itself is already outside.
  platform::error(withNumbers(U"Error in array index; ", k, U" not in range [0..", n, U")"),
                  arrayIndexErrorLoc);
}

void arrEleBottomError() { platform::error(U"MArray: undefined array element", arrEleBottomLoc); }

}  // namespace detail

void scaleOverflow(platform::Int scale, platform::Int n) {
  platform::error(
      withNumbers(U"Data.Array.Base.safe_scale: Overflow; scale: ", scale, U", n: ", n, U""),
      safeScaleLoc);
}

void scaleOverflow2(platform::Int n) { scaleOverflow(2, n); }
void scaleOverflow4(platform::Int n) { scaleOverflow(4, n); }
void scaleOverflow8(platform::Int n) { scaleOverflow(8, n); }

}  // namespace foundry::data_array_base
