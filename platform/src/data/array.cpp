/*
 * Raises array errors through `error`; a bad index is shown against a half-open range, so index 5
 * of 5 elements reads "5 not in range [0..5)".
 */
#include <platform/data/array.hpp>

#include <platform/core/exception.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

void boxedNegativeRange() { error(U"Negative range size"); }

void undefinedArrayElement() { error(U"undefined array element"); }

void badArrayIndex(Int k, Int n) {
  String msg = U"Error in array index; ";
  msg += show(k);
  msg += U" not in range [0..";
  msg += show(n);
  msg += U")";
  error(std::move(msg));
}

}  // namespace foundry::platform
