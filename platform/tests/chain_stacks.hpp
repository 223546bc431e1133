// Runs a chain of memo cells, each computing the next one down, on the stacks such a chain must
// nest on: the calling thread (a test's main thread: 8 MiB) at `chainDepth` levels, and a 256 KiB
// task and a 64 KiB thread at a tenth of that (but 10^4 at least; as many under the thread
// sanitizer). A failure of the body comes back to the caller; its checks say which stack they
// ran on through the trace.
//
//   platform::testing::onChainStacks([](std::size_t n) { EXPECT_EQ(chainOf(n), n); });
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <functional>

#include <platform/system/mvar.hpp>
#include <platform/system/thread.hpp>

#include "stack_depth.hpp"

namespace foundry::platform::testing {

// How deep a chain goes on the calling thread. Under the thread sanitizer less than
// `deepRecursion`: its memory grows with the square of a recursion's depth (a chain of deferred
// strings took 57 MB at 1,000 levels, 330 MB at 3,000 and 3.2 GB at 10^4), and 2,500 levels still
// run far past a small thread's stack onto segments.
#if defined(__SANITIZE_THREAD__)
inline constexpr std::size_t chainDepth = 2500;
#else
inline constexpr std::size_t chainDepth = deepRecursion;
#endif

inline void onChainStacks(const std::function<void(std::size_t)>& chain) {
  const std::size_t deep = chainDepth;
#if defined(__SANITIZE_THREAD__)
  const std::size_t small = chainDepth;
#else
  const std::size_t small = std::max<std::size_t>(chainDepth / 10, 10000);
#endif
  {
    SCOPED_TRACE("the calling thread");
    chain(deep);
  }
  {
    SCOPED_TRACE("a 256 KiB task");
    auto done = newEmptyMVar<std::exception_ptr>();
    setForkStackSize(smallStackSize);
    static_cast<void>(forkIO([&] {
      std::exception_ptr failure;
      try {
        chain(small);
      } catch (...) {
        failure = std::current_exception();
      }
      putMVar(done, failure);
    }));
    setForkStackSize(0);
    if (std::exception_ptr e = takeMVar(done)) std::rethrow_exception(e);
  }
  {
    SCOPED_TRACE("a 64 KiB thread");
    onStackOf(64 * 1024, [&] { chain(small); });
  }
}

}  // namespace foundry::platform::testing
