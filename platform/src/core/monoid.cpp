#include <platform/core/exception.hpp>
#include <platform/core/monoid.hpp>

namespace platform::detail {

void stimesNotPositive() { error(U"stimes: positive multiplier expected"); }

}  // namespace platform::detail
