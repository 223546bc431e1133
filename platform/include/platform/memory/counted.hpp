// platform/memory/counted.hpp
//
// Intrusively counted immutable nodes, for the engines that make and drop them at a high rate
// (decoder steps, binds of the threading engine). A node starts with one reference; dropping the
// last one destroys it. Two things keep that cheap and safe:
// - a node whose count is 1 belongs to the caller alone, so releasing it needs no atomic
//   read-modify-write: a fresh node that was never shared dies with one load;
// - a node dying while another dies on the same thread (the next link of a long chain) is queued
//   and destroyed by the outermost release, so destroying a chain of any length does not nest.
//
//   struct Cell final : platform::detail::Counted {
//     void destroy() const noexcept override { delete this; }
//   };
//   const Cell* c = new Cell;          // count 1
//   platform::detail::retain(c);       // count 2: may now be shared with another thread
//   platform::detail::release(c);      // count 1
//   platform::detail::release(c);      // destroyed
//
// Thread-safety: counts are atomic; the queue is per thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform::detail {

struct Counted {
  // Destroys the node and frees its storage.
  virtual void destroy() const noexcept = 0;
  // The count while the node lives; once it is dead and queued, the next queued node.
  mutable std::atomic<std::intptr_t> refs{1};

 protected:
  Counted() noexcept = default;
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  virtual ~Counted() = default;
};

// The nodes waiting to be destroyed on this thread while one is.
struct CountedQueue {
  bool draining = false;
  const Counted* head = nullptr;
};
[[gnu::tls_model("initial-exec")]] extern constinit thread_local CountedQueue countedQueue;
void drainCounted() noexcept;

inline void retain(const Counted* p) noexcept { p->refs.fetch_add(1, std::memory_order_relaxed); }

// Destroys p, whose count is zero, without nesting in another destruction on this thread.
inline void dispose(const Counted* p) noexcept {
  CountedQueue& q = countedQueue;
  if (q.draining) {
    p->refs.store(reinterpret_cast<std::intptr_t>(q.head), std::memory_order_relaxed);
    q.head = p;
    return;
  }
  q.draining = true;
  p->destroy();
  if (q.head != nullptr) drainCounted();
  q.draining = false;
}

// Drops one reference to p; true when it was the last, and destroying p is the caller's.
inline bool unref(const Counted* p) noexcept {
  return p->refs.load(std::memory_order_acquire) == 1 ||
         p->refs.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

// Drops one reference to p.
inline void release(const Counted* p) noexcept {
  if (unref(p)) dispose(p);
}

}  // namespace platform::detail
