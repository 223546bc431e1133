// platform/memory/release.hpp
//
// Iterative release of linked structures. Dropping the last reference to the head of a long chain
// of shared nodes (a nested computation, a list of cells) would otherwise destroy the chain by
// nested destructor calls, one stack frame per link. `releaseIteratively` takes the reference; if
// a release is already running on this thread it only queues the node, and the outermost call
// destroys queued nodes one at a time, so stack depth stays constant.
//
//   namespace platform = foundry::platform;
//   struct Cell {
//     int head;
//     std::shared_ptr<Cell> tail;
//     ~Cell() { platform::releaseIteratively(std::move(tail)); }   // no nesting however long
//   };
#pragma once

#include <memory>
#include <utility>

namespace foundry::platform {

namespace detail {
struct ReleaseState {
  bool draining = false;
  bool queued = false;
};
[[gnu::tls_model("initial-exec")]] extern constinit thread_local ReleaseState releaseState;
void queueRelease(std::shared_ptr<const void> node);
void drainReleases();
}  // namespace detail

// Drops p; the pointee, if this was its last reference, is destroyed without nesting.
template <class T>
void releaseIteratively(std::shared_ptr<T>&& p) {
  if (!p || p.use_count() != 1) {
    p.reset();
    return;
  }
  detail::ReleaseState& st = detail::releaseState;
  if (st.draining) {
    detail::queueRelease(std::shared_ptr<const void>(std::move(p)));
    return;
  }
  st.draining = true;
  p.reset();
  if (st.queued) detail::drainReleases();
  st.draining = false;
}

}  // namespace foundry::platform
