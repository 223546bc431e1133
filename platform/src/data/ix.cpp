/*
 * Raises index errors: one names the type and quotes the index and bounds, which arrive already
 * rendered, the other gives no details.
 */
#include <platform/data/ix.hpp>

#include <platform/core/exception.hpp>

namespace foundry::platform {

void indexError(std::u32string_view typeName, const String& shownIndex, const String& shownBounds) {
  String msg = U"Ix{";
  msg += typeName;
  msg += U"}.index: Index (";
  msg += shownIndex;
  msg += U") out of range (";
  msg += shownBounds;
  msg += U')';
  error(std::move(msg));
}

void hopelessIndexError() { error(U"Error in array index"); }

}  // namespace foundry::platform
