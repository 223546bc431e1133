#include <platform/reflect/q.hpp>

namespace platform {

void QFailure::showsPrec(int, String& out) const { out += message_; }

}  // namespace platform
