#include <platform/memory/pool.hpp>

#include <cstdlib>

namespace platform::detail {

constinit thread_local PoolLists poolLists{};

namespace {

// Hands a thread's cached blocks back to the system when the thread ends. It is touched on the
// first refill only, so the fast paths need no registration check.
struct PoolJanitor {
  bool armed = false;
  ~PoolJanitor() {
    for (std::size_t c = 0; c < kPoolClasses; ++c) {
      PoolBlock* b = poolLists.head[c];
      while (b) {
        PoolBlock* next = b->next;
        ::operator delete(b);
        b = next;
      }
      poolLists.head[c] = nullptr;
      poolLists.count[c] = 0;
    }
  }
};
thread_local PoolJanitor janitor;

}  // namespace

void* poolRefill(std::size_t cls) {
  janitor.armed = true;
  return ::operator new((cls + 1) * 16);
}

void poolOverflow(void* p, std::size_t) { ::operator delete(p); }

}  // namespace platform::detail
