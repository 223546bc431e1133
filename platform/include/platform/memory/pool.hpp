// platform/memory/pool.hpp
//
// A thread-caching allocator for the small nodes that computations make at a high rate (a bind of
// a decoder, a continuation, a list cell). Each thread keeps free lists of blocks in 16-byte size
// classes up to 256 bytes, at most `kPoolCap` blocks a class; a block freed on another thread
// joins that thread's lists, and a thread's lists go back to the system when it ends. Larger
// requests go to operator new.
//
//   namespace platform = foundry::platform;
//   struct Cell { int head; std::shared_ptr<Cell> tail; };
//   auto cell = std::allocate_shared<Cell>(platform::PoolAllocator<Cell>(), Cell{1, nullptr});
//
// Thread-safety: every operation touches only the calling thread's lists.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace foundry::platform {

namespace detail {

inline constexpr std::size_t kPoolClasses = 16;  // 16, 32, ..., 256 bytes
inline constexpr std::size_t kPoolCap = 4096;    // blocks kept per class and thread

struct PoolBlock {
  PoolBlock* next;
};
struct PoolLists {
  PoolBlock* head[kPoolClasses];
  // How many more blocks each list may keep: kPoolCap less the blocks it holds while the lists
  // are open, 0 before they open and after the thread's end, so that a free checks one number.
  std::size_t room[kPoolClasses];
  // Whether the lists hand their blocks back to the system when the thread ends: kPoolOpen once
  // they keep blocks, kPoolClosed once the thread's end has emptied them (later frees go
  // straight to the system).
  unsigned char state;
};
inline constexpr unsigned char kPoolUnarmed = 0, kPoolOpen = 1, kPoolClosed = 2;
// Constant-initialised, so that its users need no check for a pending thread-local initialiser.
[[gnu::tls_model("initial-exec")]] extern constinit thread_local PoolLists poolLists;

void* poolRefill(std::size_t cls);
// Opens this thread's lists if they are not open yet (and not closed by the thread's end): what
// the thread frees later, its end included, then goes back to the system with them.
void poolOpen() noexcept;
// A free to a list with no room: the list is full (p goes to the system), or the lists are not
// open yet (they open and keep p), or the thread has ended (p goes to the system).
void poolFreeNoRoom(void* p, std::size_t cls) noexcept;

inline void* poolAllocate(std::size_t bytes) {
  std::size_t cls = (bytes + 15) / 16 - 1;
  if (bytes == 0 || cls >= kPoolClasses) return ::operator new(bytes);
  PoolLists& l = poolLists;
  if (PoolBlock* b = l.head[cls]) {
    l.head[cls] = b->next;
    ++l.room[cls];
    return b;
  }
  return poolRefill(cls);
}

inline void poolDeallocate(void* p, std::size_t bytes) noexcept {
  std::size_t cls = (bytes + 15) / 16 - 1;
  if (bytes == 0 || cls >= kPoolClasses) {
    ::operator delete(p);
    return;
  }
  PoolLists& l = poolLists;
  if (l.room[cls] == 0) {
    poolFreeNoRoom(p, cls);
    return;
  }
  auto* b = static_cast<PoolBlock*>(p);
  b->next = l.head[cls];
  l.head[cls] = b;
  --l.room[cls];
}

}  // namespace detail

// A standard allocator over the pool, for `std::allocate_shared` and containers of small nodes.
template <class T>
struct PoolAllocator {
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    static_assert(alignof(T) <= 16, "pool blocks are 16-byte aligned");
    return static_cast<T*>(detail::poolAllocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { detail::poolDeallocate(p, n * sizeof(T)); }
  template <class U>
  friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) noexcept {
    return true;
  }
};

// `std::make_shared` with the node in a pool block.
template <class T, class... Args>
auto makePooled(Args&&... args) {
  return std::allocate_shared<T>(PoolAllocator<T>(), std::forward<Args>(args)...);
}

}  // namespace foundry::platform
