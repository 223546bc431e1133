// A thread past its bound of stack segments (core/stack.hpp) raises the runtime's asynchronous
// exception, which this layer defines.
#include <atomic>
#include <cstdint>

#include <platform/core/stack.hpp>
#include <platform/system/thread.hpp>

namespace foundry::platform::detail {

namespace {
// The serial of the overflow this thread's check raised last (0: none yet). Serials are unique in
// the process, so a copy of another thread's overflow never passes for this thread's own.
[[gnu::tls_model("initial-exec")]] constinit thread_local std::uint64_t lastRaised = 0;
}  // namespace

void raiseStackOverflow() {
  static std::atomic<std::uint64_t> serials{0};
  AsyncException e = stackOverflow();
  e.raisedBy_ = serials.fetch_add(1, std::memory_order_relaxed) + 1;
  lastRaised = e.raisedBy_;
  throw e;
}

bool isStackOverflow(const Exception& e) noexcept {
  const auto* a = dynamic_cast<const AsyncException*>(&e);
  return a && a->kind() == AsyncException::StackOverflow;
}

bool isOwnStackOverflow(const Exception& e) noexcept {
  const auto* a = dynamic_cast<const AsyncException*>(&e);
  return a && a->kind() == AsyncException::StackOverflow && a->raisedBy_ != 0 &&
         a->raisedBy_ == lastRaised;
}

}  // namespace foundry::platform::detail
