/*
 * Releases shared nodes from a per-thread list in a loop, so nodes that queue others do not deepen
 * the stack.
 */
#include <platform/memory/release.hpp>

#include <vector>

namespace foundry::platform::detail {

constinit thread_local ReleaseState releaseState;

namespace {
std::vector<std::shared_ptr<const void>>& pending() {
  thread_local std::vector<std::shared_ptr<const void>> nodes;
  return nodes;
}
}  // namespace

void queueRelease(std::shared_ptr<const void> node) {
  pending().push_back(std::move(node));
  releaseState.queued = true;
}

void drainReleases() {
  auto& nodes = pending();
  while (!nodes.empty()) {
    // Moved out and popped first, because the reset may push onto this same vector.
    std::shared_ptr<const void> next = std::move(nodes.back());
    nodes.pop_back();
    next.reset();  // may queue more
  }
  releaseState.queued = false;
}

}  // namespace foundry::platform::detail
