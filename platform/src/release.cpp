/*
 * Drops node references in a loop: a release re-entered from a destructor on the same thread only
 * queues its node, keeping stack depth flat.
 */
#include <platform/release.hpp>

#include <vector>

namespace platform::detail {

void releaseQueued(std::shared_ptr<const void> node) {
  thread_local bool draining = false;
  thread_local std::vector<std::shared_ptr<const void>> pending;
  if (draining) {
    pending.push_back(std::move(node));
    return;
  }
  draining = true;
  node.reset();
  while (!pending.empty()) {
    // Moved out first, because destroying the node may re-enter and grow pending, which would
    // invalidate a reference into it.
    std::shared_ptr<const void> next = std::move(pending.back());
    pending.pop_back();
    next.reset();
  }
  draining = false;
}

}  // namespace platform::detail
