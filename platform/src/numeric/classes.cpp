/*
 * Raises the errors of enumeration and character conversions. Each function builds a message that
 * names the operation, adds the type or the offending value where it has one, and hands the text
 * to `error`.
 */
#include <platform/numeric/classes.hpp>

#include <platform/core/exception.hpp>

namespace foundry::platform::detail {

void enumSuccError(std::u32string_view type) {
  String m = U"Enum.succ{";
  m += type;
  m += U"}: tried to take `succ' of maxBound";
  error(std::move(m));
}
void enumPredError(std::u32string_view type) {
  String m = U"Enum.pred{";
  m += type;
  m += U"}: tried to take `pred' of minBound";
  error(std::move(m));
}
// The bounds are Integers, so one beyond Int's range can be shown too. Tag 300 with bounds 0 and
// 255 reads "tag (300) is outside of bounds (0,255)".
void enumToEnumError(std::u32string_view type, Int n, const Integer& lo, const Integer& hi) {
  String m = U"Enum.toEnum{";
  m += type;
  m += U"}: tag (";
  showDecimal(n, m);
  m += U") is outside of bounds (";
  Show<Integer>::showsPrec(0, lo, m);
  m += U',';
  Show<Integer>::showsPrec(0, hi, m);
  m += U')';
  error(std::move(m));
}
// The value comes as an Integer because it does not fit an Int.
void enumFromEnumError(std::u32string_view type, const Integer& v) {
  String m = U"Enum.fromEnum{";
  m += type;
  m += U"}: value (";
  Show<Integer>::showsPrec(0, v, m);
  m += U") is outside of Int's bounds (-9223372036854775808,9223372036854775807)";
  error(std::move(m));
}
void enumBadArgument(std::u32string_view type, std::u32string_view op) {
  String m = U"Prelude.Enum.";
  m += type;
  m += U'.';
  m += op;
  m += U": bad argument";
  error(std::move(m));
}
void chrBadArgument(Int n) {
  String m = U"Prelude.chr: bad argument: (";
  showDecimal(n, m);
  m += U')';
  error(std::move(m));
}

}  // namespace foundry::platform::detail
