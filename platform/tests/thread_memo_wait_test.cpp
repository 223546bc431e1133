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


TEST(MemoWait, ATimeLimitEndsTheWaitAndTheComputingThreadGoesOn) {
  memo_wait::expectATimeLimitEndsTheWait(platform::testing::kinds());
}

TEST(MemoWait, AKilledWaiterLeavesItsWaitUnlessMaskedUninterruptibly) {
  memo_wait::expectAKilledWaiterLeavesItsWait(platform::testing::kinds());
}

TEST(MemoWait, KillingATaskOfATwoTaskCycleReturns) {
  memo_wait::expectKillingATaskOfATwoTaskCycleReturns(platform::testing::kinds());
}

}  // namespace foundry::thread_memo_wait_test
