/*
 * Destroys queued counted objects in a loop, reading each one's next link from its refs word
 * before destroying it.
 */
#include <platform/transformers/internal/threaded.hpp>

namespace platform::detail::threaded {

constinit thread_local Reaper reaper;

void drainReaper() noexcept {
  Reaper& r = reaper;
  while (const Counted* p = r.head) {
    r.head = reinterpret_cast<const Counted*>(p->refs.load(std::memory_order_relaxed));
    p->destroy();  // may queue more
  }
}

}  // namespace platform::detail::threaded
