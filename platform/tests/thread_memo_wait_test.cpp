// A wait for a memo cell that another thread computes is an interruptible point, as a wait on a
// blocking cell is: a time limit or a `killThread` ends it unmasked and masked interruptibly (not
// masked uninterruptibly), the waiter leaves the cell as it was, and the computing thread goes on
// to give the value. A cycle through two threads, which waits for ever, can be killed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memo_kinds.hpp"
#include "memo_wait.hpp"

namespace foundry::thread_memo_wait_test {

using platform::testing::Kind;
namespace memo_wait = platform::testing::memo_wait;

// Every kind of memo cell of the platform.
const std::vector<Kind>& waitKinds() { return platform::testing::kinds(); }

TEST(MemoWait, ATimeLimitEndsTheWaitAndTheComputingThreadGoesOn) {
  memo_wait::expectATimeLimitEndsTheWait(waitKinds());
}

TEST(MemoWait, AKilledWaiterLeavesItsWaitUnlessMaskedUninterruptibly) {
  memo_wait::expectAKilledWaiterLeavesItsWait(waitKinds());
}

TEST(MemoWait, KillingATaskOfATwoTaskCycleReturns) {
  memo_wait::expectKillingATaskOfATwoTaskCycleReturns(waitKinds());
}

}  // namespace foundry::thread_memo_wait_test
