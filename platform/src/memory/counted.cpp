#include <platform/memory/counted.hpp>

namespace platform::detail {

constinit thread_local CountedQueue countedQueue;

void drainCounted() noexcept {
  CountedQueue& q = countedQueue;
  while (const Counted* p = q.head) {
    q.head = reinterpret_cast<const Counted*>(p->refs.load(std::memory_order_relaxed));
    p->destroy();  // may queue more
  }
}

}  // namespace platform::detail
