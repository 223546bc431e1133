/*
 * Destroys counted objects in loops over linked lists, using each waiting object's count word as
 * its link to the next.
 */
#include <platform/memory/counted.hpp>

namespace foundry::platform {

constinit thread_local CountedQueue countedQueue;

void CountedQueue::drain() noexcept {
  while (const Counted* p = head) {
    // The link lives inside the object, so it must be read before destroy.
    head = reinterpret_cast<const Counted*>(p->refs_.load(std::memory_order_relaxed));
    p->destroy();  // may queue more
  }
}

void CountedKept::destroyDownTo(const Counted* mark) noexcept {
  while (head != mark) {
    const Counted* p = head;
    head = below(p);
    p->dispose();
  }
}

// A null `above` takes out the list's head.
void CountedKept::destroyBelow(const Counted* above) noexcept {
  const Counted* p = above == nullptr ? head : below(above);
  const Counted* rest = below(p);
  if (above == nullptr) head = rest;
  else above->refs_.store(reinterpret_cast<std::intptr_t>(rest), std::memory_order_relaxed);
  p->dispose();
}

}  // namespace foundry::platform
