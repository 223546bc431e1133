/*
 * Displays a QFailure by appending its message, whatever the precedence.
 */
#include <platform/reflect/q.hpp>

namespace foundry::platform {

void QFailure::showsPrec(int, String& out) const { out += message_; }

}  // namespace foundry::platform
