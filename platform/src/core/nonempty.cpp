/*
 * Raises fromList's empty-list error, its call stack one entry at calledAt.
 */
#include <platform/core/nonempty.hpp>

namespace foundry::platform::detail {

void nonEmptyFromEmpty(const SrcLoc& calledAt) {
  error(U"NonEmpty.fromList: empty list", CallStack{{U"fromList", calledAt}});
}

}  // namespace foundry::platform::detail
