// A recursion on the growing stack that stops at a segment's edge, for the tests and the
// benchmark of a call crossing into a segment: `atTheEdgeOf(n, f)` calls f once the recursion
// has crossed into n segments (a level that finds more stack left below it than the one before
// is on a new one) and is at the floor of the last one, so that a check in f crosses into the
// next.
#pragma once

#include <cstddef>
#include <cstdint>

#include <platform/core/stack.hpp>

namespace foundry::platform::testing {

template <class F>
void atTheEdgeOf(int segments, const F& f, int crossed = 0, std::size_t leftBefore = SIZE_MAX) {
  volatile char pad[2048];
  pad[0] = 0;
  const std::size_t leftHere = remainingStack();
  if (leftHere > leftBefore) ++crossed;
  if (crossed == segments && !stackHasRoom()) {
    f();
    return;
  }
  growStack([&] { atTheEdgeOf(segments, f, crossed, leftHere); });
  pad[1] = pad[0];
}

}  // namespace foundry::platform::testing
