#include <platform/memory/pool.hpp>

#include <cstdlib>

namespace foundry::platform::detail {

constinit thread_local PoolLists poolLists{};

namespace {

// Hands a thread's cached blocks back to the system when the thread ends. It is touched when the
// lists first keep a block, so the fast paths need no registration check.
struct PoolJanitor {
  ~PoolJanitor() {
    PoolLists& l = poolLists;
    for (std::size_t c = 0; c < kPoolClasses; ++c) {
      PoolBlock* b = l.head[c];
      while (b) {
        PoolBlock* next = b->next;
        ::operator delete(b);
        b = next;
      }
      l.head[c] = nullptr;
      l.room[c] = 0;
    }
    l.state = kPoolClosed;
  }
};

void open(PoolLists& l) {
  thread_local PoolJanitor janitor;
  static_cast<void>(janitor);
  for (std::size_t c = 0; c < kPoolClasses; ++c) l.room[c] = kPoolCap;
  l.state = kPoolOpen;
}

}  // namespace

void poolOpen() noexcept {
  PoolLists& l = poolLists;
  if (l.state == kPoolUnarmed) open(l);
}

void* poolRefill(std::size_t cls) {
  PoolLists& l = poolLists;
  if (l.state == kPoolUnarmed) open(l);
  return ::operator new((cls + 1) * 16);
}

void poolFreeNoRoom(void* p, std::size_t cls) noexcept {
  PoolLists& l = poolLists;
  if (l.state != kPoolUnarmed) {  // full, or the thread has ended
    ::operator delete(p);
    return;
  }
  open(l);
  auto* b = static_cast<PoolBlock*>(p);
  b->next = l.head[cls];
  l.head[cls] = b;
  --l.room[cls];
}

}  // namespace foundry::platform::detail
