#include <platform/core/maybe.hpp>

#include <platform/core/exception.hpp>

namespace platform::detail {

void fromJustNothing() { error(U"Maybe.fromJust: Nothing"); }

}  // namespace platform::detail
