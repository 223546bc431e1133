#include <platform/memory/counted.hpp>

namespace foundry::platform {

constinit thread_local CountedQueue countedQueue;

void CountedQueue::drain() noexcept {
  while (const Counted* p = head) {
    head = reinterpret_cast<const Counted*>(p->refs_.load(std::memory_order_relaxed));
    p->destroy();  // may queue more
  }
}

}  // namespace foundry::platform
