// platform/core/detail/memo_cell.hpp
//
// What every memo cell of the collection does the same way around its computation (a deferred
// value, a vector's generated slot, an endless list's producer, a deferred chunk of a lazy byte
// string, a comonad's chained link):
// - the computation runs on the growing stack (core/stack.hpp), so cells whose computations read
//   one another nest as deeply as they are chained, on any thread;
// - the cell's node lives while it is computed and while its value is handed back, whoever drops
//   their handles meanwhile (`Computing`, below);
// - a wait for a computation that another thread runs is an interruptible point
//   (`awaitRunning`, deferred_wait.hpp);
// - an asynchronous exception or a forced unwind that ends the computation is the thread's, not
//   the value's (memo_failure.hpp).
#pragma once

#include <cstdint>

#include <platform/memory/counted.hpp>

namespace foundry::platform::detail {

// The computations of memo cells running on this thread, and the nodes kept for their callers.
struct Computations {
  CountedKept kept;
  // Computations running on the thread now (nested ones included).
  std::uint32_t depth = 0;
  // Kept nodes computed outside every computation, at the bottom of `kept`.
  std::uint32_t keptOutside = 0;
  bool keyed = false;  // the thread's end destroys what is kept
};
[[gnu::tls_model("initial-exec")]] extern constinit thread_local Computations computations;

// The most nodes kept for callers outside every computation: the last ones, whose values an
// expression may still be reading.
inline constexpr std::uint32_t kKeptOutside = 8;

// Keeps a node whose last reference `Computing` dropped (out of line).
void keepComputed(const Counted& node) noexcept;

// Holds a memo cell's node (the cell, or the block or list that holds it) while this thread
// computes it: a scope around the computation and the publication of its outcome, in the frame
// that hands the value back. The computation may drop every handle to the node (a cursor moved on
// to the rest that this very force is computing, a vector's last handle reset by its generator),
// and another thread may drop its own meanwhile: the node stays. If the scope's reference is the
// last one when it ends, the node is kept for the caller that reads the value: until the
// computation that forced it ends, or, forced outside every computation, until the thread has
// kept `kKeptOutside` more such nodes or ends. A computation's own scope destroys, when it ends,
// the nodes kept for it, since it has read their values by then.
class Computing {
 public:
  explicit Computing(const Counted& node) noexcept
      : node_(node), mark_(computations.kept.head) {
    node.retain();
    ++computations.depth;
  }
  ~Computing() {
    --computations.depth;
    settle();
    if (node_.unref()) [[unlikely]]
      keepComputed(node_);
  }
  // Ends one of several computations that the scope holds one after another (the links of a
  // chain): destroys the nodes kept for it, whose values it has read.
  void settle() const noexcept {
    Computations& c = computations;
    if (c.kept.head != mark_) [[unlikely]]
      c.kept.destroyDownTo(mark_);
  }
  Computing(const Computing&) = delete;
  Computing& operator=(const Computing&) = delete;

 private:
  const Counted& node_;
  const Counted* mark_;
};

}  // namespace foundry::platform::detail
