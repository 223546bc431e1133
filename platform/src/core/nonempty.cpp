#include <platform/core/nonempty.hpp>

namespace platform::detail {

void nonEmptyFromEmpty(const SrcLoc& calledAt) {
  error(U"NonEmpty.fromList: empty list", CallStack{{U"fromList", calledAt}});
}

}  // namespace platform::detail
