// A thread past its bound of stack segments (core/stack.hpp) raises the runtime's asynchronous
// exception, which this layer defines.
#include <platform/core/stack.hpp>
#include <platform/system/thread.hpp>

namespace foundry::platform::detail {

void raiseStackOverflow() { throw stackOverflow(); }

bool isStackOverflow(const Exception& e) noexcept {
  const auto* a = dynamic_cast<const AsyncException*>(&e);
  return a && a->kind() == AsyncException::StackOverflow;
}

}  // namespace foundry::platform::detail
